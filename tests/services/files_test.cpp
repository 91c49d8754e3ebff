#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "appmessages.h"
#include "filehelpers.h"
#include "platform/profile/tempfiles.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowthread.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramFolderScope;
using testsupport::readFile;
using testsupport::TempDir;

TEST(TextFiles, ReadAppendsLinesAndWriteUsesCrLf) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  dir.write("Data/Init/two.txt", "a\r\nb");
  std::string text = "kept\n";
  ASSERT_TRUE(ReadTextFile("Data\\init\\two.txt", text));
  EXPECT_EQ(text, "kept\na\nb\n");

  std::string unchanged = "x";
  EXPECT_FALSE(ReadTextFile("Data\\Init\\missing.txt", unchanged));
  EXPECT_EQ(unchanged, "x");
  EXPECT_EQ(readFile(dir.path() / "FileNotOpen.txt"), "No such file or directory");

  ASSERT_TRUE(WriteTextFile(GetInitDataPath("out.txt"), "l1\nl2\n"));
  EXPECT_EQ(readFile(dir.path() / "Data/Init/out.txt"), "l1\r\nl2\r\n");
  EXPECT_FALSE(WriteTextFile(dir.path().string() + "/no/folder/x.txt", "x"));

  dir.write("Data/Init/ini.txt", "KEY = 1 , 2\r\nB =x\r\n");
  text.clear();
  ASSERT_TRUE(ReadIniText(GetInitDataPath("ini.txt"), text));
  EXPECT_EQ(text, "KEY=1,2\nB=x\n");
  fs::remove(dir.path() / "FileNotOpen.txt");
  EXPECT_FALSE(ReadIniText(GetInitDataPath("none.txt"), text));
  EXPECT_FALSE(fs::exists(dir.path() / "FileNotOpen.txt"));
}

// A station file kept elsewhere and linked into Data\Init is rewritten where it lives.
TEST(TextFiles, WritingThroughALinkKeepsTheLink) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  const fs::path target = dir.write("shared/run_combo.ini", "old");
  fs::create_directories(dir.path() / "Data/Init");
  fs::create_symlink(target, dir.path() / "Data/Init/run_combo.ini");
  ASSERT_TRUE(WriteTextFile(GetInitDataPath("run_combo.ini"), "new\n"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "Data/Init/run_combo.ini"));
  EXPECT_EQ(readFile(target), "new\r\n");
}

TEST(TextFiles, QuotedNamesAndSpecialUserEntries) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  std::string agent = dir.write("fetchagent.xml", "<a Name=\"Main\"/>\n<b Name=\"Help\"/>\n<c Name=\"open\n").string();
  std::vector<std::string> names = {"first"};
  ReadQuotedNames(agent, names);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "Main", "Help", "open\n"}));

  dir.write("Data/Init/SpecialUserEntries.ini", "[Texts]\r\nTwo=Line1*Line2\r\nOne=Line1\r\nStars=**\r\n");
  EXPECT_EQ(GetSpecialUserEntry("Texts", "Two", ""), "Line1\nLine2\n");
  EXPECT_EQ(GetSpecialUserEntry("Texts", "One", ""), "Line1");
  EXPECT_EQ(GetSpecialUserEntry("Texts", "Missing", "Def"), "Def");
  EXPECT_EQ(GetSpecialUserEntryList("Texts", "One", ""), "Line1\n");
  EXPECT_EQ(GetSpecialUserEntryList("Texts", "Stars", ""), "");
  // The value is cut to 198 characters (509 for the list form).
  std::string longValue(300, 'x');
  dir.write("Data/Init/SpecialUserEntries.ini", "[T]\r\nK=" + longValue + "\r\n");
  EXPECT_EQ(GetSpecialUserEntry("T", "K", "").size(), 198u);
  EXPECT_EQ(GetSpecialUserEntryList("T", "K", "").size(), 301u);
}

TEST(Folders, PathsAndExistence) {
  TempDir dir;
  ProgramFolderScope scope(dir.path());
  std::string folder;
  GetAppDirectory(folder);
  EXPECT_EQ(folder, dir.path().string() + "/");
  EXPECT_EQ(GetLimitsPath("a.lim"), dir.path().string() + "/Data/Limits/a.lim");
  EXPECT_EQ(GetCplDbPath(""), dir.path().string() + "/Data/CPL_DB/");

  struct Case {
    std::string in, out;
  } strips[] = {
      {"C:\\a\\", "C:\\a"}, {"C:\\a\\\\ ", "C:\\a"}, {"/x/y//", "/x/y"}, {"C:\\a  ", "C:\\a  "}, {"a/b\\c", "a/b\\c"}};
  for (const Case& c : strips) {
    std::string path = c.in;
    StripTrailingSlashes(path);
    EXPECT_EQ(path, c.out) << c.in;
  }

  dir.write("Data/Init/Phones.ini", "x");
  EXPECT_TRUE(FileExistsInFolder(dir.path().string() + "/Data/Init\\", "phones.ini"));
  EXPECT_TRUE(FileExistsInFolder(dir.path().string() + "/Data", "Init"));
  EXPECT_TRUE(FileExistsInFolder(dir.path().string() + "/Data/Init", "*.INI"));
  EXPECT_FALSE(FileExistsInFolder(dir.path().string() + "/Data/Init", "*.lim"));
  EXPECT_TRUE(FileOrFolderExists("Data\\Init", true));
  EXPECT_FALSE(FileOrFolderExists("Data\\Init", false));
  EXPECT_TRUE(FileOrFolderExists("Data\\Init\\phones.ini", false));
  EXPECT_FALSE(FileOrFolderExists("Data\\Nothing", true));

  EXPECT_TRUE(CreateFolderPath(dir.path().string() + "/ftp/home/user"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "ftp/home/user"));
  EXPECT_FALSE(CreateFolderPath(dir.path().string() + "/ftp/home/user"));
}

TEST(Folders, CreatePathMakesOnlyFolderComponents) {
  TempDir dir;
  const std::string base = dir.path().string() + "\\";
  CreatePath(base, "\\A\\B\\");
  EXPECT_TRUE(fs::is_directory(dir.path() / "A/B"));
  CreatePath(base, "C\\D\\name.txt");
  EXPECT_TRUE(fs::is_directory(dir.path() / "C/D"));
  EXPECT_FALSE(fs::exists(dir.path() / "C/D/name.txt"));
  CreatePath(base, "E");
  EXPECT_FALSE(fs::exists(dir.path() / "E"));
}

TEST(Folders, CopyAndDelete) {
  TempDir dir;
  dir.write("src/a.txt", "a");
  dir.write("src/sub/b.txt", "b");
  dir.write("dst/a.txt", "old");
  const std::string src = (dir.path() / "src").string(), dst = (dir.path() / "dst").string();
  CopyFolderContents(src, dst, false);
  EXPECT_EQ(readFile(dir.path() / "dst/a.txt"), "a");
  EXPECT_FALSE(fs::exists(dir.path() / "dst/sub"));
  CopyFolderContents(src, dst, true);
  EXPECT_EQ(readFile(dir.path() / "dst/sub/b.txt"), "b");

  DeleteFolderFiles(dst);
  EXPECT_FALSE(fs::exists(dir.path() / "dst/a.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / "dst/sub/b.txt"));
  DeleteDirectoryContents(src);
  EXPECT_TRUE(fs::is_directory(src));
  EXPECT_TRUE(fs::is_empty(src));
  DeleteDirectory(dst);
  EXPECT_FALSE(fs::exists(dst));
}

TEST(MoveResultFolder, CountsOnWithLettersAndRemovesTheSource) {
  TempDir dir;
  dir.write("Temp/res.txt", "new1");
  dir.write("Temp/sub/deep.txt", "deep");
  dir.write("Phone/res.txt", "stored");
  MoveResultFolder((dir.path() / "Temp").string(), (dir.path() / "Phone").string(), true);
  EXPECT_EQ(readFile(dir.path() / "Phone/res.txt"), "stored");
  EXPECT_EQ(readFile(dir.path() / "Phone/resG.txt"), "new1");
  EXPECT_EQ(readFile(dir.path() / "Phone/sub/deep.txt"), "deep");
  EXPECT_FALSE(fs::exists(dir.path() / "Temp"));

  dir.write("Temp/res.txt", "new2");
  MoveResultFolder((dir.path() / "Temp").string(), (dir.path() / "Phone").string(), true);
  EXPECT_EQ(readFile(dir.path() / "Phone/resH.txt"), "new2");
  EXPECT_EQ(readFile(dir.path() / "Phone/resG.txt"), "new1");
}

TEST(MoveResultFolder, KeepsEveryStoredFileWhenTheLettersAreUsedUp) {
  TempDir dir;
  dir.write("Phone/res.txt", "0");
  for (char c = 'G'; c <= 'Z'; ++c) dir.write(std::string("Phone/res") + c + ".txt", "stored");
  dir.write("Temp/res.txt", "newest");
  std::vector<std::string> shown;
  auto previous = setAppMessageHook([&](const std::string& text, AppMessageKind) { shown.push_back(text); });
  MoveResultFolder((dir.path() / "Temp").string(), (dir.path() / "Phone").string(), true);
  setAppMessageHook(previous);
  EXPECT_EQ(shown, std::vector<std::string>{"TOO many result files for this phone existing!"});
  EXPECT_EQ(readFile(dir.path() / "Phone/resZ.txt"), "stored");
  EXPECT_EQ(readFile(dir.path() / "Temp/res.txt"), "newest");
}

TEST(MoveResultFolder, AFailedCopyKeepsThatFileTheLaterOnesAndTheSource) {
  TempDir dir;
  dir.write("Temp/a.txt", "a");
  ASSERT_EQ(mkfifo((dir.path() / "Temp/b.pipe").c_str(), 0600), 0);  // cannot be copied
  dir.write("Temp/c.txt", "c");
  MoveResultFolder((dir.path() / "Temp").string(), (dir.path() / "Phone").string(), true);
  EXPECT_EQ(readFile(dir.path() / "Phone/a.txt"), "a");
  EXPECT_FALSE(fs::exists(dir.path() / "Temp/a.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / "Temp/b.pipe"));
  EXPECT_EQ(readFile(dir.path() / "Temp/c.txt"), "c");
  EXPECT_FALSE(fs::exists(dir.path() / "Phone/c.txt"));
}

// The phone's result folder on a disk with less room than the run's result file needs: no cut-off
// file stays under the result's name (nor a temporary file beside it), that file and the later
// ones stay in the run's folder, and the failure is told naming both places. With room again the
// next move stores the whole file.
TEST(MoveResultFolder, AResultThatDoesNotFitLeavesNoFileUnderItsNameAndIsTold) {
  if (!testsupport::inMountNamespace()) return;
  TempDir dir;
  fs::create_directories(dir.path() / "Phone");
  testsupport::SmallDisk disk(dir.path() / "Phone", 256 * 1024);
  dir.write("Phone/earlier.bin", std::string(200 * 1024, 'e'));
  const std::string result(100 * 1024, 'r');
  dir.write("Temp/356938035643809.txt", result);
  dir.write("Temp/z.txt", "later");
  std::vector<std::string> shown;
  auto previous = setAppMessageHook([&](const std::string& text, AppMessageKind kind) {
    EXPECT_EQ(kind, AppMessageKind::Error);
    shown.push_back(text);
  });
  const std::string temp = (dir.path() / "Temp").string(), phone = (dir.path() / "Phone").string();
  MoveResultFolder(temp, phone, true);
  EXPECT_EQ(shown,
            std::vector<std::string>{"The result file " + temp + "/356938035643809.txt cannot be moved to " + phone +
                                     "/356938035643809.txt (No space left on device): it stays in " + temp + "."});
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(phone)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"earlier.bin"});
  EXPECT_EQ(readFile(dir.path() / "Temp/356938035643809.txt"), result);
  EXPECT_EQ(readFile(dir.path() / "Temp/z.txt"), "later");

  fs::remove(dir.path() / "Phone/earlier.bin");
  MoveResultFolder(temp, phone, true);
  setAppMessageHook(previous);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(readFile(dir.path() / "Phone/356938035643809.txt"), result);
  EXPECT_EQ(readFile(dir.path() / "Phone/z.txt"), "later");
  EXPECT_FALSE(fs::exists(temp));
}

// A process number that no process has: that of a child that has ended and been reaped.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A move killed part-way through a copy leaves its temporary file beside the result's name; the
// next move into that folder removes it. The temporary files of a process that still runs, those of
// another station sharing the folder (another machine's, or of the older form that names no machine),
// the station's own files whose names merely look alike, and what a link names stay.
TEST(MoveResultFolder, TheNextMoveRemovesWhatAKilledMoveLeftAndNothingElse) {
  TempDir dir;
  const pid_t ended = endedProcess();
  const std::string dead = std::to_string(ended);
  const auto temporary = [&](const std::string& machine, const std::string& name, pid_t pid, unsigned n) {
    return fs::path(platform::temporaryNameOn(machine, (dir.path() / "Phone" / name).string(), pid, n))
        .filename()
        .string();
  };
  const std::string here = platform::thisMachine();
  const std::string elsewhere = here == "0123456789ab" ? "ba9876543210" : "0123456789ab";
  const std::vector<std::string> left = {temporary(here, "351000000000001.txt", ended, 0),
                                         temporary(here, "resG.txt", ended, 17)};
  const std::vector<std::string> alike = {temporary(here, "351000000000001.txt", ::getppid(), 0),  // it runs
                                          temporary(elsewhere, "351000000000001.txt", ended, 1),
                                          temporary("", "351000000000001.txt", ended, 2),
                                          "notes.tmp" + dead,
                                          "notes.tmp" + dead + ".",
                                          "notes.tmp" + dead + ".x",
                                          "notes.tmp0" + dead + ".1",
                                          "notes.tmp" + dead + ".01",
                                          "notes.TMP" + dead + ".1",
                                          "notes.tmp.1",
                                          ".tmp" + dead + ".1",
                                          "notes.tmp-" + dead + ".1",
                                          "notes.tmp" + dead + "@" + here + ".x",
                                          "notes.tmp" + dead + "@" + here.substr(1) + ".1"};
  for (const std::string& name : left) dir.write("Phone/" + name, "partial");
  for (const std::string& name : alike) dir.write("Phone/" + name, "kept");
  const std::string folder = temporary(here, "folder", ended, 2), link = temporary(here, "link.txt", ended, 3);
  fs::create_directories(dir.path() / "Phone" / folder);
  dir.write("outside.txt", "outside");
  fs::create_symlink(dir.path() / "outside.txt", dir.path() / "Phone" / link);
  dir.write("Temp/352000000000002.txt", "result");

  MoveResultFolder((dir.path() / "Temp").string(), (dir.path() / "Phone").string(), true);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path() / "Phone")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = alike;
  expected.push_back(folder);
  expected.push_back(link);
  expected.push_back("352000000000002.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (const std::string& name : alike) EXPECT_EQ(readFile(dir.path() / "Phone" / name), "kept") << name;
  EXPECT_EQ(readFile(dir.path() / "outside.txt"), "outside");
  EXPECT_EQ(readFile(dir.path() / "Phone/352000000000002.txt"), "result");
}

// The working copy of a delivered file is made when it is missing or is the empty file that a cut
// copy left; a working file that holds anything, or that is no regular file, is the station's own.
TEST(WorkingCopy, IsMadeWhereNoneOrAnEmptyCutOneStandsAndTheStationsOwnIsKept) {
  struct Case {
    const char* what;
    const char* delivered;
    const char* working;  // nullptr: missing
    const char* after;
    bool made;
  } cases[] = {
      {"missing", "[REMARKS]\r\n", nullptr, "[REMARKS]\r\n", true},
      {"empty, cut off", "[REMARKS]\r\n", "", "[REMARKS]\r\n", true},
      {"the station's own", "[REMARKS]\r\n", "[MINE]\r\n", "[MINE]\r\n", false},
      {"empty, and so is the delivered one", "", "", "", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("delivered.org", c.delivered);
    if (c.working) dir.write("USER.DAT", c.working);
    EXPECT_EQ(prepareWorkingCopy((dir.path() / "delivered.org").string(), (dir.path() / "USER.DAT").string()), c.made)
        << c.what;
    EXPECT_EQ(readFile(dir.path() / "USER.DAT"), c.after) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << c.what;
  }
  TempDir dir;
  dir.write("delivered.org", "[REMARKS]\r\n");
  dir.write("elsewhere.dat", "");
  fs::create_symlink(dir.path() / "elsewhere.dat", dir.path() / "USER.DAT");
  EXPECT_FALSE(prepareWorkingCopy((dir.path() / "delivered.org").string(), (dir.path() / "USER.DAT").string()));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "USER.DAT"));
  EXPECT_EQ(readFile(dir.path() / "elsewhere.dat"), "");
}

TEST(Pictures, TypesAndFittedSizes) {
  struct Case {
    const char* name;
    int code;
  } types[] = {{"a.jpg", 3}, {"b.GIF", 2}, {"x.jpg.gif", 3}, {"c.wbmp", 7},
               {"d.ico", 4}, {"e.bmp", 1}, {"f.tga", 5},     {"g.wmf", 8}};
  for (const Case& c : types) EXPECT_EQ(GetImageTypeFromExtension(c.name), c.code) << c.name;
  int w, h;
  ScaleImageToFitSize(100, 300, 200, 200, false, w, h);
  EXPECT_EQ(w, 66);
  EXPECT_EQ(h, 200);
  ScaleImageToFitSize(100, 300, 200, 200, true, w, h);
  EXPECT_EQ(w, 77);
  EXPECT_EQ(h, 232);
  ScaleImageToFitSize(400, 100, 200, 200, false, w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 50);
}

TEST(ListingDate, ShowsTheTimeForRecentFilesAndTheYearForOldOnes) {
  std::tm t{};
  t.tm_year = 2005 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 13;
  t.tm_min = 7;
  t.tm_isdst = -1;
  std::time_t written = std::mktime(&t);
  EXPECT_EQ(FormatListingDate(written, written + 300 * 86400), " Jan 05 13:07 ");
  EXPECT_EQ(FormatListingDate(written, written + 356 * 86400 + 3600), " Jan 05 13:07 ");
  EXPECT_EQ(FormatListingDate(written, written + 357 * 86400), " Jan 05 2005 ");
  EXPECT_EQ(FormatListingDate(written, written + 400 * 86400), " Jan 05 2005 ");
  EXPECT_EQ(FormatListingDate(written, written - 86400), " Jan 05 13:07 ");
}

// The wait for an event is the one wait: plain without the window's pump; on the window's thread
// the window is pumped while it lasts, another thread's set() ends it, and a Stop ends it early.
TEST(MessageLoop, TheWaitForAnEventIsTheOneWait) {
  WaitableEvent event;
  EXPECT_FALSE(WaitWithMessageLoop(event, 20));  // no pump installed: a plain wait
  event.set();
  EXPECT_TRUE(WaitWithMessageLoop(event, 20));
  EXPECT_TRUE(WaitPumpingMessages(event, 20));
  event.reset();
  EXPECT_FALSE(event.isSet());

  {
    windowthread::Scope window([&] {
      if (windowthread::pumps == 5) event.set();
    });
    EXPECT_TRUE(WaitWithMessageLoop(event, 10000));
    EXPECT_EQ(windowthread::pumps, 5);
    EXPECT_LT(windowthread::Scope::longestGapMs(), 1000);
  }
  event.reset();
  {
    windowthread::Scope window;
    std::thread setter([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      event.set();
    });
    EXPECT_TRUE(WaitWithMessageLoop(event, 10000));
    setter.join();
    EXPECT_GE(windowthread::pumps, 1);
  }
  event.reset();
  {
    windowthread::Scope window([] {
      if (windowthread::pumps == 3) windowthread::stopped = true;
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitWithMessageLoop(event, 10000));
    EXPECT_EQ(windowthread::pumps, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitPumpingMessages(event, 10000)) << "begun after the Stop: a second at most";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

}  // namespace
