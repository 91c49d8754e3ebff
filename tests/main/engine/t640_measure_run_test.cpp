// Runs of the T640's transmitter steps on a station (the T640 plug-in and the serial transport
// through ModHub, the simulated T640 on a pseudo-terminal): the open-loop, maximum and minimum
// power, and the TX quality with its items settled, averaged and judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "CommonTechnology.h"
#include "ProductModule.h"
#include "station_run.h"

namespace enginetest {
namespace {

class T640MeasureRun : public StationRun {
 protected:
  T640MeasureRun() : StationRun({MT640_PLUGIN}, "T640", "T640", "USB/RS232", USBLINK_PLUGIN) {
    writeLimits({"CDMA Open Loop Estimate=-9,9", "CDMA Waveform Quality=0.944,1", "CDMA Freq. Error US800=-100,100",
                 "CDMA Time Error=-1,1", "CDMA Carrier FeedThrough=-100,-25", "CDMA I/Q Imbalance=-100,-25",
                 "CDMA Peak Phase Error=0,10", "CDMA RMS Phase Error=0,5", "CDMA RMS EVM=0,15",
                 "CDMA Peak Mag. Error=0,30", "CDMA RMS Mag. Error=0,10", "CDMA Minimum Power=-60,-40",
                 "CDMA US800 Power Class 3=23,30"});
    // A call is up from the script's start; the settings of a test take effect before its steps.
    set.setObserver([this](const std::string& line) {
      if (line == ":CALL:FCC OFF;*OPC?") set.setState("CALL:TYPE", "CDMA");
      if (line == ":MARK")
        for (const auto& [header, value] : atSteps) set.setState(header, value);
    });
  }
  // The open-loop power of a phone at a base level of -60 dBm: -73 + 60.
  std::vector<std::pair<std::string, std::string>> atSteps = {{"MEASure:POWer:TRANsmit", "-13"}};
  CommonTechnology& common() {
    run.currentProduct->selectTechnology("COMMON");
    return *static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }
  // A call on a cellular traffic channel at a base level of -60 dBm, then the steps; the query at
  // the end lets every command the module wrote reach the set first (it reads nothing after one).
  void go(const vs& steps, const std::string& band = "CELL") {
    vs lines = {"CDMA_TRAF," + band + ",384,1,2", "CDMA_LEVEL,-60", "SCPI_CMD,MARK"};
    lines.insert(lines.end(), steps.begin(), steps.end());
    lines.push_back("FIXTEXT,After");
    runScript(lines);
    common().COMMON_ScpiAsk("*OPC?");
  }
  // The queries the steps after the set-up asked of the set (the closing "*OPC?" left out).
  vs measured() const {
    const vs commands = set.commands();
    auto at = std::find(commands.begin(), commands.end(), ":MARK");
    vs out;
    for (at = at == commands.end() ? at : at + 1; at != commands.end(); ++at)
      if (!at->empty() && at->back() == '?' && *at != "*OPC?") out.push_back(*at);
    return out;
  }
  // The result rows whose item begins with a text, as "item,lower,upper,value,unit,verdict".
  vs rowsStartingWith(const std::string& item) const {
    vs out;
    for (const auto& r : display.rows)
      if (r[0].rfind(item, 0) == 0)
        out.push_back(r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + r[4] + "," + r[5]);
    return out;
  }
  // The results-file lines of a CDMA results-buffer key.
  vs bufferLines(const std::string& key) const {
    std::istringstream text(resultFileText());
    vs out;
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("CDMA_" + key + ",", 0) == 0) out.push_back(line);
    }
    return out;
  }
  bool shown(const std::string& item) const {
    const vs items = display.rowItems();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
};

// Without words one reading; "3" and "" average three, and the buffer line ends in the mean with
// two decimals.
TEST_F(T640MeasureRun, TheOpenLoopPowerIsReadAveragedAndJudgedAgainstTheBaseLevelsWindow) {
  go({"CDMA_POW"});
  EXPECT_EQ(measured(), (vs{":CALL:TYPE?", ":MEAS:POW:TRAN?", ":CALL:TYPE?", ":SYST:ERR?"}));
  EXPECT_EQ(rowsStartingWith("MS Open Loop Power"), (vs{"MS Open Loop Power,-22,-4,-13.00,dBm,PASS"}));
  EXPECT_TRUE(shown("After|"));

  display = RecordingDisplay();
  set.clearCommands();
  atSteps = {{"MEASure:POWer:TRANsmit", "-13|-14|-14"}};
  go({"CDMA_POW,3,"});
  const vs queries = measured();
  EXPECT_EQ(std::count(queries.begin(), queries.end(), ":MEAS:POW:TRAN?"), 3);
  EXPECT_EQ(rowsStartingWith("MS Open Loop Power"), (vs{"MS Open Loop Power,-22,-4,-13.67,dBm,PASS"}));
  const vs lines = bufferLines("POWer Ave");
  ASSERT_EQ(lines.size(), 1u) << resultFileText();
  EXPECT_EQ(lines[0].substr(lines[0].rfind(',') + 1), "-13.67");
}

}  // namespace
}  // namespace enginetest
