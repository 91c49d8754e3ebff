// The merges of delivered ".new" files into a temporary station's working files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DeliveredFileMerges.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

class MergeTest : public ::testing::Test {
 protected:
  MergeTest()
      : scope_(dir_.path()),
        merges(
            [this](const std::string& q) {
              questions.push_back(q);
              bool yes = answers.empty() ? false : answers.front();
              if (!answers.empty()) answers.erase(answers.begin());
              return yes;
            },
            [this](const std::string& text) { informed.push_back(text); }) {
    fs::create_directories(dir_.path() / "Data/Init");
    fs::create_directories(dir_.path() / "Data/CPL_DB");
    merges.reloadCplDatabases = [this] { ++reloads; };
  }
  // Station files as the program writes them: CR LF, scrambled where the station scrambles.
  void scrambled(const std::string& relative, const std::string& plain) {
    ASSERT_TRUE(WriteTextFile((dir_.path() / relative).string(), descrambleTextLines(plain, kDefaultDataFileKey)));
  }
  void plain(const std::string& relative, const std::string& text) {
    ASSERT_TRUE(WriteTextFile((dir_.path() / relative).string(), text));
  }
  std::string readScrambled(const std::string& relative) {
    std::string text;
    EXPECT_TRUE(ReadTextFile((dir_.path() / relative).string(), text)) << relative;
    return descrambleTextLines(text, kDefaultDataFileKey);
  }
  std::string readPlain(const std::string& relative) {
    std::string text;
    EXPECT_TRUE(ReadTextFile((dir_.path() / relative).string(), text)) << relative;
    return text;
  }
  bool exists(const std::string& relative) { return fs::exists(dir_.path() / relative); }

  testsupport::TempDir dir_;
  testsupport::ProgramFolderScope scope_;
  DeliveredFileMerges merges;
  std::vector<std::string> questions, informed;
  std::vector<bool> answers;
  int reloads = 0;
};

TEST_F(MergeTest, AnEqualDeliveredCarrierFileIsRewrittenWithoutAQuestionAndItsCopiesGo) {
  scrambled("Data/Init/carrier.ini", "[VZW]\nSID=1\n[SPR]\nSID=2\n");
  scrambled("Data/Init/carrier.new", "[VZW]\nSID=1\n[SPR]\nSID=2\n");
  EXPECT_TRUE(merges.MergeCarrierSettings());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(readScrambled("Data/Init/carrier.ini"), "[VZW]\nSID=1\n[SPR]\nSID=2\n");
  EXPECT_FALSE(exists("Data/Init/carrier.new"));
  EXPECT_FALSE(exists("Data/Init/carrier.save"));
}

TEST_F(MergeTest, SectionHeadersLoseTheBlanksInsideTheirBracketsAndNewSectionsAreAppended) {
  scrambled("Data/Init/carrier.ini", "[VZW]\nSID=1\n");
  scrambled("Data/Init/carrier.new", "[ VZW ]\nSID=1\n[ NEW ]\nSID=9\n");
  EXPECT_TRUE(merges.MergeCarrierSettings());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(readScrambled("Data/Init/carrier.ini"), "[VZW]\nSID=1\n[NEW]\nSID=9\n");
}

TEST_F(MergeTest, OneYesAgreesForEveryLaterDifferenceOfTheImport) {
  scrambled("Data/Init/mobilesettings.ini", "[G1]\nA=1\n[G2]\nB=1\n[G3]\nC=1\n");
  scrambled("Data/Init/mobilesettings.new", "[G1]\nA=2\n[G2]\nB=2\n");
  plain("Data/CPL_DB/MPCUSER.DAT", "{S1}\nX=1\n");
  plain("Data/CPL_DB/MPCUser.new", "{S1}\nX=2\n");
  answers = {true};
  EXPECT_TRUE(merges.MergeAll());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Group [G1] is already available with different settings, overwrite the whole mobilesettings.ini - File?");
  EXPECT_EQ(readScrambled("Data/Init/mobilesettings.ini"), "[G1]\nA=2\n[G2]\nB=2\n[G3]\nC=1\n");
  EXPECT_EQ(readPlain("Data/CPL_DB/MPCUSER.DAT"), "{S1}\nX=2\n");
  EXPECT_FALSE(exists("Data/CPL_DB/MPCUser.new"));
  EXPECT_EQ(reloads, 1);  // the user-coupling merge ran (without a delivered MPUSER.new)

  // The next import asks again.
  scrambled("Data/Init/carrier.ini", "[VZW]\nSID=1\n");
  scrambled("Data/Init/carrier.new", "[VZW]\nSID=2\n");
  answers = {false};
  EXPECT_FALSE(merges.MergeAll());
  EXPECT_EQ(questions.size(), 2u);
}

TEST_F(MergeTest, NoKeepsTheWorkingFileDropsItsCopiesAndEndsTheChain) {
  scrambled("Data/Init/channelsettings.ini", "[CH1]\nF=1\n");
  scrambled("Data/Init/channelsettings.new", "[CH1]\nF=2\n");
  scrambled("Data/Init/mobilesettings.new", "[G1]\nA=2\n");
  answers = {false};
  EXPECT_FALSE(merges.MergeAll());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Channelsettings [CH1] is already available with different settings, overwrite the "
            "whole channelsettings.ini - File?");
  EXPECT_EQ(readScrambled("Data/Init/channelsettings.ini"), "[CH1]\nF=1\n");
  EXPECT_FALSE(exists("Data/Init/channelsettings.new"));
  EXPECT_FALSE(exists("Data/Init/channelsettings.save"));
  EXPECT_TRUE(exists("Data/Init/mobilesettings.new"));  // not reached
  EXPECT_EQ(reloads, 0);
}

TEST_F(MergeTest, TheStationKeepsItsRemarksAndGetsNewSubgroups) {
  plain("Data/CPL_DB/MPUSER.DAT", "[REMARKS]\nours\n[A]\nX=1\n");
  plain("Data/CPL_DB/MPUSER.new", "[REMARKS]\ntheirs\n[A]\nX=1\n[B]\nY=2\n");
  EXPECT_TRUE(merges.MergeUserCoupling());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(readPlain("Data/CPL_DB/MPUSER.DAT"), "[REMARKS]\nours\n[A]\nX=1\n[B]\nY=2\n");
  EXPECT_EQ(reloads, 1);
}

TEST_F(MergeTest, BraceRecordsAreMatchedByTheirWholeKey) {
  plain("Data/CPL_DB/MPCUSER.DAT", "{ABC}\nX=1\n{SAME}\nY=1\n");
  plain("Data/CPL_DB/MPCUSER.new", "{SAME}\nY=1\n{AB}\nZ=3\n");
  EXPECT_TRUE(merges.MergeCdmaUserCoupling());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(readPlain("Data/CPL_DB/MPCUSER.DAT"), "{ABC}\nX=1\n{SAME}\nY=1\n{AB}\nZ=3\n");

  plain("Data/CPL_DB/MPTUSER.DAT", "{T1}\nP=1\n");
  plain("Data/CPL_DB/MPTUSER.new", "{T1}\nP=2\n");
  answers = {false};
  EXPECT_FALSE(merges.MergeTetraUserCoupling());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Subgroup {T1 is already available with different settings, overwrite the whole MPTUSER.DAT - File?");
  EXPECT_EQ(readPlain("Data/CPL_DB/MPTUSER.DAT"), "{T1}\nP=1\n");
  EXPECT_FALSE(exists("Data/CPL_DB/MPTUSER.new"));
}

TEST_F(MergeTest, AFailedWriteKeepsTheDeliveredCopyAndFails) {
  fs::create_directories(dir_.path() / "Data/CPL_DB/MPCUSER.DAT");  // cannot be written as a file
  plain("Data/CPL_DB/MPCUSER.new", "{S1}\nX=2\n");
  EXPECT_FALSE(merges.MergeCdmaUserCoupling());
  EXPECT_TRUE(exists("Data/CPL_DB/MPCUSER.new"));
}

TEST_F(MergeTest, TacLinesAreReplacedInPlaceOrAddedAtTheEndOfTheirPart) {
  plain("Data/CPL_DB/TAC6USER.DAT",
        "35123456,OLD MODEL\n35999999,KEEP=ME\n-6 six digits\n351234,SIX\n-9 end\nrest,1\n");
  plain("Data/CPL_DB/TAC6USER.new", " 35123456,NEW=MODEL \n-6\n351234,SIX\n352222,ADDED\n-9\n359999,IGNORED\n");
  merges.MergeUserTacList();
  EXPECT_EQ(readPlain("Data/CPL_DB/TAC6USER.DAT"),
            "35123456,NEW=MODEL\n35999999,KEEP=ME\n-6 six digits\n351234,SIX\n352222,ADDED\n-9 end\nrest,1\n");
  EXPECT_FALSE(exists("Data/CPL_DB/TAC6USER.new"));
  EXPECT_TRUE(informed.empty());
}

TEST_F(MergeTest, WithoutAWorkingTacFileTheDeliveredOneIsTaken) {
  plain("Data/CPL_DB/TAC6USER.new", "35123456,A\n-6\n-9\n");
  merges.MergeUserTacList();
  EXPECT_EQ(readPlain("Data/CPL_DB/TAC6USER.DAT"), "35123456,A\n-6\n-9\n");
  EXPECT_FALSE(exists("Data/CPL_DB/TAC6USER.new"));
}

TEST_F(MergeTest, AWorkingTacFileWithoutMarkersIsNotMerged) {
  plain("Data/CPL_DB/TAC6USER.DAT", "35123456,A\n");
  plain("Data/CPL_DB/TAC6USER.new", "35123456,B\n-6\n-9\n");
  merges.MergeUserTacList();
  EXPECT_EQ(readPlain("Data/CPL_DB/TAC6USER.DAT"), "35123456,A\n");
  EXPECT_TRUE(exists("Data/CPL_DB/TAC6USER.new"));
  ASSERT_EQ(informed.size(), 1u);
  EXPECT_NE(informed[0].find("TAC6USER.new was not merged"), std::string::npos);
}

}  // namespace
