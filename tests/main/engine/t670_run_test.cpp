// Runs on a station whose test set is a T670 on TCP (and once on the serial line): the module frame,
// the channel set-up and signalling system, levels and traffic channel, errors and the COMMON
// commands, and the print program reading the TETRA record.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "ModHub.h"
#include "TetraCommon2Record.h"
#include "coupling_fakes.h"
#include "coupling_host.h"
#include "station_run.h"

namespace enginetest {
namespace {

// Fixture for scripted runs on a simulated T670. The constructor writes the data files that the
// module reads, and a test then scripts the operator's prompts, calls runScript and checks what
// was sent, shown and stored. Derived fixtures overwrite single data files in their own
// constructors, which works because those run after this one.
class T670Run : public StationRun {
 protected:
  // The transport picks the simulator model ("T670" on TCP, "T670-serial" on any other), while the
  // product name stays "T670". TCP needs no serial plug-in, so that path is empty by default.
  explicit T670Run(const std::string& transport = "TCP", const std::filesystem::path& serial = {})
      : StationRun({MT670_PLUGIN}, transport == "TCP" ? "T670" : "T670-serial", "T670", transport, serial) {
    // A TETRA test set takes the cable or its own couplers only.
    writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler&=Cable"});
    // S1 holds what the transcripts expect: 800MHZ goes out as FB800, -6.25KHZ as FOM6250 and
    // 45MHZ as DS45. The script words LOW, MID and HIGH stand for channels 3601, 3700 and 3799
    // here.
    writeChannelSettings({"[S1]", "FREQUENCY BAND&=800MHZ", "CHANNEL OFFSET&=-6.25KHZ", "DUPLEX SPACING&=45MHZ",
                          "MCC=262", "MNC=1234", "BCC=1", "LAREA=2", "MAIN CARRIER CHANNEL=3600", "LOW CHANNEL=3601",
                          "MID CHANNEL=3700", "HIGH CHANNEL=3799", "[S2]", "MCC=901"});
    // The model name X100 must match the [X100] record of the coupling database used further down.
    // The power class is 3 unless a derived fixture rewrites this file.
    dir.write("Data/Init/mobilesettings.ini", descrambleText("(X100)", kDefaultDataFileKey) + "\n" +
                                                  descrambleText("POWER CLASS&=3", kDefaultDataFileKey) + "\n");
  }
  // Replaces the whole file. Each line is converted on its own and its newline added afterwards in
  // clear, so the file still splits into lines before any of them is converted back.
  void writeChannelSettings(const vs& lines) {
    std::string text;
    for (const std::string& line : lines) text += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write("Data/Init/channelsettings.ini", text);
  }
  // Selecting the technology is a side effect on the product: the module reference is that of the
  // last selection, so the cast holds only because COMMON is selected right before it.
  CommonTechnology& common() {
    run.currentProduct->selectTechnology("COMMON");
    return *static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }
  // Same pattern as common(), but it leaves COMMON2 selected. A later common() call selects its
  // own technology again, so the two can be called in any order.
  TetraCommon2Record& record() {
    run.currentProduct->selectTechnology("COMMON2");
    return *static_cast<TetraCommon2Record*>(run.currentProduct->getModuleReference());
  }
  // A TETRA run names its result file by the radio's TEI, which the operator types when the test
  // set has not read it.
  void expectTei() { op.expectInput("Please, enter TEI", "1000000001"); }
  // Compares the whole "item|verdict" text, so a row without a verdict has to be asked for with
  // its bar, as in "After|". Nearly every script ends with that row to tell whether the run got
  // past the step under test.
  bool shown(const std::string& item) const {
    const vs items = display.rowItems();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  // Returns the transcript from the first line that starts with the prefix to the end of the run.
  // Without such a line the result is empty, which the tests use as proof that nothing with that
  // prefix was sent.
  vs sentFrom(const std::string& from) const {
    const vs commands = set.commands();
    auto at = std::find_if(commands.begin(), commands.end(),
                           [&](const std::string& line) { return line.rfind(from, 0) == 0; });
    return vs(at, commands.end());
  }
};

// The list comes back as an owning pointer, hence the unique_ptr. Technology names are
// case-sensitive: "TETRA" is supported and "tetra" is not.
TEST_F(T670Run, TheRegistryListsTheT670) {
  ModHub hub;
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T670"}));
  ProductModule* t670 = hub.getProductReference("T670");
  ASSERT_NE(t670, nullptr);
  for (const char* name : {"TCP", "USB/RS232"}) EXPECT_TRUE(t670->supportsTransport(name)) << name;
  EXPECT_FALSE(t670->supportsTransport("GPIB"));
  for (const char* name : {"COMMON2", "TETRA"}) EXPECT_TRUE(t670->supportsTechnology(name)) << name;
  for (const char* name : {"tetra", "GSM"}) EXPECT_FALSE(t670->supportsTechnology(name)) << name;
}

// Answer 1 to the prompt lets the run go on, so the unknown word costs one question and the next
// step is still carried out.
TEST_F(T670Run, AWordOfAnotherTechnologyIsNotSupported) {
  op.expect({"okcancel", "The command GSM_TYPE isn't supported by T670!", 1});
  runScript({"GSM_TYPE,900", "FIXTEXT,After"});
  EXPECT_TRUE(shown("After|"));
}

// The set-up name is given as "s1" and found as [S1], so its case does not matter, and the row
// shows the name as the file writes it.
TEST_F(T670Run, TheSetUpAndTheSystemGoOutInTheirOrder) {
  expectTei();
  runScript({"SET_TETRA_SYSTEM,s1", "TETRA_TYPE,TMO", "TETRA_CONFIG_CH,-60,2,3600", "TETRA_CONFIG_CH,-60,2,3600",
             "FIXTEXT,After"});
  // The comparison is exact up to the last line sent. It therefore also shows that the second,
  // identical TETRA_CONFIG_CH sends nothing, and that the error count is read after each group of
  // settings: the set-up, the system, the level and the traffic channel.
  EXPECT_EQ(
      sentFrom(":CONFigure:TETRa:FBANd"),
      (vs{":CONFigure:TETRa:FBANd FB800", ":CONFigure:TETRa:FOFFset FOM6250", ":CONFigure:TETRa:DUPLex DS45",
          ":CONFigure:TETRa:MCC 262", ":CONFigure:TETRa:MNC 1234", ":CONFigure:TETRa:BCC 1", ":CONFigure:TETRa:LARea 2",
          ":CONFigure:TETRa:MCCH 3600", ":SYSTem:ERRor:COUNt?", ":CONFigure:CSYStem TMO;*WAI;*OPC?",
          ":SYSTem:ERRor:COUNt?", ":CONFigure:TETRa:LEVel -60.0", ":SYSTem:ERRor:COUNt?", ":CONFigure:TETRa:TCH 3600",
          ":CONFigure:TETRa:TCH:TS 2", ":SYSTem:ERRor:COUNt?", "SYST:COMM:LOC"}));
  // The simulator keeps its states under the header without the leading colon. The prefix for
  // result lines carries level, time slot and channel in the order of the script's parameters,
  // with the level brought to one decimal.
  EXPECT_EQ(set.stateOf("CONFigure:TETRa:LEVel").value_or(""), "-60.0");
  EXPECT_EQ(common().resultPrefix, "-60.0,2,3600,");
  EXPECT_TRUE(shown("Channel Setup: S1|"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// The channel settings have no [S7]. The run ends at that step with failure code 9-0, before
// TETRA_TYPE could send anything.
TEST_F(T670Run, AMissingSetUpStopsTheRun) {
  runScript({"SET_TETRA_SYSTEM,S7", "TETRA_TYPE,TMO", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Selected Channel Setup not found|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_TRUE(sentFrom(":CONFigure:TETRa").empty());
  EXPECT_EQ(common().failureCodes, "9-0,");
}

// The missing option holds back the set-up lines but not the system change. The prefix ends in a
// colon so that it takes in every TETRa setting, while the CSYStem line lies outside it.
TEST_F(T670Run, WithoutTheOptionOnlyTheSystemChangeGoesOut) {
  set.setAnswer("*OPT?", "T670,T672");
  op.expect({"option", "AUTOTEST_OPTION"});
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO"});
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_TRUE(sentFrom(":CONFigure:TETRa:").empty());
  EXPECT_EQ(sentFrom(":CONFigure:CSYStem").front(), ":CONFigure:CSYStem TMO;*WAI;*OPC?");
}

// The set-up lines are missing too, although SET_TETRA_SYSTEM has already accepted S1. That step
// by itself sends nothing; the lines wait for a TETRA_TYPE with a valid system.
TEST_F(T670Run, ASystemOutsideTheThreeIsRefused) {
  op.expectDecision("wrong parameter in TETRA_TYPE: XYZ", 1);
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,XYZ", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Parameter Error|FAIL"));
  EXPECT_TRUE(sentFrom(":CONFigure:CSYStem").empty());
  EXPECT_TRUE(sentFrom(":CONFigure:TETRa:").empty());
}

// The fault ends the run at once: the system change of the step is the last line sent.
TEST_F(T670Run, AFaultOfTheOperatingSystemAbortsTheRunOnce) {
  op.expectMessage("FATAL ERROR !\nPlease restart the program");
  // The fault appears once the set-up has been sent (the script start empties the queue).
  set.setObserver([this](const std::string& line) {
    // The main carrier channel is the last line of the set-up, so the error is in the queue when
    // the error count after the set-up is read.
    if (line.rfind(":CONFigure:TETRa:MCCH", 0) == 0) set.pushError("-300,\"QNX: process crashed\"");
  });
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "FIXTEXT,After"});
  EXPECT_TRUE(shown("FATAL ERROR !!!|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().failureCodes, "9-0,");
  // sentFrom searches the whole transcript, so this covers the end of the test as well as the
  // abort itself.
  EXPECT_TRUE(sentFrom("*RST").empty()) << "no reset after the fault";
}

// The wait counts whole seconds: 2500 ms is slept as 2000 ms, and the remaining 500 ms are
// dropped. The parentheses of the expected vector matter, since they mean a number of equal
// slices, while braces would make a list of two elements.
TEST_F(T670Run, TheWaitShowsItsProgressWithoutSleepingForReal) {
  runScript({"WAIT,2500", "TIME_STAMP,Test finished ", "FIXTEXT,After"});
  // Two whole seconds, in the slices between which the window is pumped.
  EXPECT_EQ(Waits::sleeps, std::vector<int>(2000 / runhooks::kScriptWaitSliceMs, runhooks::kScriptWaitSliceMs));
  EXPECT_TRUE(shown("After|"));
}

// Stop, pressed in the wait's first second, ends the wait of a minute there.
TEST_F(T670Run, StopEndsTheWait) {
  // The break is requested from inside the third slice. A final count of exactly three shows that
  // the wait looks for the break after each slice and starts no further one.
  Waits::onSleep = [this] {
    if (Waits::sleeps.size() == 3) run.requestUserBreak();
  };
  runScript({"WAIT,60000", "FIXTEXT,After"});
  EXPECT_EQ(Waits::sleeps.size(), 3u);
  EXPECT_TRUE(shown(">> USER BREAK <<|FAIL"));
  EXPECT_FALSE(shown("After|"));
}

// Day 21 cannot be a month, so an answer read in month-day order could not give these three
// values.
TEST_F(T670Run, TheCalibrationDateIsDayMonthYear) {
  runScript({"FIXTEXT,Hello"});
  const SYSTEMTIME date = common().COMMON_CalibrationAsk();
  EXPECT_EQ(date.wDay, 21);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wYear, 2009);
}

// The print program reads every coupling entry and receiver limit of the record through its
// variables.
TEST_F(T670Run, ThePrintProgramReadsTheTetraRecord) {
  // The order is that of the record's rows: coupling[0] is RX900, coupling[2] is RX800 and
  // coupling[3] is TX800. The columns are the low, mid and high channel. A change of order here
  // breaks the expected values below.
  static const char* const kRows[] = {"RX900", "TX900", "RX800", "TX800", "RX400", "TX400", "RX300", "TX300"};
  // Runs parallel to kItems: entry i of both names the same limit, once as the print program's
  // variable and once as the limit file's item. A trailing underscore marks the variant above -80
  // dBm.
  static const char* const kLimits[] = {"PagingSens", "BER0",  "BER1", "BER2",   "MER",    "BER0_",
                                        "BER1_",      "BER2_", "MER_", "T1_BER", "T1_BER_"};
  static const char* const kItems[] = {
      "Tetra Paging Sensitivity", "TT BER Class 0",           "TT BER Class 1",           "TT BER Class 2",   "TT MER",
      "TT BER Class 0 (>-80dBm)", "TT BER Class 1 (>-80dBm)", "TT BER Class 2 (>-80dBm)", "TT MER (>-80dBm)", "T1 BER",
      "T1 BER (>-80dBm)"};
  vs limits;
  // Every limit gets its own pair of numbers, so a swapped side or a shifted entry shows up. The
  // first item gets 1 and 101, the last one 11 and 111.
  for (size_t i = 0; i < std::size(kItems); ++i)
    limits.push_back(std::string(kItems[i]) + "=" + std::to_string(i + 1) + "," + std::to_string(i + 101));
  writeLimits(limits);
  // The print program takes the module's values into its variables in its declaration part.
  std::string init, print;
  // Each entry is set in the declaration part through iMerge as its index and printed later with
  // the number itself. For RX900 and column 1 that is "TETRARX900(iMerge) = 0" after "iMerge = 1",
  // then "TETRARX900(1)".
  for (const char* row : kRows)
    for (int c = 0; c < 3; ++c) {
      init += "iMerge = " + std::to_string(c) + "\nTETRA" + row + "(iMerge) = 0\n";
      print += "PRINT #1, VAL$(TETRA" + std::string(row) + "(" + std::to_string(c) + "))\n";
    }
  for (const char* limit : kLimits) {
    std::string base = limit;
    // Only the last underscore is the marker and is cut off; the "_80" then goes behind the side.
    // "BER0_" gives Li_Tetra_BER0_L_80, and "T1_BER_" keeps its inner underscore as
    // Li_Tetra_T1_BER_L_80.
    const bool above80 = base.back() == '_';
    if (above80) base.pop_back();
    for (const char* side : {"_L", "_H"}) {
      const std::string name = "Li_Tetra_" + base + side + (above80 ? "_80" : "");
      init += name + " = 0\n";
      print += "PRINT #1, VAL$(" + name + ")\n";
    }
  }
  // EndVariablesInit closes the declaration part, so it has to stand between the assignments and
  // the first PRINT.
  std::string program = init + "EndVariablesInit = 1\nOPEN \"Results\\tetra.txt\"\n" + print;
  program += "CLOSE\nEND\n";
  dir.write("Data/Utils/wa_PRT.rbs", program);
  run.RecreateEngine();
  // The record is fetched and filled after the engine has been rebuilt, so that the values are in
  // place for the run that follows.
  TetraCommon2Record& r = record();
  // Counts through 8 rows of 3 columns. For i = 7 the entry is coupling[2][1], the mid channel of
  // RX800, with 7.5. All 24 values differ, so a mixed-up row or column cannot go unnoticed.
  for (int i = 0; i < 24; ++i) r.coupling[i / 3][i % 3] = 0.5 + i;
  runScript({"FIXTEXT,Hello"});

  // Built in the order of the PRINT lines: first the 24 coupling values, then lower and upper
  // limit of each item.
  std::vector<std::string> expected;
  for (int i = 0; i < 24; ++i) expected.push_back(std::to_string(0.5 + i));
  for (size_t i = 0; i < std::size(kItems); ++i) {
    expected.push_back(std::to_string(i + 1));
    expected.push_back(std::to_string(i + 101));
  }
  const std::string text = testsupport::readFile(dir.path() / "Results/tetra.txt");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The program may end its lines with CR LF, and getline takes off the LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), expected.size()) << text;
  // Compared as numbers, because to_string writes 0.5 as "0.500000" and the print program need not
  // use the same number of decimals.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(std::stod(lines[i]), std::stod(expected[i])) << i;
}

// ---- Calls and test modes: the radio's states come from the condition register's sequence ----

const char* const kConditionHeader = "STATus:OPERation:SIGNaling:TETRa:CONDition";

// In the condition values 4 stands for an attached radio and 20 (16 + 4) for an attached radio in
// a call. The first 0 makes the module send the attach request, and the 4 after the first
// origination makes it read the error queue and originate once more.
TEST_F(T670Run, TheBaseStationAttachesCallsAndReleasesTheRadio) {
  expectTei();
  // Not attached, attached at the first poll, a refused origination, the call, then released.
  set.setState(kConditionHeader, "0|4|4|20|20|4");
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_CALL_BY_BS,INDIVIDUAL_DUPLEX", "TETRA_TERM_BY_BS",
             "FIXTEXT,After"});
  EXPECT_TRUE(
      sentInOrder({":CALL:TETR:RCR;*WAI", ":CALL:TETRa:BSORiginate:INDividual:DUPLex;*OPC?", ":SYSTem:ERRor:NEXT?",
                   ":CALL:TETRa:BSORiginate:INDividual:DUPLex;*OPC?", ":CALL:TETRa:BSRelease;*WAI;*OPC?"}));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// The state stays at 4 throughout: the radio is attached from the start, so no attach request goes
// out, but the call value 20 does not appear. The run then fails with code 2-0 and stops.
TEST_F(T670Run, ACallByTheBaseStationThatNeverComesUpFailsTheRun) {
  expectTei();
  set.setState(kConditionHeader, "4");
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_CALL_BY_BS,INDIVIDUAL_DUPLEX", "FIXTEXT,After"});
  EXPECT_TRUE(sentFrom(":CALL:TETR:RCR").empty()) << "an attached radio is not attached again";
  EXPECT_TRUE(shown("Call by BS|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().failureCodes, "2-0,");
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(T670Run, TheRadioCallsTheDialledNumberAndHangsUp) {
  expectTei();
  set.setState(kConditionHeader, "20|20|20|4");
  set.setState("STATus:OPERation:SIGNaling:TETRa:CALL:CONDition", "4");
  // The test set answers with quotation marks around the number, the script gives it without. The
  // PASS row shows that they do not count in the comparison.
  set.setAnswer(":CALL:TETRa:CPARty:SNUMber?", "\"1234567890\"");
  runScript(
      {"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_CALL_BY_MS,1234567890", "TETRA_TERM_BY_MS", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Phone call|"));
  EXPECT_TRUE(shown("Dialed No.|PASS"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T670Run, TheTestModesWaitForTheRadio) {
  // T1: the operator's CONTINUE, then the loop-back bit.
  op.expectDecision("set the radio to 'T1 mode'", 1);
  expectTei();
  // The first poll finds no bit set and a later one the loop-back bit, so the module has to keep
  // polling. The script's word T1M goes out as TOM.
  set.setState(kConditionHeader, "0|16384");
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,T1M", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CONFigure:CSYStem TOM;*WAI;*OPC?", "CONFigure:TETRa:T1:DLINk:MODE TCH72",
                           "CONFigure:TETRa:T1:LOOPback:MODE ON"}));
  EXPECT_TRUE(shown("T1 Loopback|"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T670Run, TestModeReadsTheRadiosTei) {
  // The model's radio: not registered, registered in test mode, then in test mode.
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TTM", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CONFigure:TETRa:BER:LOOP NONResidual", "CALL:TETRa:MS:TEI?"}));
  EXPECT_TRUE(shown("Tetra Test Mode|"));
  EXPECT_TRUE(shown("After|"));
  // expectTei types the same number, but no prompt is scripted in this test: the TEI comes from
  // the answer to the TEI query.
  EXPECT_EQ(common().TEI, "1000000001");
  EXPECT_EQ(display.result, "PASS");
}

// The technician leaves the TEI prompt empty: the prompt ends at once and the run finishes with the
// TEI still unknown, as when the prompt is cancelled.
TEST_F(T670Run, AnEmptyTeiEntryEndsThePromptAndTheRunFinishes) {
  op.expectInput("Please, enter TEI", "");
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "FIXTEXT,After"});
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(common().TEI, "unknown");
  EXPECT_EQ(display.result, "PASS");
  // Counts the prompts that mention the TEI. One means that the empty entry was accepted as an
  // answer and not asked for again.
  const auto asked = std::count_if(op.shown.begin(), op.shown.end(), [](const ScriptedOperator::Shown& s) {
    return s.kind == "input" && s.text.find("TEI") != std::string::npos;
  });
  EXPECT_EQ(asked, 1);
}

// ---- Coupling values from the user coupling database ----

// A station with the XY coupler and the radio's record in the TETRA user database.
class T670CouplingRun : public T670Run {
 protected:
  // The configured coupler selects the (C714XY) section of the radio's record. The (USER) section
  // carries RX800=1,1,1 as a decoy: a loss of 1.0 in a command would show that the wrong section
  // was read. The differing blanks around "=" and the commas test the reading as well.
  T670CouplingRun() {
    writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler&=C714 Antenna Coupler (XY Shuttle)"});
    dir.write("Data/CPL_DB/MPTUSER.DAT",
              "{Maker\r\n[X100]\r\nBANDS=TETRA800\r\n(C714XY)\r\nRX800 = 10.5, 11, 11.5\r\n"
              "TX800=12,13,14\r\nPOSITION=3C\r\n(USER)\r\nRX800=1,1,1\r\nHOLDER=none\r\n");
  }
  // Gives the loss commands in the order sent, so a test can compare the complete list and so also
  // rule out extra ones.
  vs couplingCommands() const {
    vs out;
    for (const std::string& line : set.commands())
      if (line.find("COUPloss") != std::string::npos) out.push_back(line);
    return out;
  }
};

// The first channel set-up comes before COUPLING_AUTO and sends no loss. COUPLING_AUTO then sends
// the pair for LOW, RX 10.5 and TX 12, and the change to HIGH sends the third column, 11.5 and 14.
TEST_F(T670CouplingRun, TheRecordsCouplingGoesOutForTheChannelAndEveryChangeAfter) {
  expectTei();
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_CONFIG_CH,-60,2,LOW", "COUPLING_AUTO,TETRA",
             "TETRA_CONFIG_CH,-60,2,HIGH", "FIXTEXT,After"});
  EXPECT_EQ(couplingCommands(), (vs{":CONFigure:COUPloss 10.5,12.0", ":CONFigure:COUPloss 11.5,14.0"}));
  const TetraCommon2Record& r = record();
  EXPECT_EQ(r.coupling[2][1], 11.0);
  EXPECT_EQ(r.coupling[3][2], 14.0);
  // The record has no 900 MHz entry, and such a band reads 99.0, not zero.
  EXPECT_EQ(r.coupling[0][0], 99.0);
  EXPECT_EQ(common().r_cpl & 4, 4);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// "User Connection" looks for a (USER) section, and the rewritten database has just (C714XY) for
// this radio. Answer 2 declines, and the run goes on with 18.0 dB in both directions.
TEST_F(T670CouplingRun, ARadioWithoutValuesGoesOnWithTheDefaultLossOnNo) {
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler&=User Connection"});
  dir.write("Data/CPL_DB/MPTUSER.DAT", "{Maker\r\n[X100]\r\n(C714XY)\r\nRX800=10,10,10\r\n");
  op.expectDecision("no coupling data is available", 2);
  expectTei();
  runScript(
      {"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_CONFIG_CH,-60,2,MID", "COUPLING_AUTO,TETRA", "FIXTEXT,After"});
  EXPECT_EQ(couplingCommands(), (vs{":CONFigure:COUPloss 18.0,18.0"}));
  EXPECT_TRUE(shown("After|"));
}

// Unlike the name of the set-up, the network word must match in case: "tetra" ends the run and no
// loss is sent.
TEST_F(T670CouplingRun, TheNetworkWordIsComparedExactly) {
  op.expectDecision("Wrong network for auto-coupling defined in the script!", 1);
  runScript({"COUPLING_AUTO,tetra", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Network for Auto-Coupling|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_TRUE(couplingCommands().empty());
  EXPECT_EQ(common().failureCodes, "9-0,");
}

// ---- Measurements ----

class T670MeasureRun : public T670Run {
 protected:
  // The power class is "2L x", yet the limit item is named "Power Class 2L": what follows the
  // class in the setting does not count. The radio is attached from the start, so the tests need
  // no attach sequence.
  T670MeasureRun() {
    dir.write("Data/Init/mobilesettings.ini", descrambleText("(X100)", kDefaultDataFileKey) + "\n" +
                                                  descrambleText("POWER CLASS&=2L x", kDefaultDataFileKey) + "\n");
    writeLimits({"MAX TX Power (Power Class 2L)=9,11", "Tetra Paging Sensitivity=-125,-110", "TT BER Class 0=0,1",
                 "TT BER Class 1=0,1", "TT BER Class 2=0,1"});
    set.setState(kConditionHeader, "4");
  }
  // The result row of the item as "lower|upper|value|unit|verdict".
  std::string row(const std::string& item) const {
    // Takes the first row with this item name. "(no row)" tells an item that was not reported at
    // all from one reported as "not measured".
    for (const auto& r : display.rows)
      if (r[0] == item) return r[1] + "|" + r[2] + "|" + r[3] + "|" + r[4] + "|" + r[5];
    return "(no row)";
  }
  // Takes a prefix, so one call counts a query whatever its parameter is. A blank at the end of
  // the prefix limits the count to lines that carry a parameter.
  size_t countPrefix(const std::string& prefix) const {
    const vs commands = set.commands();
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
};

// The script's 10 goes out as the parameter of the averaged group query. With 1 as the last
// parameter the template is not asked for. The limits 9 and 11 come from the item for class 2L.
TEST_F(T670MeasureRun, TxPowerIsJudgedOnThePowerClassGrid) {
  expectTei();
  // -92 dBm is the BS-level step 2: power class 2L's own item.
  runScript(
      {"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_CONFIG_BS_LEVEL,-92", "TETRA_TX_ALL,10,1", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CONFigure:TETRa:LEVel -92.0", ":MEASure:RFTRansmit:GROup:AVERage:ALL? 10"}));
  EXPECT_EQ(row("TX-Power"), "9.00|11.00|10.123|dBm|PASS");
  EXPECT_EQ(countPrefix(":MEASure:RFTRansmit:TEMPlate?"), 0u);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T670MeasureRun, ThePagingWalkRunsDownToTheEndLevelAndRestoresTheLevel) {
  expectTei();
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_PAGING_SENSITIVITY,-75,-121.9,2.5", "FIXTEXT,After"});
  // From -75 in steps of 2.5 dB the 19th level is -75 - 18 x 2.5 = -120. The next one, -122.5,
  // would lie beyond the end level of -121.9, so -120.0 is the last level tried and the value
  // reported.
  EXPECT_EQ(countPrefix(":MEASure:RFReceiver:PSENsitivity? "), 19u);
  EXPECT_TRUE(sentInOrder({":MEASure:RFReceiver:PSENsitivity? -75.0", ":MEASure:RFReceiver:PSENsitivity? -120.0",
                           ":CONFigure:TETRa:LEVel -50.0"}));
  EXPECT_EQ(row("Paging Sensitivity"), "-125.0|-110.0|-120.0|dBm|PASS");
  EXPECT_EQ(set.stateOf("CONFigure:TETRa:LEVel").value_or(""), "-50.0");
  EXPECT_TRUE(shown("After|"));
}

// A step of zero would never reach the end level, so the parameters are checked before the first
// level or query is sent.
TEST_F(T670MeasureRun, APagingStepOfZeroIsAParameterErrorAndSendsNothing) {
  op.expectDecision("wrong parameter in TETRA_PAGING_SENSITIVITY", 1);
  runScript({"TETRA_PAGING_SENSITIVITY,-75,-121.9,0", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Parameter Error|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(countPrefix(":MEASure:RFReceiver:PSENsitivity?"), 0u);
  EXPECT_EQ(countPrefix(":CONFigure:TETRa:LEVel"), 0u);
}

// The parameters show up in turn: 100 as the bit error count, 4 at the end of the group query, -90
// as the level during the measurement. Afterwards the level goes back to -50.0. The MER row
// without a value or verdict does not keep the run from passing.
TEST_F(T670MeasureRun, BerInTestModeJudgesTheThreeClasses) {
  set.setState(kConditionHeader, "0|4096|4100");
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TTM", "TETRA_BER,100,4,-90,15", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CONFigure:TETRa:BER:COUNt 100", ":CONFigure:TETRa:LEVel -90.0;*WAI;*OPC?",
                           ":MEASure:RFReceiver:BER:GROup:AVERage:ALL? 4", ":CONFigure:TETRa:LEVel -50.0"}));
  EXPECT_EQ(row("BER Class 0"), "0.00|1.00|0.10|%|PASS");
  EXPECT_EQ(row("BER Class 2"), "0.00|1.00|0.30|%|PASS");
  EXPECT_EQ(row("MER"), "||not measured||");
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// The refusal comes before the level is touched, so the test set still stands at -50.0, and no row
// is written. After answer 1 the run goes on.
TEST_F(T670MeasureRun, BerInTrunkedModeIsRefused) {
  op.expectDecision("BER measurement only available in TTM or T1M !", 1);
  expectTei();
  runScript({"SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_BER,100,4,-90,15", "FIXTEXT,After"});
  EXPECT_EQ(countPrefix(":MEASure:RFReceiver:"), 0u);
  EXPECT_EQ(row("BER Class 0"), "(no row)");
  EXPECT_EQ(set.stateOf("CONFigure:TETRa:LEVel").value_or(""), "-50.0");
  EXPECT_TRUE(shown("After|"));
}

// The loop-back has to be switched off again after the question, whose answer 1 becomes the PASS
// verdict.
TEST_F(T670MeasureRun, TheOperatorJudgesTheSpeechLoopback) {
  op.expectDecision("Do you hear an echo", 1);
  runScript({"AUDIO", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"CONFigure:TETRa:AUDio:LOOPback SPEech", "CONFigure:TETRa:AUDio:LOOPback NONE"}));
  EXPECT_TRUE(shown("Speech Test|PASS"));
  EXPECT_TRUE(shown("After|"));
}

// Over the serial line the test set answers no command line: the module reads no reply after a
// command there, so the set-up runs through without waiting.
class T670SerialRun : public T670Run {
 protected:
  // Passing a transport other than TCP also makes the base class choose the serial model of the
  // simulator.
  T670SerialRun() : T670Run("USB/RS232", USBLINK_PLUGIN) {}
};

TEST_F(T670SerialRun, TheSetUpAndTheSystemRunOverTheSerialLine) {
  expectTei();
  runScript({"SCPI_CMD,*CLS", "SET_TETRA_SYSTEM,S1", "TETRA_TYPE,TMO", "TETRA_CONFIG_BS_LEVEL,-95", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"*CLS", ":CONFigure:TETRa:FBANd FB800", ":CONFigure:TETRa:MCCH 3600",
                           ":CONFigure:CSYStem TMO;*WAI;*OPC?", ":CONFigure:TETRa:LEVel -95.0"}));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
  // -95 dBm falls into the same step as the -92 dBm of the TX power test.
  EXPECT_EQ(common().tetraWords[0], 2) << "the BS-level step of -95 dBm";
}

}  // namespace
}  // namespace enginetest

// ---- The coupling wizard on a TETRA radio, through the coupling host ----

namespace couplinghost {
namespace {

// A TETRA radio on the simulated T670: it takes the base station's call and its release, and its
// output power follows the traffic channel and the base-station level (per channel: the power at
// the wizard's level, and the level below which it is 5 dB higher). Queued readings answer first,
// one per power reading, for the position finder.
struct TetraRadio {
  // A reference to the fixture's test set, which therefore has to outlive the radio. Both fixtures
  // that hold a radio inherit the set from their base class.
  sim::TestSet& set;
  // Keyed by traffic channel. A channel without an entry reads 0.0 dBm.
  std::map<int, double> basePower;
  std::map<int, double> riseBelow;
  std::deque<std::string> readings;
  int channel = 0;
  double level = -50.0;

  // Called for each line the test set receives. Channel and level are taken over first and the
  // answer is renewed last, so the next power query sees the state after this line. A power query
  // uses up one queued reading, and a test calls answer() itself to lay out the first.
  void follow(const std::string& line) {
    const std::string tch = ":CONFigure:TETRa:TCH ";
    const std::string lev = ":CONFigure:TETRa:LEVel ";
    // The blank at the end of the prefix keeps the time-slot line ":CONFigure:TETRa:TCH:TS 2" from
    // being read as a channel. atof likewise stops at the semicolon of a level line with commands
    // behind it.
    if (line.rfind(tch, 0) == 0) channel = std::atoi(line.c_str() + tch.size());
    if (line.rfind(lev, 0) == 0) level = std::atof(line.c_str() + lev.size());
    if (line.find("BSORiginate") != std::string::npos) set.setState(kCondition, "20");
    if (line.find("BSRelease") != std::string::npos) set.setState(kCondition, "4");
    if (line == "MEAS:RFTR:RFP:AVER? 5" && !readings.empty()) readings.pop_front();
    answer();
  }
  void answer() {
    std::string reading;
    if (!readings.empty()) {
      reading = readings.front();
    } else {
      // A channel without an entry gets a threshold of -200 dBm, which no level used here goes
      // below. With 7.0 dBm and -60.3, the reading is 7.0 at a level of -60.0 and 12.0 at -61.0.
      const double rise = riseBelow.count(channel) ? riseBelow[channel] : -200.0;
      reading = std::to_string(basePower[channel] + (level < rise ? 5.0 : 0.0));
    }
    set.setAnswer("MEAS:RFTR:RFP:AVER?", reading);
  }
  static inline const char* kCondition = "STATus:OPERation:SIGNaling:TETRa:CONDition";
};

// Drives the coupling measurement directly on the TETRA module, without a script. The low and mid
// channel of its set-up are both 3601, which the band test relies on.
class T670Wizard : public CouplingHost {
 protected:
  T670Wizard() : CouplingHost({MT670_PLUGIN}, "T670", "T670") {
    // Stays null when the product is missing or refuses TETRA, so each test asserts the pointer
    // before using it.
    if (product != nullptr && product->selectTechnology("TETRA"))
      tetra = static_cast<TETRATechnology*>(product->getModuleReference());
    writeDataFile("Data/Init/channelsettings.ini", {"[S1]", "FREQUENCY BAND&=300MHZ", "MAIN CARRIER CHANNEL=3600",
                                                    "LOW CHANNEL=3601", "MID CHANNEL=3601", "HIGH CHANNEL=3799"});
    writeDataFile("Data/Init/mobilesettings.ini", {"(X100)", "POWER CLASS&=3"});
    set.setState(TetraRadio::kCondition, "4");
    set.setObserver([this](const std::string& line) { radio.follow(line); });
    cdmaParameters.push_back({"S1", "", "", "", "X100"});
    prepare("TETRA300");
  }
  TETRATechnology* tetra = nullptr;
  TetraRadio radio{set, {}, {}, {}};
};

// The loss is the nominal 15 dBm minus the reading. Sliders 2 and 3 tie at 7.5 and the first is
// kept. On slider 2 the letter D is best with 15 - 8.5 = 6.5, which gives 2D.
TEST_F(T670Wizard, ThePositionFinderTakesTheFirstSmallestSliderLossThenTheBestLetter) {
  ASSERT_NE(tetra, nullptr);
  // Sliders 1 to 4 read 6.0, 7.5, 7.5 and 7.0 dBm (losses 9.0, 7.5, 7.5, 8.0), slider 5 is not
  // possible; at slider 2 the letters A and D read 8.0 and 8.5 (losses 7.0 and 6.5).
  decisions = {1, 1, 1, 1, 2, 1, 2, 1, 2};
  radio.readings = {"6.0", "7.5", "7.5", "7.0", "8.0", "8.5"};
  radio.answer();
  EXPECT_TRUE(tetra->CPL_Tetra_meas("300", 1));
  EXPECT_EQ(common->couplingText, "POSITION=2D\n");
  vs prompts;
  // The prompt starts with "Position " and a line break, ten characters, so the position is the
  // two that follow. 2C does not come up again in the letter round, as its loss is known from the
  // slider round.
  for (const std::string& d : eventsOf("DECISION")) prompts.push_back(d.substr(10, 2));
  EXPECT_EQ(prompts, (vs{"1C", "2C", "3C", "4C", "5C", "2A", "2B", "2D", "2E"}));
  EXPECT_TRUE(sentInOrder({":CONFigure:CSYStem TMO;*WAI;*OPC?", ":CALL:TETRa:BSORiginate:INDividual:DUPLex;*OPC?",
                           ":CALL:TETRa:BSRelease;*WAI;*OPC?"}));
  EXPECT_TRUE(
      sawEvent("CONTINUE|Please,\nset slider to position\n2D\nand press CONTINUE to start the\n"
               "Auto-Coupling measurement\n"));
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// Without any possible position the finder reports a FAIL row, resets the test set and leaves the
// stop flag to the caller's view as it is; the reading 99.99 counts as failed and sets it.
TEST_F(T670Wizard, NoPositionIsNoResultAndAFailedReadingStopsTheFinder) {
  ASSERT_NE(tetra, nullptr);
  decisions = {2, 2, 2, 2, 2};
  EXPECT_FALSE(tetra->CPL_Tetra_meas("300", 1));
  EXPECT_EQ(common->couplingText, "");
  EXPECT_EQ(eventsOf("RESULT").back(), "No coupler position measured,,,,,FAIL");
  EXPECT_EQ(sentCount("*RST"), 1u);
  EXPECT_EQ(common->autoCouplingActive, 0);

  prepare("TETRA300");
  common->stopFlag = false;
  decisions = {1};
  radio.readings = {"99.99"};
  radio.answer();
  EXPECT_FALSE(tetra->CPL_Tetra_meas("300", 1));
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(common->couplingText, "");
  // The first part asked five questions, so a count of one also shows that prepare() began a new
  // event list.
  EXPECT_EQ(eventsOf("DECISION").size(), 1u);
  EXPECT_EQ(sentCount("*RST"), 1u);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

// TX is 15 - 7.0 = 8.0, and 15 - 16.2 is negative and becomes 0.0. The RX values match the lowest
// whole level without the rise: -60 gives 11.0 and -50 gives 21.0. Low and mid share channel 3601,
// so it is set once and its values appear twice, with one call released per distinct channel.
TEST_F(T670Wizard, TheCouplingOfABandIsMeasuredAtEachDistinctChannel) {
  ASSERT_NE(tetra, nullptr);
  // Channel 3601 reads 7.0 dBm and rises below -60.3 dBm; channel 3799 reads 16.2 dBm (more than
  // the nominal 15 dBm: no TX loss) and rises below -50.3 dBm.
  radio.basePower = {{3601, 7.0}, {3799, 16.2}};
  radio.riseBelow = {{3601, -60.3}, {3799, -50.3}};
  radio.answer();
  EXPECT_TRUE(tetra->CPL_Tetra_meas("300", 0));
  EXPECT_EQ(common->couplingText, "RX300= 11.0,11.0,21.0\nTX300= 8.0,8.0,0.0\n");
  EXPECT_EQ(sentCount(":CONFigure:TETRa:TCH 3601"), 1u);
  EXPECT_EQ(sentCount(":CONFigure:TETRa:TCH 3799"), 1u);
  // The low channel's 11 dB start the high channel's search at -55 dBm.
  EXPECT_TRUE(sentInOrder({":CONFigure:COUPloss 0,8.0", ":CONFigure:TETRa:TCH 3799", ":CONFigure:COUPloss 0,0.0",
                           ":CONFigure:TETRa:LEVel -60.0", ":CONFigure:TETRa:LEVel -59.0"}));
  EXPECT_EQ(sentCount(":CALL:TETRa:BSRelease;*WAI;*OPC?"), 2u);
  EXPECT_EQ(common->autoCouplingActive, 0);

  // Another band text measures the same and gives no lines.
  prepare("TETRA450");
  cdmaParameters.push_back({"S1", "", "", "", "X100"});
  // The result is true although no text is produced, so a caller must not take success as a sign
  // that there are values.
  EXPECT_TRUE(tetra->CPL_Tetra_meas("450", 0));
  EXPECT_EQ(common->couplingText, "");
  EXPECT_EQ(sentCount(":CONFigure:TETRa:TCH 3799"), 1u);
}

// Stops the run when the progress shows the level.
struct StopAtLevel {
  // Hooked to the progress event, it sets the stop flag in the middle of the search, when the
  // caption matches exactly. It has to be unhooked before it goes out of scope, as the hook holds
  // its address.
  CommonTechnology& common;
  std::string caption;
  void on(int, std::string text, int) {
    if (text == caption) common.stopFlag = true;
  }
};

// The stop at -60 dBm ends everything at once: the next coarse level of -65 is not sent, the high
// channel is not started, and the values found so far are dropped. The test set is reset and the
// active flag cleared.
TEST_F(T670Wizard, AStopEndsTheSearchWithoutValues) {
  ASSERT_NE(tetra, nullptr);
  radio.basePower = {{3601, 7.0}, {3799, 16.2}};
  radio.riseBelow = {{3601, -60.3}, {3799, -50.3}};
  radio.answer();
  StopAtLevel stopper{*common, "-60.0 dBm"};
  common->hook_SETAUTOCOUPLINGPROGRESSEVENT(&stopper, &StopAtLevel::on);
  EXPECT_FALSE(tetra->CPL_Tetra_meas("300", 0));
  common->unhook_SETAUTOCOUPLINGPROGRESSEVENT(&stopper, &StopAtLevel::on);
  EXPECT_EQ(common->couplingText, "");
  EXPECT_EQ(sentCount(":CONFigure:TETRa:LEVel -65.0"), 0u);
  EXPECT_EQ(sentCount(":CONFigure:TETRa:TCH 3799"), 0u);
  EXPECT_EQ(sentCount("*RST"), 1u);
  EXPECT_EQ(common->autoCouplingActive, 0);
}

}  // namespace
}  // namespace couplinghost

// ---- The coupling-factor measurement of the station on a TETRA radio ----

namespace enginetest {
namespace {

// The model editor's wizard on the T670 station: position finding, then the 800 MHz band of set-up
// S1 (channels 3601, 3700 and 3799).
class T670CouplingMeasurementRun : public T670Run {
 protected:
  // The run reaches the wizard through a pointer to the fixture's own member, so the fields set
  // here are what CalculateCouplingLoss works with: band TETRA800, set-up S1 and radio X100.
  T670CouplingMeasurementRun() {
    wizard.run = &run;
    run.couplingWizard = &wizard;
    wizard.mode = 4;
    wizard.bands = "TETRA800";
    wizard.position = 0;
    wizard.editorBands = "S1";
    wizard.phoneModel = "X100";
    set.setState(couplinghost::TetraRadio::kCondition, "4");
    set.setObserver([this](const std::string& line) { radio.follow(line); });
  }
  couplingfakes::FakeCouplingWizard wizard;
  couplinghost::TetraRadio radio{set, {}, {}, {}};
};

TEST_F(T670CouplingMeasurementRun, ThePositionAndTheBandsCouplingReachTheWizard) {
  // Sliders 1 to 5 read 6.0, 7.5, 7.5, 7.0 and 5.0 dBm: slider 2; no letter is possible there.
  radio.readings = {"6.0", "7.5", "7.5", "7.0", "5.0"};
  radio.basePower = {{3601, 7.0}, {3700, 7.5}, {3799, 16.2}};
  radio.riseBelow = {{3601, -60.3}, {3700, -55.3}, {3799, -50.3}};
  radio.answer();
  op.expectDecision("Starting Position Finder Test (TETRA)", 1);
  for (int slider = 1; slider <= 5; ++slider)
    op.expectDecision("Position \n" + std::to_string(slider) + "C\n please.\n", 1);
  for (const char* letter : {"A", "B", "D", "E"}) op.expectDecision(std::string("Position \n2") + letter, 2);
  op.expectDecision("Please,\nset slider to position\n2C\n", 1);
  run.CalculateCouplingLoss();
  op.verify();

  ASSERT_NE(run.currentCommon, nullptr);
  EXPECT_EQ(run.currentCommon->couplingSetupText, "TETRA800,,AUTO");
  // TX is 15 dBm minus the reading: 8.0, 7.5 and, for 16.2 dBm, 0.0. The thresholds are 5 dB
  // apart, and so are the RX values.
  const std::string values = "RX800= 11.0,16.0,21.0\nTX800= 8.0,7.5,0.0\n";
  // Position and band values reach the wizard together in a single call, with the position line
  // first.
  EXPECT_EQ(wizard.callsOf("split"), vs{"POSITION=2C\n" + values});
  EXPECT_EQ(run.currentCommon->autoCouplingActive, 0);
  // One release ends the call of the position finder, and three end the calls on the three
  // distinct channels.
  EXPECT_EQ(sentCount(":CALL:TETRa:BSRelease;*WAI;*OPC?"), 4u);
}

}  // namespace
}  // namespace enginetest
