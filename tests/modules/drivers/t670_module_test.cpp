// The T670's product object on the recording transport: its interface table, the TETRA record
// handed out as "COMMON2" and the operations of the TETRA interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BasicException.h"
#include "DriverUtils.h"
#include "MT670.h"
#include "event_log.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "tetra/TetraCouplingSearch.h"

namespace drivertest {
namespace {

using vs = std::vector<std::string>;

// Base fixture: a real module driven over the recording transport, with its events collected in
// events, so a test checks exact command lines and operator rows without an instrument. Tests
// change m directly and then compare fake.exchanges(), fake.log or events.withPrefix(). The order
// of the members below matters, because C++ builds them top down and destroys them bottom up.
class T670ModuleTest : public ::testing::Test {
 protected:
  T670ModuleTest() {
    // The module keeps a plain pointer to the transport. fake is declared above m, so it is built
    // first and outlives the module.
    m.transport = &fake;
    fake.connected = true;
    events.hookAll(m);
  }
  // The hooks have to go while both objects still exist: events is the last member and therefore
  // the first one destroyed, before m.
  ~T670ModuleTest() override { events.unhookAll(m); }
  FakeTime time;
  testsupport::LogCapture log;
  testsupport::TempDir dir;
  // Takes its path from dir, so it must stay below dir. It stands above m, so the module is built
  // and destroyed while the scope is in force and the settings files that tests write under
  // dir.path() are the ones it finds.
  testsupport::ProgramFolderScope scope{dir.path()};
  // Default constructed, it takes the reply-reading way of a command: commands appear as plain
  // "CMD ..." lines, without the "[noreply]" mark that the "USB/RS232" transport gets in the
  // exchange test below.
  FakeTransport fake;
  MT670 m;
  EventLog events;
};

// A module with the option T671, a channel file with the set-ups S1 and S2 and a mobile settings
// file with the model X100.
class T670SetupTest : public T670ModuleTest {
 protected:
  // Gives a module that is ready to send a channel set-up. The flag comes first because
  // TetraChannelSetup ends with "Missing Option" and sends nothing while it is 0; one test below
  // sets it back to 0 for that purpose.
  T670SetupTest() {
    m.optionFlag() = 1;
    // The entries carry the edge cases. LOW CHANNEL has two fields, of which the first, 3700, is
    // used. "MCC =999" has a blank before "=" and must not replace the 901 above it. The section
    // is written "[s2]" but asked for as "S2". The MCC of S3 has text after its digits, so it is
    // no number.
    fixtures::writeScrambledLines(
        dir.path(), "Data\\Init\\channelsettings.ini",
        {"[S1]", "FREQUENCY BAND&=800MHZ", "CHANNEL OFFSET&=-6.25KHZ", "DUPLEX SPACING&=45MHZ", "MCC=901", "MNC=16383",
         "BCC=5", "LAREA=77", "MAIN CARRIER CHANNEL=3600", "LOW CHANNEL=3700,3800", "MID CHANNEL=3750",
         "HIGH CHANNEL=3799", "MCC =999", "[s2]", "FREQUENCY BAND&=800", "[S3]", "MCC=262;*RST"});
    // Two models with different classes prove that the section of m.Subgroup is the one read: X100
    // gives "3L", the first field of "3L,x", and not the 4 of X200.
    fixtures::writeMobileSettingsIni(dir.path(), {"(X100)", "", "POWER CLASS&=3L,x", "(X200)", "POWER CLASS&=4"});
    m.Subgroup = "X100";
  }
  vs sent() const { return fake.exchanges(); }
};

// The comparison is exact in case and in full text: "tetra" and "common2" are refused although
// their upper-case forms are known, and so is "COMMON3" although "COMMON" is its beginning.
TEST_F(T670ModuleTest, TechnologiesAndTransportsAreComparedExactly) {
  EXPECT_EQ(m.getModuleName(), "T670");
  EXPECT_EQ(m.getModuleVersion(), "0.1");
  for (const char* name : {"COMMON", "COMMON2", "PRODUCTMODULE", "TETRA"})
    EXPECT_TRUE(m.supportsTechnology(name)) << name;
  for (const char* name : {"tetra", "GSM", "common2", "COMMON3"}) EXPECT_FALSE(m.supportsTechnology(name)) << name;
  for (const char* name : {"TCP", "USB/RS232"}) EXPECT_TRUE(m.supportsTransport(name)) << name;
  for (const char* name : {"GPIB", "tcp"}) EXPECT_FALSE(m.supportsTransport(name)) << name;
}

// The expected pointers are cast to the base type before they become void*, because the address of
// a base part need not be the address of m itself. A caller casts the void* back to exactly that
// base, so handing out plain &m could make it read the wrong part.
TEST_F(T670ModuleTest, EachTechnologyNameHandsOutItsPart) {
  const struct {
    const char* name;
    void* expected;
  } cases[] = {
      {"PRODUCTMODULE", static_cast<ProductModule*>(&m)},
      {"COMMON", static_cast<CommonTechnology*>(&m)},
      {"COMMON2", &m.record},
      {"TETRA", static_cast<TETRATechnology*>(&m)},
      {"tetra", nullptr},
      {"GSM", nullptr},
  };
  for (const auto& c : cases) {
    // An unknown name is not refused here: selectTechnology answers true for "tetra" and "GSM" as
    // well, and the caller learns of it from the null reference that follows.
    EXPECT_TRUE(m.selectTechnology(c.name));
    EXPECT_EQ(m.getModuleReference(), c.expected) << c.name;
  }
}

// The record read as the main program reads it: doubles at byte offsets from its start.
TEST_F(T670ModuleTest, AFreshRecordKnowsNoCouplingAndTheDefaultCell) {
  // These checks pin the memory layout itself. A reader that uses byte offsets breaks as soon as a
  // member is inserted, removed or reordered in the record, even if all code that uses the member
  // names still compiles.
  m.selectTechnology("COMMON2");
  const auto* bytes = static_cast<const unsigned char*>(m.getModuleReference());
  // memcpy reads the double from raw bytes without relying on a pointer cast to another type,
  // which the aliasing rules of C++ would not allow.
  auto at = [&](size_t offset) {
    double value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  };
  // The coupling table is 8 rows of 3 channels, 24 doubles or bytes 0 to 191. The value 99.0 marks
  // an entry without a known coupling; the coupling tests below rely on it for rows that the
  // database does not fill.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(at(8 * i), 99.0) << i;
  // The rest, from byte 192 up to 1712, is 190 doubles that start at zero. ASSERT stops at the
  // first wrong offset, so a shifted layout gives one message and not up to 190.
  for (size_t offset = 192; offset < 1712; offset += 8) ASSERT_EQ(at(offset), 0.0) << offset;
  // Element 0 is RX900 at the low channel, element 23 TX300 at the high one.
  m.record.coupling[0][0] = 1.25;
  // Row 7, column 2 is element 7 x 3 + 2 = 23, that is byte 184, the last double of the table.
  m.record.coupling[7][2] = 2.5;
  // Index 1 of a limit item is its upper limit, index 0 its lower one. Byte 1624 is therefore the
  // second double of this item, and the lower limit lies 8 bytes before it.
  m.record.rxItems[kTetraBer1Above80][1] = 0.02;
  EXPECT_EQ(at(0), 1.25);
  EXPECT_EQ(at(8 * 23), 2.5);
  EXPECT_EQ(at(1624), 0.02);

  // The cell used when no set-up is loaded. A set-up that leaves out a key keeps what is here,
  // which is why the band-only set-up S2 below still sends MCC 262.
  EXPECT_EQ(m.mcc, "262");
  EXPECT_EQ(m.mnc, "1234");
  EXPECT_EQ(m.bcc, "1");
  EXPECT_EQ(m.locationArea, "1");
  EXPECT_EQ(m.frequencyBand, "300MHZ");
  EXPECT_EQ(m.channelOffset, "12.5KHZ");
  EXPECT_EQ(m.duplexSpacing, "10MHZ");
  for (double channel : {m.mainCarrier(), m.lowChannel(), m.midChannel(), m.highChannel()}) EXPECT_EQ(channel, 3600.0);
  EXPECT_EQ(m.ESN, "12345678");
  EXPECT_EQ(m.Dialed_no, " ");
  EXPECT_EQ(m.resultPrefix, "0,0,0,0");
  EXPECT_EQ(m.optionFlag(), 0);
}

// The named TETRA members live in the shared block's reserved TETRA words: a copy through the
// COMMON part sees them.
TEST_F(T670ModuleTest, TheTetraChannelsAreSharedRunData) {
  // The accessors return references into the shared arrays: lowChannel() is tetraDoubles[1],
  // highChannel() is tetraDoubles[3] and optionFlag() is tetraWords[1]. The index numbers are part
  // of the contract with whoever copies the block as a whole.
  m.lowChannel() = 3601;
  m.highChannel() = 3799;
  m.optionFlag() = 1;
  m.selectTechnology("COMMON");
  // The cast from void* has to name the same type under which the part was handed out, here
  // CommonTechnology; casting to MT670 instead would be undefined unless both happen to share one
  // address.
  auto& common = *static_cast<CommonTechnology*>(m.getModuleReference());
  EXPECT_EQ(common.tetraDoubles[1], 3601.0);
  EXPECT_EQ(common.tetraDoubles[3], 3799.0);
  EXPECT_EQ(common.tetraWords[1], 1);
}

TEST_F(T670ModuleTest, WithoutATransportEveryTetraOperationThrows10103) {
  // The missing transport is reported by an exception with code 10103 and not by a FAIL row. The
  // three calls stand for a level change, a release and the loading of a set-up, which sends
  // nothing itself when it succeeds.
  m.transport = nullptr;
  vs results;
  EXPECT_EQ(codeOf([&] { m.TETRA_configBsLevel({"-50"}, results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.TETRA_releaseByBs(results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.TETRA_getSystemSetup("S1"); }), 10103);
}

// ---- Exchange, options, calibration ----

TEST_F(T670ModuleTest, ACommandReadsOneReplyOnTcpOnly) {
  // The same command goes out on both transports, and the log tells them apart: the plain "CMD X"
  // read its reply, while the serial one is logged with "[noreply]". Waiting for a reply that a
  // transport does not deliver would hold up each command.
  m.COMMON_ScpiCmd("X");
  FakeTransport serial("USB/RS232");
  serial.connected = true;
  m.transport = &serial;
  m.COMMON_ScpiCmd("X");
  EXPECT_EQ(fake.exchanges(), (vs{"CMD X"}));
  EXPECT_EQ(serial.exchanges(), (vs{"CMD X [noreply]"}));
}

TEST_F(T670ModuleTest, TheOptionT671SetsTheOptionFlagAndNothingClearsIt) {
  // The identification answer is split at its commas. The third field becomes the serial number,
  // the fourth the firmware text, and equip joins the first two fields without a separator.
  fake.answer("*IDN?", "ROHDE,T670,123456,1.23x");
  // Two answers for two calls of svCheckOption: the second list lacks T671, yet the flag must
  // still be 1 afterwards. The check sets the flag and does not clear it.
  fake.queue("*OPT?", {"T670,T671,T672", "T670"});
  m.svCheckOption();
  EXPECT_EQ(m.optionFlag(), 1);
  EXPECT_EQ(m.instrumentSerial, "123456");
  EXPECT_EQ(m.instrumentModel, "T670");
  EXPECT_EQ(m.equip, "ROHDET670, SN:123456, FW:1.23x");
  EXPECT_TRUE(m.runFlags[CommonTechnology::kOptionsRead]);
  m.svCheckOption();
  EXPECT_EQ(m.optionFlag(), 1);
  EXPECT_EQ(fake.log.back(), "DISCONNECT");

  // A new module is needed for each further answer, because m already has its flag set and would
  // show 1 whatever the instrument says.
  MT670 other;
  FakeTransport plain;
  plain.connected = true;
  other.transport = &plain;
  plain.answer("*OPT?", "T670,T6710");
  other.svCheckOption();
  EXPECT_EQ(other.optionFlag(), 1) << "the answer is searched for the text T671";
  // Neither name in this list contains the text T671, so the flag of the fresh module stays 0.
  // Reusing the module above would leave it at 1.
  plain.answer("*OPT?", "T670,T672");
  MT670 without;
  without.transport = &plain;
  without.svCheckOption();
  EXPECT_EQ(without.optionFlag(), 0);
}

TEST_F(T670ModuleTest, TheCalibrationDateIsDayMonthYear) {
  // The fields are day, month and year, in that order. The first answer carries a leading zero and
  // a line end, both of which the conversion has to accept; the second has two fields, and the
  // absent year reads as 0 without an exception.
  fake.queue("SERVice:DEVice:CHECk:LAST?", {"21,07,2009\r\n", "21,7"});
  SYSTEMTIME date = m.COMMON_CalibrationAsk();
  EXPECT_EQ(date.wDay, 21);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wYear, 2009);
  date = m.COMMON_CalibrationAsk();
  EXPECT_EQ(date.wDay, 21);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wYear, 0);
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { (void)m.COMMON_CalibrationAsk(); }), 10103);
}

// ---- Error queue ----

TEST_F(T670ModuleTest, AnErrorEndsTheRunWithoutAReset) {
  m.resultPrefix = "1,2,3,4";
  // The count is a standing answer and stays 2 for later calls, while the queued entries are used
  // up one by one. The entry with code 0 ends the reading and is not reported, so one error leaves
  // one line.
  fake.answer(":SYSTem:ERRor:COUNt?", "2");
  fake.queue(":SYSTem:ERRor:NEXT?", {"-221,\"Settings conflict\"", "0,\"No error\""});
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  ASSERT_EQ(results.size(), 1u);
  // The run clock, with two decimals, follows the prefix directly. With this prefix and a clock of
  // 0.00 the line would begin "SYST_ERROR,1,2,3,40.00,"; the prefixes that TETRA_configCh builds
  // bring their own closing comma. Reading the clock here avoids a fixed time in the expectation.
  char clock[32];
  std::snprintf(clock, sizeof clock, "%.2f", m.getClock());
  EXPECT_EQ(results[0], std::string("SYST_ERROR,1,2,3,4") + clock + ",-221,\"Settings conflict\"");
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT System Error - Test Aborted,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_TRUE(m.stopFlag);
  // The run is stopped through the flag and the failure code alone. A reset command here would
  // throw away the state of the instrument in which the error arose.
  for (const std::string& line : fake.exchanges()) EXPECT_EQ(line.find("*RST"), std::string::npos) << line;

  // During automatic coupling only the error line is written.
  MT670 coupling;
  // The second module shares the transport, whose standing count of 2 still applies, but it has no
  // hooks. Its Sv_Pfc and stopFlag start fresh, so the values checked below come from this call
  // alone.
  coupling.transport = &fake;
  coupling.autoCouplingActive = 1;
  // The queue was used up by the first module, so the error has to be supplied again. The return
  // value is still 1: automatic coupling learns of the error, while the FAIL row, the count and
  // the stop are left out.
  fake.queue(":SYSTem:ERRor:NEXT?", {"-221,\"Settings conflict\"", "0,\"No error\""});
  vs lines;
  EXPECT_EQ(coupling.svCheckSystemError(lines), 1);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_FALSE(coupling.stopFlag);
  EXPECT_EQ(coupling.Sv_Pfc, 0);
}

TEST_F(T670ModuleTest, AFaultOfTheOperatingSystemIsFatal) {
  // The error text is a standing answer that would not turn into "No error" on its own, and still
  // a single line is written. That line has an empty field where an ordinary error has its clock
  // value and text.
  fake.answer(":SYSTem:ERRor:COUNt?", "1");
  fake.answer(":SYSTem:ERRor:NEXT?", "-300,\"QNX error\"");
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  EXPECT_EQ(results, (vs{"SYST_ERROR,0,0,0,0,,! FATAL ERROR !"}));
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT FATAL ERROR !!!,,,,,FAIL", "RESULT System Error - Test Aborted,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(T670ModuleTest, AQueueStartingWithNoErrorReportsNothing) {
  // The count claims one entry, but the entry itself has code 0. The entry decides: the result is
  // 0, with no row, no data line and no stop.
  fake.answer(":SYSTem:ERRor:COUNt?", "1");
  fake.answer(":SYSTem:ERRor:NEXT?", "0,\"No error\"");
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 0);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
  EXPECT_FALSE(m.stopFlag);
}

// ---- COMMON operations ----

TEST_F(T670ModuleTest, TheWaitShowsTwiceTheSecondsAndEndsTheProgress) {
  // The argument is in milliseconds and is cut to whole seconds: 2500 gives 2 rounds of 1000 ms,
  // and the odd 500 ms are not waited. The progress value after round n is 2 x n, hence 2 and 4,
  // and -1 closes the display.
  m.COMMON_wait("2500");
  EXPECT_EQ(events.withPrefix("CURRENT"), (vs{"CURRENT 2 Waiting...", "CURRENT 4 Waiting...", "CURRENT -1 "}));
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{1000, 1000}));
  events.events.clear();
  // 999 ms is less than one whole second, so there is no round at all, but the closing -1 still
  // has to come.
  m.COMMON_wait("999");
  EXPECT_EQ(events.withPrefix("CURRENT"), (vs{"CURRENT -1 "}));
}

TEST_F(T670ModuleTest, OnlyTheExactTestFinishedEndsTheRun) {
  vs results;
  // The text differs from the ending word by one trailing blank, which must be enough to keep the
  // run going. Trimming the text before the comparison would break this.
  m.COMMON_timeStamp("Test finished ", results);
  EXPECT_FALSE(m.stopFlag);
  m.COMMON_timeStamp("Test finished", results);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_FALSE(m.runFlags[CommonTechnology::kRunContinueFlag]);
  EXPECT_TRUE(results.empty());
  // The transport is checked for this step as well, although no command is compared here: without
  // one the call throws before it can end the run quietly.
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.COMMON_timeStamp("Test finished", results); }), 10103);
}

// fake.log also records connection events, unlike the exchanges compared elsewhere, so the exact
// match proves that the reset opened no connection. The three states differ: connected sends both
// commands, a closed connection sends nothing and reports nothing, and a missing transport throws
// 10103.
TEST_F(T670ModuleTest, TheResetClearsWithoutConnecting) {
  m.svReset();
  EXPECT_EQ(fake.log, (vs{"CMD *RST", "CMD *CLS"}));
  fake.connected = false;
  fake.log.clear();
  m.svReset();
  EXPECT_TRUE(fake.log.empty());
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.svReset(); }), 10103);
}

// Three kinds of unsupported command are told apart: those that notify the operator and let the
// run go on, those that are silent, and those that write a FAIL row.
TEST_F(T670ModuleTest, RefusedCommonCommandsAndThoseThatDoNothing) {
  vs results;
  m.COMMON_channel("x.chn");
  m.COMMON_checkVersion({"1"});
  // With the mode at 0 the Bluetooth step is silent, and with 1 it notifies. Four calls therefore
  // give three notices.
  m.bluetoothTestMode = 0;
  m.COMMON_bluetooth(results);
  m.bluetoothTestMode = 1;
  m.COMMON_bluetooth(results);
  EXPECT_EQ(events.withPrefix("CONTINUE"),
            (vs{"CONTINUE TEST_CHANNEL isn't supported by T670.\nThe test channels can only be defined by the Model "
                "Editor.",
                "CONTINUE CHECK_VERSION isn't supported by T670.",
                "CONTINUE Bluetooth test isn't supported by T670.\n\nPlease, disable it in the Config Tab."}));
  // These steps return without a command, a row or a stop, so a test sequence that contains them
  // runs on. imeiCompareMode is set to 1 to show that even a requested comparison does nothing
  // here.
  m.COMMON_audioOption("a", "b", "c", results);
  m.COMMON_powMeas("x", results);
  m.COMMON_powSupply("ON");
  m.COMMON_powVolt("4.0");
  m.imeiCompareMode = 1;
  m.COMMON_imeiRdcmp(results);
  EXPECT_TRUE(fake.exchanges().empty());
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(m.stopFlag);

  // This refusal is harder: it writes a FAIL row, raises the failure count and stops the run, but
  // leaves failureCodes empty. A caller that looks at the codes alone would not see it.
  m.COMMON_couplingLoss("x", results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Command not supported,,,,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "");

  events.events.clear();
  m.COMMON_BatteryTest(results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Battery Test not implmented for T670,,,,,FAIL"}));
}

// ---- Settings files and channel set-up ----

TEST_F(T670SetupTest, ASetUpIsLoadedAndSentInItsWords) {
  // The name is given in lower case and stored as "S1", so sections are found without regard to
  // case. Loading fills the cell, the channels and the power class of the current model but sends
  // nothing; the commands below all come from TetraChannelSetup.
  m.TETRA_getSystemSetup("s1");
  EXPECT_EQ(m.channelSetupName(), "S1");
  EXPECT_EQ(m.mcc, "901");
  EXPECT_EQ(m.lowChannel(), 3700.0);
  EXPECT_EQ(m.highChannel(), 3799.0);
  EXPECT_EQ(m.powerClass, "3L");
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Channel Setup: S1"}));
  vs results;
  m.TetraChannelSetup(results);
  // The stored words are translated, not passed on: 800MHZ becomes FB800, the offset of -6.25 kHz
  // becomes FOM6250 in hertz, and 45MHZ becomes DS45. The error queue is asked once, after the
  // last command, so an error in any of them is noticed there.
  EXPECT_EQ(sent(), (vs{"CMD :CONFigure:TETRa:FBANd FB800", "CMD :CONFigure:TETRa:FOFFset FOM6250",
                        "CMD :CONFigure:TETRa:DUPLex DS45", "CMD :CONFigure:TETRa:MCC 901",
                        "CMD :CONFigure:TETRa:MNC 16383", "CMD :CONFigure:TETRa:BCC 5", "CMD :CONFigure:TETRa:LARea 77",
                        "CMD :CONFigure:TETRa:MCCH 3600", "ASK :SYSTem:ERRor:COUNt?"}));
}

// A set-up that names only its band keeps the cell of the set-up before; "800" is no band word.
TEST_F(T670SetupTest, ABandWithoutItsUnitIsSentAsTheDefaultBand) {
  m.TETRA_getSystemSetup("S2");
  EXPECT_EQ(m.frequencyBand, "800");
  vs results;
  m.TetraChannelSetup(results);
  // at() throws when the command is missing, so a set-up that sent nothing fails this test instead
  // of reading past the end of the list.
  EXPECT_EQ(sent().at(0), "CMD :CONFigure:TETRa:FBANd FB300");
  EXPECT_EQ(sent().at(3), "CMD :CONFigure:TETRa:MCC 262");
}

TEST_F(T670SetupTest, AStoredValueThatIsNoNumberStopsTheSetUpBeforeAnythingIsSent) {
  // The stored MCC is "262;*RST". All values are checked before the first command goes out, so not
  // even the band, which precedes the MCC in a good set-up, is sent. Checking them one by one
  // while sending would leave the instrument half configured, and the text after the semicolon
  // would reach it as a command of its own.
  m.TETRA_getSystemSetup("S3");
  vs results;
  m.TetraChannelSetup(results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(events.withPrefix("RESULT").back(), "RESULT ILLEGAL Channel Setup,,,MCC,,FAIL");
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(T670SetupTest, AMissingSetUpStopsTheTest) {
  // An unknown name ends the test at once: besides the FAIL row there is the OVER event, and the
  // instrument is reset, which is where the two commands below come from.
  m.TETRA_getSystemSetup("S9");
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Selected Channel Setup not found,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(events.withPrefix("OVER").size(), 1u);
  EXPECT_EQ(sent(), (vs{"CMD *RST", "CMD *CLS"}));
}

TEST_F(T670SetupTest, WithoutTheOptionNothingOfTheSetUpIsSent) {
  // The option is checked ahead of the values and the sending, so the operator gets both the event
  // for the missing option and a FAIL row while the instrument keeps its state.
  m.optionFlag() = 0;
  vs results;
  m.TetraChannelSetup(results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(events.withPrefix("MISSINGOPTION").size(), 1u);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Missing Option,,,,,FAIL"}));
}

// The name "VAR" stands for a choice made at run time from channelSetupList(). With several names
// the operator is asked; with one, that name is taken without a question.
TEST_F(T670SetupTest, TheVariableSetUpOffersTheRunsNames) {
  m.channelSetupList() = "S1,S2";
  std::string* answer = nullptr;
  std::string prompt, choices;
  // The handler keeps the pointer it is given as well as writing through it, so the test can check
  // where the answer lands. The box refers to local variables and has to be unhooked before they
  // go out of scope.
  struct Box {
    std::string* prompt;
    std::string* choices;
    std::string** answer;
    void on(std::string p, std::string c, std::string* a) {
      *prompt = p;
      *choices = c;
      *answer = a;
      *a = "S1";
    }
  } box{&prompt, &choices, &answer};
  m.hook_LISTBOXENTRYEVENT(&box, &Box::on);
  m.TETRA_getSystemSetup("var");
  m.unhook_LISTBOXENTRYEVENT(&box, &Box::on);
  EXPECT_EQ(prompt, "Please choose the channel setup ");
  EXPECT_EQ(choices, "S1~S2");
  // The event hands out the address of channelSetupName() itself. The handler's answer is thus the
  // chosen set-up, without a further copy, and has to be written before the handler returns.
  EXPECT_EQ(answer, &m.channelSetupName());
  EXPECT_EQ(m.mcc, "901");

  // The handler is no longer hooked, so nobody could answer a question here. That S2 is loaded all
  // the same shows that a list of one name needs none.
  m.channelSetupList() = "S2";
  m.TETRA_getSystemSetup("VAR");
  EXPECT_EQ(m.frequencyBand, "800");
  m.channelSetupList() = "";
  m.TETRA_getSystemSetup("VAR");
  EXPECT_EQ(events.withPrefix("RESULT").back(), "RESULT No channel setup selected,,,,,FAIL");
}

// ---- System, levels and traffic channel ----

TEST_F(T670SetupTest, TheSystemFollowsTheSetUpOnTheWorker) {
  // Loading the set-up here makes 800MHZ the band, so the first command below can be told from the
  // default band. The log is then cleared to leave the exchanges of TETRA_systemType alone.
  m.TETRA_getSystemSetup("S1");
  fake.log.clear();
  vs results;
  m.TETRA_systemType({"TMO", "RESIDUAL"}, results);
  const vs lines = sent();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "CMD :CONFigure:TETRa:FBANd FB800");
  // The system change is sent as a query: *OPC? is answered when the instrument has finished, so
  // the following steps do not run into a change still in progress. The set-up commands come
  // before it.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ASK :CONFigure:CSYStem TMO;*WAI;*OPC?"), lines.end());
  EXPECT_EQ(m.Sv_network_type, "TETRA_TMO");
  EXPECT_EQ(m.berLoopType, "RESIDUAL");
  EXPECT_EQ(events.withPrefix("CURRENT").back(), "CURRENT 0 ");

  // Without the option the system change still goes out.
  m.optionFlag() = 0;
  fake.log.clear();
  // Without arguments the defaults apply: the system TMO and the loop type NONRESIDUAL. The latter
  // replaces the RESIDUAL of the call before, so an old setting does not carry over.
  m.TETRA_systemType({}, results);
  EXPECT_EQ(sent().front(), "ASK :CONFigure:CSYStem TMO;*WAI;*OPC?");
  EXPECT_EQ(m.berLoopType, "NONRESIDUAL");
}

TEST_F(T670SetupTest, ASystemOutsideTheThreeIsRefusedAndNothingSent) {
  vs results;
  // The word is compared with the known systems before anything is built from it. Inserting it
  // unchecked would put "*RST" on the line as a second command.
  m.TETRA_systemType({"XYZ;*RST"}, results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Parameter Error,,,,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);
}

// The arguments are converted before the transport check.
TEST_F(T670SetupTest, T1ModeTakesTheMainControlChannel) {
  m.transport = nullptr;
  vs results;
  EXPECT_EQ(codeOf([&] { m.TETRA_systemType({"T1M", "5"}, results); }), 10103);
  EXPECT_EQ(m.t1Parameter(), 5.0);
  EXPECT_EQ(m.berLoopType, "NONRESIDUAL");
}

TEST_F(T670SetupTest, TheLevelStepBandsIncludeTheirLowerBound) {
  // The steps are bands of 5 dB between -95 and -70 dBm, and a level on a boundary belongs to the
  // band above it: -95.1 gives 1, -95.0 gives 2. Step 4 lies between -85.5, still step 3, and
  // -80.0, already step 5. From -70 upwards it is step 7, so -20 gives 7 too.
  const struct {
    double level;
    int step;
  } cases[] = {{-95.1, 1}, {-95.0, 2}, {-90.0, 3}, {-85.5, 3}, {-80.0, 5}, {-70.1, 6}, {-70.0, 7}, {-20.0, 7}};
  vs results;
  for (const auto& c : cases) {
    // to_string writes six decimals, for example "-95.100000", so this also shows that the level
    // may come in a longer form than the one decimal in which it is sent.
    m.TETRA_configBsLevel({std::to_string(c.level)}, results);
    EXPECT_EQ(m.bsLevelStep(), c.step) << c.level;
  }
  fake.log.clear();
  events.events.clear();
  // The last case of the table has already set -20, so this is a repeated level and sends nothing.
  // It is not an error either, hence no row.
  m.TETRA_configBsLevel({"-20"}, results);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
  // An empty argument list throws 10101 here, whereas TETRA_configCh answers missing words with a
  // FAIL row and a stop.
  EXPECT_EQ(codeOf([&] { m.TETRA_configBsLevel({}, results); }), 10101);
}

TEST_F(T670SetupTest, ARepeatedChannelSendsNothing) {
  vs results;
  // The words are level, timeslot and channel. The level is sent and checked first, then channel
  // and timeslot as a pair with their own error check.
  m.TETRA_configCh({"-60", "2", "3600"}, results);
  EXPECT_EQ(sent(), (vs{"CMD :CONFigure:TETRa:LEVel -60.0", "ASK :SYSTem:ERRor:COUNt?", "CMD :CONFigure:TETRa:TCH 3600",
                        "CMD :CONFigure:TETRa:TCH:TS 2", "ASK :SYSTem:ERRor:COUNt?"}));
  // The prefix repeats the three settings and ends with a comma. The data lines of later
  // measurements start with it, so a measurement made before this step would carry the settings of
  // an earlier one.
  EXPECT_EQ(m.resultPrefix, "-60.0,2,3600,");
  fake.log.clear();
  m.TETRA_configCh({"-60", "2", "3600"}, results);
  EXPECT_TRUE(sent().empty());
  // Only the timeslot changes: both commands again.
  m.TETRA_configCh({"-60", "3", "3600"}, results);
  // The level is unchanged and stays out, but channel and timeslot count as one setting: a new
  // timeslot sends the channel again as well.
  EXPECT_EQ(sent(), (vs{"CMD :CONFigure:TETRa:TCH 3600", "CMD :CONFigure:TETRa:TCH:TS 3", "ASK :SYSTem:ERRor:COUNt?"}));
  // The channel words are the set-up's test channels; other words are numbers.
  m.TETRA_getSystemSetup("S1");
  m.TETRA_configCh({"-60", "3", "MID"}, results);
  EXPECT_EQ(m.currentChannel(), 3750.0);
  // The words are compared in upper case. "mid" is therefore taken as a number, and as it has no
  // digits the channel becomes 0.0 without an error.
  m.TETRA_configCh({"-60", "3", "mid"}, results);
  EXPECT_EQ(m.currentChannel(), 0.0);
}

TEST_F(T670SetupTest, AChannelStepWithoutItsThreeWordsIsAParameterError) {
  vs results;
  m.TETRA_configCh({"-60", "2"}, results);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Parameter Error,,,,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);
}

// ---- Limits ----

TEST_F(T670ModuleTest, TheLimitFileFillsTheRecordAndTheSharedItems) {
  // The file mixes the two targets of a limit: items of the TETRA record and members shared with
  // other parts. Blanks count on one side only: "T1 MER= 0.5,1.5" is read although a blank follows
  // "=", while "Tetra Vector Error RMS =1,2" is not found under its name.
  fixtures::writeLimitFile(dir.path(), "limit.lim",
                           {"[TETRA]", "TT BER Class 1 (>-80dBm)=0,0.02", "MAX TX Power (Power Class 3)=30,35",
                            "MAX TX Power (Power Class 3L)=27,32", "TX Power (Power Step 6)=20,25", "WiFi Ping=4,7",
                            "Tetra Frequency Error=-100,100", "Tetra Vector Error RMS =1,2", "T1 MER= 0.5,1.5"});
  m.COMMON_limit("limit.lim");
  EXPECT_EQ(m.record.rxItems[kTetraBer1Above80][0], 0.0);
  EXPECT_EQ(m.record.rxItems[kTetraBer1Above80][1], 0.02);
  EXPECT_EQ(m.record.rxItems[kTetraT1Mer][0], 0.5);
  EXPECT_EQ(m.wifiCounts[0], 4);
  EXPECT_EQ(m.wifiCounts[1], 10);
  EXPECT_EQ(m.Li_Tetra_FrequError_L, -100.0);
  EXPECT_EQ(m.Li_Tetra_FrequError_H, 100.0);
  EXPECT_EQ(m.Li_Tetra_VectRms_H, 0.0) << "a blank before = is another key";
  // Grid row 3 (class 3): steps 1 to 3 take class 3, step 4 class 4, steps 5 to 7 the step items.
  EXPECT_EQ(m.record.txPowerLower[3][6], 20.0);
  EXPECT_EQ(m.record.txPowerUpper[3][6], 25.0);
  EXPECT_EQ(m.record.txPowerLower[3][2], 30.0);
  EXPECT_EQ(m.record.txPowerUpper[3][2], 35.0);
  EXPECT_EQ(m.record.txPowerLower[7][1], 27.0) << "row 7 is class 3L";
  EXPECT_EQ(m.record.txPowerLower[1][3], 30.0) << "class 1 at step 3 takes class 3";
  EXPECT_EQ(m.record.txPowerUpper[3][4], 0.0) << "class 4 has no limits";
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
}

TEST_F(T670ModuleTest, AnotherLimitFileIsNamedAndAMissingOneReported) {
  fixtures::writeLimitFile(dir.path(), "tetra.lim", {"[TETRA]", "T1 BER=0,0.04"});
  // A file with another name than "limit.lim" is announced to the operator; the test above expects
  // no row at all for the usual name.
  m.COMMON_limit("tetra.lim");
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Used limit file: tetra.lim"}));
  EXPECT_EQ(m.record.rxItems[kTetraT1Ber][1], 0.04);
  EXPECT_EQ(m.LimitFile, "tetra.lim");
  events.events.clear();
  // A missing file gives its FAIL row first and is still named afterwards, so the operator can see
  // which name was tried.
  m.COMMON_limit("none.lim");
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT No Limit File,,,,,FAIL", "RESULT Used limit file: none.lim"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
}

TEST_F(T670ModuleTest, TheVerdictCountsFailuresOfTheLimitCheckOnly) {
  const struct {
    double value;
    const char* mode;
    const char* verdict;
    int fails;
  } cases[] = {{10.0, "<>", "PASS", 0},  {20.0, "<>", "PASS", 0}, {20.001, "<>", "FAIL", 1},
               {9.999, "<>", "FAIL", 1}, {25.0, "", "", 0},       {std::nan(""), "<>", "FAIL", 1}};
  for (const auto& c : cases) {
    m.Sv_Pfc = 0;
    EXPECT_EQ(m.svPfCheck(c.value, 10.0, 20.0, c.mode), c.verdict) << c.value;
    EXPECT_EQ(m.Sv_Pfc, c.fails) << c.value;
  }
}

// ---- Attach, calls, releases and test modes ----

const char* const kCond = ":STATus:OPERation:SIGNaling:TETRa:CONDition?";
// Asks for the kind of a call that is up, while the condition query above tells whether the radio
// is attached and a call exists.
const char* const kCallCond = ":STATus:OPERation:SIGNaling:TETRa:CALL:CONDition?";
// The call is set up by a query, so its reply marks the end of the command and not the success of
// the call. Whether the call is up is learned from the condition polls that follow.
const char* const kOriginate = ":CALL:TETRa:BSORiginate:INDividual:DUPLex;*OPC?";

// Fixture for the tests that play a radio through its condition answers. In the call tests below,
// 0 leads to an attach, 4 counts as attached without a call, and 20 as attached with the call up.
// Queued answers are used first, one per poll, then the standing answer repeats.
class T670CallTest : public T670ModuleTest {
 protected:
  T670CallTest() {
    // The list of sleeps is static and shared by all tests, so whatever was recorded before has to
    // go for the exact comparisons of waiting times to hold.
    FakeTime::sleeps.clear();
    // The same text that TETRA_configCh leaves for level -60, timeslot 2 and channel 3600;
    // dataFields and the data line checks depend on it.
    m.resultPrefix = "-60.0,2,3600,";
  }
  // Counts exact lines. A query with a different ending, such as a paging level, is another line
  // and is not counted.
  size_t asked(const std::string& query) const {
    const vs lines = fake.exchanges();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), "ASK " + query));
  }
  // The exchanges without the condition polls and the error-queue reads.
  vs commandsAndCalls() const {
    vs out;
    for (const std::string& line : fake.exchanges())
      if (line != std::string("ASK ") + kCond && line.find("SYSTem:ERRor") == std::string::npos) out.push_back(line);
    return out;
  }
  vs results;
};

TEST_F(T670CallTest, TheCallByTheBaseStationAttachesReoriginatesAndConnects) {
  // Poll by poll: 0 is not attached, so the registration command goes out and 500 ms pass; 4 is
  // attached and the call is originated. The next 4 shows no call yet, so the error queue is
  // emptied and the call originated again; 20 ends the loop. The two 800 ms waits belong to the
  // two call polls.
  fake.queue(kCond, {"0", "4", "4", "20"});
  fake.queue(":SYSTem:ERRor:NEXT?", {"-113,\"Undefined header\"", "0,\"No error\""});
  vs args{"INDIVIDUAL_DUPLEX"};
  m.TETRA_callByBs(args, results);
  EXPECT_EQ(commandsAndCalls(),
            (vs{"CMD :CALL:TETR:RCR;*WAI", std::string("ASK ") + kOriginate, std::string("ASK ") + kOriginate}));
  EXPECT_EQ(asked(":SYSTem:ERRor:NEXT?"), 2u);
  EXPECT_EQ(results.front(), "TETRA_attached,TETRA Radio attached");
  EXPECT_EQ(m.callUpFlag, 1);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{500, 800, 800}));
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
}

TEST_F(T670CallTest, AnAttachedRadioIsCalledWithoutAnAttach) {
  // The first poll already shows the radio attached, so the registration command and the
  // "attached" data line are both left out. One origination suffices, since the following poll
  // finds the call up.
  fake.answer(kCond, "20");
  vs args{"GROUP"};
  m.TETRA_callByBs(args, results);
  EXPECT_EQ(commandsAndCalls(), (vs{std::string("ASK ") + kOriginate}));
  EXPECT_EQ(m.callUpFlag, 1);
  EXPECT_TRUE(results.empty());
}

// Without the call the step fails and the test stops, whether the polls ran out, the radio left
// the cell or the attach failed (an answer that is no number counts as not attached).
TEST_F(T670CallTest, ACallByTheBaseStationThatNeverComesUpFails) {
  // The number of polls tells the three failures apart. A radio that stays at 4 is checked once
  // for the attach and 77 times for the call. One that goes from 4 to 0 has left the cell, and
  // waiting on would be pointless, so it ends after 2. "ready" is no number: one check and 201
  // attach polls follow, with the attach's own message and code.
  const struct {
    std::vector<std::string> conditions;
    size_t polls;
    std::vector<std::string> resultLines;
    std::string code;
  } cases[] = {
      {{"4"}, 1 + 77, {"RESULT Call by BS,,,,,FAIL"}, "2-0,"},
      {{"4", "0"}, 2, {"RESULT Call by BS,,,,,FAIL"}, "2-0,"},
      {{"ready"}, 1 + 201, {"RESULT Timeout! Attach failed!,,,,,FAIL"}, "9-22,"},
  };
  for (const auto& c : cases) {
    fake.log.clear();
    events.events.clear();
    // The case before has stopped the run, raised the count and left its code; without this
    // clearing the next case would start as a stopped run and its code would be appended.
    m.stopFlag = false;
    m.failureCodes.clear();
    m.Sv_Pfc = 0;
    // The last condition becomes the standing answer, which repeats for as long as the driver
    // polls, and those before it are queued. For {"4", "0"} that is one 4 and then 0 for good; for
    // {"4"} the queue stays empty.
    fake.answer(kCond, c.conditions.back());
    fake.queue(kCond, vs(c.conditions.begin(), c.conditions.end() - 1));
    vs args{"X"};
    m.TETRA_callByBs(args, results);
    EXPECT_EQ(asked(kCond), c.polls) << c.conditions.back();
    EXPECT_EQ(events.withPrefix("RESULT"), c.resultLines);
    EXPECT_EQ(m.failureCodes, c.code);
    EXPECT_EQ(m.Sv_Pfc, 1);
    EXPECT_TRUE(m.stopFlag);
    EXPECT_EQ(m.callUpFlag, 0);
  }
}

TEST_F(T670CallTest, TheErrorDrainAfterARefusedOriginationEndsAfterTwentyReads) {
  fake.answer(kCond, "4");
  // The queue does not become empty, so reading until "No error" would not end. The bound of 20
  // reads applies to each of the 77 rounds, 1540 reads in all, and every round still originates
  // again and waits 800 ms, about 62 s of simulated time.
  fake.answer(":SYSTem:ERRor:NEXT?", "-200,\"Execution error\"");
  vs args{"X"};
  m.TETRA_callByBs(args, results);
  EXPECT_EQ(asked(":SYSTem:ERRor:NEXT?"), 77u * 20u);
  EXPECT_EQ(asked(kOriginate), 1u + 77u);
  EXPECT_EQ(FakeTime::sleeps, std::vector<int>(77, 800));
}

TEST_F(T670CallTest, TheCallByTheRadioReportsItsKindAndChecksTheNumberOfAPhoneCall) {
  // The kind decides whether there is a number to check. 20 and 4 are reported as phone calls, and
  // the number is asked for and written to a data line; for 2 and 9 it is not asked at all. A
  // wrong number gives a FAIL row and the code 3-0, but the call is up, so the run goes on.
  const struct {
    const char* kind;
    const char* number;
    vs resultLines;
    bool dataLine;
    std::string code;
  } cases[] = {
      {"2", "\"1234567890\"", {"RESULT Group call"}, false, ""},
      {"20", "\"1234567890\"", {"RESULT Phone call", "RESULT Dialed No.,1234567890,,1234567890,,PASS"}, true, ""},
      {"4", "\"555\"", {"RESULT Phone call", "RESULT Dialed No.,1234567890,,555,,FAIL"}, true, "3-0,"},
      {"9", "", {"RESULT Unknown call"}, false, ""},
  };
  for (const auto& c : cases) {
    fake.log.clear();
    events.events.clear();
    results.clear();
    m.failureCodes.clear();
    fake.answer(kCond, "20");
    fake.answer(kCallCond, c.kind);
    fake.answer(":CALL:TETRa:CPARty:SNUMber?", c.number);
    // Without an argument the expected number is 1234567890, as the last line of the test
    // confirms. The quotes around the instrument's answer are removed before the comparison.
    vs args;
    m.TETRA_callByMs(args, results);
    EXPECT_EQ(events.withPrefix("RESULT"), c.resultLines) << c.kind;
    EXPECT_EQ(asked(":CALL:TETRa:CPARty:SNUMber?"), c.dataLine ? 1u : 0u) << c.kind;
    EXPECT_EQ(results.size() == 1 && results[0].rfind("TETRA_INFO,-60.0,2,3600,", 0) == 0, c.dataLine) << c.kind;
    EXPECT_EQ(m.failureCodes, c.code) << c.kind;
    EXPECT_EQ(m.callUpFlag, 1);
    EXPECT_FALSE(m.stopFlag);
  }
  EXPECT_EQ(m.Dialed_no, "1234567890");
}

TEST_F(T670CallTest, ARadioThatNeverCallsFailsAtTheBound) {
  // The radio is attached but makes no call: one check for the attach and 120 polls for the call.
  // The kind is reported before the verdict, so "Unknown call" appears even though no call came,
  // followed by the FAIL row that stops the run.
  fake.answer(kCond, "4");
  vs args{"112"};
  m.TETRA_callByMs(args, results);
  EXPECT_EQ(asked(kCond), 1u + 120u);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Unknown call", "RESULT Call by MS,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "2-0,");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Dialed_no, "112");
}

TEST_F(T670CallTest, TheReleaseByTheBaseStationRunsOnTheWorkerAndLeavesADataLine) {
  // 20 is the check that a call is up, which is the condition for sending the release; 4 after it
  // confirms that the call has ended.
  fake.queue(kCond, {"20", "4"});
  m.TETRA_releaseByBs(results);
  EXPECT_EQ(commandsAndCalls(), (vs{"ASK :CALL:TETRa:BSRelease;*WAI;*OPC?"}));
  ASSERT_EQ(results.size(), 1u);
  // The run clock stands between the prefix and the verdict, so the line is compared at its start
  // and its end. The last five characters are the comma and the four letters of the verdict.
  EXPECT_EQ(results[0].rfind("TETRA_BS_RELEASE,-60.0,2,3600,", 0), 0u);
  EXPECT_EQ(results[0].substr(results[0].size() - 5), ",PASS");
  EXPECT_FALSE(m.stopFlag);

  // No call up: nothing is sent, the line fails and the test stops.
  fake.log.clear();
  results.clear();
  m.TETRA_releaseByBs(results);
  EXPECT_TRUE(commandsAndCalls().empty());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].substr(results[0].size() - 5), ",FAIL");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.callUpFlag, 0);
}

TEST_F(T670CallTest, TheReleaseByTheRadioWaitsForTheCallToEnd) {
  // The first 20 is the check for a call, the second a poll that finds it still up and costs the
  // single 500 ms wait, and 4 ends the waiting.
  fake.queue(kCond, {"20", "20", "4"});
  // Set by hand, since no call was made in this test; otherwise the cleared flag below would prove
  // nothing.
  m.callUpFlag = 1;
  m.TETRA_releaseByMs(results);
  EXPECT_EQ(asked(kCond), 3u);
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{500}));
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
  EXPECT_EQ(m.callUpFlag, 0);
  EXPECT_FALSE(m.stopFlag);

  // A radio that keeps the call fails at the bound.
  fake.log.clear();
  fake.answer(kCond, "20");
  m.TETRA_releaseByMs(results);
  // One check and 120 polls, the same bound as for a call that the radio has to make.
  EXPECT_EQ(asked(kCond), 1u + 120u);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Release by MS,,,,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(T670CallTest, T1LoopbackIsSwitchedOnAfterTheOperatorsContinue) {
  // 0 is not yet looping and 16384 counts as the loopback being active, so the second poll ends
  // the wait. The channel argument 0.0 means that no main control channel is sent.
  fake.queue(kCond, {"0", "16384"});
  m.TetraActivateT1("TCH72", 0.0, results);
  EXPECT_EQ(commandsAndCalls(),
            (vs{"CMD CONFigure:TETRa:T1:DLINk:MODE TCH72", "CMD CONFigure:TETRa:T1:LOOPback:MODE ON"}));
  EXPECT_EQ(events.withPrefix("CONTINUE"), (vs{"CONTINUE  Please,\n set the radio to 'T1 mode' and press CONTINUE\n"}));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT T1 Loopback"}));
  EXPECT_FALSE(m.stopFlag);

  // A main control channel goes out first; a radio that never loops fails after 101 polls.
  fake.log.clear();
  events.events.clear();
  // Gives the module a band before a main control channel is passed; that channel has to reach the
  // instrument ahead of the downlink mode and the loopback.
  m.frequencyBand = "800MHZ";
  m.TetraActivateT1("TCH72", 3650.0, results);
  EXPECT_EQ(commandsAndCalls().front(), "CMD :CONFigure:TETRa:MCCH 3650");
  EXPECT_EQ(asked(kCond), 101u);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT T1 Loopback", "RESULT Timeout! T1 Loopback failed!,,,,,FAIL"}));
  // The code differs from the 9-22 of a failed attach, so the two timeouts can be told apart in
  // the result.
  EXPECT_EQ(m.failureCodes, "9-24,");
  EXPECT_TRUE(m.stopFlag);
}

TEST_F(T670CallTest, TestModeAttachesThenWaitsForTheModeAndReadsTheTei) {
  // In test mode the answers are read differently from a call: 4096 counts as attached and 4100 as
  // the mode being active. The 0 costs a wait, the first 4096 ends the attach, the second is a
  // poll without the mode, and 4100 ends the wait.
  fake.queue(kCond, {"0", "4096", "4096", "4100"});
  fake.answer("CALL:TETRa:MS:TEI?", "\"1000000001\"");
  m.TetraActivateTTM(results);
  EXPECT_EQ(commandsAndCalls(), (vs{"ASK CALL:TETRa:MS:TEI?"}));
  EXPECT_EQ(results, (vs{"TETRA_attached,TETRA Radio attached"}));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Tetra Test Mode"}));
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{500, 500, 1000, 1000}));
  // The identity is asked for after the mode is reached and stored without the quotes of the
  // answer; the timeout test below checks that it is not asked for when the mode fails.
  EXPECT_EQ(m.TEI, "1000000001");
  EXPECT_FALSE(m.stopFlag);
}

TEST_F(T670CallTest, TestModeTimesOutAfterAHundredAndOnePolls) {
  // The standing 4096 satisfies the attach on the first poll, but the mode does not follow, so 101
  // polls for the mode come on top.
  fake.answer(kCond, "4096");
  m.TetraActivateTTM(results);
  EXPECT_EQ(asked(kCond), 1u + 101u);
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT Tetra Test Mode", "RESULT Timeout! Tetra Test Mode failed!,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-22,");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(asked("CALL:TETRa:MS:TEI?"), 0u);

  // A radio that never registers fails the attach and never reaches the mode.
  fake.log.clear();
  events.events.clear();
  m.stopFlag = false;
  // 4 is enough for a call but does not count as attached in test mode, so the attach runs through
  // its 201 polls. The row "Tetra Test Mode" is missing below because that part is not reached.
  fake.answer(kCond, "4");
  m.TetraActivateTTM(results);
  EXPECT_EQ(asked(kCond), 201u);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Timeout! Attach failed!,,,,,FAIL"}));
}

// ---- Coupling values ----

// The main program's side of the coupling events: the database answer, the operator's decisions
// and the pictures shown.
struct CouplingHost {
  // Four fields separated by semicolons. The tests take the second as the last phone type, the
  // third as the last coupler position and the fourth as the coupler's tag.
  std::string databaseAnswer;
  std::vector<int> decisions;  // answered in order, then 0
  vs asked;                    // GETMSPARAM file|section|key|maker, DECISION text, BITMAP3 texts
  // The module passes the address of a string that the handler fills, so the answer is there as
  // soon as the event returns.
  void onMsParam(std::string file, std::string section, std::string key, std::string* answer, std::string maker) {
    asked.push_back("GETMSPARAM " + file + "|" + section + "|" + key + "|" + maker);
    *answer = databaseAnswer;
  }
  // In the coupling question 1 stops the run and 2 goes on with default values; in the speech test
  // 1 is a pass and 2 a fail. An unexpected question gets 0 and stays visible in asked.
  int onDecision(std::string text) {
    asked.push_back("DECISION " + text);
    if (decisions.empty()) return 0;
    const int answer = decisions.front();
    decisions.erase(decisions.begin());
    return answer;
  }
  void onBitmap(std::string prompt, std::string picture, std::string model, std::string instruction) {
    asked.push_back("BITMAP3 " + prompt + "|" + picture + "|" + model + "|" + instruction);
  }
  vs withPrefix(const std::string& prefix) const {
    vs out;
    for (const auto& e : asked)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

// Fixture with a station, a band and a database record for one phone. It builds on the call
// fixture, so the result prefix is set and the sleeps are cleared. The current channel is the mid
// one, which decides which column of the table is sent after the coupling values are loaded.
class T670CouplingTest : public T670CallTest {
 protected:
  T670CouplingTest() {
    m.hook_GETMSPARAMEVENT(&host, &CouplingHost::onMsParam);
    m.hook_DECISIONEVENT(&host, &CouplingHost::onDecision);
    m.hook_BITMAP3EVENT(&host, &CouplingHost::onBitmap);
    m.Group = "Maker";
    m.Subgroup = "X100";
    m.couplerType = "(C714XY)";
    m.frequencyBand = "400MHZ";
    m.lowChannel() = 3600;
    m.midChannel() = 3650;
    m.highChannel() = 3700;
    m.currentChannel() = 3650;
    m.pictureFolder = "Pictures\\";
    host.databaseAnswer = "[X100];X100;3C;(C714XY)";
    // The section as the main program hands it over: values before the first tag and under
    // another coupler's tag do not count; blanks around "=" and "," do not matter.
    writeRecord({"[REMARKS]", "RX400=1,1,1", "[x 100]", "RX400=2,2,2", "(C714XY)", "RX400 = 12.5 , 13.0 , 13.5",
                 "TX400=20,21,22", "POSITION=3C", "USERINSTRUCT=Slide  it in", "NORMALPIC=a.jpg,b.jpg", "AUDIO=1",
                 "(C714SBC721XY)", "RX400=5,5,5", "TX900=7,7,7", "(USER)", "POSITION=1A", "[X200]", "TX400=9,9,9"});
  }
  // host belongs to this class and is destroyed before the base fixture that holds m. The handlers
  // therefore have to be removed here, or the module would be left with pointers to an object that
  // is gone.
  ~T670CouplingTest() override {
    m.unhook_GETMSPARAMEVENT(&host, &CouplingHost::onMsParam);
    m.unhook_DECISIONEVENT(&host, &CouplingHost::onDecision);
    m.unhook_BITMAP3EVENT(&host, &CouplingHost::onBitmap);
  }
  // The coupling record is a plain file with CRLF line ends, unlike the scrambled settings files
  // of the set-up fixture.
  void writeRecord(const vs& lines) { fixtures::writePlainLines(dir.path(), "Data\\CPL_DB\\xxx.1", lines, "\r\n"); }
  // Every entry of the coupling table holds the value.
  bool tableIs(double value) const {
    // The comparison of doubles is exact on purpose: the defaults are assigned, not calculated, so
    // all 24 entries must hold precisely the same value.
    for (const auto& row : m.record.coupling)
      for (double v : row)
        if (v != value) return false;
    return true;
  }
  vs couplingCommands() const {
    vs out;
    for (const std::string& line : fake.exchanges())
      if (line.find("COUPloss") != std::string::npos) out.push_back(line);
    return out;
  }
  CouplingHost host;
};

TEST_F(T670CouplingTest, TheStationsCouplerValuesFillTheTableAndFollowEveryChannelChange) {
  m.TETRA_CouplingAuto("TETRA", results);
  EXPECT_EQ(host.withPrefix("GETMSPARAM"), (vs{"GETMSPARAM MPTUSER.DAT|[X100]|User|Maker"}));
  EXPECT_EQ(m.phoneDbFile, "xxx.1");
  EXPECT_EQ(m.lastPhoneType, "X100");
  EXPECT_EQ(m.lastCoupPos, "3C");
  // Three values per line, for the low, mid and high channel. The 400 MHz band uses row 4 for
  // receive and row 5 for transmit.
  const double rx400[] = {12.5, 13.0, 13.5};
  const double tx400[] = {20.0, 21.0, 22.0};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(m.record.coupling[4][c], rx400[c]) << c;
    EXPECT_EQ(m.record.coupling[5][c], tx400[c]) << c;
    // The other rows keep the 99.0 of an unknown coupling. Row 1 is the sharp case: the record has
    // a TX900 line, but it stands under another coupler's tag and must not be taken over.
    for (int row : {0, 1, 2, 3, 6, 7}) EXPECT_EQ(m.record.coupling[row][c], 99.0) << row;
  }
  EXPECT_EQ(m.CoupPos, "3C");
  EXPECT_EQ(m.userInstruction, "Slide  it in");
  EXPECT_EQ(m.normalPicture, "a.jpg");
  EXPECT_EQ(m.normalPicture2, "b.jpg");
  EXPECT_EQ(m.phoneAudio, 1);
  EXPECT_TRUE(host.withPrefix("DECISION").empty());
  // The current channel is 3650, the mid one, so the middle values 13.0 and 21.0 go out, receive
  // before transmit.
  EXPECT_EQ(couplingCommands(), (vs{"CMD :CONFigure:COUPloss 13.0,21.0"}));
  EXPECT_EQ(m.r_cpl, 2);
  EXPECT_EQ(m.useDatabaseCoupling, 1);
  EXPECT_EQ(fake.connects, 1);

  // Channel changes: the high channel's values; a channel outside the set-up gets 0 dB and the
  // operator is told; a repeated channel sends nothing.
  fake.log.clear();
  for (const char* channel : {"HIGH", "HIGH", "3601"}) {
    vs args{"-60", "2", channel};
    m.TETRA_configCh(args, results);
  }
  // Three channel changes give two commands: the first HIGH sends the third column, the repeated
  // HIGH is no change, and 3601 matches none of 3600, 3650 and 3700, so it gets zeros.
  EXPECT_EQ(couplingCommands(), (vs{"CMD :CONFigure:COUPloss 13.5,22.0", "CMD :CONFigure:COUPloss 0.0,0.0"}));
  EXPECT_EQ(events.withPrefix("CONTINUE"),
            (vs{"CONTINUE No channel assignment possible!\nDefault value of 0dB is used for this channel."}));
}

TEST_F(T670CouplingTest, ChannelsAreMatchedLowFirstAndOnlyTheFourBandsAreLookedUp) {
  m.record.coupling[6][0] = 1.0;
  m.record.coupling[7][0] = 2.0;
  m.record.coupling[6][2] = 3.0;
  const struct {
    double channel;
    const char* band;
    double rx, tx;
    bool message;
  } cases[] = {
      {3600, "300MHZ", 1.0, 2.0, false},
      {3700, "300MHZ", 3.0, 99.0, false},
      {3999, "300MHZ", 0.0, 0.0, true},
      {3600, "450MHZ", -5.0, -5.0, false},
  };
  m.midChannel() = 3600;
  for (const auto& c : cases) {
    events.events.clear();
    // A start value that no branch assigns: it separates "not written" from the 0 dB that is
    // written for an unknown channel.
    double rx = -5.0;
    double tx = -5.0;
    m.GetChanAtten(c.channel, c.band, rx, tx);
    EXPECT_EQ(rx, c.rx) << c.channel << c.band;
    EXPECT_EQ(tx, c.tx) << c.channel << c.band;
    // For the 300 MHz band the message ends with a line feed.
    EXPECT_EQ(events.withPrefix("CONTINUE").size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(events.events.back().back(), '\n');
    }
  }
}

TEST_F(T670CouplingTest, WithoutValuesForTheBandTheOperatorStopsOrGoesOnWithDefaults) {
  // The station's coupler is "(USER)": the record has no values for it.
  m.couplerType = "(USER)";
  host.decisions = {2};
  m.TETRA_CouplingAuto("TETRA", results);
  ASSERT_EQ(host.withPrefix("DECISION").size(), 1u);
  EXPECT_EQ(host.withPrefix("DECISION")[0].rfind("DECISION X100", 0), 0u);
  // The defaults fill the whole table and not just the current band, so a later change of band or
  // channel finds 18.0 as well.
  EXPECT_TRUE(tableIs(18.0));
  EXPECT_EQ(m.CoupPos, "default");
  EXPECT_EQ(couplingCommands(), (vs{"CMD :CONFigure:COUPloss 18.0,18.0"}));
  EXPECT_FALSE(m.stopFlag);

  // "YES": the run stops with the failure and the reset; no coupling goes out.
  fake.log.clear();
  events.events.clear();
  // The run is stopped before the coupling command, so the instrument receives nothing but the
  // reset pair. The table may still hold the defaults of the first call; what counts is that they
  // are not sent.
  host.decisions = {1};
  m.TETRA_CouplingAuto("TETRA", results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT No Coupling Values,,,,,FAIL"}));
  EXPECT_EQ(events.withPrefix("OVER").size(), 1u);
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(couplingCommands().empty());
  EXPECT_EQ(commandsAndCalls(), (vs{"CMD *RST", "CMD *CLS"}));
}

TEST_F(T670CouplingTest, TheCableGivesItsLossEverywhereWithoutAQuestion) {
  // The tag is recognised whatever its case. The cable loss of 1.5 dB replaces the values of the
  // record, although that has a matching section with RX400=4,4,4, and as the loss is known the
  // operator is not asked.
  m.couplerType = "(cable)";
  writeRecord({"[X100]", "(CABLE)", "RX400=4,4,4"});
  m.TETRA_CouplingAuto("TETRA", results);
  EXPECT_TRUE(tableIs(1.5));
  EXPECT_TRUE(host.withPrefix("DECISION").empty());
  EXPECT_EQ(couplingCommands(), (vs{"CMD :CONFigure:COUPloss 1.5,1.5"}));
}

TEST_F(T670CouplingTest, AnotherNetworkWordIsRefusedWithoutConnecting) {
  // The network word is checked first of all: no connection, no database question and no change of
  // useDatabaseCoupling, so a wrong word leaves the module as it was apart from the failure.
  m.TETRA_CouplingAuto("tetra", results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Network for Auto-Coupling,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(fake.connects, 0);
  EXPECT_TRUE(fake.exchanges().empty());
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(m.useDatabaseCoupling, 0);
}

TEST_F(T670CouplingTest, ThePositionPictureFollowsThePictureMode) {
  const struct {
    int mode;
    const char* position;      // the record's, under the station's tag
    const char* lastPosition;  // the database answer's
    const char* picture;       // empty: no picture shown
  } cases[] = {
      {0, "3C", "1A", ""},          {1, "3C", "3C", "Pictures\\XYShuttle3C.jpg"},
      {2, "3C", "3C", ""},          {2, "6A", "3C", "Pictures\\"},
      {2, "3", "3C", "Pictures\\"}, {2, "2eB", "3C", "Pictures\\XYShuttle2B.jpg"},
  };
  for (const auto& c : cases) {
    host.asked.clear();
    m.displayPhoneRecognition = c.mode;
    host.databaseAnswer = std::string("[X100];X100;") + c.lastPosition + ";(C714XY)";
    writeRecord({"[X100]", "(C714XY)", "RX400=1,1,1", "TX400=1,1,1", std::string("POSITION=") + c.position});
    m.TETRA_CouplingAuto("TETRA", results);
    const vs shown = host.withPrefix("BITMAP3");
    if (*c.picture == '\0') {
      EXPECT_TRUE(shown.empty()) << c.mode << c.position;
    } else {
      EXPECT_EQ(shown, (vs{std::string("BITMAP3 |") + c.picture + "|Maker X100|"})) << c.mode << c.position;
    }
  }
}

// ---- Measurements ----

const char* const kGroupTx = ":MEASure:RFTRansmit:GROup:AVERage:ALL? 10";
// The trailing blank is part of the text: the level to page at is appended directly, for example
// "-75.0", which makes each level a query with its own answer.
const char* const kPaging = ":MEASure:RFReceiver:PSENsitivity? ";

// Fixture for the measurements. Its limits lie in one cell of the power grid, class row 6 at level
// step 3, and all others are 0, so a lookup in the wrong cell shows as a FAIL or as 0.00 in the
// data line.
class T670MeasureTest : public T670CouplingTest {
 protected:
  T670MeasureTest() {
    m.frequencyBand = "300MHZ";
    // The class is the text before the blank: "2L" leads to row 6, next to row 7 for 3L.
    m.powerClass = "2L x";
    m.bsLevelStep() = 3;
    m.record.txPowerLower[6][3] = 9.0;
    m.record.txPowerUpper[6][3] = 11.0;
    // The level that the instrument reports before a measurement. Paging and BER change the level,
    // so they have to read this first and send it back at the end.
    fake.answer(":CONFigure:TETRa:LEVel?", "-50.0");
  }
  // The data line's fields after the prefix and the run-clock seconds.
  static std::string dataFields(const std::string& line, const std::string& key) {
    // Checks key and prefix, then skips the run clock, which is not the same in every run: for
    // "TETRA_BER,-60.0,2,3600,1.25,-80.0,0.50" it would return "-80.0,0.50". A line with no comma
    // after the clock gives an empty text, which fails the caller's comparison.
    EXPECT_EQ(line.rfind(key + "-60.0,2,3600,", 0), 0u) << line;
    const size_t afterClock = line.find(',', key.size() + std::string("-60.0,2,3600,").size());
    return afterClock == std::string::npos ? std::string() : line.substr(afterClock + 1);
  }
};

TEST_F(T670MeasureTest, TxPowerIsJudgedOnThePowerClassRowAtTheCurrentLevelStep) {
  fake.answer(kGroupTx, "10.12345,-55.5");
  // The mask 1 selects the transmit power alone. The second value, -55.5, is therefore written to
  // the data line but not judged. The limits 9.00 and 11.00 come from the grid cell of the
  // fixture, and the last field repeats the mask.
  m.TETRA_TxAll("10", 1, results);
  EXPECT_EQ(commandsAndCalls(), (vs{std::string("ASK ") + kGroupTx}));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT TX ALL", "RESULT TX-Power,9.00,11.00,10.123,dBm,PASS"}));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(dataFields(results[0], "TETRA_TX_ALL,"), "10.123,-55.500,0,9.00,11.00,1");
  EXPECT_EQ(m.failureCodes, "");
}

TEST_F(T670MeasureTest, AllItemsAreJudgedInTheirOrderAndTheTemplateLast) {
  // Limits are set for three items; the others stay at 0 to 0, so their small positive readings
  // fail.
  m.Li_Tetra_FrequError_L = -100;
  m.Li_Tetra_FrequError_H = 100;
  m.Li_Tetra_VectPeak_H = 1.0;
  m.Li_Tetra_PttCheck_H = 0.5;
  fake.answer(kGroupTx, "12,5,0.1,0.2,0.3,2.5,77");
  fake.answer(":MEASure:RFTRansmit:TEMPlate? ", "0");
  // A mask of 0 means all items and is written as 127. The template is asked for separately and
  // judged last, while the seventh field of the group answer, 77, is recorded and not judged.
  m.TETRA_TxAll("10", 0, results);
  EXPECT_EQ(
      events.withPrefix("RESULT"),
      (vs{"RESULT TX ALL", "RESULT TX-Power,9.00,11.00,12.000,dBm,FAIL",
          "RESULT Frequency Error,-100.00,100.00,5.000,Hz,PASS", "RESULT Frame Alignment,0.00,0.00,0.100,sym,FAIL",
          "RESULT Residual Carrier Power,0.00,0.00,0.200,%,FAIL", "RESULT Vector Error RMS,0.00,0.00,0.300,%,FAIL",
          "RESULT Vector Error Peak,0.00,1.00,2.500,%,FAIL", "RESULT Template Check,0,0.5,0,stat,PASS"}));
  EXPECT_EQ(dataFields(results[0], "TETRA_TX_ALL,"), "12.000,5.000,0.100,0.200,0.300,2.500,77.000,0,9.00,11.00,127");
  EXPECT_EQ(m.failureCodes, "0-22,");
  // Five rows failed, but the step leaves a single failure code; the count and the list of codes
  // must not be expected to agree.
  EXPECT_EQ(m.Sv_Pfc, 5);
}

TEST_F(T670MeasureTest, AShortAnswerOrAPowerClassOutsideTheGridFailsWithoutAReadingOutsideIt) {
  // One field: nothing judged, no template, the band's code.
  fake.answer(kGroupTx, "10.5");
  // The answer has one field. Although 10.5 lies between 9 and 11, an incomplete answer is not
  // judged and fails as a whole, and the template query is left out.
  m.TETRA_TxAll("10", 0, results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT TX ALL"}));
  EXPECT_EQ(commandsAndCalls(), (vs{std::string("ASK ") + kGroupTx}));
  EXPECT_EQ(dataFields(results[0], "TETRA_TX_ALL,"), "10.500,0,9.00,11.00,127");
  EXPECT_EQ(m.failureCodes, "0-22,");

  // Power class 9 has no row: the item fails by name, the others are still judged.
  for (const char* powerClass : {"9", ""}) {
    events.events.clear();
    results.clear();
    m.powerClass = powerClass;
    fake.answer(kGroupTx, "10.5,0");
    // With mask 5 two rows come out, power and frequency error. The power has no row in the grid
    // for this class, so it is named as missing instead of indexing the table outside its rows,
    // and its limits are written as 0.00.
    m.TETRA_TxAll("10", 5, results);
    EXPECT_EQ(events.withPrefix("RESULT"),
              (vs{"RESULT TX ALL",
                  std::string("RESULT No TX Power limit (Power Class ") + powerClass + ", BS-Level Step 3),,,,,FAIL",
                  "RESULT Frequency Error,0.00,0.00,0.000,Hz,PASS"}))
        << powerClass;
    EXPECT_EQ(dataFields(results[0], "TETRA_TX_ALL,"), "10.500,0.000,0,0.00,0.00,5");
  }
}

TEST_F(T670MeasureTest, ThePagingWalkGoesDownToTheEndLevelAndRestoresTheLevel) {
  m.record.rxItems[kTetraPagingSensitivity][0] = -125.0;
  m.record.rxItems[kTetraPagingSensitivity][1] = -110.0;
  // Attached and without a call, so no release precedes the walk.
  fake.answer(kCond, "4");
  // Every unanswered paging query reads 0: the radio answered at every level.
  vs args{"-75", "-121.9", "2.5"};
  m.TETRA_pagingSensitivity(args, results);
  vs expected{"ASK :CONFigure:TETRa:LEVel?"};
  // The walk has 19 levels, from -75.0 down to -75 - 18 x 2.5 = -120.0. The next, -122.5, would
  // pass the end level of -121.9, so -120.0 is the last level at which the radio answered and
  // becomes the result.
  for (int i = 0; i <= 18; ++i)
    expected.push_back("ASK " + std::string(kPaging) + doubleToFixedString(-75.0 - 2.5 * i, 1));
  expected.push_back("CMD :CONFigure:TETRa:LEVel -50.0");
  EXPECT_EQ(commandsAndCalls(), expected);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Paging Sensitivity,-125.0,-110.0,-120.0,dBm,PASS"}));
  EXPECT_EQ(dataFields(results[0], "TETRA_PAGING_SENS,"), "-120.0");
}

TEST_F(T670MeasureTest, ThePagingWalkEndsAtTheFirstMissedPagingOrAStop) {
  // A radio that misses the first paging: one step above the start. A call up is released first.
  fake.queue(kCond, {"20", "20", "4"});
  // The answer 1 means a missed paging. The result is the last level that still worked, taken as
  // one step above: -75 + 2.5 = -72.5. The step comes from the default, as the arguments name the
  // start alone.
  fake.answer(std::string(kPaging) + "-75.0", "1");
  vs args{"-75"};
  m.TETRA_pagingSensitivity(args, results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Paging Sensitivity,0.0,0.0,-72.5,dBm,FAIL"}));
  EXPECT_EQ(asked(":CALL:TETRa:BSRelease;*WAI;*OPC?"), 1u);
  EXPECT_EQ(m.failureCodes, "2-22,");

  // A Stop ends the walk before its first paging: the step fails, the level is restored.
  fake.log.clear();
  events.events.clear();
  // Stopped before the first paging, the walk has no result of its own and reports the start level
  // as a FAIL. The old level still goes back to the instrument, since a stop must not leave it
  // changed.
  m.stopFlag = true;
  fake.answer(kCond, "4");
  m.TETRA_pagingSensitivity(args, results);
  EXPECT_EQ(commandsAndCalls(), (vs{"ASK :CONFigure:TETRa:LEVel?", "CMD :CONFigure:TETRa:LEVel -50.0"}));
  EXPECT_EQ(events.withPrefix("RESULT").back(), "RESULT Paging Sensitivity,0.0,0.0,-75.0,dBm,FAIL");
}

TEST_F(T670MeasureTest, APagingWalkThatCannotReachItsEndIsAParameterError) {
  // A step of 0 would stay at the start, a negative one would climb away from the end, and an end
  // of -70 lies above the start of -75. All three are refused before the first exchange, so the
  // level needs no restoring.
  for (const vs& args : {vs{"-75", "-121.9", "0"}, vs{"-75", "-121.9", "-2.5"}, vs{"-75", "-70", "2.5"}}) {
    fake.log.clear();
    events.events.clear();
    m.stopFlag = false;
    vs a = args;
    m.TETRA_pagingSensitivity(a, results);
    EXPECT_TRUE(fake.exchanges().empty()) << args[1] << " " << args[2];
    EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Parameter Error,,,,,FAIL"}));
    EXPECT_TRUE(m.stopFlag);
  }
}

TEST_F(T670MeasureTest, BerTakesTheModesQueryAndTheLevelsLimitItems) {
  for (int i = 0; i < 12; ++i) {
    // Each upper limit is the row number plus one, so an expected row shows which limit item was
    // used: 10.00 means row 9.
    m.record.rxItems[i][0] = 0.0;
    m.record.rxItems[i][1] = i + 1;  // the upper limit names the item's row
  }
  const struct {
    const char* system;
    const char* loop;
    const char* level;
    const char* levelText;
    const char* mask;
    const char* query;
    const char* answer;
    vs lines;
    const char* data;
  } cases[] = {
      {"TETRA_TOM",
       "NONRESIDUAL",
       "-80",
       "-80.0",
       "0",
       ":MEASure:RFReceiver:BER:AVERage? 4",
       "0.5",
       {"RESULT T1 BER at -80.0dBm", "RESULT BER,0.00,10.00,0.50,%,PASS", "RESULT BER Class 1,,,not measured",
        "RESULT BER Class 2,,,not measured", "RESULT MER,,,not measured"},
       "-80.0,0.50,-99.99,-99.99,-99.99,TETRA_TOM,15"},
      {"TETRA_TOM",
       "NONRESIDUAL",
       "-79.9",
       "-79.9",
       "1",
       ":MEASure:RFReceiver:BER:AVERage? 4",
       "0.5",
       {"RESULT T1 BER at -79.9dBm", "RESULT BER,0.00,11.00,0.50,%,PASS"},
       "-79.9,0.50,-99.99,-99.99,-99.99,TETRA_TOM,1"},
      {"TETRA_TTM",
       "RESIDUAL",
       "-90",
       "-90.0",
       "15",
       ":MEASure:RFReceiver:RBER:GROup:AVERage:ALL? 4",
       "0.1,0.2,0.3",
       {"RESULT BER at -90.0dBm", "RESULT BER Class 0,0.00,2.00,0.10,%,PASS",
        "RESULT BER Class 1,0.00,3.00,0.20,%,PASS", "RESULT BER Class 2,,,not measured",
        "RESULT MER,0.00,5.00,0.30,%,PASS"},
       "-90.0,0.10,0.20,-99.99,0.30,TETRA_TTM,15"},
      {"TETRA_TTM",
       "NONRESIDUAL",
       "-70",
       "-70.0",
       "15",
       ":MEASure:RFReceiver:BER:GROup:AVERage:ALL? 4",
       "0.1,0.2",
       {"RESULT BER at -70.0dBm", "RESULT BER Class 0,0.00,6.00,0.10,%,PASS",
        "RESULT BER Class 1,0.00,7.00,0.20,%,PASS", "RESULT BER Class 2,0.00,8.00,-99.99,%,FAIL",
        "RESULT MER,,,not measured"},
       "-70.0,0.10,0.20,-99.99,-99.99,TETRA_TTM,15"},
  };
  for (const auto& c : cases) {
    fake.log.clear();
    events.events.clear();
    results.clear();
    FakeTime::sleeps.clear();
    m.Sv_network_type = c.system;
    m.berLoopType = c.loop;
    fake.answer(c.query, c.answer);
    vs args{"100", "4", c.level, c.mask};
    m.TETRA_ber(args, results);
    // The old level is read before the new one is set, and setting is a query, so the measurement
    // starts once the level is reached. The old level goes back last.
    EXPECT_EQ(commandsAndCalls(), (vs{"CMD CONFigure:TETRa:BER:COUNt 100", "ASK :CONFigure:TETRa:LEVel?",
                                      std::string("ASK :CONFigure:TETRa:LEVel ") + c.levelText + ";*WAI;*OPC?",
                                      std::string("ASK ") + c.query, "CMD :CONFigure:TETRa:LEVel -50.0"}))
        << c.level;
    EXPECT_EQ(events.withPrefix("RESULT"), c.lines) << c.level;
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(dataFields(results[0], "TETRA_BER,"), c.data);
    EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{1000, 1000}));
  }
  // The codes are not cleared between the cases, so this checks all four at once: the one failing
  // row, class 2 in the last case, left the one code.
  EXPECT_EQ(m.failureCodes, "2-22,");
}

TEST_F(T670MeasureTest, BerInTrunkedModeIsRefusedAndTheLevelRestored) {
  m.Sv_network_type = "TETRA_TMO";
  vs args;
  // Without arguments the count is 1 and the level -112.0. The mode is refused after the level has
  // been changed, so the restoring command has to follow on this path too; the operator gets a
  // notice but no FAIL row.
  m.TETRA_ber(args, results);
  EXPECT_EQ(events.withPrefix("CONTINUE"), (vs{"CONTINUE BER measurement only available in TTM or T1M !"}));
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(commandsAndCalls(),
            (vs{"CMD CONFigure:TETRa:BER:COUNt 1", "ASK :CONFigure:TETRa:LEVel?",
                "ASK :CONFigure:TETRa:LEVel -112.0;*WAI;*OPC?", "CMD :CONFigure:TETRa:LEVel -50.0"}));
}

TEST_F(T670MeasureTest, TheSpeechLoopbackIsJudgedByTheOperator) {
  // The two outputs count in opposite directions: the operator's row has 1 for a failure against
  // limits of 0 to 0, while the data line ends with 1 for a pass. The loopback is switched off
  // again after the answer, and a failure here adds to the count but leaves no code.
  host.decisions = {2};
  vs args{"ignored"};
  m.TETRA_Audio(args, results);
  EXPECT_EQ(commandsAndCalls(),
            (vs{"CMD CONFigure:TETRa:AUDio:LOOPback SPEech", "CMD CONFigure:TETRa:AUDio:LOOPback NONE"}));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Speech Test,0,0,1,stat,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_EQ(m.failureCodes, "");
  EXPECT_EQ(dataFields(results.at(0), "AUDIO,"), ",0");

  results.clear();
  events.events.clear();
  host.decisions = {1};
  m.TETRA_Audio(args, results);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Speech Test,0,0,0,stat,PASS"}));
  EXPECT_EQ(dataFields(results.at(0), "AUDIO,"), ",1");
}
// ---- Receive-coupling search ----

// Runs the search against a radio whose power is p(level); the levels set, in order ("<before>/"
// in front of a level that another level precedes).
struct SearchRun {
  std::vector<std::string> levels;
  tetracpl::Step last;
  double result = 0.0;
};
// Feeds the search by hand, without transport or waiting. The radio is asked once at the start
// level before the loop, and that reading is the search's first reference but is not listed in
// levels. The loop runs until a step is no longer a measurement, so it relies on the bounds of the
// search to end.
SearchRun runSearch(double start, const std::function<tetracpl::Reading(double)>& radio) {
  SearchRun run;
  tetracpl::RxSearch search(start, radio(start).power);
  tetracpl::Step step = search.first();
  while (step.kind == tetracpl::Step::kMeasure) {
    // Some steps ask for another level to be set before the one measured. The radio function sees
    // the measured level alone; the other one is just noted in the list.
    run.levels.push_back((step.before ? doubleToFixedString(*step.before, 1) + "/" : std::string()) +
                         doubleToFixedString(step.level, 1));
    step = search.feed(radio(step.level));
  }
  run.last = step;
  run.result = search.level();
  return run;
}

// The radio raises its power by 5 dB below -60.3 dBm.
tetracpl::Reading thresholdRadio(double level) { return tetracpl::Reading::of(level < -60.3 ? 12.0 : 7.0); }

TEST(TetraRxSearch, FourStagesFindTheLevelWhereThePowerRisesToHalfADecibel) {
  const SearchRun run = runSearch(-40.0, thresholdRadio);
  // Steps of 5 dB down find the rise at -65. Steps of 1 dB up lose it again at -60, because -61 is
  // still below -60.3. The way back sets -65 first and finds the rise at -61, and half-decibel
  // steps up from there give -60.5, still raised, and -60.0, which is the result, 0.3 dB from the
  // true threshold.
  EXPECT_EQ(run.levels, (vs{"-45.0", "-50.0", "-55.0", "-60.0", "-65.0", "-64.0", "-63.0", "-62.0", "-61.0", "-60.0",
                            "-65.0/-61.0", "-60.5", "-60.0"}));
  EXPECT_EQ(run.last.kind, tetracpl::Step::kDone);
  EXPECT_EQ(run.result, -60.0);
}

TEST(TetraRxSearch, AFailedReadingEndsTheCoarseAndTheUpwardStage) {
  // Failing below -52 dBm: the coarse stage ends at -55 with the failed reading as its reference,
  // so the first good reading upwards ends that stage, and the failed one at -55 the way back.
  const SearchRun run = runSearch(
      -40.0, [](double level) { return level < -52.0 ? tetracpl::Reading::failure() : tetracpl::Reading::of(7.0); });
  // -54 lies below -52 as well, so that reading fails too and ends the upward stage after one
  // step. The way back starts 1 dB lower, at -55, and ends at once; the half-decibel step to -54.5
  // is the last.
  EXPECT_EQ(run.levels, (vs{"-45.0", "-50.0", "-55.0", "-54.0", "-55.0/-55.0", "-54.5"}));
  EXPECT_EQ(run.result, -54.5);
}

TEST(TetraRxSearch, EveryStageEndsAtItsBounds) {
  // A radio that never raises its power: 18 coarse steps reach -130 dBm, the next would pass it.
  SearchRun run = runSearch(-40.0, [](double) { return tetracpl::Reading::of(7.0); });
  // From -40, 18 steps of 5 dB are 90 dB and end exactly on -130, which is still measured. The
  // search reports the end by its kind, so a caller must check that before using the level.
  EXPECT_EQ(run.last.kind, tetracpl::Step::kOutOfBounds);
  EXPECT_EQ(run.levels.size(), 18u);
  EXPECT_EQ(run.levels.back(), "-130.0");

  // A radio that never lowers it again: 50 steps up.
  int readings = 0;
  // The counter includes the reading that runSearch takes at the start, so that one is 7 and all
  // later ones 12. The coarse stage thus ends on its first step, at -45, and the rest are upward
  // steps.
  run = runSearch(-40.0, [&](double) { return tetracpl::Reading::of(readings++ == 0 ? 7.0 : 12.0); });
  EXPECT_EQ(run.last.kind, tetracpl::Step::kOutOfBounds);
  EXPECT_EQ(run.levels.size(), 1u + 50u);

  // A radio that rises once and never again: the way back down ends after 50 rounds.
  bool risen = false;
  run = runSearch(-40.0, [&](double level) {
    // rise is worked out from the old value of risen, which is updated afterwards; the other way
    // round the radio would not rise at all.
    const bool rise = level < -60.3 && !risen;
    risen = risen || rise;
    return tetracpl::Reading::of(rise ? 12.0 : 7.0);
  });
  EXPECT_EQ(run.last.kind, tetracpl::Step::kOutOfBounds);
  // Five coarse steps to -65, where the single rise comes, one step up to -64, which is low again,
  // and 50 rounds back down. These begin at -65 and fall by 1 dB, so the last one is -65 - 49 =
  // -114.
  EXPECT_EQ(run.levels.size(), 5u + 1u + 50u);
  EXPECT_EQ(run.levels.back(), "-65.0/-114.0");
}
}  // namespace
}  // namespace drivertest
