// The phone-model databases behind GETMSPARAMEVENT and GETPHONEEVENT: section look-up, user blocks
// and instructions, coupler tags, the hand-over file and the model lists.
#include <gtest/gtest.h>

#include "PhoneModelDatabases.h"
#include "engine_fixture.h"
#include "scrambler.h"

namespace enginetest {
namespace {

class PhoneDbTest : public EngineTest {
 protected:
  PhoneDbTest() { attachProduct(); }

  // A database file of Data\CPL_DB: scrambled line by line unless plain.
  void writeDb(const std::string& name, const std::vector<std::string>& lines, bool plain) {
    // Each line is scrambled on its own and the CR LF is added afterwards, so the line ends stay
    // readable in the file. The plain flag has to suit the file name, because user databases are
    // read as plain text.
    std::string bytes;
    for (const std::string& line : lines) bytes += (plain ? line : descrambleText(line, kDefaultDataFileKey)) + "\r\n";
    dir.write("Data/CPL_DB/" + name, bytes);
  }
  std::string record(const std::string& file, const std::string& key, const std::string& block = "") {
    return LoadPhoneDatabase(run, file, key, "Maker", block);
  }
  std::string handOver() { return testsupport::readFile(dir.path() / "Data/CPL_DB/xxx.1"); }

  // The spacing and case are uneven on purpose. The last header equals the first model's once
  // blanks and case are ignored, and "(C716XY)" stands before "(C716)", so that a match on the
  // start of a tag would pick the wrong position.
  const std::vector<std::string> makerDb = {
      "[REMARKS]",     "A = maker file", "[ Model x 12 ]", "BANDS = 900,1800", "UserInstruct = Put the Phone face up",
      "(C716XY)",      "POSITION = B3",  "(C716)",         "POSITION = A1",    "(C716SBC721XY)",
      "POSITION = C5", "[MODEL X12]",    "BANDS = 850",
  };
};

TEST(PhoneDbNamesTest, CouplerTagsFollowTheCouplerType) {
  // The answer is the tag without brackets. A descriptive text is turned into its tag as well, and
  // a text that names no known coupler gives an empty one.
  const std::pair<const char*, const char*> cases[] = {
      {"(C714SBC721XY)", "C714SBC721XY"},
      {"C718 + C721 RF Shield (XY Shuttle)", "C718SBC721XY"},
      {"(C718SBC721XY)", "C718SBC721XY"},
      {"(C716SBC721XY)", "C716SBC721XY"},
      {"(C716SBC721)", "C716SBC721"},
      {"(C716XY)", "C716XY"},
      {"(C714XY)", "C714XY"},
      {"(C716)", "C716"},
      {"User Connection", "USER"},
      {"(USER)", "USER"},
      {"(SBC733)", "SBC733"},
      {"(SBC73132TCK)", "SBC73132TCK"},
      {"(cable)", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(phoneDbCouplerTag(c.first), c.second) << c.first;
}

TEST(PhoneDbNamesTest, DatabaseNamesAndKinds) {
  for (const char* name : {"MPN.DAT", "MPUSER.DAT", "mp user.dat"}) EXPECT_TRUE(isPlainDatabaseName(name)) << name;
  // A name with any path part is refused, and so is one with two dots in a row, even inside the
  // name as in "a..DAT".
  for (const char* name : {"", "..", "..\\Init\\config.ini", "sub/MPN.DAT", "C:\\MPN.DAT", "a..DAT"})
    EXPECT_FALSE(isPlainDatabaseName(name)) << name;
  for (const char* name : {"MPUSER.DAT", "mpcuser.dat", "MPTUSER.DAT"}) EXPECT_TRUE(isUserDatabase(name)) << name;
  // The whole name decides, without regard to case: a further extension or another prefix before
  // "USER.DAT" makes it no user database.
  for (const char* name : {"MPN.DAT", "MPUSER.DAT.bak", "TAC6USER.DAT"}) EXPECT_FALSE(isUserDatabase(name)) << name;
}

TEST_F(PhoneDbTest, FindsTheSectionIgnoringCaseAndBlanksAndWritesTheHandOverFile) {
  writeDb("MPN.DAT", makerDb, false);
  common.couplerType = "(C716)";
  // Lines come back in capitals and without blanks, except that the value of USERINSTRUCT keeps
  // its own. The text stops before "[MODEL X12]", so its 850 is not part of it.
  const std::string section =
      "[MODELX12]\nBANDS=900,1800\nUSERINSTRUCT=Put the Phone face up\n(C716XY)\nPOSITION=B3\n(C716)\nPOSITION=A1\n"
      "(C716SBC721XY)\nPOSITION=C5\n";
  EXPECT_EQ(record("MPN.DAT", "[MODELX12]"), section + ";MODELX12;A1;(C716)");
  EXPECT_EQ(run.state.phoneDatabaseLabel, "Maker");
  // The closing line holds the key without its brackets, the position and the coupler tag. The key
  // stands there as the caller wrote it, while the header in the section is the normalised one.
  EXPECT_EQ(record("MPN.DAT", "[model x 12]"), section + ";model x 12;A1;(C716)");
  EXPECT_EQ(record("MPN.DAT", "[ Model x 12 ]"), section + "; Model x 12 ;A1;(C716)");
  // The hand-over file has the same text with CR LF line ends and holds only the latest answer,
  // here that of the third call.
  EXPECT_EQ(handOver(),
            "[MODELX12]\r\nBANDS=900,1800\r\nUSERINSTRUCT=Put the Phone face up\r\n(C716XY)\r\nPOSITION=B3\r\n"
            "(C716)\r\nPOSITION=A1\r\n(C716SBC721XY)\r\nPOSITION=C5\r\n; Model x 12 ;A1;(C716)");
}

TEST_F(PhoneDbTest, PositionComesFromTheBlockOfTheWholeTag) {
  writeDb("MPN.DAT", makerDb, false);
  const std::pair<const char*, const char*> cases[] = {
      {"(C716XY)", "B3;(C716XY)"},
      {"(C716)", "A1;(C716)"},  // "C716" also starts the "(C716XY)" block before it
      {"(C716SBC721XY)", "C5;(C716SBC721XY)"},
      {"(C714XY)", ";(C714XY)"},  // no block for this coupler
      {"(cable)", ";()"},         // no tag: the text before the first block has no position
  };
  for (const auto& c : cases) {
    common.couplerType = c.first;
    const std::string answer = record("MPN.DAT", "[MODELX12]");
    // "MODELX12;" is 9 characters long and occurs only in the closing line, since a bracket
    // follows the name in the header. What remains is the position and the tag, such as
    // "B3;(C716XY)".
    EXPECT_EQ(answer.substr(answer.find("MODELX12;") + 9), c.second) << c.first;
  }
}

TEST_F(PhoneDbTest, TwoEventsInARowAnswerForTheirOwnPhone) {
  writeDb("MPN.DAT", {"[A]", "(C716)", "POSITION=1", "[B]", "(C716)", "POSITION = 2"}, false);
  common.couplerType = "(C716)";
  std::vector<std::string> first{"MPN.DAT", "[A]", "Nokia", "", ""};
  std::vector<std::string> second{"MPN.DAT", "[B]", "Nokia", "", ""};
  run.dispatchScriptCommand("GETMSPARAMEVENT", &first);
  run.dispatchScriptCommand("GETMSPARAMEVENT", &second);
  // The answer replaces the event's field 3. Each event has a field list of its own, so the first
  // answer can still be checked after the second event.
  EXPECT_EQ(first[3], "[A]\n(C716)\nPOSITION=1\n;A;1;(C716)");
  EXPECT_EQ(second[3], "[B]\n(C716)\nPOSITION=2\n;B;2;(C716)");
  // The state and the hand-over file keep only the last phone asked for.
  EXPECT_EQ(run.state.phoneModelText, "B");
  EXPECT_EQ(handOver(), "[B]\r\n(C716)\r\nPOSITION=2\r\n;B;2;(C716)");
}

TEST_F(PhoneDbTest, FirstOfTwoSimilarSectionsWinsAndTheSectionEndsAtTheNextHeader) {
  writeDb("MPN.DAT", {"[Phone 1]", "BANDS=900", "[PHONE1]", "BANDS=1800"}, false);
  // Both headers come down to "[PHONE1]", and the second one ends the section, so 1800 must not
  // appear. Without a coupler block the position is empty.
  EXPECT_EQ(record("MPN.DAT", "[phone1]"), "[PHONE1]\nBANDS=900\n;phone1;;()");
}

TEST_F(PhoneDbTest, UserDatabaseIsPlainAndItsBlocksLimitTheSearch) {
  writeDb("MPUSER.DAT",
          {"{Station1", "[Alpha]", "USERINSTRUCT=first Block", "{Station2", "[Alpha]", "userinstruct = Second Block"},
          true);
  // "Second Block" keeps its capitals and blank although its key is written in small letters in
  // the file.
  EXPECT_EQ(LoadPhoneDatabase(run, "MPUSER.DAT", "[ALPHA]", "User Database", "Station2"),
            "[ALPHA]\nUSERINSTRUCT=Second Block\n;ALPHA;;()");
  // The label is cut to "User " here, while "Maker" is stored unchanged.
  EXPECT_EQ(run.state.phoneDatabaseLabel, "User ");
  // Without a block name the whole file is searched; the next block's line ends no section.
  EXPECT_EQ(LoadPhoneDatabase(run, "MPUSER.DAT", "[ALPHA]", "User Database", ""),
            "[ALPHA]\nUSERINSTRUCT=first Block\n{STATION2\n;ALPHA;;()");
  // An unknown block name gives no answer instead of falling back to a search of the whole file.
  EXPECT_EQ(LoadPhoneDatabase(run, "MPUSER.DAT", "[ALPHA]", "User Database", "Station9"), "");
}

TEST_F(PhoneDbTest, ADamagedHeaderRunStillYieldsTheInstructionOfTheHeaderThatMatches) {
  // "[a Alpha]" has the key's letters but one too many; of "[[[ [Alpha]" only the last "[" opens
  // a header that matches.
  writeDb("MPUSER.DAT", {"[a Alpha]", "UserInstruct = wrong", "[[[ [Alpha]", "UserInstruct = keep it flat"}, true);
  EXPECT_EQ(record("MPUSER.DAT", "[Alpha]"), "[ALPHA]\nUSERINSTRUCT=keep it flat\n;Alpha;;()");
}

TEST_F(PhoneDbTest, SectionWithoutInstructionIsInCapitals) {
  writeDb("MPCUSER.DAT", {"[Beta]", "Comment = small letters"}, true);
  // With no USERINSTRUCT line there is no text to preserve, so "small letters" becomes
  // "SMALLLETTERS".
  EXPECT_EQ(record("MPCUSER.DAT", "[Beta]"), "[BETA]\nCOMMENT=SMALLLETTERS\n;Beta;;()");
}

TEST_F(PhoneDbTest, NothingIsAnsweredWithoutRunFileSectionOrPlainName) {
  writeDb("MPN.DAT", makerDb, false);
  // This file lies one folder above the databases and holds the section asked for, so the empty
  // answers below come from the refused name and not from a missing section.
  dir.write("Data/outside.DAT", descrambleText("[MODELX12]", kDefaultDataFileKey) + "\r\n");
  EXPECT_EQ(record("MPN.DAT", "[Missing]"), "");
  EXPECT_EQ(record("NONE.DAT", "[MODELX12]"), "");
  EXPECT_EQ(record("..\\outside.DAT", "[MODELX12]"), "");
  EXPECT_EQ(record("../outside.DAT", "[MODELX12]"), "");
  // This must be checked before any look-up succeeds, because a found section writes the file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/CPL_DB/xxx.1"));
  run.state.scriptRunning = 0;
  EXPECT_EQ(LoadPhoneDatabase(run, "MPN.DAT", "[MODELX12]", "Nokia", ""), "");
  // The label is set even when no script is running and the answer is empty.
  EXPECT_EQ(run.state.phoneDatabaseLabel, "Nokia");
}

TEST_F(PhoneDbTest, PhoneListsSkipRemarksAndReadUserDatabasesPlain) {
  writeDb("MPN.DAT", {"[REMARKS]", "A=x", "[ Model A ]", "[Model B]"}, false);
  writeDb("MPCUSER.DAT", {"[Remarks]", "[CDMA One]"}, true);
  std::vector<std::string> maker{"MPN.DAT", "old"};
  run.dispatchScriptCommand("GETPHONEEVENT", &maker);
  // Every name is followed by "~", the last one too. Blanks at the ends of a header are dropped
  // and those inside are kept, and the field's old text is replaced.
  EXPECT_EQ(maker[1], "Model A~Model B~");
  std::string list;
  GetUserPhoneList(run, "MPCUSER.DAT", list);
  EXPECT_EQ(list, "Remarks~CDMA One~");

  // A missing file or a refused name leaves the caller's list as it was, but a call with no script
  // running empties it.
  list = "unchanged";
  GetUserPhoneList(run, "NONE.DAT", list);
  EXPECT_EQ(list, "unchanged");
  GetUserPhoneList(run, "..\\MPN.DAT", list);
  EXPECT_EQ(list, "unchanged");
  run.state.scriptRunning = 0;
  GetUserPhoneList(run, "MPN.DAT", list);
  EXPECT_EQ(list, "");
}

TEST_F(PhoneDbTest, ConfiguredFolderHoldsDatabasesAndHandOverFile) {
  run.state.phoneDatabaseFolder = (dir.path() / "Phones").string();
  dir.write("Phones/MPUSER.DAT", "[Gamma]\r\nPOSITION=7\r\n");
  // There is no coupler tag here, so the position is taken from the lines before any coupler
  // block, which gives 7.
  EXPECT_EQ(record("MPUSER.DAT", "[Gamma]"), "[GAMMA]\nPOSITION=7\n;Gamma;7;()");
  EXPECT_EQ(testsupport::readFile(dir.path() / "Phones/xxx.1"), "[GAMMA]\r\nPOSITION=7\r\n;Gamma;7;()");
}

}  // namespace
}  // namespace enginetest
