// The station-run fixture of a T640: its plug-in and the serial transport loaded through ModHub, the
// simulated T640 on a pseudo-terminal behind the serial line.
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

class T640StationRun : public StationRun {
 protected:
  T640StationRun() : StationRun({MT640_PLUGIN}, "T640", "T640", "USB/RS232", USBLINK_PLUGIN) {}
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
};

}  // namespace enginetest
