// Phone-configuration packages between two temporary stations: the export's plan and refusals, the
// import's entry check, group merge, backup and undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PcfExport.h"
#include "PhoneConfigPackages.h"
#include "ZipHelper.h"
#include "appmessages.h"
#include "filehelpers.h"
#include "platform/fs/programfolder.h"
#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace pcftest {

namespace fs = std::filesystem;

// Every file below a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(folder).generic_string()] = testsupport::readFile(entry.path());
  return files;
}

std::vector<std::string> names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> out;
  for (const auto& file : files) out.push_back(file.first);
  return out;
}

// A station folder; use() makes it the program folder.
struct StationFolder {
  testsupport::TempDir dir;
  void use() const { platform::setProgramFolder(dir.path()); }
  void scrambled(const std::string& relative, const std::string& plain) const {
    fs::create_directories((dir.path() / relative).parent_path());
    ASSERT_TRUE(WriteTextFile((dir.path() / relative).string(), descrambleTextLines(plain, kDefaultDataFileKey)));
  }
  void plain(const std::string& relative, const std::string& text) const { dir.write(relative, text); }
  std::string readScrambled(const std::string& relative) const {
    std::string text;
    EXPECT_TRUE(ReadTextFile((dir.path() / relative).string(), text)) << relative;
    return descrambleTextLines(text, kDefaultDataFileKey);
  }
  bool exists(const std::string& relative) const { return fs::exists(dir.path() / relative); }
};

// The import's questions answered from queues and recorded.
struct Answers {
  std::vector<std::string> shown;
  std::vector<GroupAnswer> groups;
  std::vector<bool> files;
  int activations = 0;
  PackageImportUi ui() {
    PackageImportUi ui;
    ui.groupExists = [this](const std::string& text) {
      shown.push_back(text);
      const GroupAnswer answer = groups.empty() ? GroupAnswer::Cancel : groups.front();
      if (!groups.empty()) groups.erase(groups.begin());
      return answer;
    };
    ui.fileQuestion = [this](const std::string& text) {
      shown.push_back(text);
      const bool yes = !files.empty() && files.front();
      if (!files.empty()) files.erase(files.begin());
      return yes;
    };
    ui.error = [this](const std::string& text) { shown.push_back("error: " + text); };
    ui.inform = [this](const std::string& text) { shown.push_back("inform: " + text); };
    ui.activate = [this] { ++activations; };
    return ui;
  }
};

const char* const kOwnGroup =
    "[OWN]\n(ALPHA)\nPIC=A.JPG,B.JPG\nTST=.\\OWN TESTS\\X.RBT,.\\OWN TESTS\\SUB\\Y.RBT\nTECH=GSM\n"
    "(BETA)\nPIC=B.JPG\nTST=.\\OWN TESTS\\X.RBT\nTECH=CDMA\nCAR=VZW\n";

class PackageTest : public ::testing::Test {
 protected:
  StationFolder source, target;
  testsupport::ProgramFolderScope scope{source.dir.path()};
  std::vector<std::string> appMessages;
  AppMessageHook previousHook;

  void SetUp() override {
    previousHook = setAppMessageHook([this](const std::string& text, AppMessageKind) { appMessages.push_back(text); });
    source.scrambled("Data/Init/phonesall.ini", std::string("[OTHER]\n(ONE)\nTST=Z.RBT\n") + kOwnGroup);
    source.plain("Data/Scripts/OWN TESTS/X.RBT", "SET,1\r\nLIMIT,OWN.LIM\r\nTEST_CHANNEL,OWN.TCF\r\n");
    source.plain("Data/Scripts/OWN TESTS/SUB/Y.RBT", "LIMIT,limit.lim\r\n");
    source.plain("Data/Limits/OWN.LIM", "limits-bytes\x01");
    source.plain("Data/Channels/OWN.TCF", "channel-bytes");
    source.plain("Data/CPL_DB/Pictures/A.JPG", std::string("\xFF\xD8jpeg", 6));
    source.plain("Data/CPL_DB/MPUSER.DAT", "[REMARKS]\r\nx\r\n[ALPHA]\r\nGSM=1\r\n");
    source.plain("Data/CPL_DB/TAC6USER.DAT", "-6\r\n123456,ALPHA\r\n-9\r\n");
    source.plain("Data/CPL_DB/MPCUSER.DAT", "{OTHER}\r\nA=1\r\n{OWN}\r\n(BETA)\r\nC=2\r\n{LAST}\r\n");
    source.scrambled("Data/Init/carrier.ini", "[VZW]\nSID=1\n");

    target.scrambled("Data/Init/phonesall.ini", "[KEEP]\n(K1)\nTST=K.RBT\n");
    target.scrambled("Data/Init/phones.ini", "[KEEP]\n(K1)\nTST=K.RBT\n");
    target.plain("Data/Scripts/K.RBT", "keep\r\n");
    target.plain("Data/Limits/K.LIM", "k");
    target.plain("Data/Channels/OWN.TCF", "the target's own channel file");
    target.plain("Data/CPL_DB/MPUSER.DAT", "[REMARKS]\r\nours\r\n");
    target.plain("Data/CPL_DB/Pictures/K.JPG", "k-picture");
  }
  void TearDown() override { setAppMessageHook(previousHook); }

  std::array<bool, PcfExport::kDataRows> allRows() const {
    std::array<bool, PcfExport::kDataRows> rows{};
    rows.fill(true);
    return rows;
  }
  // Exports OWN from the source station into package.pcf beside the stations.
  fs::path exportOwn(const std::array<bool, PcfExport::kDataRows>& rows) {
    source.use();
    PcfExport exporter(PcfExport::ReadStationCatalogue());
    const PcfExport::Plan plan = exporter.MakePlan("OWN", rows);
    EXPECT_EQ(plan.refusal, "");
    const fs::path package = source.dir.path() / "package.pcf";
    EXPECT_TRUE(PcfExport::Write(plan, package.string()));
    return package;
  }
  // A package packed from files given as entry -> content.
  fs::path craft(const std::map<std::string, std::string>& entries, const std::string& top) {
    testsupport::TempDir& dir = target.dir;
    fs::remove_all(dir.path() / "craft");
    for (const auto& [entry, content] : entries) dir.write("craft/" + entry, content);
    CZipHelper zip;
    const fs::path package = dir.path() / "crafted.pcf";
    EXPECT_TRUE(zip.CompressFolder((dir.path() / "craft" / top).string() + "/", package.string(), ""));
    fs::remove_all(dir.path() / "craft");
    return package;
  }
};

TEST_F(PackageTest, ExportThenImportOnAnotherStationRoundTripsAndUndoRestoresTheStation) {
  source.use();
  PcfExport exporter(PcfExport::ReadStationCatalogue());
  EXPECT_EQ(exporter.Groups(), (std::vector<std::string>{"OTHER", "OWN"}));
  const PcfExport::Plan plan = exporter.MakePlan("OWN", allRows());
  ASSERT_EQ(plan.refusal, "");
  ASSERT_EQ(plan.warnings.size(), 1u);  // limit.lim, once
  EXPECT_EQ(plan.warnings[0].rfind("You're using the standard limit file (limit.lim).\n", 0), 0u);
  const fs::path package = source.dir.path() / "package.pcf";
  ASSERT_TRUE(PcfExport::Write(plan, package.string()));
  EXPECT_FALSE(source.exists("Export"));

  // The package holds exactly the group's files and the chosen data.
  testsupport::TempDir unpacked;
  CZipHelper zip;
  ASSERT_TRUE(zip.Unzip(package.string(), unpacked.path().string() + "/", ""));
  const auto entries = snapshot(unpacked.path());
  EXPECT_EQ(names(entries),
            (std::vector<std::string>{"Data/CPL_DB/MPCUser.new", "Data/CPL_DB/MPUSER.new", "Data/CPL_DB/Pictures/A.JPG",
                                      "Data/CPL_DB/TAC6USER.new", "Data/Channels/OWN.TCF", "Data/Init/carrier.new",
                                      "Data/Init/phonesimport.ini", "Data/Limits/OWN.LIM",
                                      "Data/Scripts/OWN TESTS/SUB/Y.RBT", "Data/Scripts/OWN TESTS/X.RBT"}));
  EXPECT_EQ(entries.at("Data/CPL_DB/MPCUser.new"), "{OWN}\r\n(BETA)\r\nC=2\r\n");
  EXPECT_EQ(descrambleTextLines(entries.at("Data/Init/phonesimport.ini"), kDefaultDataFileKey).substr(0, 6), "[OWN]\n");

  // The target station imports it: new group appended without a question, files byte-identical.
  target.use();
  const auto before = snapshot(target.dir.path() / "Data");
  Answers answers;
  PhoneConfigPackages packages(answers.ui());
  EXPECT_EQ(packages.Import(package.string(), true), PhoneConfigPackages::ImportResult::Imported);
  for (const char* file : {"Data/Scripts/OWN TESTS/X.RBT", "Data/Scripts/OWN TESTS/SUB/Y.RBT", "Data/Limits/OWN.LIM",
                           "Data/Channels/OWN.TCF", "Data/CPL_DB/Pictures/A.JPG"})
    EXPECT_EQ(testsupport::readFile(target.dir.path() / file), testsupport::readFile(source.dir.path() / file)) << file;
  EXPECT_EQ(target.readScrambled("Data/Init/phonesall.ini"), std::string("[KEEP]\n(K1)\nTST=K.RBT\n") + kOwnGroup);
  EXPECT_EQ(testsupport::readFile(target.dir.path() / "Data/CPL_DB/MPCUSER.DAT"), "{OWN}\r\n(BETA)\r\nC=2\r\n");
  EXPECT_EQ(target.readScrambled("Data/Init/carrier.ini"), "[VZW]\nSID=1\n");
  EXPECT_EQ(testsupport::readFile(target.dir.path() / "Data/CPL_DB/MPUSER.DAT"),
            "[REMARKS]\r\nours\r\n[ALPHA]\r\nGSM=1\r\n");
  EXPECT_FALSE(target.exists("Data/Init/phonesimport.ini"));
  EXPECT_FALSE(target.exists("Data/Init/carrier.new"));
  EXPECT_FALSE(target.exists("Import"));
  EXPECT_EQ(answers.activations, 1);
  for (const std::string& shown : answers.shown) EXPECT_EQ(shown.find("exists already"), std::string::npos) << shown;

  // Undo gives back the station as it was, the overwritten channel file included.
  EXPECT_TRUE(packages.Undo());
  EXPECT_EQ(snapshot(target.dir.path() / "Data"), before);
}

TEST_F(PackageTest, GroupQuestionAnsweredEachWay) {
  const std::string station = "[G]\n(A)\nTST=A\n(B)\nTST=B-OURS\n[H]\n(X)\n";
  const std::string imported = "[G]\n(B)\nTST=B-THEIRS\n(C)\nTST=C\n[NEW]\n(N)\n";
  struct Case {
    GroupAnswer answer;
    bool merged;
    std::string result;
  };
  for (const Case& c :
       {Case{GroupAnswer::AddNew, true, "[G]\n(A)\nTST=A\n(B)\nTST=B-OURS\n(C)\nTST=C\n[H]\n(X)\n[NEW]\n(N)\n"},
        Case{GroupAnswer::OverwriteAll, true, "[G]\n(B)\nTST=B-THEIRS\n(C)\nTST=C\n[H]\n(X)\n[NEW]\n(N)\n"},
        Case{GroupAnswer::Cancel, false, station}}) {
    std::string text = station;
    std::vector<std::string> asked;
    EXPECT_EQ(MergeCatalogueGroups(text, imported,
                                   [&](const std::string& question) {
                                     asked.push_back(question);
                                     return c.answer;
                                   }),
              c.merged);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(asked, std::vector<std::string>{"The Group \"G\" exists already.\nYou have the following options:"});
  }
}

TEST_F(PackageTest, CancelAtTheGroupQuestionOrNoAtAFileQuestionRestoresTheStation) {
  // The target has OWN already; its delivered carrier file differs from the target's.
  target.scrambled("Data/Init/phonesall.ini", "[KEEP]\n(K1)\n[OWN]\n(ALPHA)\nTST=OLD\n");
  target.scrambled("Data/Init/carrier.ini", "[VZW]\nSID=7\n");
  const fs::path package = exportOwn(allRows());
  target.use();
  const auto before = snapshot(target.dir.path() / "Data");

  Answers cancel;
  cancel.groups = {GroupAnswer::Cancel};
  PhoneConfigPackages first(cancel.ui());
  EXPECT_EQ(first.Import(package.string(), true), PhoneConfigPackages::ImportResult::Undone);
  EXPECT_EQ(snapshot(target.dir.path() / "Data"), before);
  EXPECT_EQ(cancel.activations, 0);

  Answers declined;
  declined.groups = {GroupAnswer::AddNew};
  declined.files = {false};
  PhoneConfigPackages second(declined.ui());
  EXPECT_EQ(second.Import(package.string(), true), PhoneConfigPackages::ImportResult::Undone);
  ASSERT_EQ(declined.shown.size(), 2u);
  EXPECT_EQ(declined.shown[1],
            "Carrier [VZW] is already available with different settings, overwrite the whole carrier.ini - File?");
  EXPECT_EQ(snapshot(target.dir.path() / "Data"), before);
}

TEST_F(PackageTest, TwoImportsInARowUndoToTheStateAfterTheFirst) {
  const fs::path package = exportOwn({});
  target.use();
  Answers answers;
  answers.groups = {GroupAnswer::OverwriteAll};
  PhoneConfigPackages packages(answers.ui());
  ASSERT_EQ(packages.Import(package.string(), false), PhoneConfigPackages::ImportResult::Imported);
  const auto afterFirst = snapshot(target.dir.path() / "Data");
  target.plain("Data/Scripts/LATER.RBT", "added between the imports");
  const auto beforeSecond = snapshot(target.dir.path() / "Data");
  ASSERT_EQ(packages.Import(package.string(), false), PhoneConfigPackages::ImportResult::Imported);
  EXPECT_EQ(answers.shown,
            std::vector<std::string>{"The Group \"OWN\" exists already.\nYou have the following options:"});
  EXPECT_TRUE(packages.Undo());
  EXPECT_EQ(snapshot(target.dir.path() / "Data"), beforeSecond);
  EXPECT_NE(beforeSecond, afterFirst);
}

TEST_F(PackageTest, ImportRefusesForeignEntriesAndStopsWhenTheBackupFails) {
  target.use();
  const auto before = snapshot(target.dir.path());
  Answers answers;
  PhoneConfigPackages packages(answers.ui());
  struct Case {
    std::map<std::string, std::string> entries;
    std::string top, named;
  };
  for (const Case& c :
       {Case{{{"products/x.so", "elf"}}, "products", "products/x.so"},
        Case{{{"Data/Init/phonesimport.ini", "x"}, {"Data/Utils/wa_PRT.rbs", "y"}}, "Data", "Data/Utils/wa_PRT.rbs"}}) {
    answers.shown.clear();
    const fs::path package = craft(c.entries, c.top);
    const auto withPackage = snapshot(target.dir.path());
    EXPECT_EQ(packages.Import(package.string(), true), PhoneConfigPackages::ImportResult::NotStarted);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_NE(answers.shown[0].find("holds \"" + c.named + "\""), std::string::npos) << answers.shown[0];
    EXPECT_EQ(snapshot(target.dir.path()), withPackage);
    fs::remove(package);
  }
  EXPECT_EQ(snapshot(target.dir.path()), before);
  EXPECT_FALSE(packages.Undo());  // no backup was kept

  // A package without its group file: the station is restored after the message.
  const fs::path noGroup = craft({{"Data/Scripts/S.RBT", "s"}}, "Data");
  answers.shown.clear();
  EXPECT_EQ(packages.Import(noGroup.string(), true), PhoneConfigPackages::ImportResult::Undone);
  EXPECT_EQ(answers.shown, std::vector<std::string>{"error: No importfile available!"});
  EXPECT_FALSE(target.exists("Data/Scripts/S.RBT"));

  // A backup that cannot be made (a file where the pictures folder is saved) stops the import.
  fs::remove_all(target.dir.path() / "Data/CPL_DB/Pictures");
  target.plain("Data/CPL_DB/Pictures", "a file, not a folder");
  answers.shown.clear();
  const fs::path package = exportOwn({});
  target.use();
  EXPECT_EQ(packages.Import(package.string(), true), PhoneConfigPackages::ImportResult::NotStarted);
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.shown[0].rfind("error: Create Pictures backup failed", 0), 0u);
  EXPECT_FALSE(target.exists("Data/Scripts/OWN TESTS"));
  EXPECT_FALSE(target.exists("Temp.part"));
}

TEST(PackageEntries, OnlyTheFilesAPhoneConfigurationHolds) {
  for (const char* entry :
       {"Data/Init/phonesimport.ini", "Data\\Scripts\\Own\\Deep\\x.rbt", "Data/Limits/own.lim", "data/channels/a.tcf",
        "Data/CPL_DB/Pictures/p.jpg", "Data/CPL_DB/MPCUSER.new", "Data/CPL_DB/TAC6USER.new", "Data/Init/carrier.new"})
    EXPECT_TRUE(PhoneConfigPackages::IsPackageEntry(entry)) << entry;
  for (const char* entry : {"products/x.so", "Data/Init/phonesall.ini", "Data/Init/config.ini", "Data/Limits/sub/x.lim",
                            "Data/CPL_DB/MPUSER.DAT", "Data/CPL_DB/Pictures/sub/p.jpg", "Data/Scripts/../../x",
                            "Utils/wa_PRT.rbs", "Data/Scripts", "Data//Scripts/x"})
    EXPECT_FALSE(PhoneConfigPackages::IsPackageEntry(entry)) << entry;
}

// The export's link checks, each refusing with the text that names the link.
TEST_F(PackageTest, ExportRefusesLinksItCannotCarry) {
  source.use();
  source.plain("Data/Scripts/NOLIM.RBT", "LIMIT,MISSING.LIM\r\n");
  source.plain("Data/Scripts/NOCH.RBT", "TEST_CHANNEL,MISSING.TCF\r\n");
  source.plain("Data/Scripts/PATHLIM.RBT", "LIMIT,..\\x.lim\r\n");
  struct Case {
    const char* section;
    const char* refusal;
  };
  const Case cases[] = {
      {"[G]\n(S)\nINF$=Remark: none\n",
       "There is an absolute path used for linking a test script file or picture! Only relative paths for linking are "
       "allowed.\n\nLink Parameters (Model Editor):\nGroup:       G\nScript File: k: none"},
      {"[G]\n(S)\nTST=OWN TESTS/X.RBT\n",
       "There is an absolute path used for linking a test script file! Only relative paths for linking test scripts "
       "are allowed. (e.g. ./OwnTests/WG_D9018_ST.rbt)\n\nLink Parameters (Model Editor):\nGroup:       G\nSubgroup: "
       "S\nScript File: OWN TESTS/X.RBT"},
      {"[G]\n(S)\n(T)\nTST=.\\..\\..\\X.RBT\n",
       "There is an absolute path used for linking a test script file! Only relative paths for linking test scripts "
       "are allowed. (e.g. ./OwnTests/WG_D9018_ST.rbt)\n\nLink Parameters (Model Editor):\nGroup:       G\nSubgroup: "
       "T\nScript File: .\\..\\..\\X.RBT"},
      {"[G]\n(S)\nTST=.\\GONE.RBT\n",
       "The linked script file cannot be found in subfolder ''OwnTests'' \n\nLink Parameters (Model Editor):\nGroup:  "
       "     G\nSubgroup: S\nScript File: .\\GONE.RBT"},
      {"[G]\n(S)\nTST=.\\NOLIM.RBT\n",
       "The linked limit file cannot be found on the \"Data\\Limit\" - folder!\n\nLink Parameters (Model "
       "Editor):\nGroup:       G\nSubgroup: S\nLimit File:   MISSING.LIM"},
      {"[G]\n(S)\nTST=.\\NOCH.RBT\n",
       "The linked TestChannel file cannot be found on the \"Data\\Channels\" - folder!\n\nLink Parameters (Model "
       "Editor):\nGroup:       G\nSubgroup: S\nTestChannel File:   MISSING.TCF"},
      {"[G]\n(S)\nTST=.\\PATHLIM.RBT\n",
       "There is an absolute path used for linking a test script file or picture! Only relative paths for linking are "
       "allowed.\n\nLink Parameters (Model Editor):\nGroup:       G\nSubgroup: S\nLimit File:   ..\\x.lim"},
      {"[G]\n(S)\nPIC=..\\..\\Init\\phonesall.ini\n",
       "There is an absolute path used for linking a test script file or picture! Only relative paths for linking are "
       "allowed.\n\nLink Parameters (Model Editor):\nGroup:       G\nSubgroup: S\nPicture File: "
       "..\\..\\Init\\phonesall.ini"},
  };
  for (const Case& c : cases) {
    PcfExport exporter(std::string("[A]\n(B)\n") + c.section);
    EXPECT_EQ(exporter.MakePlan("G", {}).refusal, c.refusal) << c.section;
  }
  // A group without scripts carries only its catalogue section (and existing pictures).
  PcfExport bare("[G]\n(S)\nPIC=A.JPG,NONE.JPG\n");
  const PcfExport::Plan plan = bare.MakePlan("G", {});
  EXPECT_EQ(plan.refusal, "");
  ASSERT_EQ(plan.files.size(), 1u);
  EXPECT_EQ(plan.files[0].second, "Data\\CPL_DB\\Pictures\\A.JPG");
  ASSERT_EQ(plan.texts.size(), 1u);
  EXPECT_EQ(descrambleTextLines(plan.texts[0].second, kDefaultDataFileKey), "[G]\n(S)\nPIC=A.JPG,NONE.JPG\n");

  // Scripts of several subgroups naming the standard limit file: one warning, no limit file.
  source.plain("Data/Scripts/STD.RBT", "LIMIT,limit.lim\r\n");
  source.plain("Data/Limits/limit.lim", "standard");
  PcfExport standard("[G]\n(S)\nTST=.\\STD.RBT,.\\OWN TESTS\\SUB\\Y.RBT\n(T)\nTST=.\\STD.RBT\n");
  const PcfExport::Plan standardPlan = standard.MakePlan("G", {});
  EXPECT_EQ(standardPlan.refusal, "");
  EXPECT_EQ(standardPlan.warnings.size(), 1u);
  for (const auto& file : standardPlan.files) EXPECT_EQ(file.second.find("Limits"), std::string::npos) << file.second;
  EXPECT_EQ(standardPlan.files.size(), 2u);  // STD.RBT once, Y.RBT
}

}  // namespace pcftest
