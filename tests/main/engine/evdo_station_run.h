// The station-run fixture of the EV-DO scripts: the carrier file the network set-up reads, the
// firmware the test set reports, and the look-ups of the rows the run showed and the commands sent.
#pragma once

#include <algorithm>
#include <string>

#include "station_run.h"

namespace enginetest {

class EvdoRun : public StationRun {
 protected:
  // The T610's station unless the plug-ins and model are named.
  explicit EvdoRun(std::vector<std::filesystem::path> plugins = {MT610_PLUGIN}, const std::string& model = "T610")
      : StationRun(std::move(plugins), model, model) {
    std::string carriers;
    for (const char* line : {"[VZW]", "CDMA BAND&=US800", "EVDO CONTROL CHANNEL=283"})
      carriers += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write("Data/Init/carrier.ini", carriers);
    dir.write("Data/Init/mobilesettings.ini", descrambleText("(X100)", kDefaultDataFileKey) + "\n");
  }
  bool shown(const std::string& item) const {
    const vs rows = display.rowItems();
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(item, 0) == 0; });
  }
  // The firmware revision the test set reports ("15.0.55").
  void firmware(const std::string& version) { set.setAnswer("*IDN?", "DORNWEL, T610, 100123, " + version); }
  // The phone in its EV-DO session, as each firmware reports it.
  void inSession() {
    set.setState("CALL:EVDO:STAT", "\"SESSION\"");
    set.setState("STAT:OPER:SIGN:EVDO:COND", "4");
  }
  // The commands sent after the last one equal to `from`.
  vs sentAfterLast(const std::string& from) const {
    const vs commands = set.commands();
    auto at = std::find(commands.rbegin(), commands.rend(), from);
    return at == commands.rend() ? vs{} : vs(at.base(), commands.end());
  }
};

}  // namespace enginetest
