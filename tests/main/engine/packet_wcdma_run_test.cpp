// Whole runs of GPRS, EGPRS, WCDMA and HSDPA scripts: the engine routes the script's technology
// words to the T610 plug-in, which drives the simulated test set, and the print program writes the
// phone's result file. A wait that never ends is held by the test set's settings; the run must
// then record its failure and end.
#include <gtest/gtest.h>

#include <algorithm>

#include "station_run.h"

namespace enginetest {
namespace {

// The test set's multislot measurements on GSM 900 channel 62, slots 1/3 at level 5.
const char* const kGprsTxAnswer = "11.5,2.25,-30,77,0.4,33.12,0";
// The 19 fields reach the result file as they stand: EgprsScriptWithBlerUsfPasses finds them there
// between the slot and the closing 900,2047. A change here must be copied into that expected line
// and stay inside that test's limits.
const char* const kEgprsTxAnswer = "2.5,7.25,4.5,-40.2,-30,542.8,0,33.12,0,9,9,9,9,9,9,9,9,1.5,0.75";

// Both helpers only prepare a run, so call them before runScript, which returns after the script
// has ended. From then on the simulated set and the queued operator answers have to keep the run
// moving by themselves.
class PacketWcdmaRun : public StationRun {
 protected:
  // The phone is switched off when the module asks for it, so a detach is seen.
  void switchOffWhenAsked() {
    // The test cannot act while runScript is busy, so the phone goes off from inside the run's own
    // waits. Only the latest info message is looked at, and the empty check must come first
    // because back() on an empty vector is undefined.
    Waits::onSleep = [this] {
      const vs infos = display.callsOf("info");
      if (!infos.empty() && infos.back().find("switch off the phone") != std::string::npos)
        set.setState("CALL:WCDMa:UE:ATTach:CS", "0");
    };
  }
  // The WCDMA power class asked of the operator: 3.
  void answerPowerClass() { op.expect({"list", "Please enter WCDMA Power Class", 2}); }
};

// Each of these limits gives one row in GprsScriptPasses: the answer's 33.12 lies within 31 to 35
// for the power, and its 0.4 within -0.5 to 1 for the timing advance. The answer has seven fields
// but the run shows six checks, so not every field gets a row.
const vs kGprsLimits = {"Phase Error RMS=0,5,deg",
                        "Phase Error Peak=0,20,deg",
                        "Frequency Error (GSM850,GSM900)=-90,90,Hz",
                        "Power Level 5 (GSM850,GSM900)=31,35,dBm",
                        "Timing Advance=-0.5,1,us",
                        "Power Time Template=0,1,stat"};

TEST_F(PacketWcdmaRun, GprsScriptPasses) {
  // The limits and pinned answers must be in place before runScript, since the run judges its
  // values while it goes.
  writeLimits(kGprsLimits);
  // The measurement takes two queries: this one yields just 0, and the figures come from the
  // :CALC:MAV? query pinned next.
  set.setAnswer(":MEASure:GPRS:ARRay:RFTX:ALL?", "0");
  set.setAnswer(":CALC:MAV?", kGprsTxAnswer);
  runScript({"GPRS_TYPE,900", "CONFIG_GPRS_CH,-85,5,7,62", "GPRS_ATTACH,5", "START_GPRS_TEST,1", "TX_ALL_GPRS,5,1",
             "STOP_GPRS_TEST", "GPRS_DETACH"});
  // The power list follows from CONFIG_GPRS_CH,-85,5,7,62: level 5 is 33 dBm in GSM 900 and each
  // level up is 2 dB less, so level 7 is 33 - 2 * 2 = 29. Slots 1 and 3 take the first level,
  // slots 2 and 4 the second, which gives 33,29,33,29.
  EXPECT_TRUE(sentInOrder({":CONFigure:GPRS:BS:LEVEL -85", ":CONFigure:GPRS:BS:TCH:ARFCn 62",
                           ":CONFigure:GPRS:MSTA:PSL 33,29,33,29", ":STATUS:OPERATION:SIGNALLING:GPRS:COND?",
                           "CALL:GPRS:MODE TX", ":MEASure:GPRS:ARRay:RFTX:ALL? 5", ":CALL:GPRS:MODE STOP",
                           ":CALL:GPRS:MODE DETACH"}));
  EXPECT_EQ(display.rowItems(),
            (vs{"Script: SCRIPT.RBT|", "GPRS 900/1800|", "BS-LEVEL: -85dBm|", "MS_1&3: 5 ; MS_2&4: 7 ; TCH: 62|",
                "TX-ALL; Slot 1|", "Phase Error RMS|PASS", "Phase Error Peak|PASS", "Frequency Error|PASS",
                "TX-Power|PASS", "Timing Advance|PASS", "Template Check|PASS", "Print-out|PASS", "Test finished|",
                // GET_LOC after the run preloads the network of the run's first set-up
                "GPRS 900/1800|", "BS-LEVEL: -110dBm|"}));
  // This script leaves the report's identity as fifteen x's, where the HSDPA run has the IMEI.
  EXPECT_EQ(resultFile(),
            "TEST REPORT xxxxxxxxxxxxxxx\r\nNETWORK,GPRS 900/1800\r\n"
            "GPRS_attached,GPRS connection attached,-85.0,5,7,62,\r\n"
            "TX_ALL_GPRS,-85.0,5,7,62,2.80,1,11.5,2.25,-30,77,0.4,33.12,0,900,63\r\n"
            "GPRS_detach,GPRS connection detached,-85.0,5,7,62,\r\nResult: PASS (0 failed) \r\n");
  EXPECT_EQ(display.result, "PASS");
  // A passing verdict alone would not show that the run let go of the script, so the running flag
  // is checked too.
  EXPECT_EQ(run.state.scriptRunning, 0);
}

TEST_F(PacketWcdmaRun, EgprsScriptWithBlerUsfPasses) {
  // Eleven of these twelve limits belong to TX_ALL_EGPRS; the last one, Block Error Rate USF, is
  // for BLER_USF, whose 2.50 in the result file lies within 0 to 5.
  writeLimits({"Frequency Error (GSM850,GSM900)=-90,90,Hz", "Power Level 5 (GSM850,GSM900)=31,35,dBm",
               "Power Time Template=0,1,stat", "EDGE Error Vector Magnitude RMS=0,10,%",
               "EDGE Error Vector Magnitude Peak=0,20,%", "EDGE Error Vector Magnitude 95th%=0,15,%",
               "EDGE Origin Offset=-100,-30,dBc", "EDGE Burst Length=540,545,us",
               "EDGE Burst Length Bits=146,147.5,bits", "EDGE Phase Error RMS=0,5,deg",
               "EDGE Phase Error Peak=0,20,deg", "Block Error Rate USF=0,5,%"});
  set.setAnswer(":MEASure:EGPRs:ARRay:RFTX:ALL?", "0");
  set.setAnswer(":CALC:MAV?", kEgprsTxAnswer);
  runScript({"EGPRS_TYPE,900", "CONFIG_EGPRS_CH,-85,5,7,62", "EGPRS_ATTACH,5", "START_EGPRS_TEST,1", "TX_ALL_EGPRS,5,1",
             "START_EGPRS_BLER,5", "BLER_USF", "STOP_EGPRS_BLER", "STOP_EGPRS_TEST", "EGPRS_DETACH"});
  EXPECT_TRUE(sentInOrder({":CONFigure:EGPRs:BS:TCH:ARFCn 62", ":STATUS:OPERATION:SIGNALLING:EGPRs:CONDition?",
                           ":MEASure:EGPRs:ARRay:RFTX:ALL? 5", "CALL:EGPRS:MODE DETACH"}));
  vs rows = display.rowItems();
  // Thirteen is the eleven transmitter checks, the block error rate and the print-out: 11 + 1 + 1.
  // Adding or removing a limit that has a row changes this number.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.ends_with("|PASS"); }), 13);
  // Needed beside the count above, which would still be 13 if an extra row had failed.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.ends_with("|FAIL"); }), 0);
  EXPECT_EQ(
      resultFile(),
      "TEST REPORT xxxxxxxxxxxxxxx\r\nNETWORK,EDGE 900/1800\r\n"
      "EGPRS_attached,EDGE connection attached,-85.0,5,7,62,\r\n"
      "TX_ALL_EDGE,-85.0,5,7,62,2.80,1,2.5,7.25,4.5,-40.2,-30,542.8,0,33.12,0,9,9,9,9,9,9,9,9,1.5,0.75,900,2047\r\n"
      "BLER_USF,-85.0,5,7,62,4.10,2.50\r\n"
      "EGPRS_detach,EDGE connection detached,-85.0,5,7,62,\r\nResult: PASS (0 failed) \r\n");
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(PacketWcdmaRun, WcdmaScriptPasses) {
  writeLimits({"Uplink Power MAX (Class 3)=21,25,dBm"});
  set.setAnswer(":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN?", "OK");
  set.setAnswer(":CALC:MAV?", "23.5");
  // The operator's answer is an index counted from 0, so 2 picks class 3. That class selects the
  // limit named "Uplink Power MAX (Class 3)", and 23.5 lies within its 21 to 25.
  answerPowerClass();
  runScript({"WCDMA_TYPE,1", "REGISTRATION,YES,10", "CALL_BY_NB,SPEECH,10", "UL_POWER_MAX,10", "TERM_BY_NB"});
  // The number after UL_POWER_MAX is handed on as the argument of the mean power query, hence the
  // 10 at its end.
  EXPECT_TRUE(
      sentInOrder({":CONFigure:CSYStem WCDMA;*OPC?", ":CALL:WCDMa:UE:REGistration?", ":CALL:WCDMa:NB:ORIGinate;*OPC?",
                   ":CALL:WCDMa:POWER:ULTArget:FORCe MAX;*OPC?", ":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN? 10"}));
  // Row 0 is the script and row 1 the band; a registration and a call that succeed add no row, so
  // the power comes third. With too few rows, at() throws and the test fails instead of reading
  // past the end.
  EXPECT_EQ(display.rows.at(2), (std::array<std::string, 6>{"UL Power MAX", "21.0", "25.0", "23.5", "dBm", "PASS"}));
  EXPECT_EQ(resultFile(),
            "TEST REPORT xxxxxxxxxxxxxxx\r\nNETWORK,WCDMA\r\nWCDMA_TYPE,1\r\nWCDMA_REGISTR,0,0,0,03.00,YES\r\n"
            "UL_POWER_MAX,0,0,0,06.00,23.5\r\nResult: PASS (0 failed) \r\n");
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(PacketWcdmaRun, HsdpaScriptPasses) {
  writeLimits({"HSDPA Power MAX (Class 3)=20,25,dBm"});
  set.setAnswer(":MEASure:WCDMa:ARRay:RFTX:POWer:MEAN?", "OK");
  set.setAnswer(":CALC:MAV?", "23.5");
  answerPowerClass();
  // HSDPA_DETACH waits for the phone to leave the network, which happens here only once the
  // circuit-switched attach state turns 0.
  switchOffWhenAsked();
  runScript({"HSDPA_TYPE,1", "HSDPA_ATTACH,10", "HSDPA_POWER_MAX,10", "HSDPA_DETACH,10"});
  // The single HSDPA_ATTACH step gives two rows, CS before PS, and the result file below has a
  // line for each.
  EXPECT_EQ(display.rowItems(),
            (vs{"Script: SCRIPT.RBT|", "HSDPA|", "Band 1|", "HSDPA CS-Attach |PASS", "HSDPA PS-Attach |PASS",
                "UL Power MAX|PASS", "HSDPA detached|", "Print-out|PASS", "Test finished|"}));
  // The attach reads the phone's identity: the result file is named after its IMEI.
  EXPECT_EQ(testsupport::readFile(dir.path() / "Results/354321987654326.txt"),
            "TEST REPORT 354321987654326\r\nNETWORK,HSDPA\r\nHSDPA_TYPE,1\r\nHSDPA_ATTACH_CS,1\r\nHSDPA_ATTACH_PS,1\r\n"
            "HSDPA_POWER_MAX,0,0,0,06.00,23.5\r\nResult: PASS (0 failed) \r\n");
  EXPECT_EQ(display.result, "PASS");
}

// ---- Waits that never end: the failure is recorded and the run ends ----

struct NeverComes {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  bool state;  // hold a setting of the test set, else pin a query's answer
  // Its form depends on state: a setting is named without a leading colon or question mark, as
  // CALL:WCDMa:UE:REGistration, while a query is given as the run sends it, as
  // :STATUS:OPERATION:SIGNALLING:GPRS:COND?.
  const char* header;
  const char* value;
  vs script;
  const char* poll;  // counted: one query per poll of the wait (nullptr: not counted)
  // Follows from the time limit in the script: GPRS_ATTACH,3 is polled once a second, so three
  // queries go out and the result file shows 3.0 s.
  size_t polls;
  // Choose a command that a passing run is seen to send, as the tests above do; a misspelt one
  // would be counted 0 times and prove nothing.
  const char* neverSent;  // a command of a step after the failed one
  vs rows;
  std::string resultFile;
};

class WaitThatNeverComes : public PacketWcdmaRun, public ::testing::WithParamInterface<NeverComes> {};

TEST_P(WaitThatNeverComes, FailsTheRunWithTheBandCodeAndEndsIt) {
  const NeverComes& c = GetParam();
  // All four cases fail before anything is measured, so the GPRS limits serve the other
  // technologies as well and decide no result.
  writeLimits(kGprsLimits);
  if (c.state)
    set.setState(c.header, c.value);
  else
    set.setAnswer(c.header, c.value);
  runScript(c.script);
  // Cases held by a setting carry a null poll, which must not reach sentCount.
  if (c.poll != nullptr) {
    EXPECT_EQ(sentCount(c.poll), c.polls);
  }
  EXPECT_EQ(sentCount(c.neverSent), 0u);  // the steps after the failed one never run
  EXPECT_EQ(display.rowItems(), c.rows);
  // The text ends with the failure's code, which differs by technology: 4-3 for GPRS, 5-3 for
  // EGPRS, 2-0 for WCDMA and 9-6 for HSDPA. It also shows that the print-out still runs after a
  // failure.
  EXPECT_EQ(resultFile(), c.resultFile);
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_EQ(run.state.scriptRunning, 0);
}

// Each script asks for a wait of 3, but the recorded times differ: 3.0 for the two attaches polled
// by status query, 4.0 for the WCDMA registration and 5.0 for the HSDPA attach. A changed wait
// therefore alters the TIME line, and for the polled cases the number of polls as well.
INSTANTIATE_TEST_SUITE_P(
    Technologies, WaitThatNeverComes,
    ::testing::Values(
        NeverComes{"GprsAttach",
                   false,
                   ":STATUS:OPERATION:SIGNALLING:GPRS:COND?",
                   "0",
                   {"GPRS_TYPE,900", "CONFIG_GPRS_CH,-85,5,7,62", "GPRS_ATTACH,3", "START_GPRS_TEST,1",
                    "TX_ALL_GPRS,5,1", "STOP_GPRS_TEST", "GPRS_DETACH"},
                   ":STATUS:OPERATION:SIGNALLING:GPRS:COND?",
                   3,
                   "CALL:GPRS:MODE TX",
                   {"Script: SCRIPT.RBT|", "GPRS 900/1800|", "BS-LEVEL: -85dBm|", "MS_1&3: 5 ; MS_2&4: 7 ; TCH: 62|",
                    "Timeout! Attach failed!|FAIL", "Print-out|FAIL", "Test finished|", "GPRS 900/1800|",
                    "BS-LEVEL: -110dBm|"},
                   "TEST REPORT xxxxxxxxxxxxxxx\r\nNETWORK,GPRS 900/1800\r\n"
                   "TIME,0,0,0,3.0,Test finished,00:00:03.000,hh:mm:ss\r\nResult: FAIL (1 failed) 4-3,\r\n"},
        NeverComes{"EgprsAttach",
                   false,
                   ":STATUS:OPERATION:SIGNALLING:EGPRs:CONDition?",
                   "0",
                   {"EGPRS_TYPE,900", "CONFIG_EGPRS_CH,-85,5,7,62", "EGPRS_ATTACH,3", "START_EGPRS_TEST,1",
                    "TX_ALL_EGPRS,5,1", "STOP_EGPRS_TEST", "EGPRS_DETACH"},
                   ":STATUS:OPERATION:SIGNALLING:EGPRs:CONDition?",
                   3,
                   ":MEASure:EGPRs:ARRay:RFTX:ALL? 5",
                   {"Script: SCRIPT.RBT|", "EDGE 900/1800|", "BS-LEVEL: -85dBm|", "MS_1&3: 5 ; MS_2&4: 7 ; TCH: 62|",
                    "Timeout! Attach failed!|FAIL", "Print-out|FAIL", "Test finished|", "EDGE 900/1800|"},
                   "TEST REPORT xxxxxxxxxxxxxxx\r\nNETWORK,EDGE 900/1800\r\n"
                   "TIME,0,0,0,3.0,Test finished,00:00:03.000,hh:mm:ss\r\nResult: FAIL (1 failed) 5-3,\r\n"},
        NeverComes{"WcdmaRegistration",
                   true,
                   "CALL:WCDMa:UE:REGistration",
                   "NO",
                   {"WCDMA_TYPE,1", "REGISTRATION,YES,3", "CALL_BY_NB,SPEECH,10", "UL_POWER_MAX,10", "TERM_BY_NB"},
                   nullptr,
                   0,
                   ":CALL:WCDMa:NB:ORIGinate;*OPC?",
                   {"Script: SCRIPT.RBT|", "Band 1|", "Registration failed !|FAIL", "Print-out|FAIL", "Test finished|"},
                   "TEST REPORT xxxxxxxxxxxxxxx\r\nNETWORK,WCDMA\r\nWCDMA_TYPE,1\r\nWCDMA_REGISTR,0,0,0,04.00,NO\r\n"
                   "TIME,0,0,0,4.0,Test finished,00:00:04.000,hh:mm:ss\r\nResult: FAIL (1 failed) 2-0,\r\n"},
        NeverComes{"HsdpaAttach",
                   true,
                   "CALL:WCDMa:UE:ATTach:CS",
                   "0",
                   {"HSDPA_TYPE,1", "HSDPA_ATTACH,3", "HSDPA_POWER_MAX,10", "HSDPA_DETACH,10"},
                   nullptr,
                   0,
                   ":CALL:WCDMa:POWER:ULTArget:FORCe MAX;*OPC?",
                   {"Script: SCRIPT.RBT|", "HSDPA|", "Band 1|", "HSDPA CS-Attach failed !|FAIL", "Print-out|FAIL",
                    "Test finished|"},
                   "TEST REPORT xxxxxxxxxxxxxxx\r\nNETWORK,HSDPA\r\nHSDPA_TYPE,1\r\nHSDPA_ATTACH_CS,0\r\n"
                   "TIME,0,0,0,5.0,Test finished,00:00:05.000,hh:mm:ss\r\nResult: FAIL (1 failed) 9-6,\r\n"}),
    [](const ::testing::TestParamInfo<NeverComes>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enginetest
