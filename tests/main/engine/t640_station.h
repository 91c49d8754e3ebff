// The station-run fixture of a T640: its plug-in loaded through ModHub with the serial transport
// (the simulated T640 on a pseudo-terminal) or the GPIB one (the simulated T640 behind the simulated
// GPIB library), and the helpers its runs read the module and the result rows with.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CommonTechnology.h"
#include "ProductModule.h"
#include "TechnologyInterfaces.h"
#include "station_run.h"

namespace enginetest {

class T640Station : public StationRun {
 protected:
  explicit T640Station(bool gpib = false)
      : StationRun({MT640_PLUGIN}, "T640", "T640", gpib ? "GPIB" : "USB/RS232",
                   gpib ? GPIBLINK_PLUGIN : USBLINK_PLUGIN) {}
  CommonTechnology& common() {
    run.currentProduct->selectTechnology("COMMON");
    return *static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }
  CDMATechnology& cdma() {
    run.currentProduct->selectTechnology("CDMA");
    return *static_cast<CDMATechnology*>(run.currentProduct->getModuleReference());
  }
  bool shown(const std::string& item) const {
    const vs items = display.rowItems();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  // Runs a script; the query at its end lets every command the module wrote reach the set first (the
  // module reads nothing after a command).
  void go(const vs& lines) {
    runScript(lines);
    common().COMMON_ScpiAsk("*OPC?");
  }
  // Test-set settings taken once the script's start has reset the set.
  void afterStart(std::vector<std::pair<std::string, std::string>> states) {
    set.setObserver([this, states](const std::string& line) {
      if (line == ":CALL:FCC OFF;*OPC?")
        for (const auto& [header, value] : states) set.setState(header, value);
    });
  }
  // A fresh display and command record for the next run of a test.
  void restart() {
    display = RecordingDisplay();
    set.clearCommands();
    set.setObserver(nullptr);
  }
  // The commands that begin with a text.
  size_t sentStarting(const std::string& start) const {
    const vs commands = set.commands();
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; }));
  }
};

}  // namespace enginetest
