// The start-up merge of delivered data files into the working copies, on texts and on a program
// folder; and the user TAC file's header line.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataFileMerge.h"
#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace datamergetest {

// One row of a text merge. The merge functions take merge first and working second; swapping them
// would change which side wins. name only labels a failure.
struct MergeCase {
  const char* name;
  std::string merge, working, expected;
};

// Items are matched by the key in round brackets, not by their whole line: (S1)b=9 from the merge
// file loses to the working (S1)b=2. A new item such as (S2) goes behind the last item of its own
// section, here after (S0), and not to the end of the file. Sections that only the working file
// has stay.
TEST(DataFileMergeText, PhoneList) {
  for (const MergeCase& c : std::vector<MergeCase>{
           {"new section at the end", "[Nokia]\n(N1)a=1\n", "[Sony]\n(S1)b=2\n", "[Sony]\n(S1)b=2\n[Nokia]\n(N1)a=1\n"},
           {"same section: nothing", "[Sony]\n(S1)b=2\n", "[Sony]\n(S1)b=2\n[Own]\n(O1)x\n",
            "[Sony]\n(S1)b=2\n[Own]\n(O1)x\n"},
           {"new item at the end of its section, working items win",
            "[Sony]\n(S1)b=9\n(S2)c=3\n[Nokia]\n(N1)a=1\n", "[Sony]\n(S1)b=2\n(S0)z=0\n[Nokia]\n(N1)a=1\n",
            "[Sony]\n(S1)b=2\n(S0)z=0\n(S2)c=3\n[Nokia]\n(N1)a=1\n"},
           {"blanks around the brackets of the merge file go", "; x\n[ Sony ]\n( S2 )c=3\n", "[Sony]\n(S1)b=2\n",
            "[Sony]\n(S1)b=2\n(S2)c=3\n"},
       })
    EXPECT_EQ(MergePhoneList(c.merge, c.working), c.expected) << c.name;
}

// Here the merge file decides which sections, keys and head comments exist, so Old and [Gone]
// disappear. The working file only contributes values. With A,C,D,E against B,A,C both the counts
// and the first values differ: the working B,A,C stays in front and the missing D,E are appended.
// With X,Y against Y,Z the counts are equal, so Y,Z stays although the merge file lacks Z. With
// X,Y,Z against X,Y the first values agree and the merge line is taken.
TEST(DataFileMergeText, Configuration) {
  for (const MergeCase& c : std::vector<MergeCase>{
           {"different counts and first values: the selection first, then the new choices",
            "; head\n[General]\nBand=A,C,D,E\n", "[General]\nBand=B,A,C\n", "; head\n[General]\nBand=B,A,C,D,E\n"},
           {"same counts keep the working line", "[General]\nMode=X,Y\n", "[General]\nMode=Y,Z\n",
            "[General]\nMode=Y,Z\n"},
           {"equal first values take the merge line", "[General]\nMode=X,Y,Z\n", "[General]\nMode=X,Y\n",
            "[General]\nMode=X,Y,Z\n"},
           {"a key only the working file has goes", "[General]\nA=1\n", "[General]\nA=2\nOld=5\n",
            "[General]\nA=2\n"},
           {"keys match whole, never as part of another key", "[General]\nPath=a,b\n",
            "[General]\nResultPath=x\n", "[General]\nPath=a,b\n"},
           {"a section only the merge file has", "[New]\nK=1\n", "[General]\nA=1\n", "[New]\n\nK=1\n"},
           {"equal bodies", "[General]\nA=1\n", "[General]\nA=1\n[Gone]\nB=2\n", "[General]\nA=1\n"},
       })
    EXPECT_EQ(MergeConfiguration(c.merge, c.working), c.expected) << c.name;
}

// A key in both files keeps the working value, so "mine" beats "new", while new keys go directly
// below the section line. A section missing from the merge file is dropped, as [DecisionBoxes] is
// in the second row. Test is also the end of WiFi Test, so a plain substring search would take it
// for present.
TEST(DataFileMergeText, UserEntries) {
  for (const MergeCase& c : std::vector<MergeCase>{
           {"a key only in the merge file comes before the working entries",
            "[DecisionBoxes]\nWiFi Test Part 1=new\nBluetooth Test=new\n",
            "[DecisionBoxes]\nWiFi Test Part 1=mine\n",
            "[DecisionBoxes]\nBluetooth Test=new\nWiFi Test Part 1=mine\n"},
           {"a new section", "[InformationBoxes]\nWiFi test=Go\n", "[DecisionBoxes]\nA=1\n",
            "[InformationBoxes]\nWiFi test=Go\n"},
           {"a key that is part of a working key is still new", "[S]\nTest=1\n", "[S]\nWiFi Test=2\n",
            "[S]\nTest=1\nWiFi Test=2\n"},
       })
    EXPECT_EQ(MergeUserEntries(c.merge, c.working), c.expected) << c.name;
}

TEST(DataFileMergeText, TacHeader) {
  EXPECT_EQ(WithTacUserHeader("1234,X\n"), "-9,SUWN\n1234,X\n");
  // A leading -1 line keeps its place and the header follows it.
  EXPECT_EQ(WithTacUserHeader("-1,A\n-2,USERTAC.DAT\n"), "-1,A\n-9,SUWN\n-2,USERTAC.DAT\n");
  // A header that is already there is not added again, so repeated runs leave the text as it is.
  EXPECT_EQ(WithTacUserHeader("-9,SUWN\n1,X\n"), "-9,SUWN\n1,X\n");
}

class DataFileMergeFolder : public ::testing::Test {
 protected:
  std::string read(const std::string& relative) { return testsupport::readFile(dir.path() / relative); }
  // A scrambled file as the station stores it (lines ended by CR LF).
  void writeScrambled(const std::string& relative, const std::string& text) {
    std::string stored;
    // The same function scrambles here and unscrambles in readScrambled, so the tests rely on it
    // undoing itself. The CR is added after scrambling and stays a plain byte in the file.
    for (char c : descrambleTextLines(text)) stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
    dir.write(relative, stored);
  }
  // The comparisons expect bare LF from this one, whereas read() returns the stored CR LF.
  std::string readScrambled(const std::string& relative) { return descrambleTextLines(read(relative)); }

  testsupport::TempDir dir;
  // Declared after dir because it needs the path; members are destroyed in reverse order, so the
  // scope ends before the folder object does.
  testsupport::ProgramFolderScope scope{dir.path()};
};

TEST_F(DataFileMergeFolder, MergesThePairsAndRemovesTheFolder) {
  writeScrambled("Data/Merge/config.ini", "[General]\nBand=A,C,D,E\n");
  writeScrambled("Data/Init/config.ini", "[General]\nBand=B,A,C\n");
  dir.write("Data/Merge/SpecialUserEntries.ini", "[S]\nNew=1\n");
  dir.write("Data/Init/SpecialUserEntries.ini", "[S]\nOld=2\n");
  // This pair has different names: phones.ini is merged into phonesall.ini.
  writeScrambled("Data/Merge/phones.ini", "[Sony]\n(S1)b=2\n");
  writeScrambled("Data/Init/phonesall.ini", "[Sony]\n(S1)b=2\n");  // equal: not rewritten
  // Taken before the merge; an unchanged time afterwards shows that equal content causes no write.
  auto phonesTime = std::filesystem::last_write_time(dir.path() / "Data/Init/phonesall.ini");
  // A file in a subfolder that belongs to no pair, so the merge folder only goes if it is removed
  // with everything in it.
  dir.write("Data/Merge/left/over.txt", "x");
  MergeDataFiles();
  EXPECT_EQ(readScrambled("Data/Init/config.ini"), "[General]\nBand=B,A,C,D,E\n");
  EXPECT_EQ(read("Data/Init/SpecialUserEntries.ini"), "[S]\r\nNew=1\r\nOld=2\r\n");
  EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "Data/Init/phonesall.ini"), phonesTime);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/Merge"));
}

// Deleting the merge file after a failed write would lose the delivered entries. The x inside the
// blocking folder keeps it from being empty, so a simple remove of it fails as well.
TEST_F(DataFileMergeFolder, AWorkingFileThatCannotBeWrittenKeepsItsMergeFile) {
  dir.write("Data/Merge/SpecialUserEntries.ini", "[S]\nNew=1\n");
  // A folder in the working file's place cannot be replaced by a file.
  std::filesystem::create_directories(dir.path() / "Data/Init/SpecialUserEntries.ini/x");
  MergeDataFiles();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Data/Merge/SpecialUserEntries.ini"));
}

TEST_F(DataFileMergeFolder, NoMergeFolderAndTheTacFile) {
  // Without a merge folder the call must create neither that folder nor Data/Init.
  MergeDataFiles();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/Merge"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/Init"));

  CheckTacUserFiles();  // no file: nothing written
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Data/CPL_DB/TAC6USER.DAT"));
  dir.write("Data/CPL_DB/TAC6USER.DAT", "35123456,Model\r\n");
  CheckTacUserFiles();
  EXPECT_EQ(read("Data/CPL_DB/TAC6USER.DAT"), "-9,SUWN\r\n35123456,Model\r\n");
}

}  // namespace datamergetest
