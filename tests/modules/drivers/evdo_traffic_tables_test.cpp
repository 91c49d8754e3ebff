// The EV-DO traffic tables (test-application rates, connection reasons, PER answers, identity check
// digits, print masks, power-class texts) and the setters whose commands follow from them, on a
// recording transport.
#include <gtest/gtest.h>

#include "EvdoRoutines.h"
#include "evdo_module_test.h"

namespace {

using vs = std::vector<std::string>;

// The bounds of a row are excluded: 1999 still gives EPSK1843, while 2000 gives an empty name. A
// rate need not equal the printed one, as 614 finds QPSK614 with the text "614.2 k". Zero,
// negative and too large rates find no row.
TEST(EvdoTrafficTables, DataRatesLieStrictlyInsideTheirRows) {
  struct Case {
    bool forward;
    double rate;
    const char* name;
    const char* printable;
  };
  for (Case c : {Case{false, 9.6, "BPSK9", "9.6 k"}, Case{false, 15, "", ""}, Case{false, 0, "", ""},
                 Case{false, 1999, "EPSK1843", "1843 k"}, Case{false, 2000, "", ""},
                 Case{true, 38.4, "QPSK38", "38.4 k"}, Case{true, 614, "QPSK614", "614.2 k"},
                 Case{true, 3072, "QAM3072", "3072 k"}, Case{true, 3300, "", ""}, Case{true, -5, "", ""}}) {
    const std::string name = c.forward ? evdo::ftapRateName(c.rate) : evdo::rtapRateName(c.rate);
    EXPECT_EQ(name, c.name) << c.rate;
    // The printable text is looked up by the name just found, not by the rate, so an empty name
    // has to give an empty text as well.
    EXPECT_EQ(c.forward ? evdo::ftapRatePrintable(name) : evdo::rtapRatePrintable(name), c.printable) << c.rate;
  }
}

// Reasons are matched on the exact text of the answer. A leading blank, as in " 9", already makes
// the reason "Unknown", so callers must pass the bare number.
TEST(EvdoTrafficTables, ConnectionReasons) {
  EXPECT_EQ(evdo::connectFailReason("9"), "Mobile issued Session Request");
  EXPECT_EQ(evdo::connectFailReason("0"), "No error");
  EXPECT_EQ(evdo::connectFailReason("10"), "Unknown");
  EXPECT_EQ(evdo::connectFailReason(" 9"), "Unknown");
  EXPECT_EQ(evdo::connectCloseReason("11"), "Mobile initiated, transfering to CDMA (Reason 3)");
  EXPECT_EQ(evdo::connectCloseReason("8"), "Mobile Initiated (Reason 0)");
  EXPECT_EQ(evdo::connectCloseReason("4"), "Unknown");
}

// Cutting drops digits after the second decimal without rounding, so 1.239 becomes 1.23 and not
// 1.24. Shorter answers come back as they are, with no zeros added.
TEST(EvdoTrafficTables, PerAnswerCutAndPollBound) {
  EXPECT_EQ(evdo::cutPerAnswer("0.123456"), "0.12");
  EXPECT_EQ(evdo::cutPerAnswer("1.239"), "1.23");
  EXPECT_EQ(evdo::cutPerAnswer("1.2"), "1.2");
  EXPECT_EQ(evdo::cutPerAnswer("5"), "5");
  EXPECT_EQ(evdo::perPollRounds(0), 820);  // no set-up: 10,000 frames
  // Both expected values fit 20 rounds plus 0.08 per frame: 20 + 80 = 100 for 1,000 frames and 20
  // + 800 = 820 for 10,000.
  EXPECT_EQ(evdo::perPollRounds(1000), 100);
}

// The expected digits fit a sum in which the second, fourth and further even places, counted from
// the left, are doubled. For "123" that is 1 + 4 + 3 = 8, and 2 completes it to 10; counting from
// the right would give 0. With true the base is 16: "A0" sums to 10, and 6 completes it to 16. A
// sum of zero gives "0", not a full base.
TEST(EvdoTrafficTables, LuhnCheckDigits) {
  EXPECT_EQ(evdo::checkDigit("123", false), "2");
  EXPECT_EQ(evdo::checkDigit("A0", true), "6");
  EXPECT_EQ(evdo::checkDigit("00", false), "0");
  EXPECT_EQ(evdo::checkDigit("270113177601193046", false), "6");
  EXPECT_EQ(evdo::checkDigit("A1000000123456", true), "3");
}

// The two lowest bits are set in each accepted mask: "4" gives 4 + 3 = 7 and "8" gives 8 + 3 = 11.
// A numeric "0" means all six bits, 63, just like the word ALL. Words are case-sensitive, and an
// unknown one gives -1.
TEST(EvdoTrafficTables, PrintMaskAlwaysReadsBothIdentities) {
  EXPECT_EQ(evdo::printMask("CONFIG", false), 3);
  EXPECT_EQ(evdo::printMask("DEFAULT", false), 3);
  EXPECT_EQ(evdo::printMask("ALL", false), 63);
  EXPECT_EQ(evdo::printMask("0", true), 63);
  EXPECT_EQ(evdo::printMask("4", true), 7);
  EXPECT_EQ(evdo::printMask("8", true), 11);
  EXPECT_EQ(evdo::printMask("all", false), -1);
}

TEST(EvdoTrafficTables, PowerClassTextOfTheBandMode) {
  // Six different values make a mixed-up index visible in the text. The third one, 1, has to
  // appear behind NMT-450, and the dual mode joins the first two.
  const double classes[6] = {3, 2, 1, 4, 5, 6};
  EXPECT_EQ(evdo::powerClassText("EVDO_DUAL", classes), "US 800-3; US PCS-2");
  EXPECT_EQ(evdo::powerClassText("US1900", classes), "US PCS-2");
  EXPECT_EQ(evdo::powerClassText("450 MHZ", classes), "NMT-450-1");
  EXPECT_EQ(evdo::powerClassText("EVDO_Korean", classes), "Korean-4");
  EXPECT_EQ(evdo::powerClassText("EVDO_korean", classes), "");
}

// Compares what a setter sent and which values it refused, using the transport log and the event
// log of the base fixture.
class EvdoTrafficTest : public evdotest::EvdoRoutineTest {
 protected:
  // Commands and queries are merged in the order they went out. Both prefixes are four characters
  // long, so substr(4) leaves the bare text.
  vs sent() const {
    vs out;
    for (const std::string& e : fake.log)
      if (e.rfind("CMD ", 0) == 0 || e.rfind("ASK ", 0) == 0) out.push_back(e.substr(4));
    return out;
  }
  vs failLines() const { return events.withPrefix("RESULT ILLEGAL"); }
};

// A repeated FTAP rate sends nothing the second time, whereas a repeated packet percentage is sent
// again. 99.6 percent goes out rounded as 100. The last two calls, TX and RTAP, together produce a
// single application command.
TEST_F(EvdoTrafficTest, TestApplicationSettersSendWhatChanged) {
  m.evdoSetFtapDRat("38.4", results);
  m.evdoSetFtapDRat("38.4", results);
  m.evdoSetPacketPercent("50", results);
  m.evdoSetPacketPercent("50", results);
  m.evdoSetPacketPercent("99.6", results);
  m.evdoSetAckBitFixMode("ON", results);
  m.evdoSetLimitedTAP("0", results);
  m.evdoSetTapApp("TX", results);
  m.evdoSetTapApp("RTAP", results);
  EXPECT_EQ(sent(),
            (vs{":CALL:EVDO:CONN:OPEN:STAT? 0", ":CONF:EVDO:BS:TCH:APPL:FTAP:DRAT QPSK38;*OPC?",
                ":CONF:EVDO:BS:TCH:APPL:DPAC 50", ":CONF:EVDO:BS:TCH:APPL:DPAC 50", ":CONF:EVDO:BS:TCH:APPL:DPAC 100",
                ":CONF:EVDO:BS:TCH:APPL:FTAP:ABFM 1", ":CONF:EVDO:BS:TCH:APPL:LTAP 0", ":CONF:EVDO:BS:TCH:APPL RTAP"}));
  EXPECT_EQ(m.record(evdo::kFtapRateText), "38.4 k");
  EXPECT_TRUE(failLines().empty());
}

// A refused value has to do three things: report one FAIL line, raise the stop flag, and send the
// reset and session commands in place of the setting. The line doesn't always show the word as
// typed: "BPSK9" is no number and is reported as 0, and 3072 is reported by its rate name.
TEST_F(EvdoTrafficTest, TestApplicationRejections) {
  struct Case {
    void (MT610::*setter)(std::string, std::vector<std::string>&);
    const char* word;
    const char* line;
  };
  // 3072 has a row in the forward table, so it is this revision that gets it refused.
  m.record(evdo::kProtocolRev) = "REV0";
  for (Case c : {Case{&MT610::evdoSetPacketPercent, "100.6", "RESULT ILLEGAL FTAP Data Packet,,,100.6,%,FAIL"},
                 Case{&MT610::evdoSetAckBitFixMode, "on", "RESULT ILLEGAL FTAP Ack Bit Fixed Mode,,,on,,FAIL"},
                 Case{&MT610::evdoSetRtapDRat, "15", "RESULT ILLEGAL RTAP Data Rate,,,15,,FAIL"},
                 Case{&MT610::evdoSetRtapDRat, "BPSK9", "RESULT ILLEGAL RTAP Data Rate,,,0,,FAIL"},
                 Case{&MT610::evdoSetFtapDRat, "3072", "RESULT ILLEGAL REV 0 FTAP Data Rate,,,QAM3072,,FAIL"},
                 Case{&MT610::evdoSetTapApp, "ftap", "RESULT ILLEGAL TAP App,,,ftap,,FAIL"}}) {
    events.events.clear();
    fake.log.clear();
    // The flag stays raised after a refusal. Without this reset the later cases would pass on the
    // flag left by the one before.
    m.stopFlag = false;
    (m.*c.setter)(c.word, results);
    EXPECT_EQ(failLines(), vs{c.line}) << c.word;
    EXPECT_TRUE(m.stopFlag) << c.word;
    EXPECT_EQ(sent(), (vs{"*RST;*OPC?", ":CALL:EVDO:SESS:OPEN:ENAB 0"})) << c.word;
  }
}

TEST_F(EvdoTrafficTest, PerSetUpRanges) {
  m.evdoSetPerParams("10000", "90", "5", "ON", results);
  EXPECT_EQ(sent(), (vs{":CONF:EVDO:MEAS:RFRX:PER:MAX 10000", ":CONF:EVDO:MEAS:RFRX:PER:CONF 90",
                        ":CONF:EVDO:MEAS:RFRX:PER:LIM:MAX 5"}));
  EXPECT_EQ(m.evdoPerMaxFrames, 10000);
  // SAME and SKIP pass the check of their own word, so the refusal comes from the word under test.
  // 89.9 and 5.5 lie just outside the 90 and 5 accepted above. DEF ends up as 0 frames and is
  // refused, and the valid 95 and 1 behind it are not sent.
  for (const auto& [words, line] : std::vector<std::pair<vs, std::string>>{
           {{"SAME", "89.9", "5"}, "RESULT ILLEGAL EVDO PER CONFIDENCE LEVEL,,,89.9,,FAIL"},
           {{"SKIP", "SAME", "5.5"}, "RESULT ILLEGAL EVDO PER LIMIT,,,5.5,,FAIL"},
           {{"DEF", "95", "1"}, "RESULT ILLEGAL EVDO PER MAX FRAMES,,,0,,FAIL"}}) {
    events.events.clear();
    fake.log.clear();
    m.evdoSetPerParams(words[0], words[1], words[2], "ON", results);
    EXPECT_EQ(failLines(), vs{line});
    EXPECT_EQ(sent(), (vs{"*RST;*OPC?", ":CALL:EVDO:SESS:OPEN:ENAB 0"})) << line;
  }
}

// Empty words select the defaults, and a print value of "0" becomes 2047, which is all eleven low
// bits.
TEST_F(EvdoTrafficTest, WordsHandedToTheTxMeasurement) {
  std::string count = "-", type = "-", reset = "-", print = "-";
  m.SetPerVerParams("", "", "", "", count, type, reset, print, results);
  EXPECT_EQ((vs{count, type, reset, print}), (vs{"1", "AVG", "FALSE", "1031"}));
  m.SetPerVerParams("100", "NO_TX", "TRUE", "0", count, type, reset, print, results);
  EXPECT_EQ((vs{count, type, reset, print}), (vs{"100", "NO_TX", "TRUE", "2047"}));
  count = type = reset = print = "-";
  m.SetPerVerParams("3", "MAX", "YES", "12x", count, type, reset, print, results);
  // The dashes show that the words are handled in order. The refused reset type leaves its own
  // slot and the print slot untouched, and "12x" is not even reported until the reset type is
  // valid.
  EXPECT_EQ((vs{count, type, reset, print}), (vs{"3", "MAX", "-", "-"}));
  EXPECT_EQ(failLines(), vs{"RESULT ILLEGAL Power Control Reset Type,,, YES,,FAIL"});
  events.events.clear();
  m.SetPerVerParams("3", "MAX", "TRUE", "12x", count, type, reset, print, results);
  EXPECT_EQ(failLines(), vs{"RESULT ILLEGAL Print Out Value,,,12x,,FAIL"});
}

TEST_F(EvdoTrafficTest, PowerCheckStepsThePowerControlIntoTheWindow) {
  m.firmwareMajor = 15;
  m.firmwareBuild = 55;
  m.record(evdo::kPowerControlMode) = "ALT";
  fake.answer(":CALL:EVDO:STATE?", "\"CONNECTED\"");
  fake.answer(":SYSTEM:ERROR?", "0,\"No error\"");
  // A reading outside the window is answered with a step of its own size: -35.5 gives UP,35.5 and
  // -22 gives UP,22. Text after the comma is ignored. -9999 is reported as scanning and gives
  // UP,99. -19.5 is accepted, so four readings lead to three steps.
  fake.queue(":MEAS:EVDO:ARR:RFTX:POW? 1", {"-35.5,x", "-9999", "-22", "-19.5"});
  double power = 1.0;
  m.evdoCheckMobilePower(1, "EVDO RX PER", power, results);
  EXPECT_EQ(power, -19.5);
  EXPECT_EQ(commands(), (vs{":CONF:EVDO:BS:TCH:PCON:ONCE UP,35.5", ":CONF:EVDO:BS:TCH:PCON:ONCE UP,99",
                            ":CONF:EVDO:BS:TCH:PCON:ONCE UP,22"}));
  EXPECT_EQ(events.withPrefix("RESULT"), vs{"RESULT Mobile is scanning CDMA"});
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(EvdoTrafficTest, PowerCheckOnOlderFirmwareDropsAPhoneThatKeepsScanning) {
  m.firmwareMajor = 10;
  m.record(evdo::kPowerControlMode) = "ACT";
  fake.answer(":CALL:EVDO:CONN:OPEN:STAT? 0", "1");
  // A fixed answer, unlike the queue above, never runs out, so the phone keeps scanning until the
  // check gives up. The power then becomes 0.0, the stop flag is raised and a reset is the last
  // thing sent.
  fake.answer(":MEAS:EVDO:ARR:RFTX:POW? 1", "-9999");
  double power = 1.0;
  m.evdoCheckMobilePower(1, "EVDO TX Quality", power, results);
  EXPECT_EQ(power, 0.0);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT Mobile is scanning CDMA", "RESULT Dropped during EVDO TX Quality,,,,,FAIL"}));
  EXPECT_EQ(asked().back(), "*RST;*OPC?");
}

}  // namespace
