// The CDMA reference-coupling entry and the coupler position finder on a T640 station: the T640
// plug-in and the serial transport through ModHub, the simulated T640 on a pseudo-terminal, the
// coupling host answering the technician's boxes and the coupling settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "BasicException.h"
#include "coupling_host.h"
#include "platform/waits/waits.h"

namespace couplinghost {
namespace {

// The option words of the sets: CDMA2000, the dual-band US PCS band, radio configuration and band
// hand-off (4648); without the hand-off (4136); without the PCS band (4640).
constexpr const char* kAllOptions = "4648";
constexpr const char* kNoHandoff = "4136";
constexpr const char* kNoPcs = "4640";

// The serial line's waits shortened for the whole life of the host (its base comes first): a finder
// run exchanges some hundreds of lines, each read ending after a pause of silence.
struct ShortSerialWaits {
  ShortSerialWaits() { platform::setWaitScale(0.2); }
  ~ShortSerialWaits() { platform::setWaitScale(1.0); }
};

class T640Coupling : private ShortSerialWaits, public CouplingHost {
 protected:
  explicit T640Coupling(const char* optionWord = kAllOptions)
      : ShortSerialWaits(),
        CouplingHost({MT640_PLUGIN}, "T640", "T640", "USB/RS232", {{"DIAGnostic:OPTion:STATus?", optionWord}}) {
    if (common == nullptr) return;
    writeDataFile("Data/Init/carrier.ini",
                  {"[VZW]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=283", "CDMA SID=4145", "CDMA MCC=310",
                   "CDMA MNC=00", "CDMA NID=65535", "[SPR]", "CDMA BAND&=US800", "CDMA CONTROL CHANNEL=779",
                   "CDMA SID=4152", "CDMA MCC=310", "CDMA MNC=00", "CDMA NID=65535"});
    serviceOption(55);
    common->EvUsCellularLowChannel = 1013, common->EvUsCellularMidChannel = 384;
    common->EvUsCellularHighChannel = 777;
    common->EvUspcsLowChannel = 25, common->EvUspcsMidChannel = 600, common->EvUspcsHighChannel = 1175;
    // The phone answers every page and registration at once and has the cellular and US PCS bands.
    set.setState("CALL:TYPE", "CDMA");
    set.setState("CALL:MDATa:TYPE:PCS:CDMA", "1");
  }
  void serviceOption(int so) {
    writeDataFile("Data/Init/mobilesettings.ini",
                  {"(PHONES)", "CDMA RADIO CONFIGURATION&=3", "CDMA SERVICE OPTION&=" + std::to_string(so),
                   "CDMA FER TEST TRAFFIC LEVEL\xA7=-15.6"});
  }
  // The technician's coupling settings: carriers, calculation type, per band class (US800, USPCS,
  // NMT450, KPCS, AWS, IMT2000) the cable maximum power and sensitivity.
  void settings(const std::string& carriers = "VZW", const std::string& maxTx = "24.0,23.5,0,22.0,0,0;",
                const std::string& sensitivity = "-104.0,-105.0,0,-106.0,0,0;") {
    cdmaParameters.push_back({carriers, "Coupler only", maxTx, sensitivity, "PHONES"});
  }
  // The phone's transmit power at each Y position, set when the technician is asked to move the
  // slider there.
  void powersAtPositions(const vs& powers) {
    onContinueBox = [this, powers](const std::string& text) {
      for (size_t p = 0; p < powers.size(); ++p) {
        const std::string n = std::to_string(p + 1);
        if (text.rfind("Set Slider Position to\n" + n, 0) == 0 || text.rfind("Position \n" + n, 0) == 0)
          set.setAnswer("MEASure:POWer:TRANsmit?", powers[p]);
      }
    };
  }
  size_t sentContaining(const std::string& part) const {
    const vs commands = set.commands();
    return static_cast<size_t>(std::count_if(commands.begin(), commands.end(),
                                             [&](const std::string& c) { return c.find(part) != std::string::npos; }));
  }
  bool ranPositionFinder(const std::string& bandText = "US 800") { return cdma->CPL_CDMA_evSetCRefCpl(bandText, 1); }
};

class T640CouplingNoHandoff : public T640Coupling {
 protected:
  T640CouplingNoHandoff() : T640Coupling(kNoHandoff) {}
};
class T640CouplingNoPcs : public T640Coupling {
 protected:
  T640CouplingNoPcs() : T640Coupling(kNoPcs) {}
};

// ---- The entry ----

// Three carriers are offered in one list box; the technician's choice selects the carrier's
// settings (its control channel goes to the test set), and a run without a loop-back service option
// ends before any registration.
TEST_F(T640Coupling, TheChosenCarrierIsSetUpAndANonLoopBackServiceOptionEndsBeforeRegistration) {
  serviceOption(3);
  settings("VZW,SPR,ALL");
  entries = {"SPR"};
  prepare("CDMA US800");
  EXPECT_FALSE(ranPositionFinder());
  EXPECT_EQ(eventsOf("LISTBOX"), vs{"Please choose the carrier |VZW~SPR~ALL"});
  EXPECT_TRUE(sentInOrder({":CALL:CONT:CHAN 779", ":CALL:CONT:SID 4152"}));
  EXPECT_EQ(eventsOf("CONTINUE").back(), "Service Option = 3\nPlease Select a Loop Back Service Option\n");
  EXPECT_EQ(sentContaining("CALL:REG"), 0u);
  EXPECT_EQ(sentContaining("CALL:PAGE"), 0u);
  EXPECT_EQ(common->couplingAbortFlag, 1);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// A list box left without a choice stops the run with the technician told, a failed row, the
// progress cleared and the test set reset; the carrier of an earlier run does not stand in.
TEST_F(T640Coupling, NoCarrierChosenStopsTheRun) {
  settings("VZW,SPR,ALL");
  entries = {"SPR"};
  serviceOption(3);
  prepare("CDMA US800");
  ranPositionFinder();
  settings("VZW,SPR,ALL");
  prepare("CDMA US800");
  const int failures = common->Sv_Pfc;
  EXPECT_FALSE(ranPositionFinder());
  EXPECT_EQ(eventsOf("CONTINUE"), vs{"No Carrier selected !\nThe test will be stopped...\npress 'CONTINUE'"});
  EXPECT_TRUE(sawEvent("RESULT|No Carrier selected,,,,,FAIL"));
  EXPECT_LT(at("RESULT|No Carrier selected,,,,,FAIL"), at("CLEAN"));
  EXPECT_EQ(common->Sv_Pfc, failures + 1);
  EXPECT_EQ(sentCount("*RST;*OPC?"), 1u);
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(sentContaining("CALL:CONT:CHAN"), 0u);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// Every early end: the report, nothing set up on the test set, false, the automatic coupling over.
TEST_F(T640Coupling, EarlyEndsReportAndGiveFalse) {
  const struct {
    const char* bandText;
    const char* setup;
    const char* report;  // the event that reports the end
    bool parametersAsked;
  } cases[] = {
      {"450 MHz", "CDMA US800", "CONTINUE|450 MHz band not supported", true},
      {"AWS", "CDMA US800", "CONTINUE|Wrong band", true},
      {"us 800", "CDMA US800", "CONTINUE|Wrong band", true},
      {"US 800", "CDMA US800,NMT450", "MISSINGOPTION|NMT_450_BAND", false},
      {"US 800", "CDMA US800,KPCS", "MISSINGOPTION|Dual Band PCS Option", false},
      {"US 800", "CDMA AWS", "MISSINGOPTION|AWS_BAND", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bandText) + " / " + c.setup);
    settings();
    prepare(c.setup);
    common->couplingAbortFlag = 0;
    EXPECT_FALSE(ranPositionFinder(c.bandText));
    EXPECT_TRUE(sawEvent(c.report));
    EXPECT_EQ(sawEvent("CDMAPARAMETERS"), c.parametersAsked);
    EXPECT_EQ(sentContaining("CALL:CONT:CHAN"), 0u);
    EXPECT_EQ(common->autoCouplingActive, 0);
    cdmaParameters.clear();
  }
}

// Without the US PCS option a run naming "USPCS" ends with that option missing before any event of
// the run.
TEST_F(T640CouplingNoPcs, AUsPcsRunWithoutTheOptionEndsBeforeAnyEvent) {
  settings();
  prepare("CDMA US800,USPCS");
  EXPECT_FALSE(ranPositionFinder());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "MISSINGOPTION|FEX (PCS) Option");
  EXPECT_FALSE(sawEvent("CDMAPARAMETERS"));
  EXPECT_EQ(at("AUTOCPL|0||0"), -1);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// A cellular carrier with a run that also names the US PCS band needs the band hand-off.
TEST_F(T640CouplingNoHandoff, ACarrierOfAnotherBandFamilyNeedsTheHandoffOption) {
  settings();
  prepare("CDMA US800,USPCS");
  EXPECT_FALSE(ranPositionFinder());
  EXPECT_LT(at("CDMAPARAMETERS"), at("MISSINGOPTION|Hyper Band Handoff Option"));
  EXPECT_EQ(sentContaining("CALL:CONT:CHAN"), 0u);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// A settings list too short for the band's entry is an error of the operation.
TEST_F(T640Coupling, AShortSettingsListIsAnErrorOfTheOperation) {
  // "Korean PCS" reads the fourth entry.
  settings("VZW", "24.0,23.5,0;", "-104.0,-105.0,0;");
  prepare("CDMA US800");
  int code = 0;
  try {
    ranPositionFinder("Korean PCS");
  } catch (BasicException* e) {
    code = e->code;
    delete e;
  }
  EXPECT_EQ(code, 10100);
  EXPECT_EQ(sentContaining("CALL:CONT:CHAN"), 0u);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// ---- The page ----

// A phone that reports only the cellular band fails a run that names the US PCS band: the call is
// released and nothing is measured.
TEST_F(T640Coupling, APhoneWithoutARunBandFailsThePage) {
  set.setState("CALL:MDATa:TYPE:PCS:CDMA", "0");
  settings();
  prepare("CDMA US800,USPCS");
  EXPECT_FALSE(ranPositionFinder());
  EXPECT_EQ(common->cdmaPhoneBands.find("PCS"), std::string::npos) << common->cdmaPhoneBands;
  EXPECT_EQ(eventsOf("CONTINUE").back(), "Mobile is not USPCS capable");
  EXPECT_TRUE(sentInOrder({":CALL:PAGE CDMA", ":CALL:BREL"}));
  EXPECT_EQ(sentContaining("MEAS:POW:TRAN?"), 0u);
  EXPECT_EQ(common->couplingText, "");
}

// ---- The position finder ----

// Two bands at five positions: ten power measurements, each on the band's mid channel; the third
// position has the highest sum.
TEST_F(T640Coupling, TheFinderReportsThePositionWithTheHighestSum) {
  powersAtPositions({"10.0", "11.5", "14.0", "12.0", "9.5"});
  settings();
  prepare("CDMA US800,USPCS");
  EXPECT_TRUE(ranPositionFinder());
  EXPECT_EQ(common->couplingText, "POSITION=3\n");
  EXPECT_TRUE(sawEvent("RESULT|Overall best position is ,,,3"));
  EXPECT_TRUE(
      sawEvent("CONTINUE|Please,\nset slider to position\n3\nand press CONTINUE to start the\n"
               "Auto-Coupling measurement\n"));
  EXPECT_EQ(sentContaining("MEAS:POW:TRAN?"), 30u);
  // Each position hands the call to the US PCS mid channel and back to the cellular one.
  EXPECT_EQ(sentCount(":CALL:HOFF:BAND PCS;CHAN 600"), 5u);
  EXPECT_EQ(sentCount(":CALL:HOFF:BAND CELL;CHAN 384"), 4u);
  EXPECT_TRUE(sentInOrder({":CALL:REG", ":CALL:PAGE CDMA", ":CALL:BREL"}));
  EXPECT_EQ(common->couplingAbortFlag, 0);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// Equal best sums: the first wins.
TEST_F(T640Coupling, OfEqualSumsTheFirstPositionWins) {
  powersAtPositions({"12.5", "14.0", "14.0", "13.9", "10.0"});
  settings();
  prepare("CDMA US800");
  EXPECT_TRUE(ranPositionFinder());
  EXPECT_EQ(common->couplingText, "POSITION=2\n");
}

// A run naming none of the four bands has nothing to measure: no position, no page.
TEST_F(T640Coupling, ARunWithoutABandGivesNoPosition) {
  settings();
  prepare("CDMA");
  common->couplingText = "KEPT\n";
  EXPECT_FALSE(ranPositionFinder());
  EXPECT_TRUE(sawEvent("RESULT|No band to measure,,,,,FAIL"));
  EXPECT_EQ(common->couplingText, "KEPT\n");
  EXPECT_EQ(sentContaining("CALL:PAGE"), 0u);
}

// Without "CDMA" the finder measures on the second mid-channel set: unset, the run ends before the
// page; set, it is the channel measured on.
TEST_F(T640Coupling, WithoutCdmaTheSecondMidChannelSetIsMeasured) {
  settings();
  prepare("US800");
  EXPECT_FALSE(ranPositionFinder());
  EXPECT_TRUE(sawEvent("RESULT|No mid channel for US800,,,,,FAIL"));
  EXPECT_EQ(sentContaining("CALL:PAGE"), 0u);

  common->EvEVDOUSCellularMidChannel = 425;
  settings();
  prepare("US800");
  EXPECT_TRUE(ranPositionFinder());
  EXPECT_EQ(sentContaining("CHAN 425"), 1u);
  EXPECT_EQ(sentContaining("MEAS:POW:TRAN?"), 15u);
  EXPECT_EQ(common->couplingText, "POSITION=1\n");
}

// An X/Y coupler: every X position declined leaves the first; a declined position takes no part,
// so an accepted one wins even with a negative sum.
TEST_F(T640Coupling, TheXPassSkipsDeclinedPositions) {
  const struct {
    std::deque<int> answers;
    const char* position;
    size_t powerReadings;
  } cases[] = {
      {{2, 2, 2, 2, 2}, "POSITION=4A\n", 15},
      {{2, 2, 1, 2, 2}, "POSITION=4C\n", 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    powersAtPositions({"-9.0", "-8.5", "-8.0", "-6.5", "-7.0"});
    decisions = c.answers;
    settings();
    prepare("CDMA US800,CouplerXY");
    EXPECT_TRUE(ranPositionFinder());
    EXPECT_EQ(common->couplingText, c.position);
    EXPECT_EQ(eventsOf("DECISION").size(), 5u);
    EXPECT_EQ(eventsOf("CONTINUE").at(1), "Set Slider Position to\n1C\n please.\n");
    EXPECT_TRUE(sawEvent("AUTOCPL|0|Meas Pos 1|10"));
    EXPECT_TRUE(sawEvent("AUTOCPL|0|Meas Pos 2C|20"));
    EXPECT_FALSE(sawEvent("RESULT|Overall best position is ,,,4"));
    EXPECT_EQ(sentContaining("MEAS:POW:TRAN?"), c.powerReadings);
  }
}

// A phone that left the call before the second position is paged again and handed off once more;
// when it cannot be paged the finder ends without a position.
TEST_F(T640Coupling, APhoneThatLeftTheCallIsPagedAgain) {
  const struct {
    const char* callTypes;  // the call type from the second position on
    bool found;
  } cases[] = {{"CCCA|CDMA", true}, {"CCCA", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.callTypes);
    set.setState("CALL:TYPE", "CDMA");
    onContinueBox = [&](const std::string& text) {
      if (text.rfind("Position \n2", 0) == 0) set.setState("CALL:TYPE", c.callTypes);
    };
    settings();
    prepare("CDMA US800");
    EXPECT_EQ(ranPositionFinder(), c.found);
    EXPECT_EQ(sentCount(":CALL:PAGE CDMA"), 2u);
    if (c.found) {
      EXPECT_EQ(common->couplingText, "POSITION=1\n");
      EXPECT_EQ(sentContaining("MEAS:POW:TRAN?"), 15u);
    } else {
      EXPECT_EQ(common->couplingText, "");
      EXPECT_EQ(eventsOf("CONTINUE").back(), "Mobile failed to Page");
      EXPECT_EQ(sentContaining("MEAS:POW:TRAN?"), 3u);
    }
  }
}

// The technician's stop during the finder ends it without a position and without a release.
TEST_F(T640Coupling, AStopDuringTheFinderEndsItWithoutAResult) {
  onContinueBox = [](const std::string& text) {
    if (text.rfind("Position \n3", 0) == 0) HostClock::stopPressed = true;
  };
  settings();
  prepare("CDMA US800");
  EXPECT_FALSE(ranPositionFinder());
  EXPECT_EQ(common->couplingText, "");
  EXPECT_FALSE(sawEvent("RESULT|Overall best position is ,,,1"));
  EXPECT_EQ(sentContaining("MEAS:POW:TRAN?"), 6u);
  EXPECT_EQ(sentContaining(":CALL:BREL"), 0u);
  for (const std::string& box : eventsOf("CONTINUE"))
    EXPECT_EQ(box.rfind("Mobile failed", 0), std::string::npos) << box;
}

}  // namespace
}  // namespace couplinghost
