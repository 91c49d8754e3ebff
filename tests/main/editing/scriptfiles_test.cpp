#include "main/editing/scriptfiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "main/engine/ScriptParser.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;

// The protected-line rule written out independently: per line a step (4, 5, ... 17, then 4) and an
// offset that starts at 0; each printable byte c becomes 160 - c + offset, less 96 when 128 or
// more; the offset grows by the step and loses 63 when above 64.
std::string scrambledByRule(const std::vector<std::string>& lines) {
  std::string out;
  int step = 4;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (n) {
      out += '\n';
      step = step > 16 ? 4 : step + 1;
    }
    int offset = 0;
    for (unsigned char c : lines[n]) {
      if (c < 32 || c > 127) {
        out += static_cast<char>(c);
        continue;
      }
      int v = 160 - c + offset;
      out += static_cast<char>(v >= 128 ? v - 96 : v);
      offset += step;
      if (offset > 64) offset -= 63;
    }
  }
  return out;
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(ScriptFiles, PathsOfTheChosenFile) {
  EXPECT_EQ(editing::lowerCaseFileName("/data/Scripts/My.RBT"), "/data/Scripts/my.rbt");
  EXPECT_EQ(editing::lowerCaseFileName("C:\\Data\\X.Rbt"), "C:\\Data\\x.rbt");
  EXPECT_EQ(editing::protectedTwinPath("/a.rbt/x.rbt"), "/a.rbt/x.rbe");
  EXPECT_EQ(editing::protectedTwinPath("/scripts/x"), "/scripts/x.rbe");
  EXPECT_EQ(editing::protectedTwinPath("/v1.2/x"), "/v1.2/x.rbe");
}

TEST(ScriptFiles, EquipmentChoosesItsSystemsFile) {
  EXPECT_EQ(editing::equipmentNames().size(), 10u);
  EXPECT_EQ(editing::systemsFileForEquipment("T610"), "T610-systems.ini");
  EXPECT_EQ(editing::systemsFileForEquipment("T685"), "T685-systems.ini");
  EXPECT_EQ(editing::systemsFileForEquipment("External Device"), "T680-systems.ini");
  EXPECT_EQ(editing::systemsFileForEquipment("T999"), "systems.ini");
}

TEST(ScriptFiles, WritesPlainAndProtectedScriptsThatTheRunReads) {
  TempDir dir;
  const std::vector<std::string> rows = {"GSM_TYPE,900", ",CALL_BY_BS", "TX_POWER,62", "   "};
  const std::string rbt = (dir.path() / "x.rbt").string(), rbe = (dir.path() / "x.rbe").string();
  std::string failed;
  ASSERT_TRUE(editing::writeScriptFiles(rows, rbt, rbe, failed));
  EXPECT_EQ(readFile(rbt), "GSM_TYPE,900\r\n,CALL_BY_BS\r\nTX_POWER,62\r\n   ");
  EXPECT_EQ(readFile(rbe), crlf("PROTECTED VOSKA FILE\n" + scrambledByRule(rows)));
  // A line of blanks scrambles each blank to 32 + offset (step 7 on the fourth line).
  const std::string protectedText = readFile(rbe);
  EXPECT_EQ(protectedText.substr(protectedText.size() - 3), " '.");

  ScriptStepMap steps;
  ASSERT_EQ(ScriptParser(rbe).ParseScript(steps), 1);
  ASSERT_EQ(steps.size(), 4u);  // the header and three steps; the last row of blanks gives none
  EXPECT_EQ(steps[0].command, "PROTECTED VOSKA FILE");
  EXPECT_EQ(steps[1].command, "GSM_TYPE");
  EXPECT_EQ(steps[1].parameters, std::vector<std::string>{"900"});
  EXPECT_EQ(steps[2].command, "USER_COMMENT");
  EXPECT_EQ(steps[3].command, "TX_POWER");
  EXPECT_EQ(steps[3].parameters, std::vector<std::string>{"62"});
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".rbt."), std::string::npos) << "temporary file left";
}

// Scripts whose names are as long as a folder takes (255 bytes), new and in place of stored ones,
// are written through temporary names that fit, and none of those is left.
TEST(ScriptFiles, ScriptsOfTheLongestNameAFolderTakesAreWritten) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "in place of stored scripts" : "new scripts");
    TempDir dir;
    const std::string name(251, 'S');
    const std::string rbt = (dir.path() / (name + ".rbt")).string(), rbe = (dir.path() / (name + ".rbe")).string();
    if (stored) {
      dir.write(name + ".rbt", "old");
      dir.write(name + ".rbe", "old");
    }
    std::string failed;
    ASSERT_TRUE(editing::writeScriptFiles({"WAIT"}, rbt, rbe, failed)) << failed;
    EXPECT_EQ(readFile(rbt), "WAIT");
    EXPECT_EQ(readFile(rbe), crlf("PROTECTED VOSKA FILE\n" + scrambledByRule({"WAIT"})));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

TEST(ScriptFiles, AFailedWriteKeepsTheOldFilesAndNamesTheFile) {
  TempDir dir;
  dir.write("x.rbt", "old");
  dir.write("notafolder", "");
  const std::string rbt = (dir.path() / "x.rbt").string();
  const std::string unwritable = (dir.path() / "notafolder" / "x.rbe").string();
  std::string failed;
  EXPECT_FALSE(editing::writeScriptFiles({"WAIT"}, rbt, unwritable, failed));
  EXPECT_EQ(failed, unwritable);
  EXPECT_FALSE(editing::writeScriptFiles({"WAIT"}, (dir.path() / "notafolder" / "x.rbt").string(), "", failed));
  EXPECT_EQ(failed, (dir.path() / "notafolder" / "x.rbt").string());
  // The protected file can be written but the plain one cannot: neither is replaced.
  EXPECT_FALSE(editing::writeScriptFiles({"WAIT"}, (dir.path() / "notafolder" / "y.rbt").string(),
                                         (dir.path() / "y.rbe").string(), failed));
  EXPECT_FALSE(fs::exists(dir.path() / "y.rbe"));
  EXPECT_EQ(readFile(rbt), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(ScriptFiles, FindsTheFirstOverlongStep) {
  EXPECT_EQ(editing::firstOverlongRow({"A", std::string(2047, 'x')}), -1);
  EXPECT_EQ(editing::firstOverlongRow({"A", std::string(2048, 'x'), std::string(3000, 'y')}), 1);
}

}  // namespace
