// The station-run fixture of a T640: its plug-in loaded through ModHub with the serial transport
// (the simulated T640 on a pseudo-terminal) or the GPIB one (the simulated T640 behind the simulated
// GPIB library), and the helpers its runs read the module and the result rows with.
#pragma once

#include <algorithm>
#include <string>

#include "CommonTechnology.h"
#include "ProductModule.h"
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
  bool shown(const std::string& item) const {
    const vs items = display.rowItems();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  // The commands that begin with a text.
  size_t sentStarting(const std::string& start) const {
    const vs commands = set.commands();
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; }));
  }
};

}  // namespace enginetest
