/*
 * Checks how names written the Windows way, with backslashes, drive letters and free upper and
 * lower case, are turned into paths that exist on disk. The tests build a small tree in a
 * temporary folder and make that folder, or one inside it, the program folder through a scope
 * object. Relative names are then resolved against it, and drive names against its parent or a
 * folder set in the environment. The scopes must outlive the calls they affect, since leaving one
 * brings the former program folder back.
 */
#include <gtest/gtest.h>

#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::EnvScope;
using testsupport::ProgramFolderScope;
using testsupport::TempDir;

TEST(ProgramFolder, DefaultsToTheExecutablesFolderAndTakesAnOverride) {
  // Taken before the override, so that the last check can compare against it once the scope has
  // ended. The check after this one needs the test program to be named platform_tests.
  auto exeFolder = platform::programFolder();
  EXPECT_TRUE(std::filesystem::exists(exeFolder / "platform_tests"));
  TempDir dir;
  {
    ProgramFolderScope scope(dir.path());
    EXPECT_EQ(platform::programFolder(), dir.path());
    // The text form ends in a slash, which lets later tests append a relative name to it directly.
    EXPECT_EQ(platform::programFolderText(), dir.path().string() + "/");
  }
  EXPECT_EQ(platform::programFolder(), exeFolder);
}

// Components are matched one at a time: in data\init\new.ini the first two take the spelling on
// disk, Data/Init, while new.ini has no match and stays as given. Doubled separators count as one
// and "." components drop out.
TEST(ResolvePath, MapsWindowsNamesOntoExistingEntries) {
  TempDir dir;
  dir.write("Data/Init/phones.ini", "x");
  dir.write("Transports/transportsSettings.xml", "x");
  ProgramFolderScope scope(dir.path());
  const std::string root = dir.path().string();
  struct Case {
    const char* input;
    std::string expected;
  } cases[] = {
      {"Data\\Init\\phones.ini", root + "/Data/Init/phones.ini"},
      {"Data\\init\\phones.ini", root + "/Data/Init/phones.ini"},
      {"data/INIT/PHONES.INI", root + "/Data/Init/phones.ini"},
      {"Transports//transportsSettings.xml", root + "/Transports/transportsSettings.xml"},
      {"transports\\\\TRANSPORTSSETTINGS.XML", root + "/Transports/transportsSettings.xml"},
      // A missing component keeps its spelling, and so does everything after it.
      {"Data\\Limits\\New\\limit.lim", root + "/Data/Limits/New/limit.lim"},
      {"data\\init\\new.ini", root + "/Data/Init/new.ini"},
      {".\\Data\\.\\Init", root + "/Data/Init"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::resolvePath(c.input), c.expected) << c.input;
  // An absolute path built from the program folder text resolves the same way.
  EXPECT_EQ(platform::resolvePath(platform::programFolderText() + "Transports//transportsSettings.xml"),
            root + "/Transports/transportsSettings.xml");
}

// Both folders must exist side by side, so this needs a case-sensitive file system. CONFIG matches
// neither exactly, and Config, first in byte order, is expected.
TEST(ResolvePath, ExactNameWinsOverACaseVariant) {
  TempDir dir;
  dir.write("Config/a.xml", "upper");
  dir.write("config/a.xml", "lower");
  ProgramFolderScope scope(dir.path());
  EXPECT_EQ(platform::resolvePath("config\\a.xml"), dir.path().string() + "/config/a.xml");
  EXPECT_EQ(platform::resolvePath("Config\\a.xml"), dir.path().string() + "/Config/a.xml");
  EXPECT_EQ(platform::resolvePath("CONFIG\\a.xml"), dir.path().string() + "/Config/a.xml");
}

TEST(ResolvePath, DriveLettersMapToTheirFolders) {
  TempDir dir;
  dir.write("prog/Data/x.ini", "x");
  dir.write("Station/App/service/print.rbs", "x");
  dir.write("dd/Data/y.ini", "x");
  // With prog as the program folder, its parent is the temporary folder itself, which is why a
  // bare C: gives root.
  ProgramFolderScope scope(dir.path() / "prog");
  // Settings from the surrounding environment would otherwise change the defaults expected for C:
  // and E:.
  EnvScope noC("TALVIR_DRIVE_C", std::nullopt);
  EnvScope noE("TALVIR_DRIVE_E", std::nullopt);
  EnvScope d("TALVIR_DRIVE_D", (dir.path() / "dd").string());
  const std::string root = dir.path().string();
  struct Case {
    const char* input;
    std::string expected;
  } cases[] = {
      // Without a setting C: is the program folder's parent, matched case-insensitively below it.
      {"C:\\STATION\\app\\Service\\print.rbs", root + "/Station/App/service/print.rbs"},
      {"C:", root},
      {"c:\\", root},
      {"C:Export\\a.pcf", root + "/Export/a.pcf"},
      {"C:/prog/data/X.INI", root + "/prog/Data/x.ini"},
      // Another drive without a setting: the folder named by its letter in the same parent.
      {"e:\\Update", root + "/E/Update"},
      // A drive with its own folder.
      {"D:\\data\\Y.ini", root + "/dd/Data/y.ini"},
      {"d:", root + "/dd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::resolvePath(c.input), c.expected) << c.input;
    // A drive name is complete in itself, so the base folder has no effect on the result.
    EXPECT_EQ(platform::resolvePathFrom("/elsewhere", c.input), c.expected) << c.input;
  }
  EXPECT_EQ(platform::driveFolder('c'), dir.path());
  // Not a drive: a relative name with a colon further on.
  EXPECT_EQ(platform::resolvePath("Data\\a:b"), root + "/prog/Data/a:b");

  // The new setting takes effect on the next call, although C: was already resolved by its default
  // above.
  EnvScope c("TALVIR_DRIVE_C", (dir.path() / "dd").string());
  EXPECT_EQ(platform::resolvePath("C:\\Data\\y.ini"), root + "/dd/Data/y.ini");
  // The folder part is matched without regard to case, and the results are bare file names without
  // their folder.
  EXPECT_EQ(platform::findFiles("C:\\DATA\\*.ini"), std::vector<std::string>{"y.ini"});
}

TEST(FindFiles, DllPatternFindsSharedObjectsSortedByName) {
  TempDir dir;
  dir.write("products/mt620.so", "");
  dir.write("products/mt610.so", "");
  dir.write("products/MT600.SO", "");
  dir.write("products/readme.txt", "");
  // A folder whose name fits the pattern must not be listed as a file.
  std::filesystem::create_directories(dir.path() / "products/sub.so");
  ProgramFolderScope scope(dir.path());
  EXPECT_EQ(platform::findFiles(platform::programFolderText() + "products\\*.dll"),
            (std::vector<std::string>{"MT600.SO", "mt610.so", "mt620.so"}));
  // The question mark stands for one character, so mt61? takes mt610 but not mt620.
  EXPECT_EQ(platform::findFiles(platform::programFolderText() + "Products\\mt61?.dll"),
            std::vector<std::string>{"mt610.so"});
  // A folder that does not exist gives an empty list.
  EXPECT_TRUE(platform::findFiles(platform::programFolderText() + "transports\\*.dll").empty());
}

}  // namespace
