// The T640's reference-coupling searches and measurement on the simulated T640 over TCP, with a
// reference phone whose FER follows the base level around its sensitivity on each channel and whose
// transmit power reads its maximum while power control is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CdmaCommon.h"
#include "CdmaCouplingData.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "ModHub.h"
#include "RunHooks.h"
#include "cdmareferencephone.h"
#include "event_log.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "scpisim.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

struct StopButton {
  static inline bool pressed = false;
  static bool query() { return pressed; }
};

class T640ReferenceCoupling : public ::testing::Test {
 protected:
  drivertest::FakeTime time;
  sim::TestSet set{"T640"};
  sim::TcpServer server{set};
  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ProgramFolderScope> scope;
  std::unique_ptr<ModHub> hub;
  MT640 m;
  drivertest::HookedEventLog events{m};
  // Near its FER limit at -104.6, -103.1 and -105.2 dBm on the low, mid and high channel.
  sim::CdmaReferencePhone phone{
      set, {{1013, -104.6}, {384, -103.1}, {777, -105.2}}, {{1013, 23.5}, {384, 23.1}, {777, 22.8}}, 1013, true};

  T640ReferenceCoupling() {
    fixtures::stageSimulatorFolder(dir, server.port(), {}, {TCPLINK_PLUGIN});
    fixtures::writeLimitFile(dir.path(), "limit.lim", {"[CDMA]"});
    scope = std::make_unique<testsupport::ProgramFolderScope>(dir.path());
    hub = std::make_unique<ModHub>();
    m.transport = hub->getTransportReference("TCP");
    if (m.transport != nullptr) m.transport->connect_();
    StopButton::pressed = false;
    runhooks::setStopQuery(&StopButton::query);
    set.setObserver([this](const std::string& line) { phone.follow(line); });
    // A CDMA call on the low channel at -50 dBm, the automatic coupling of US800 under way.
    set.setState("CALL:TYPE", "CDMA");
    set.setState("SOURce:POWer:LEVel", "-50.0");
    cdma::record(m, cdma::kBaseLevel) = "-50.0";
    cdma::record(m, cdma::kTrafficBand) = "CELL";
    coupling::crefBand(m) = "US800";
    coupling::crefTrafficLevel(m) = -15.6;
    m.autoCouplingActive = 1;
  }
  ~T640ReferenceCoupling() override {
    set.setObserver(nullptr);
    runhooks::setStopQuery(nullptr);
    if (m.transport != nullptr) m.transport->disconnect();
  }
  void SetUp() override { ASSERT_NE(m.transport, nullptr); }

  // The base levels the test set was given, in order.
  std::vector<double> levels() const {
    std::vector<double> out;
    for (const std::string& line : set.commands())
      if (line.rfind(":SOUR:POW:LEV ", 0) == 0) out.push_back(std::stod(line.substr(14)));
    return out;
  }
  // The base levels at which a FER measurement started.
  std::vector<double> ferLevels() const {
    std::vector<double> out;
    double level = 0.0;
    for (const std::string& line : set.commands()) {
      if (line.rfind(":SOUR:POW:LEV ", 0) == 0) level = std::stod(line.substr(14));
      if (line == ":MEAS:FER") out.push_back(level);
    }
    return out;
  }
  size_t count(const std::string& line) const {
    const vs commands = set.commands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), line));
  }
  bool sawEvent(const std::string& event) const {
    return std::find(events.events.begin(), events.events.end(), event) != events.events.end();
  }
  size_t eventCount(const std::string& event) const {
    return static_cast<size_t>(std::count(events.events.begin(), events.events.end(), event));
  }
  template <class T>
  static std::vector<T> firstOf(const std::vector<T>& values, size_t n) {
    return std::vector<T>(values.begin(), values.begin() + static_cast<long>(std::min(n, values.size())));
  }
};

// From -50 dBm: 20 dB steps to -90.0, the start -102.0, the first FER 0 there halves the fixed window
// down to -108.5; the search ends at the phone's sensitivity, raises the level and puts the traffic
// level back.
TEST_F(T640ReferenceCoupling, TheCableSearchFindsTheSensitivity) {
  double sensitivity = -104.0;
  m.crefDir(1, -102.0, sensitivity, 1013);
  EXPECT_EQ(firstOf(levels(), 3), (std::vector<double>{-70.0, -90.0, -102.0}));
  const std::vector<double> fer = ferLevels();
  ASSERT_GE(fer.size(), 2u);
  EXPECT_EQ(firstOf(fer, 2), (std::vector<double>{-102.0, -108.5}));
  EXPECT_NEAR(sensitivity, -104.6, 0.1);
  EXPECT_GE(stringToDouble(cdma::record(m, cdma::kBaseLevel), 0), -70.0);
  EXPECT_EQ(count(":SOUR:CDMA:TRAF1 -15.6"), 1u);
  EXPECT_EQ(count(":SOUR:CDMA:TRAF1 -7.4"), 1u);
  EXPECT_TRUE(sawEvent("AUTOCPL 0 Starting FER 0"));
  EXPECT_TRUE(sawEvent("AUTOCPL 0 Stopping FER 0"));
  EXPECT_TRUE(sawEvent("AUTOCPL 0 FER @-102.0 0"));
  EXPECT_TRUE(sawEvent("AUTOCPL 4 FER @-108.5 0"));
  EXPECT_EQ(m.couplingAbortFlag, 0);
}

// The third reading inside (0, 5] % at one level ends the search there.
TEST_F(T640ReferenceCoupling, ThreeNearReadingsAtOneLevelEndTheSearch) {
  phone.sensitivityOf[1013] = -98.7;
  phone.nearFer = 0.3;
  double sensitivity = 0.0;
  m.crefDir(1, -98.7, sensitivity, 1013);
  EXPECT_EQ(ferLevels(), (std::vector<double>{-98.7, -98.7, -98.7}));
  EXPECT_DOUBLE_EQ(sensitivity, -98.7);
}

// A level the test set does not take ends the search with the error message once, instead of
// setting it again and again.
TEST_F(T640ReferenceCoupling, ARefusedLevelEndsTheSearch) {
  set.setAnswer("SOUR:POW:LEV?", "-70.0");
  double sensitivity = -104.0;
  m.crefDir(1, -102.0, sensitivity, 1013);
  EXPECT_EQ(levels(), (std::vector<double>{-70.0, -90.0}));
  EXPECT_EQ(eventCount("CONTINUE An error has occured!\n\rMeasurement aborted!"), 1u);
  EXPECT_EQ(count(":MEAS:FER"), 0u);
  EXPECT_DOUBLE_EQ(sensitivity, -104.0);
  EXPECT_EQ(m.couplingAbortFlag, 1);
}

// Power control up before each 10 dB step down, 3 s to settle, the reading at the level, power
// control alternating again and the level raised.
TEST_F(T640ReferenceCoupling, TheMaximumPowerIsReadWithPowerControlUp) {
  double power = 0.0;
  m.crefPowDir(-99.5, power);
  EXPECT_DOUBLE_EQ(power, 23.5);
  vs steps;
  for (const std::string& line : set.commands())
    if (line.rfind(":SOUR:POW:LEV ", 0) == 0 || line.rfind(":CALL:PCON:SEL ", 0) == 0 || line == ":MEAS:POW:TRAN?")
      steps.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(steps, (vs{"UP", "-60.0", "UP", "-70.0", "UP", "-80.0", "UP", "-90.0", "-99.5", ":MEAS:POW:TRAN?",
                       ":MEAS:POW:TRAN?", ":MEAS:POW:TRAN?", "ALT", "-89.5", "-79.5", "-69.5"}));
  EXPECT_NE(std::find(time.sleeps.begin(), time.sleeps.end(), 3000), time.sleeps.end());
  EXPECT_EQ(m.couplingAbortFlag, 0);
}

// The technician's Stop ends a search and the power measurement; the stop stays.
TEST_F(T640ReferenceCoupling, StopEndsEverySearch) {
  set.setObserver([this](const std::string& line) {
    phone.follow(line);
    if (line == ":MEAS:FER" && count(":MEAS:FER") == 2) StopButton::pressed = true;
  });
  double sensitivity = -104.0;
  m.crefDir(1, -102.0, sensitivity, 1013);
  EXPECT_EQ(count(":MEAS:FER"), 2u);
  EXPECT_DOUBLE_EQ(sensitivity, -104.0);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_FALSE(sawEvent("AUTOCPL 0 Stopping FER 0"));

  // A Stop during the power reading: no power, the level stays down, the coupling has failed.
  StopButton::pressed = false;
  m.stopFlag = false;
  m.couplingAbortFlag = 0;
  set.clearCommands();
  set.setObserver([this](const std::string& line) {
    phone.follow(line);
    if (line == ":MEAS:POW:TRAN?") StopButton::pressed = true;
  });
  double power = 0.0;
  m.crefPowDir(-99.5, power);
  EXPECT_DOUBLE_EQ(power, 0.0);
  EXPECT_DOUBLE_EQ(levels().back(), -99.5);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.couplingAbortFlag, 1);
}

// A call lost at -100.0 dBm: the recovery level, a new page, the hand-in, 10 dB steps down to the
// window's top -80.0, then on half-way up from -100.0.
TEST_F(T640ReferenceCoupling, ALostCallIsPagedAgainAndTheSearchGoesOnHalfWayUp) {
  phone.dropAtLevel = -100.0;
  set.setState("SOURce:POWer:LEVel", "-90.0");
  cdma::record(m, cdma::kBaseLevel) = "-90.0";
  double sensitivity = 0.0;
  m.crefFindSens(-100.0, -115.0, -80.0, sensitivity, 1013, 1, true);
  EXPECT_EQ(firstOf(levels(), 5), (std::vector<double>{-100.0, -65.0, -75.0, -80.0, -90.0}));
  // The call was lost before the measurement at -100.0 began.
  EXPECT_EQ(firstOf(ferLevels(), 1), (std::vector<double>{-90.0}));
  EXPECT_EQ(firstOf(events.withPrefix("AUTOCPL 0 FER"), 1), (vs{"AUTOCPL 0 FER @-100.0 0"}));
  EXPECT_TRUE(sawEvent("AUTOCPL 4 FER @-90.0 0"));
  EXPECT_EQ(count(":CALL:PAGE CDMA"), 1u);
  EXPECT_NEAR(sensitivity, -104.6, 0.1);
  EXPECT_EQ(m.couplingAbortFlag, 0);
}

// Without a loop-back service option the cable phase ends before the registration: the failure is
// told, the coupling has failed, couplingText keeps its lines and the automatic coupling is over.
TEST_F(T640ReferenceCoupling, TheCablePhaseNeedsALoopBackServiceOption) {
  coupling::crefServiceOption(m) = 3;
  coupling::autoCouplingStep(m) = 10.0f;
  coupling::autoCouplingProgress(m) = 0.0f;
  m.couplingText = "KEPT\n";
  m.evMeasRefCpl("ALL", 0);
  EXPECT_EQ(events.withPrefix("CONTINUE"),
            (vs{"CONTINUE Connect Mobile Directly\nto T640 with an RF Cable\npress CONTINUE\n",
                "CONTINUE Service Option = 3\nPlease Select a Loop Back Service Option\n"}));
  EXPECT_EQ(
      events.withPrefix("AUTOCPL"),
      (vs{"AUTOCPL 10 US800 0", "AUTOCPL 20 US800 0", "AUTOCPL 30 US800 0", "AUTOCPL 40 US800 0", "AUTOCPL 50 US800 0",
          "AUTOCPL 60 US800 0", "AUTOCPL 0  5", "AUTOCPL 70 US800 5", "AUTOCPL 80 US800 5", "AUTOCPL 90 US800 5"}));
  EXPECT_EQ(count(":CAL:CABL:COMP OFF"), 1u);
  EXPECT_EQ(count(":CALL:REG"), 0u);
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_EQ(m.autoCouplingActive, 0);
  EXPECT_EQ(m.couplingText, "KEPT\n");
}

// The coupler path of a band with the working set the entry fills: the call lost on the move to the
// mid channel comes back with a new page and the hand-in; the RX and TX coupling of each channel
// go into couplingText and the losses, and the automatic coupling ends at 100.
class T640CouplerRun : public T640ReferenceCoupling {
 protected:
  T640CouplerRun() {
    fixtures::writeLimitFile(dir.path(), "limit.lim", {"[CDMA]"});
    const double channels[3] = {1013, 384, 777};
    for (int i = 0; i < 3; ++i) {
      coupling::crefChannels(m)[i] = channels[i];
      coupling::crefSensitivity(m)[i] = -104.5;
      coupling::crefMaxTxPower(m)[i] = 23.5;
    }
    m.cdmaBand = "CELL";
    m.EvUsCellularLowChannel = 1013;
    m.EvUsCellularMidChannel = 384;
    m.EvUsCellularHighChannel = 777;
    coupling::crefControlChannel(m) = 283;
    coupling::crefSid(m) = 4145;
    coupling::crefRadioConfig(m) = 3;
    coupling::crefServiceOption(m) = 55;
    coupling::autoCouplingStep(m) = 10.0f;
    coupling::autoCouplingProgress(m) = 0.0f;
    m.couplingSetupText = "US800";
    m.cdmaPhoneBands = "US800,CELL";
    phone.sensitivityOf = {{1013, -92.3}, {384, -93.0}, {777, -91.5}};
    phone.maxPowerOf = {{1013, 10.1}, {384, 11.0}, {777, 9.6}};
  }
};

TEST_F(T640CouplerRun, TheCouplerPathGivesTheBandsCouplingLines) {
  bool dropped = false;
  set.setObserver([this, &dropped](const std::string& line) {
    phone.follow(line);
    if (!dropped && line.find("CHAN 384") != std::string::npos && line.rfind(":CALL:HOFF:BAND", 0) == 0) {
      dropped = true;
      set.setState("CALL:TYPE", "CCCA");
    }
  });
  m.couplingText = "UEPWRCLS=3\n";
  m.evMeasRefCpl("ALL", 1);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(m.couplingText, "UEPWRCLS=3\nRXUS800= 12.2,11.5,13\nTXUS800= 13.4,12.5,13.9\n");
  const double* losses = coupling::crefLosses(m);
  EXPECT_NEAR(losses[0], 12.2, 1e-9);
  EXPECT_NEAR(losses[1], 13.4, 1e-9);
  EXPECT_NEAR(losses[8], 13.0, 1e-9);
  EXPECT_NEAR(losses[9], 13.9, 1e-9);
  EXPECT_EQ(count(":CALL:PAGE CDMA"), 2u);
  EXPECT_EQ(m.couplingAbortFlag, 0);
  EXPECT_EQ(m.autoCouplingActive, 0);
  EXPECT_EQ(events.withPrefix("AUTOCPL").back(), "AUTOCPL 0  100");
  EXPECT_FLOAT_EQ(coupling::autoCouplingProgress(m), 100.0f);
  EXPECT_TRUE(events.withPrefix("CONTINUE").empty());
}

// A phone that cannot be paged again after the move fails the run with the move's text; nothing is
// appended.
TEST_F(T640CouplerRun, APhoneLostOnAChannelMoveFailsTheRun) {
  set.setObserver([this](const std::string& line) {
    phone.follow(line);
    if ((line.find("CHAN 384") != std::string::npos && line.rfind(":CALL:HOFF:BAND", 0) == 0) ||
        (line == ":CALL:PAGE CDMA" && count(":CALL:PAGE CDMA") > 1))
      set.setState("CALL:TYPE", "CCCA");
  });
  m.couplingText = "KEPT\n";
  m.evMeasRefCpl("ALL", 1);
  EXPECT_EQ(events.withPrefix("CONTINUE"),
            (vs{"CONTINUE Mobile failed to Page", "CONTINUE Mobile failed Handoff to Mid Channel"}));
  EXPECT_EQ(m.couplingText, "KEPT\n");
  EXPECT_EQ(m.couplingAbortFlag, 1);
  EXPECT_EQ(m.autoCouplingActive, 0);
}

}  // namespace
