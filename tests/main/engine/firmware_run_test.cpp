// Whole runs that depend on what the station learns at the run start and on its clock: the test
// set's firmware, read by the option check, decides the order of the network set-ups' commands;
// the run clock counts from the run start however long the station has been up.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "station_run.h"

namespace enginetest {
namespace {

struct NetworkCase {
  const char* firmware;  // the version field of the test set's identity answer
  const char* step;      // the script line
  const char* systemSwitch;
  const char* bandType;
  const char* lacPrefix;  // the new location area code's command, before its number
  bool switchFirst;       // older firmware switches the system before the band type
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.firmware << " " << c.step; }

class FirmwareRun : public StationRun, public ::testing::WithParamInterface<NetworkCase> {};

// The system switch, the band type and the new LAC among the commands the test set received, each
// named by its role, in the order they first came (the network preloaded after the run repeats
// some of them).
vs networkOrder(const vs& commands, const NetworkCase& c) {
  vs order;
  auto note = [&order](const char* role) {
    if (std::find(order.begin(), order.end(), role) == order.end()) order.push_back(role);
  };
  for (const std::string& command : commands) {
    if (command == c.systemSwitch)
      note("switch");
    else if (command == c.bandType)
      note("band type");
    else if (command.rfind(c.lacPrefix, 0) == 0)
      note("LAC");
  }
  return order;
}

TEST_P(FirmwareRun, TheNetworkSetUpFollowsTheFirmwareTheRunStartRead) {
  const NetworkCase& c = GetParam();
  set.setAnswer("*IDN?", std::string("DORNWEL, T610, 100123, ") + c.firmware);
  set.setState("CONFigure:CSYStem", "\"WCDMA\"");  // another system runs: the set-up switches it
  runScript({c.step});
  const vs expected = c.switchFirst ? vs{"switch", "band type", "LAC"} : vs{"band type", "LAC", "switch"};
  EXPECT_EQ(networkOrder(set.commands(), c), expected);
  EXPECT_EQ(display.result, "PASS");
}

INSTANTIATE_TEST_SUITE_P(
    NewerAndOlderFirmware, FirmwareRun,
    ::testing::Values(NetworkCase{"15.10.2", "GSM_TYPE,1900", ":CONFIGURE:CSYStem GSM;*OPC?",
                                  ":CONFIGURE:GSM:TYPE GSM9001900", ":CONFigure:GSM:BS:LAI:LAC ", false},
                      NetworkCase{"15.10.2", "GPRS_TYPE,1900", ":CONFIGURE:CSYStem GPRS;*OPC?",
                                  ":CONFIGURE:GPRS:TYPE GSM9001900", ":CONFigure:GPRS:BS:LAI:LAC ", false},
                      NetworkCase{"15.10.2", "EGPRS_TYPE,1900", ":CONFigure:CSYStem EGPRs;*OPC?",
                                  "CONFigure:EGPRs:TYPE GSM9001900", ":CONFigure:EGPRs:BS:LAI:LAC ", false},
                      NetworkCase{"14.90.2", "GSM_TYPE,1900", ":CONFIGURE:CSYStem GSM;*OPC?",
                                  ":CONFIGURE:GSM:TYPE GSM9001900", ":CONFigure:GSM:BS:LAI:LAC ", true},
                      NetworkCase{"14.90.2", "GPRS_TYPE,1900", ":CONFIGURE:CSYStem GPRS;*OPC?",
                                  ":CONFIGURE:GPRS:TYPE GSM9001900", ":CONFigure:GPRS:BS:LAI:LAC ", true},
                      NetworkCase{"14.90.2", "EGPRS_TYPE,1900", ":CONFigure:CSYStem EGPRs;*OPC?",
                                  "CONFigure:EGPRs:TYPE GSM9001900", ":CONFigure:EGPRs:BS:LAI:LAC ", true}));

// A station whose program has run for 30 days: the platform clock reads beyond 2^31 ms.
class LongUptimeRun : public StationRun {
 protected:
  LongUptimeRun() : savedClock_(TestClock::now) { TestClock::now = 2592000000; }
  ~LongUptimeRun() override { TestClock::now = savedClock_; }
  int64_t savedClock_;
};

TEST_F(LongUptimeRun, ElapsedTimesInTheResultFileCountFromTheRunStart) {
  runScript({"WAIT,2500", "POW_MEAS,AVG", "WAIT,1000", "TIME_STAMP,Test finished"});
  EXPECT_EQ(resultFile(),
            "TEST REPORT xxxxxxxxxxxxxxx\r\nPS_CURRENT,0,0,0,02.50,AVG,250.5\r\n"
            "TIME,0,0,0,3.0,Test finished,00:00:03.000,hh:mm:ss\r\nResult: PASS (0 failed) \r\n");
}

}  // namespace
}  // namespace enginetest
