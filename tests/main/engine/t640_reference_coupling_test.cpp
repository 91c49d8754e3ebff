// The T640's CDMA reference coupling through the coupling host: the T640 plug-in loaded through
// ModHub, the simulated T640 on a pseudo-terminal behind the serial line, a reference phone whose
// FER follows the base level around its sensitivity on each channel and whose transmit power reads
// its maximum while power control is up; the technician's boxes answered by the host.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cdmareferencephone.h"
#include "coupling_host.h"
#include "platform/waits/waits.h"

namespace couplinghost {
namespace {

// The phone in the coupler and on the cable: its sensitivity (dBm) and maximum power (dBm) on the
// low, mid and high channel of US800.
const std::map<int, double> kCouplerSensitivity{{1013, -92.3}, {384, -93.0}, {777, -91.5}};
const std::map<int, double> kCouplerPower{{1013, 10.1}, {384, 11.0}, {777, 9.6}};
const std::map<int, double> kCableSensitivity{{1013, -104.5}, {384, -105.0}, {777, -104.0}};
const std::map<int, double> kCablePower{{1013, 23.5}, {384, 23.1}, {777, 22.8}};

class T640ReferenceCouplingHost : public CouplingHost {
 protected:
  sim::CdmaReferencePhone phone{set, kCouplerSensitivity, kCouplerPower, 1013, true};

  // The option word 4648: CDMA2000, the US PCS band, radio configuration and the hand-off between
  // band families.
  T640ReferenceCouplingHost()
      : CouplingHost({MT640_PLUGIN}, "T640", "T640", "USB/RS232", {{"DIAGnostic:OPTion:STATus?", "4648"}}) {
    // A reply ends after 5 ms of silence on the line instead of 100 ms: the run asks some
    // thousand queries.
    platform::setWaitScale(0.05);
    if (common == nullptr) return;
    writeDataFile("Data/Limits/limit.lim", {"[CDMA]"});
    writeDataFile("Data/Init/carrier.ini", {"[VZW]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=283", "CDMA SID=4145",
                                            "CDMA MCC=310", "CDMA MNC=00", "CDMA NID=65535"});
    writeDataFile("Data/Init/mobilesettings.ini", {"(PHONES)", "CDMA RADIO CONFIGURATION&=3", "CDMA SERVICE OPTION&=55",
                                                   "CDMA FER TEST TRAFFIC LEVEL\xA7=-15.6"});
    common->EvUsCellularLowChannel = 1013;
    common->EvUsCellularMidChannel = 384;
    common->EvUsCellularHighChannel = 777;
    set.setObserver([this](const std::string& line) { phone.follow(line); });
  }
  ~T640ReferenceCouplingHost() override {
    set.setObserver(nullptr);
    platform::setWaitScale(1.0);
  }

  // The technician's coupling settings: one carrier, the calculation type, the cable values entered
  // for every band (maximum power 23.5 dBm, sensitivity -104.5 dBm).
  void settings(const std::string& calculation) {
    cdmaParameters.push_back(
        {"VZW", calculation, "23.5,23.5,23.5,23.5,23.5,23.5;", "-104.5,-104.5,-104.5,-104.5,-104.5,-104.5;", "PHONES"});
  }
  // The phone moves to the cable when asked, back into the coupler when asked.
  void technicianMovesThePhone() {
    onContinueBox = [this](const std::string& text) {
      if (text.rfind("Connect Mobile Directly", 0) == 0) {
        phone.sensitivityOf = kCableSensitivity;
        phone.maxPowerOf = kCablePower;
      } else if (text.rfind("Connect Mobile to T640", 0) == 0) {
        phone.sensitivityOf = kCouplerSensitivity;
        phone.maxPowerOf = kCouplerPower;
      }
      phone.answer();
    };
  }
  // Set once a test has dropped the call.
  bool callDropped = false;
  // The last total of the progress reports.
  std::string lastProgress() const {
    const vs reports = eventsOf("AUTOCPL");
    return reports.empty() ? "" : reports.back();
  }
};

// "Coupler only": the entered values stand for the cable path; the coupler path is measured on the
// three channels and the differences go into couplingText.
TEST_F(T640ReferenceCouplingHost, CouplerOnlyAppendsTheBandsCouplingLines) {
  settings("Coupler only");
  prepare("US800");
  common->couplingText = "UEPWRCLS=3\n";
  EXPECT_TRUE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 0));
  EXPECT_EQ(common->couplingText, "UEPWRCLS=3\nRXUS800= 12.2,11.5,13\nTXUS800= 13.4,12.5,13.9\n");
  EXPECT_EQ(common->autoCouplingActive, 0);
  EXPECT_EQ(lastProgress(), "0||100");
  EXPECT_FLOAT_EQ(common->hostLevels[1], 100.0f);
  EXPECT_TRUE(sentInOrder(
      {":CAL:CABL:COMP OFF", ":CALL:REG", ":CALL:PAGE CDMA", ":MEAS:FER", ":MEAS:POW:TRAN?", ":CALL:BREL"}));
  // Neither connection prompt: the phone stays in the coupler.
  for (const std::string& text : eventsOf("CONTINUE")) EXPECT_EQ(text.find("Connect Mobile"), std::string::npos);
}

// "Cable + Coupler": the phone on the cable first, its sensitivities and maximum powers measured,
// then in the coupler.
TEST_F(T640ReferenceCouplingHost, CableAndCouplerMeasuresBothPaths) {
  technicianMovesThePhone();
  settings("Cable + Coupler");
  prepare("US800");
  EXPECT_TRUE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 0));
  EXPECT_EQ(common->couplingText, "RXUS800= 12.2,12,12.5\nTXUS800= 13.4,12.1,13.2\n");
  const vs prompts = eventsOf("CONTINUE");
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Connect Mobile Directly\nto T640 with an RF Cable\npress CONTINUE\n");
  EXPECT_EQ(prompts[1], "Connect Mobile to T640\nwith the RF Coupler\npress CONTINUE\n");
  EXPECT_EQ(lastProgress(), "0||100");
  EXPECT_EQ(sentCount(":CALL:REG"), 2u);
}

// Two bands in the run: each band's coupling counts for half of the progress.
TEST_F(T640ReferenceCouplingHost, TwoBandsHalveTheProgressStep) {
  technicianMovesThePhone();
  settings("Cable + Coupler");
  prepare("USPCS,US800");
  set.setAnswer("CALL:MDATa:TYPE:PCS:CDMA?", "1");
  EXPECT_TRUE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 0));
  EXPECT_FLOAT_EQ(common->hostLevels[1], 50.0f);
  EXPECT_EQ(lastProgress(), "0||100");
}

// The coupler's registration fails after the cable phase: the run is over without lines, false.
TEST_F(T640ReferenceCouplingHost, AFailureAfterTheCablePhaseLeavesCouplingTextUnchanged) {
  technicianMovesThePhone();
  onContinueBox = [this, move = onContinueBox](const std::string& text) {
    move(text);
    if (text.rfind("Connect Mobile to T640", 0) == 0) set.setState("CALL:ERRor", "3");
  };
  settings("Cable + Coupler");
  prepare("US800");
  common->couplingText = "KEPT\n";
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 0));
  EXPECT_EQ(common->couplingText, "KEPT\n");
  EXPECT_EQ(eventsOf("CONTINUE").back(), "Mobile failed to Register");
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// The technician presses Stop during the coupler's first search: the run ends there, told once,
// with false and without lines; the stop is not cleared by a later step.
TEST_F(T640ReferenceCouplingHost, StopDuringASearchEndsTheRun) {
  set.setObserver([this](const std::string& line) {
    phone.follow(line);
    if (line == ":MEAS:FER" && sentCount(":MEAS:FER") == 2) HostClock::stopPressed = true;
  });
  settings("Coupler only");
  prepare("US800");
  common->couplingText = "KEPT\n";
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 0));
  EXPECT_EQ(common->couplingText, "KEPT\n");
  EXPECT_EQ(sentCount(":MEAS:FER"), 2u);
  EXPECT_EQ(sentCount(":CALL:PCON:SEL UP"), 0u);
  EXPECT_EQ(eventsOf("CONTINUE"), vs{"An error has occured!\n\rMeasurement aborted!"});
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// The call drops during the first maximum-power reading: the module's own stop ends the coupling,
// and the operation says it failed.
TEST_F(T640ReferenceCouplingHost, ACallDroppedDuringAPowerReadingFailsTheCoupling) {
  set.setObserver([this](const std::string& line) {
    phone.follow(line);
    if (line == ":MEAS:POW:TRAN?" && sentCount(":CALL:PCON:SEL UP") > 0 && !callDropped) {
      set.setState("CALL:TYPE", "CCCA");
      callDropped = true;
    }
  });
  settings("Coupler only");
  prepare("US800");
  common->couplingText = "KEPT\n";
  EXPECT_FALSE(cdma->CPL_CDMA_evSetCRefCpl("US 800", 0));
  EXPECT_EQ(common->couplingText, "KEPT\n");
  EXPECT_EQ(common->couplingAbortFlag, 1);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

}  // namespace
}  // namespace couplinghost
