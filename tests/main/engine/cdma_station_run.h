// The station-run fixture of the CDMA scripts: the carrier file the network set-up reads, and the
// look-ups of the rows the run showed.
#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "station_run.h"

namespace enginetest {

class CdmaStationRun : public StationRun {
 protected:
  explicit CdmaStationRun(std::vector<std::filesystem::path> plugins = {MT610_PLUGIN},
                          const std::string& model = "T610", const std::string& product = "T610",
                          const std::string& transport = "TCP", const std::filesystem::path& serialPlugin = {})
      : StationRun(std::move(plugins), model, product, transport, serialPlugin) {
    // The carrier and mobile settings files, scrambled as the station keeps them.
    std::string carriers;
    for (const char* line : {"[VZW]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=283", "CDMA SID=4145", "CDMA MCC=310",
                             "CDMA MNC=00", "CDMA NID=65535"})
      carriers += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write("Data/Init/carrier.ini", carriers);
    dir.write("Data/Init/mobilesettings.ini", descrambleText("(X100)", kDefaultDataFileKey) + "\n");
  }
  bool shown(const std::string& item) const {
    const vs rows = display.rowItems();
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(item, 0) == 0; });
  }
  // The first row whose item is exactly item; an empty row when there is none.
  std::array<std::string, 6> row(const std::string& item) const {
    for (const auto& r : display.rows)
      if (r[0] == item) return r;
    return {};
  }
};

}  // namespace enginetest
