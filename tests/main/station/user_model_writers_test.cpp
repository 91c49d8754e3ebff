// The wizard's record writers on the user phone databases in a temporary program folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "UserModelWriters.h"
#include "filehelpers.h"
#include "phonedbheads.h"
#include "tests/support/tempdir.h"

namespace usermodeltest {

// Puts a carriage return before every line feed without looking whether one already stands there,
// so the input must use bare "\n" ends: "A\n" becomes "A\r\n", but "A\r\n" would become "A\r\r\n".
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The members are built in the order they are declared, and that order matters: the temporary
// folder must exist before the scope makes it the program folder, and both must be in place before
// the writers ask GetAppDirectory for their path. Moving writers further up would give them a path
// outside this test's folder.
class UserModelFiles : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  // Kept as a member only so that the folder is created during construction, ahead of the writers
  // and of the test body.
  bool folder = std::filesystem::create_directories(dir.path() / "Data/CPL_DB");
  UserModelWriters writers{[] {
    std::string program;
    GetAppDirectory(program);
    // No separator is added here, so the path from GetAppDirectory has to end with one already.
    return program + "Data\\CPL_DB";
  }()};

  void write(const std::string& name, const std::string& plain) { dir.write("Data/CPL_DB/" + name, crlf(plain)); }
  // Returns the file with its CRLF ends as they are on disk, so expected texts either pass through
  // crlf() or spell out "\r\n".
  std::string read(const std::string& name) { return testsupport::readFile(dir.path() / "Data/CPL_DB" / name); }

  // The base record, from which cdmaModel also starts. The position letter counts from zero:
  // number 2 with letter 1 is written as "2B", and coupler kind 1 gives the "(C716XY)" line. The
  // model name is in mixed case so that a save has something to turn into capitals.
  static CouplingRecord phoneA1() {
    CouplingRecord record;
    record.tac = "35123456";
    record.modelName = "Phone A1";
    record.bands = "GSM900,GSM1800,WCDMABANDI";
    record.dataModes = "GPRS,EDGE";
    record.instructions = "PUT IT IN";
    record.comment = "FIRST";
    record.picture = "PHONEA1.JPG";
    record.couplerKind = 1;
    record.manualPosition = true;
    record.positionNumber = 2;
    record.positionLetter = 1;
    record.couplingText = "RX900=12.3,12.1,12.4\nTX900=11.8,11.9,12.0\n";
    return record;
  }
  // What is not set here stays as in phoneA1, including the TAC, the bands, the data modes,
  // manualPosition = true and positionLetter = 1. Tests that look at BANDS or POSITION lines of
  // these models depend on that. Coupler kind 0 writes "(C716)" and a position without a letter.
  static CouplingRecord cdmaModel(const std::string& group, const std::string& subgroup) {
    CouplingRecord record = phoneA1();
    record.wizardMode = 2;
    record.technology = "CDMA 2000";
    record.cdma = true;
    record.group = group;
    record.subgroup = subgroup;
    record.couplerKind = 0;
    record.positionNumber = 3;
    record.couplingText = "RXUS800=1.0,1.0,1.0\nTXUS800=2.0,2.0,2.0\n";
    return record;
  }
};

// The block a save of phoneA1 must produce, still with bare "\n" ends. It is compared as exact
// text, so the uneven blanks round the equal signs belong to the expected format.
const std::string kRecordA1 =
    "[PHONE A1]\nBANDS = GSM900,GSM1800,WCDMABANDI\nAUDIO = 1\nUSERINSTRUCT=PUT IT IN\nCOMMENT=FIRST\n"
    "NORMALPIC = PHONEA1.JPG\nSPECIALPIC =\nDATAMODES = GPRS,EDGE\n(C716XY)\nPOSITION = 2B\nRX900=12.3,12.1,12.4\n"
    "TX900=11.8,11.9,12.0\n";

TEST_F(UserModelFiles, ModeOneSavesTheTacAndTheRecordAndReplacesTheTacInPlace) {
  write("TAC6USER.DAT", joined(Tac6UserHead()));
  write("MPUSER.DAT", joined(UserDatabaseHead("MPUSER.DAT")));
  CouplingRecord record = phoneA1();
  // SaveValues changes the record it is given: the name comes back in capitals.
  ASSERT_TRUE(writers.SaveValues(record).written);
  EXPECT_EQ(record.modelName, "PHONE A1");

  const std::string tacs = read("TAC6USER.DAT");
  EXPECT_EQ(tacs.substr(0, tacs.find("\r\n")), "-5,THIS TAC FILE SHOULD BE EDITED CAREFULLY !!!");
  // The new TAC line belongs behind the last "-5" line and in front of the "-6" line, so the
  // six-digit section stays below it.
  EXPECT_NE(
      tacs.find("-5,*** ADD YOUR TAC NUMBERS HERE (EIGHT DIGITS)\r\n35123456,PHONE A1\r\n-6,COMPARE 6 DIGITS\r\n"),
      std::string::npos);
  EXPECT_TRUE(read("MPUSER.DAT").ends_with(crlf(kRecordA1)));
  // rfind with start position 0 can match only at the very beginning, which makes it a starts-with
  // check. The new record was added behind the head, not in place of it.
  EXPECT_EQ(read("MPUSER.DAT").rfind("[REMARKS]\r\n", 0), 0u);

  // The same phone again: the TAC line and the record are replaced where they stand.
  record.modelName = "PHONE A2";
  ASSERT_TRUE(writers.SaveValues(record).written);
  const std::string again = read("TAC6USER.DAT");
  // "PHONE A1" and "PHONE A2" are equally long, so replacing in place keeps the file size. A line
  // added instead would make the file 19 bytes longer.
  EXPECT_EQ(again.size(), tacs.size());
  EXPECT_NE(again.find("\r\n35123456,PHONE A2\r\n-6,"), std::string::npos);
  EXPECT_EQ(again.find("PHONE A1"), std::string::npos);
}

TEST_F(UserModelFiles, ATacInsideAnotherLineIsNotReplaced) {
  // The digits stand in the middle of a comment line here. Only a line that begins with the TAC
  // counts as its entry, so the save must leave this line alone and insert a new one before "-6".
  write("TAC6USER.DAT", "-5,NOTE 35123456 IS OURS\n-6,COMPARE 6 DIGITS\n");
  CouplingRecord record = phoneA1();
  ASSERT_TRUE(writers.SaveUserModel(record).written);
  EXPECT_EQ(read("TAC6USER.DAT"), crlf("-5,NOTE 35123456 IS OURS\n35123456,PHONE A1\n-6,COMPARE 6 DIGITS\n"));
}

TEST_F(UserModelFiles, AReplacedRecordLosesEveryOldLineAndKeepsTheOthers) {
  // The old head differs from the saved name in case and has blanks inside its brackets, yet it
  // must be recognised as the same phone. The old record reaches to the next head, so brandname
  // and the old RX900 line go with it.
  write("MPUSER.DAT", "[ phone a1 ]\nbrandname = x\n(C716)\nRX900 = 1,1,1\n[OTHER]\nkey = v\n");
  CouplingRecord record = phoneA1();
  record.manualPosition = false;
  ASSERT_TRUE(writers.SaveUserModel(record).written);
  std::string expected = kRecordA1;
  // 14 is the length of "POSITION = 2B\n" with its line feed. Without a manual position the writer
  // leaves the whole line out.
  expected.replace(expected.find("POSITION = 2B\n"), 14, "");
  // The neighbouring record keeps its place but is normalised by the rewrite: "key = v" comes back
  // as "KEY=V".
  EXPECT_EQ(read("MPUSER.DAT"), crlf(expected + "[OTHER]\nKEY=V\n"));
}

TEST_F(UserModelFiles, PositionLinesByCouplerKind) {
  struct Case {
    int kind;
    const char* line;
  };
  for (const Case& c : {Case{1, "POSITION = 3C"}, Case{0, "POSITION = 3"}, Case{8, "POSITION = "}}) {
    // The file lives on through the loop, so each kind gets a subgroup of its own (M1, M0, M8) and
    // adds a new record instead of replacing the one before.
    CouplingRecord record = cdmaModel("G", "M" + std::to_string(c.kind));
    record.couplerKind = c.kind;
    record.positionLetter = 2;
    ASSERT_TRUE(writers.SaveValues(record).written);
    // The search includes the start of the first coupling line, so "POSITION = 3" cannot be
    // satisfied by "POSITION = 3C", and the position must stand directly before the couplings.
    EXPECT_NE(read("MPCUSER.DAT").find(crlf(std::string(c.line) + "\nRXUS800=")), std::string::npos) << c.kind;
  }
  // A position the measurement found itself leaves out the writer's line in a new record.
  CouplingRecord found = cdmaModel("G", "AUTO");
  // manualPosition is still true from phoneA1, so it is this entry alone that keeps the "POSITION
  // = 3" line out.
  found.singleValueLines = {"POSITION=4"};
  ASSERT_TRUE(writers.SaveValues(found).written);
  EXPECT_NE(read("MPCUSER.DAT").find(crlf("(C716)\nRXUS800=")), std::string::npos);
}

TEST_F(UserModelFiles, GroupedSavesAddBlocksAndRecordsAtTheirEnds) {
  write("MPCUSER.DAT", "{REMARKS}\n[REMARKS]\nA=1\n{G2}\n[X]\nB=2\n");
  // The group is given in lower case and does not exist yet, so {G1} is created at the end of the
  // file. The next save names it "G1" and must find that block instead of opening a second one.
  CouplingRecord first = cdmaModel("g1", "m1");
  ASSERT_TRUE(writers.SaveValues(first).written);
  CouplingRecord second = cdmaModel("G1", "M2");
  ASSERT_TRUE(writers.SaveValues(second).written);
  // {G2} is no longer the last group, so [Y] has to be inserted at the end of its block, before
  // {G1}. The order expected is {G2}, [X], [Y], {G1}, [M1], [M2].
  CouplingRecord inOld = cdmaModel("G2", "Y");
  ASSERT_TRUE(writers.SaveValues(inOld).written);
  const std::string text = read("MPCUSER.DAT");
  const size_t g2 = text.find("{G2}"), x = text.find("[X]"), y = text.find("[Y]"), g1 = text.find("{G1}"),
               m1 = text.find("[M1]"), m2 = text.find("[M2]");
  ASSERT_NE(g1, std::string::npos);
  EXPECT_LT(g2, x);
  EXPECT_LT(x, y);
  EXPECT_LT(y, g1);
  EXPECT_LT(g1, m1);
  EXPECT_LT(m1, m2);
  // TETRA models go to MPTUSER.DAT.
  CouplingRecord tetra = cdmaModel("T", "T1");
  tetra.cdma = false;
  tetra.wizardMode = 4;
  ASSERT_TRUE(writers.SaveValues(tetra).written);
  // The file did not exist before; it starts directly with the group line.
  EXPECT_EQ(read("MPTUSER.DAT").rfind("{T}\r\n[T1]\r\n", 0), 0u);
}

TEST_F(UserModelFiles, CdmaLteSplitsTheTextAndTakesEveryLteBandWhole) {
  static const int kBands[] = {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 17, 18, 19, 20, 21, 25, 26, 28, 38, 40, 41};
  std::string lte;
  // The bands are put in from 41 down to 1, so the ascending order expected below can come only
  // from the sorting in GetLteCouplingLines.
  for (int i = 21; i >= 0; --i)
    lte += "DLLTE" + std::to_string(kBands[i]) + "=1.0,1.0,1.0\nULLTE" + std::to_string(kBands[i]) + "=2.0,2.0,2.0\n";
  CouplingRecord record = cdmaModel("G", "M");
  record.technology = "CDMA / LTE";
  record.manualPosition = false;
  record.couplingText = "POSITION=2\nUEPWRCLS=3\n" + lte +
                        "RXUS800=1.0,1.0,1.0\nTXUS800=2.0,2.0,2.0\nEVDORXUS800=3.0,3.0,3.0\nEVDOTXUS800=4.0,4.0,4.0\n"
                        "RXAWS=5.0,5.0,5.0\nTXAWS=6.0,6.0,6.0\n";
  const std::string lteLines = UserModelWriters::GetLteCouplingLines(record.couplingText);
  // Checking that DLLTE2 follows band 1 shows that band names are matched whole: a search for a
  // mere "DLLTE1" prefix would also catch bands 11 to 13 and 17 to 19.
  EXPECT_EQ(lteLines.rfind("DLLTE1=1.0,1.0,1.0\nULLTE1=2.0,2.0,2.0\nDLLTE2=", 0), 0u);
  EXPECT_TRUE(lteLines.ends_with("DLLTE41=1.0,1.0,1.0\nULLTE41=2.0,2.0,2.0\n"));
  // Equal length means that none of the 44 lines, two for each of 22 bands, was lost or doubled.
  EXPECT_EQ(lteLines.size(), lte.size());
  // The plain US800 pair is left out beside its EVDO pair, while AWS, which has no EVDO pair here,
  // keeps its plain one.
  EXPECT_EQ(UserModelWriters::GetCdmaCouplingLines(record.couplingText),
            "EVDORXUS800=3.0,3.0,3.0\nEVDOTXUS800=4.0,4.0,4.0\nRXAWS=5.0,5.0,5.0\nTXAWS=6.0,6.0,6.0\n");

  write("MPUSER.DAT", "[PHONE A1]\nOLD=1\n[Z]\n");
  ASSERT_TRUE(writers.SaveValues(record).written);
  const std::string user = read("MPUSER.DAT");
  // One save feeds two databases. The LTE lines go to the phone's record in MPUSER.DAT with empty
  // DATAMODES; the CDMA lines go to MPCUSER.DAT with the data modes. POSITION=2 comes from the
  // coupling text and is written to both, UEPWRCLS only to the LTE record.
  EXPECT_NE(user.find(crlf("DATAMODES =\n(C716)\nPOSITION=2\nUEPWRCLS=3\n" + lteLines + "[Z]\n")), std::string::npos);
  EXPECT_EQ(user.find("OLD=1"), std::string::npos);
  EXPECT_NE(read("MPCUSER.DAT").find(crlf("DATAMODES = GPRS,EDGE\n(C716)\nPOSITION=2\nEVDORXUS800=")),
            std::string::npos);
  EXPECT_NE(read("TAC6USER.DAT").find("35123456,PHONE A1"), std::string::npos);
}

TEST_F(UserModelFiles, AddValuesRefusals) {
  // MPUSER.DAT does not exist yet; that is answered like a file without the phone.
  CouplingRecord missing = phoneA1();
  EXPECT_EQ(writers.AddValues(missing).message, "Phonename not available in MPUSER.DAT!");

  write("MPUSER.DAT", "[PHONE A1]\nBANDS=LTEBAND1\n(C716)\nPOSITION=3C\nUEPWRCLS=3\nDLLTE1=1,1,1\n");
  // The position agrees with the stored 3C by number, so only the power class, 2 against 3, can
  // cause this refusal.
  CouplingRecord power = phoneA1();
  power.couplerKind = 0;
  power.positionNumber = 3;
  power.couplingText = "UEPWRCLS=2\n";
  EXPECT_EQ(writers.AddValues(power).message, "The UePwrCLs value in the database and the measurement is different!");
  CouplingRecord position = power;
  // Power class 0 is not compared, which leaves position 2 against 3 as the only difference.
  position.couplingText = "UEPWRCLS=0\n";
  position.positionNumber = 2;
  EXPECT_EQ(writers.AddValues(position).message,
            "The couplerposition in the database and the measurement is different!");
  // The standard shuttle compares numbers: position 3 passes against 3C, power class 0 passes.
  CouplingRecord passes = power;
  passes.couplingText = "UEPWRCLS=0\n";
  EXPECT_TRUE(writers.AddValues(passes).written);

  // XY couplers compare number and letter.
  write("MPCUSER.DAT", "{G}\n[M]\nBANDS=US800\n(C716XY)\nPOSITION=2B\nRXUS800=1,1,1\n");
  CouplingRecord xy = cdmaModel("G", "M");
  xy.couplerKind = 1;
  xy.positionNumber = 2;
  // The number agrees and only the letter differs: 2 stands for C, the record holds 2B. Letter 1
  // below is B and passes.
  xy.positionLetter = 2;
  EXPECT_EQ(writers.AddValues(xy).message, "The couplerposition in the database and the measurement is different!");
  xy.positionLetter = 1;
  EXPECT_TRUE(writers.AddValues(xy).written);
}

TEST_F(UserModelFiles, AddValuesToATwoCouplerRecordMergesBandsAndKeys) {
  write("MPUSER.DAT",
        "[PHONE A1]\nBANDS=GSM900,WCDMABANDI\n(C716)\nPOSITION=1\nRX900=1,1,1\nTX900=2,2,2\n(C716XY)\nPOSITION=2B\n"
        "RX900=3,3,3\nTX900=4,4,4\nDLWCDMA=5,5,5\nULWCDMA=6,6,6\n[NEXT]\nA=1\n");
  // Coupler kind 1 selects the (C716XY) block. That block is merged and moves up behind the
  // rewritten head lines, while the (C716) block follows with its values unchanged.
  CouplingRecord record = phoneA1();
  // WCDMABANDI is in both lists and must appear once; the stored bands come first and LTEBAND1 is
  // added behind them.
  record.bands = "WCDMABANDI,LTEBAND1";
  // Keys match without regard to case and are written in capitals: DLWCDMA goes from 5 to 7.0 and
  // ULWCDMA from 6 to 8.0. RX900 and TX900 were not measured again and keep their stored values.
  record.couplingText = "dlwcdma=7.0,7.0,7.0\nulwcdma=8.0,8.0,8.0\n";
  ASSERT_TRUE(writers.AddValues(record).written);
  EXPECT_EQ(read("MPUSER.DAT"),
            crlf("[PHONE A1]\nBANDS = GSM900,WCDMABANDI,LTEBAND1\nAUDIO = 1\nUSERINSTRUCT=PUT IT IN\nCOMMENT=FIRST\n"
                 "NORMALPIC = PHONEA1.JPG\nSPECIALPIC =\nDATAMODES = GPRS,EDGE\n(C716XY)\nPOSITION = 2B\n"
                 "DLWCDMA=7.0,7.0,7.0\nULWCDMA=8.0,8.0,8.0\nRX900=3,3,3\nTX900=4,4,4\n(C716)\nPOSITION=1\n"
                 "RX900=1,1,1\nTX900=2,2,2\n[NEXT]\nA=1\n"));
}

TEST_F(UserModelFiles, GroupedAddHandlesAgpsAndMissingModels) {
  write("MPCUSER.DAT",
        "{G}\n[M]\nBANDS=US800\n(C716)\nPOSITION=3\nRXUS800=1,1,1\nTXUS800=2,2,2\nEVDORXUS800=3,3,3\nAGPS=9\n{H}\n");
  CouplingRecord record = cdmaModel("G", "M");
  // AGPS is taken out of the DATAMODES line, which becomes "EVDO", but its measured value still
  // replaces the stored AGPS=9.
  record.dataModes = "EVDO,AGPS";
  record.couplingText = "RXUS800=5.0,5.0,5.0\nAGPS=7.0\nTXUS800=6.0,6.0,6.0\n";
  ASSERT_TRUE(writers.AddValues(record).written);
  EXPECT_EQ(read("MPCUSER.DAT"),
            crlf("{G}\n[M]\nBANDS = US800,GSM900,GSM1800,WCDMABANDI\nAUDIO = 1\nUSERINSTRUCT=PUT IT IN\n"
                 "COMMENT=FIRST\nNORMALPIC = PHONEA1.JPG\nSPECIALPIC =\nDATAMODES = EVDO\n(C716)\nPOSITION = 3\n"
                 "AGPS=7.0\nEVDORXUS800=3,3,3\nRXUS800=5.0,5.0,5.0\nTXUS800=6.0,6.0,6.0\n{H}\n"));

  CouplingRecord measured = cdmaModel("G", "NEW");
  EXPECT_FALSE(writers.AddValues(measured).written);
  // This refusal carries no text, so a caller has to look at written and cannot take an empty
  // message for success.
  EXPECT_EQ(writers.AddValues(measured).message, "");
  CouplingRecord byHand = cdmaModel("G", "NEW");
  // In mode 5 a missing model is no refusal: the record is created, in MPTUSER.DAT because cdma is
  // off.
  byHand.wizardMode = 5;
  byHand.cdma = false;
  ASSERT_TRUE(writers.AddValues(byHand).written);
  EXPECT_EQ(read("MPTUSER.DAT").rfind("{G}\r\n[NEW]\r\n", 0), 0u);
}

TEST_F(UserModelFiles, AFailedWriteIsReported) {
  // A folder with the file's name stands where the file should go, so it cannot be opened for
  // writing.
  std::filesystem::create_directories(dir.path() / "Data/CPL_DB/MPUSER.DAT");
  CouplingRecord record = phoneA1();
  const CouplingWriteResult result = writers.SaveValues(record);
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.message.rfind("Can't write ", 0), 0u);
  EXPECT_NE(result.message.find("MPUSER.DAT"), std::string::npos);
}

}  // namespace usermodeltest
