// The GSM coupler operations through the coupling host: position finders and reference coupling.
#include <gtest/gtest.h>

#include <map>

#include "coupling_host.h"

namespace couplinghost {
namespace {

// Fixture with a 900 and 1800 channel plan and a phone that reports RX level 45. Tests override
// single values before they call prepare(), so a changed default here shifts the expected losses
// of the tests that keep it.
class GsmCoupling : public CouplingHost {
 protected:
  GsmCoupling() {
    // A constructor can't use a fatal gtest assertion, so without the common module the set-up
    // just ends here and the channels and answers below stay unset.
    if (common == nullptr) return;
    common->EGsm900LowChannel = 1, common->EGsm900MidChannel = 62, common->EGsm900HighChannel = 124;
    common->EGsm900BcchChannel = 20;
    common->Gsm1800LowChannel = 512, common->Gsm1800MidChannel = 698, common->Gsm1800HighChannel = 885;
    common->Gsm1800BcchChannel = 700;
    set.setAnswer(":CALL:MSINFo:RXLevel?", "45");
    set.setAnswer(":CALL:MSINFo:RXQual?", "0");
  }
  // The TX and RX loss lines among the result lines.
  vs lossLines() const {
    vs lines;
    // Keeps the order of the events, so the TX and RX lines of one channel stay side by side and a
    // test can see which channel came first.
    for (const std::string& line : eventsOf("RESULT"))
      if (line.rfind("TX,", 0) == 0 || line.rfind("RX,", 0) == 0) lines.push_back(line);
    return lines;
  }
  // The phone's TX power on each traffic channel it is put on (the test set measures it there).
  void txPowerByChannel(std::map<std::string, std::string> powers) {
    // The map is captured by value because the observer runs after this function has returned. It
    // swaps the pinned power when a channel is assigned, which comes before the power query for
    // that channel.
    set.setObserver([this, powers](const std::string& line) {
      const std::string head = ":CONF:GSM:ASSALL ";
      if (line.rfind(head, 0) != 0) return;
      // Cuts out the text between the head and the comma: ":CONF:GSM:ASSALL 1000,5" gives "1000".
      const auto it = powers.find(line.substr(head.size(), line.find(',') - head.size()));
      // A channel missing from the map leaves the previous answer standing.
      if (it != powers.end()) set.setAnswer(":MEAS:RFTX:POWER?", it->second);
    });
  }
};

TEST_F(GsmCoupling, Measure900GivesLossesPerChannelAndTheEgsmKeysFromTheLowestChannel) {
  // LOW 1000 lies below channel 1 in frequency: it is measured first and gives the E-GSM keys.
  common->EGsm900LowChannel = 1000;
  // Against the 33 dBm reference, 31.25 gives 1.75 and 34.76 gives -1.76. The results hold 1.7 and
  // -1.7, so the second decimal is cut off, not rounded.
  txPowerByChannel({{"1000", "31.25"}, {"62", "33.5"}, {"124", "34.76"}});
  prepare("GSM900");
  std::string imei = "old";
  gsm->CPL_GSM_meas900(imei);

  // The IMEI is handed on as answered, quotes included, and replaces the old text.
  EXPECT_EQ(imei, "\"354321987654320\"");
  // The E-GSM lines repeat the loss of channel 1000 three times; the plain 900 lines list low, mid
  // and high.
  EXPECT_EQ(common->couplingText, "RXE900=5.0,5.0,5.0\nTXE900=1.7,1.7,1.7\nRX900=5.0,5.0,5.0\nTX900=1.7,0.0,-1.7\n");
  EXPECT_EQ(lossLines(),
            (vs{"TX,,,1.7,dB", "RX,,,5.0,dB", "TX,,,0.0,dB", "RX,,,5.0,dB", "TX,,,-1.7,dB", "RX,,,5.0,dB"}));
  EXPECT_EQ(eventsOf("CONTINUE"), vs{"Please ensure the Shield Box is closed\n"});
  EXPECT_TRUE(
      sentInOrder({":CONF:COUP:STAT OFF", ":CALL:GSM:BSOriginate", ":CALL:MSINFO:IMEI?", ":CONF:GSM:ASSALL 1000,5",
                   ":MEAS:ARR:RFTX:POWER? 5", ":MEAS:RFTX:POWER? ", ":CALL:MSINFO:RXLevel?;RXQual?",
                   ":CONF:GSM:ASSALL 62,5", ":CONF:GSM:ASSALL 124,5", ":CALL:GSM:BSR"}));
  // Switching the system off closes a complete measurement. A run that breaks off on a missing RX
  // field doesn't send it.
  EXPECT_EQ(set.commands().back(), ":CONFIGURE:CSYStem NONe");
  EXPECT_FALSE(common->stopFlag);
}

TEST_F(GsmCoupling, TwoBandsGiveSixKeyLinesLessTheSplitterLosses) {
  common->splitterLosses[4] = 2.0;  // RX 1800
  prepare("GSM900,GSM1800");
  std::string imei;
  gsm->CPL_GSM_meas9001800(imei);
  // TX 31.5 dBm: 900 (33) 1.5, 1800 (30) -1.5; RX level 45: 5.0, 1800 3.0 after the splitter loss.
  EXPECT_EQ(common->couplingText,
            "RXE900=5.0,5.0,5.0\nTXE900=1.5,1.5,1.5\nRX900=5.0,5.0,5.0\nTX900=1.5,1.5,1.5\n"
            "RX1800=3.0,3.0,3.0\nTX1800=-1.5,-1.5,-1.5\n");
  // The 900 channels are finished before the 1800 ones start, and the power level changes from 5
  // to 0 with the band.
  EXPECT_TRUE(sentInOrder({":CONF:GSM:ASSALL 124,5", ":CONF:GSM:ASSALL 512,0", ":CONF:GSM:ASSALL 885,0"}));
}

TEST_F(GsmCoupling, PhoneWithoutGsmVoiceIsHandedOverFromWcdma) {
  common->gsmVoiceCapable = 0;
  common->Gsm850LowChannel = 128, common->Gsm850MidChannel = 190, common->Gsm850HighChannel = 251;
  prepare("GSM850");
  std::string imei;
  gsm->CPL_GSM_meas850(imei);
  // The WCDMA network first; the handover (band text 1900 for 850) configures the GSM cell at -70 dBm
  // on the LOW 850 channel at PCL 0.
  EXPECT_EQ(set.commands().front(), ":CONF:CSYS NONe");
  // Channel 128 is assigned twice: at PCL 0 by the handover, then at PCL 5 as the first measured
  // channel.
  EXPECT_TRUE(sentInOrder({":CONFigure:CSYStem WCDMA;*OPC?", ":CONFIGURE:GSM:TYPE GSM9001900", ":CONF:GSM:BS:LEVEL -70",
                           ":CONF:GSM:ASSALL 128,0", ":CONF:GSM:ASSALL 128,5"}));
  EXPECT_EQ(common->couplingText, "RX850=5.0,5.0,5.0\nTX850=1.5,1.5,1.5\n");
}

TEST_F(GsmCoupling, RxAnswerWithoutAFieldEndsWithoutKeyLines) {
  // Level and quality are asked in one combined query, so both answers are emptied to leave it
  // without a level field.
  set.setAnswer(":CALL:MSINFo:RXLevel?", "");
  set.setAnswer(":CALL:MSINFo:RXQual?", "");
  prepare("GSM1800");
  std::string imei;
  gsm->CPL_GSM_meas1800(imei);
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(common->couplingText, "");
  // TX is measured before RX is read, so the low channel still yields its TX loss, 30 - 31.5 =
  // -1.5, before the missing level ends the run.
  EXPECT_EQ(lossLines(), vs{"TX,,,-1.5,dB"});
  EXPECT_EQ(sentCount(":CONFIGURE:CSYStem NONe"), 0u);
}

TEST_F(GsmCoupling, TechnicianStopGivesUpBeforeAnything) {
  HostClock::stopPressed = true;
  common->stopFlag = true;
  prepare("GSM900");
  std::string imei = "kept";
  gsm->CPL_GSM_meas900(imei);
  // The stop takes effect before the first command: the caller's IMEI text stays as it was and the
  // test set receives nothing.
  EXPECT_EQ(common->couplingAbortFlag, 1);
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(imei, "kept");
  EXPECT_TRUE(set.commands().empty());
}

}  // namespace
}  // namespace couplinghost

namespace couplinghost {
namespace {

// The Y finder's phone: the RX level it reports depends on the slider position the technician was
// last asked for (the best position reports the strongest level).
class GsmFinder : public GsmCoupling {
 protected:
  // Holds the TX power fixed so that the RX level alone separates the rows: 50 at the given row,
  // 40 at the others. Boxes with another text leave the level as it was.
  void bestRowAt(int row) {
    set.setAnswer(":CALC:MAV?", "31.5");
    onContinueBox = [this, row](const std::string& text) {
      const std::string head = "Position \n";
      if (text.rfind(head, 0) != 0) return;
      // Compares a single character, so the row must be 1 to 9. The prompt "2C" of an XY coupler
      // therefore counts as row 2.
      const bool best = text.substr(head.size(), 1) == std::to_string(row);
      set.setAnswer(":CALL:MSINFo:RXLEVel?", best ? "50" : "40");
    };
  }
  vs logLines() const {
    vs lines;
    const std::string text = programFile("PosLog.Log");
    size_t from = 0;
    // Moves past both characters of the line end. Text behind the last line end is dropped, so an
    // unfinished line does not appear in the result.
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
      lines.push_back(text.substr(from, at - from));
    return lines;
  }
};

TEST_F(GsmFinder, NineHundredAndEighteenHundredShareOneCallAndThePositionWithTheLowestScoreWins) {
  bestRowAt(3);
  prepare("GSM900,GSM1800");
  EXPECT_TRUE(gsm->CPL_GSM_positionFinder(common->couplingSetupText));

  EXPECT_EQ(common->couplingText, "POSITION=3\n");
  EXPECT_EQ(sentCount(":CALL:GSM:BSOriginate"), 1u);
  EXPECT_EQ(set.stateOf("CONF:GSM:BS:BCH:ARFC"), "20");  // the 900 BCCH carries the call
  EXPECT_EQ(sentCount("CALL:BSR"), 1u);
  const vs prompts = eventsOf("CONTINUE");
  // One start box, five positions and the closing slider request make seven. The check is fatal
  // because the entries are indexed below.
  ASSERT_EQ(prompts.size(), 7u);
  EXPECT_EQ(prompts[0], "Starting Position Finder Test (GSM)");
  EXPECT_EQ(prompts[1], "Position \n1\n please.\n");
  EXPECT_EQ(prompts[6],
            "Please,\nset slider to position\n3\nand press CONTINUE to start the\nAuto-Coupling measurement\n");
  // Every position: seven 900 channels at PCL 5, ten 1800 channels at PCL 0, each measured and read
  // (one more assignment sets up the call's traffic channel).
  EXPECT_EQ(sentCountStarting(":CONF:GSM:ASSALL "), 86u);
  EXPECT_EQ(sentCount(":CONF:GSM:ASSALL 121,5"), 5u);
  EXPECT_EQ(sentCount(":CONF:GSM:ASSALL 872,0"), 5u);
  // Both channels lie just beyond the sweeps, above the high channels 124 and 885. The counts are
  // unsigned, so a zero sum means that neither was assigned.
  EXPECT_EQ(sentCount(":CONF:GSM:ASSALL 125,5") + sentCount(":CONF:GSM:ASSALL 912,0"), 0u);
  // Five positions times 7 + 10 channels make 85 measurements.
  EXPECT_EQ(sentCount(":MEAS:ARR:RFTX:POW 10"), 85u);
  EXPECT_EQ(sentCount(":CALC:MAV?"), 85u);
  EXPECT_EQ(sentCount(":CALL:MSINFO:RXLEVEL?"), 85u);
  EXPECT_TRUE(sentInOrder({"FORM:RES 2", ":CONF:COUP:STAT OFF", ":CALL:GSM:BSOriginate", ":CALL:MSINFO:IMEI?",
                           ":CONF:GSM:ASSALL 1,5", ":MEAS:ARR:RFTX:POW 10", ":CALC:MAV?", ":CALL:MSINFO:RXLEVEL?",
                           ":CONF:GSM:ASSALL 512,0", "CALL:BSR"}));
  EXPECT_TRUE(sawEvent("RESULT|Call is active now, test starts"));
  EXPECT_TRUE(sawEvent("RESULT|Overall best position is ,,,3"));
  // Eight characters of the quoted answer are kept, the opening quote among them, which leaves
  // seven digits.
  EXPECT_EQ(static_cast<CommonTechnology*>(common)->couplingTexts[0], "\"3543219");  // the TAC as answered

  // 900 at position 3: (60 - 50) + (33 - 31.5) = 11.5; elsewhere 21.5; 1800 is 1.5 lower.
  const vs lines = logLines();
  // Two band lines for each of five positions, the heading, five score rows, two band results and
  // the overall one. P3 therefore has its 1800 line at index 5 and its score row at 11 + 2 = 13.
  ASSERT_EQ(lines.size(), 10u + 1u + 5u + 2u + 1u) << programFile("PosLog.Log");
  EXPECT_EQ(lines[0], "P1 900  RX max/min=40.00/40.00 TX max/Min=31.50/31.50");
  EXPECT_EQ(lines[5], "P3 1800  RX max/min=50.00/50.00 TX max/Min=31.50/31.50");
  EXPECT_EQ(lines[10], "All positions\t900\t1800\t1900\t850\tSum");
  // The band scores are added: 11.50 + 8.50 = 20.00, against 21.50 + 18.50 = 40.00 at the other
  // positions. Unused bands count 0.
  EXPECT_EQ(lines[13], "P3\t\t11.50\t8.50\t0\t0\t20.00");
  EXPECT_EQ(lines[16], "Best position for 900 is 3");
  EXPECT_EQ(lines[17], "Best position for 1800 is 3");
  EXPECT_EQ(lines[18], "Overall best position is 3");
}

TEST_F(GsmFinder, XyCouplerHandsTheRowToTheColumnSearchOnChannel62) {
  bestRowAt(4);
  // Columns B and D accepted; D reads the higher TX power and wins.
  decisions = {2, 1, 2, 1, 2};
  // Counts the sweeps with argument 3, which belong to the column search; the row search sends 10
  // and leaves the counter alone. Column B thus reads 20 and column D 25.
  int measured = 0;
  set.setObserver([&](const std::string& line) {
    if (line == ":MEAS:ARR:RFTX:POW 3") set.setAnswer(":CALC:MAV?", ++measured == 1 ? "20" : "25");
  });
  prepare("GSM900,CouplerXY");
  EXPECT_TRUE(gsm->CPL_GSM_positionFinder(common->couplingSetupText));

  // In the column search the higher sum wins, 65 over 60, while in the row search the lowest score
  // does.
  EXPECT_EQ(common->couplingText, "POSITION=4D\n");
  // The state holds the channel set last: the mid channel 62 of the second call, no longer the
  // BCCH 20.
  EXPECT_EQ(set.stateOf("CONF:GSM:BS:BCH:ARFC"), "62");
  EXPECT_EQ(sentCount(":CALL:BSR"), 1u);
  EXPECT_EQ(sentCount(":CALL:GSM:BSOriginate"), 2u);
  const vs prompts = eventsOf("CONTINUE");
  EXPECT_EQ(prompts[2], "Position \n2C\n please.\n");
  EXPECT_NE(std::find(prompts.begin(), prompts.end(),
                      "Please,\nset slider to Y-position\n4\nand press CONTINUE to start the\nX-Position-Finder\n"),
            prompts.end());
  EXPECT_EQ(eventsOf("DECISION").front(), "Position \n4A\n please.\n\nClick on NO if this position is not possible.\n");
  const vs lines = logLines();
  // Fatal, because size() - 3 would wrap around on a shorter log.
  ASSERT_GE(lines.size(), 3u);
  // The RX level is still 40 from row 5, the last one prompted. Column questions are decision
  // boxes, which the handler of bestRowAt() does not see.
  EXPECT_EQ(lines[lines.size() - 3], "Pos4B: 60.00");  // TX 20 + RX level 40
  EXPECT_EQ(lines[lines.size() - 2], "Pos4D: 65.00");
  EXPECT_EQ(lines.back(), "Overall best XY position is 4D");
}

// No decisions are queued here, and the column questions then count as refused. The row already
// found must not leave a POSITION line behind.
TEST_F(GsmFinder, EveryColumnRefusedIsNotPossible) {
  bestRowAt(2);
  prepare("GSM1800,CouplerXY");
  EXPECT_FALSE(gsm->CPL_GSM_positionFinder(common->couplingSetupText));
  EXPECT_EQ(eventsOf("CONTINUE").back(), "Test Not Possible");
  EXPECT_EQ(common->couplingText, "");
  // 698 is the mid 1800 channel and not the BCCH 700, which shows that the search had reached its
  // column stage.
  EXPECT_EQ(set.stateOf("CONF:GSM:BS:BCH:ARFC"), "698");
}

TEST_F(GsmFinder, CallThatDoesNotConnectEndsTheSearch) {
  // With this answer pinned the call doesn't count as connected, so the search must end before its
  // first power sweep.
  set.setAnswer(":STATus:OPERation:SIGNalling:GSM:CONDition?", "1");
  prepare("GSM850");
  EXPECT_FALSE(gsm->CPL_GSM_positionFinder(common->couplingSetupText));
  EXPECT_EQ(sentCount(":MEAS:ARR:RFTX:POW 10"), 0u);
  EXPECT_EQ(common->couplingText, "");
  EXPECT_TRUE(sawEvent("RESULT|Call by BS failed!,,,,,FAIL"));
}

}  // namespace
}  // namespace couplinghost
