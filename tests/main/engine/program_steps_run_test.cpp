// Whole station runs of the steps the program carries out itself: the query steps over the serial
// command channel and over the test set, and the WiFi connectivity test, with the accessories
// simulated on pseudo-terminals and the access point over loopback HTTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "AccessPoint.h"
#include "TransportInterface.h"
#include "WifiSteps.h"
#include "accesspointsim.h"
#include "filehelpers.h"
#include "linedevice.h"
#include "platform/serial/serial.h"
#include "platform/waits/waits.h"
#include "station_run.h"

namespace enginetest {
namespace {

constexpr int kAccessoryCom = 12;

class ProgramStepsRun : public StationRun {
 protected:
  ProgramStepsRun() { platform::serial::setComDevice(kAccessoryCom, accessory.path()); }
  ~ProgramStepsRun() override { platform::serial::setComDevice(kAccessoryCom, ""); }

  // The command channel's reads keep the product's waits: the steps name their own time-outs,
  // which the accessory's pause before it answers must fit in.
  testsupport::WaitScaleScope productWaits{1.0};
  // The accessory on the command channel: a power supply whose current reading fails, and a
  // device that stays busy.
  sim::LineDevice accessory{[](const std::string& line) {
    if (line == "GETD") return vs{"PSU ERROR"};
    if (line == "STATE?") return vs{"BUSY"};
    return vs{};
  }};
};

TEST_F(ProgramStepsRun, AnUnreadableSupplyCurrentFailsThePhone) {
  runScript({"INIT_CMD,12,9600,NONE,200", "QUERY_CMD,GETD,Current,0,1.8", "END_CMD"});
  EXPECT_EQ(accessory.lines(), vs{"GETD"});
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "Current|FAIL", "Print-out|FAIL", "Test finished|"}));
  EXPECT_EQ(display.rows[1], (std::array<std::string, 6>{"Current", "0", "1800", "", "mA", "FAIL"}));
  EXPECT_EQ(resultFile(), "TEST REPORT xxxxxxxxxxxxxxx\r\nPS_CURRENT,,,0,1800,AVG,\r\nResult: FAIL (1 failed) \r\n");
  EXPECT_EQ(display.result, "FAIL");
}

// An accessory that streams without ever ending its line: the run ends with the error box, and
// the box names the port and what it did, not only "Device not responding".
TEST_F(ProgramStepsRun, AnAccessoryThatNeverEndsItsLineEndsTheRunWithABoxNamingThePort) {
  sim::TestSet streaming{"T610"};
  sim::PtyDevice streamingDevice{streaming};
  platform::serial::setComDevice(15, streamingDevice.path());
  streaming.setAnswer("STREAM?", std::string(70000, 'x'));
  op.expectMessage("Device not responding: COM15 sent more than 65536 bytes without a line end");
  runScript({"INIT_CMD,15,9600,NONE,100", "QUERY_CMD,STREAM?,State,READY,1", "END_CMD"});
  platform::serial::setComDevice(15, "");
  ASSERT_FALSE(op.icons.empty());
  EXPECT_EQ(op.icons.back(), RunOperator::Icon::Error);
  EXPECT_EQ(run.state.scriptRunning, 0);
  // The run that ended on the exception lets the test set's transport go.
  ASSERT_NE(run.currentTransport, nullptr);
  EXPECT_FALSE(run.currentTransport->connected);
}

// A script that opens the command channel and never ends it: the run's end closes it.
TEST_F(ProgramStepsRun, TheRunsEndClosesTheCommandChannel) {
  runScript({"INIT_CMD,12,9600,NONE,200", "SND_CMD,HELLO"});
  EXPECT_FALSE(run.commandChannel().isOpen());
  EXPECT_EQ(display.result, "PASS");
}

// A query's time-out, or a supply current's limit, that no integer holds fails the step before
// anything is asked (the time-out doubled must fit as well); a negative or empty time-out is a single
// query. The failed steps do not stop the run: each script's steps are its rows, in order.
TEST_F(ProgramStepsRun, AQueryFieldNoIntegerHoldsFailsTheStepUnasked) {
  set.setAnswer("STATE?", "BUSY");
  for (const std::string word : {"SCPI_QUERY", "QUERY_CMD"}) {
    SCOPED_TRACE(word);
    const bool serial = word == "QUERY_CMD";
    vs script, rows{"Script: SCRIPT.RBT|"};
    if (serial) script.push_back("INIT_CMD,12,9600,NONE,200");
    for (const std::string wild : {"4294967297", "99999999999999999999", "1e400", "1073741824"}) {
      script.push_back(word + ",STATE?,State,READY," + wild);
      rows.push_back(word + ": time-out " + wild + " out of range|FAIL");
    }
    if (serial)
      for (const std::string wild : {"4294967.297", "1e400"}) {
        script.insert(script.end(), {word + ",GETD,Current," + wild + ",1.8", word + ",GETD,Current,0," + wild});
        rows.insert(rows.end(), 2, word + ": current limit " + wild + " out of range|FAIL");
      }
    for (const std::string single : {"-1", ""}) {
      script.push_back(word + ",STATE?,State,READY," + single);
      rows.push_back("State|FAIL");
    }
    if (serial) script.push_back("END_CMD");
    rows.insert(rows.end(), {"Print-out|FAIL", "Test finished|"});

    display.rows.clear();
    const size_t sentBefore = set.commands().size(), linesBefore = accessory.lines().size();
    runScript(script);
    EXPECT_EQ(display.rowItems(), rows);
    const vs sent = set.commands(), lines = accessory.lines();
    const vs asked = serial ? vs(lines.begin() + static_cast<long>(linesBefore), lines.end())
                            : vs(sent.begin() + static_cast<long>(sentBefore), sent.end());
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "STATE?"), 2) << "only the two single queries";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "GETD"), 0);
  }
}

struct StoppedQuery {
  const char* name;
  vs script;
  bool overTheTestSet;  // else over the command channel
};

class AQueryStoppedMidWait : public ProgramStepsRun, public ::testing::WithParamInterface<StoppedQuery> {
 protected:
  // The query was sent once and wrote no line; the stop is the run's record.
  void expectEndedAtTheFirstPoll() {
    vs sent = GetParam().overTheTestSet ? set.commands() : accessory.lines();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "STATE?"), 1);
    EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", ">> USER BREAK <<|FAIL", "Print-out|FAIL"}));
    // The time line depends on how far the run had come; the query adds no line of its own.
    EXPECT_EQ(std::regex_replace(resultFile(), std::regex("TIME,[^\r]*\r\n"), ""),
              "TEST REPORT xxxxxxxxxxxxxxx\r\nUSER_BREAK\r\nResult: FAIL (1 failed) 4-0,\r\n");
  }
};

// The Stop button during the first pause of a query that waits 30 s for an answer that never
// comes: the query is not sent again.
TEST_P(AQueryStoppedMidWait, EndsAtTheNextPoll) {
  set.setAnswer("STATE?", "BUSY");
  bool stopped = false;
  Waits::onSleep = [&] {
    if (Waits::sleeps.back() == 500 && !stopped) {
      stopped = true;
      run.requestUserBreak();
    }
  };
  runScript(GetParam().script);
  ASSERT_TRUE(stopped);
  expectEndedAtTheFirstPoll();
}

// The click on Stop arrives during the first pause and is dispatched by the query's own message
// pump after it: the query ends there, before it asks again.
TEST_P(AQueryStoppedMidWait, EndsWhenItsPumpDeliversTheClick) {
  set.setAnswer("STATE?", "BUSY");
  bool clickWaiting = false, stopped = false;
  Waits::onSleep = [&] {
    if (Waits::sleeps.back() == 500 && !stopped) clickWaiting = true;
  };
  setMessagePumpHook([&] {
    if (!clickWaiting) return false;
    clickWaiting = false;
    stopped = true;
    run.requestUserBreak();
    return true;
  });
  runScript(GetParam().script);
  setMessagePumpHook(nullptr);
  ASSERT_TRUE(stopped);
  expectEndedAtTheFirstPoll();
}

INSTANTIATE_TEST_SUITE_P(Queries, AQueryStoppedMidWait,
                         ::testing::Values(StoppedQuery{"CommandChannel",
                                                        {"INIT_CMD,12,9600,NONE,200",
                                                         "QUERY_CMD,STATE?,State,READY,30"},
                                                        false},
                                           StoppedQuery{"TestSet", {"SCPI_QUERY,STATE?,State,READY,30"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A station with the WiFi connectivity test switched on, its access point and WiFi adapter
// present.
class WifiStationRun : public StationRun {
 protected:
  static constexpr int kAdapterCom = 47;

  WifiStationRun() {
    platform::setWaitScale(0.2);  // the access point's answers are waited for 1 s
    platform::serial::setComDevice(kAdapterCom, adapter.path());
    dir.write("Config/Settings.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
              "    <DefaultProduct>T610</DefaultProduct>\n    <DefaultTransport>TCP</DefaultTransport>\n"
              "  </Devices>\n  <Add_Ext_Device>\n    <DC743_WiFi_activ>1</DC743_WiFi_activ>\n"
              "    <DC743_WiFi_Settings>" +
                  std::to_string(kAdapterCom) +
                  "</DC743_WiFi_Settings>\n    <DC745_WiFi_activ>0</DC745_WiFi_activ>\n"
                  "    <AccessPoint_Address>127.0.0.1</AccessPoint_Address>\n    <AccessPoint_Port>" +
                  std::to_string(ap.port()) + "</AccessPoint_Port>\n  </Add_Ext_Device>\n</Settings>\n");
    vs config = basicConfig();
    config.push_back("C743 WiFi Connectivity Test&=Enabled");
    writeConfig(dir, config);
    writeLimits({"WiFi TX PER=0,20,%", "WiFi RX PER=0,4,%"});
  }
  ~WifiStationRun() override {
    platform::serial::setComDevice(kAdapterCom, "");
    platform::setWaitScale(1.0);
  }

  sim::AccessPointSim ap{"TP-LINK Wireless Lite N Access Point WA701N", AccessPointSettings().credential};
  sim::LineDevice adapter{sim::wifiAdapter(sim::WifiAdapterTable())};
};

TEST_F(WifiStationRun, TheConnectedPhoneFailsOnItsReceivePacketErrorRate) {
  op.expectDecision("5. Connect to the follwing network:", 1);
  runScript({"WIFI_TEST"});
  EXPECT_EQ(ap.requests().size(), 6u);  // switched into the test set-up and back
  vs lines = adapter.lines();
  EXPECT_EQ(vs(lines.end() - 6, lines.end()),
            (vs{"PING 192.168.0.10", "ARP?", "WLAN?", "PORT 3 CLR", "WLAN SLEEP", "ERR?"}));
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "WiFi connect|PASS", "WiFi TX PER(100)|PASS",
                                    "WiFi RX PER(100)|FAIL", "Print-out|FAIL", "Test finished|"}));
  EXPECT_EQ(display.rows[3], (std::array<std::string, 6>{"WiFi RX PER(100)", "0.0", "4.0", "5.0", "%", "FAIL"}));
  EXPECT_EQ(display.result, "FAIL");
  // The phone had no identity: its MAC address names it and its result file.
  std::string file = testsupport::readFile(dir.path() / "Results/001122334455.txt");
  EXPECT_EQ(file.substr(0, 24), "TEST REPORT 001122334455") << file;
  EXPECT_NE(file.find("\r\nResult: FAIL (2 failed) 0-1,\r\n"), std::string::npos) << file;
}

}  // namespace
}  // namespace enginetest
