// The station-run fixture of a T650: its plug-in and the serial transport loaded through ModHub, the
// simulated T650 on a pseudo-terminal behind the serial line, and a recorder of the module's
// progress events.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CommonTechnology.h"
#include "ProductModule.h"
#include "station_run.h"

namespace enginetest {

struct ProgressRecorder {
  std::vector<std::pair<int, std::string>> current;
  void onCurrent(int position, std::string text) { current.emplace_back(position, std::move(text)); }
};

class T650Run : public StationRun {
 protected:
  T650Run() : T650Run(MT650_PLUGIN, "T650") {}
  // Another model of the family: its plug-in, and its name as simulator model and product.
  T650Run(const std::filesystem::path& plugin, const std::string& model)
      : StationRun({plugin}, model, model, "USB/RS232", USBLINK_PLUGIN) {}
  CommonTechnology& common() {
    run.currentProduct->selectTechnology("COMMON");
    return *static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }
  bool shown(const std::string& item) const {
    const vs items = display.rowItems();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  // Runs the script with the module's SETCURRENTPROGRESSEVENT recorded.
  void runRecorded(const vs& lines) {
    run.RecreateEngine();
    CommonTechnology& c = common();
    c.hook_SETCURRENTPROGRESSEVENT(&progress, &ProgressRecorder::onCurrent);
    runScript(lines);
    c.unhook_SETCURRENTPROGRESSEVENT(&progress, &ProgressRecorder::onCurrent);
  }
  ProgressRecorder progress;
};

}  // namespace enginetest
