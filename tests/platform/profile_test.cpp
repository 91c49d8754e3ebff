#include "platform/profile/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile/atomicfile.h"
#include "platform/profile/tempfiles.h"
#include "platform/registry/registry.h"
#include "platform/xml/xml.h"
#include "tests/support/envscope.h"
#include "tests/support/otherstation.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::EnvScope;
using testsupport::ProgramFolderScope;
using testsupport::readFile;
using testsupport::TempDir;

// A file as Windows tools leave it: CR LF, mixed case, blanks around "=", a comment, a quoted value.
const char* kWindowsIni =
    "; station settings\r\n"
    "[Section1]\r\n"
    "UpdateMethod = 2\r\n"
    "updatepath=C:\\Update\r\n"
    "Quoted = \"  spaced  \"\r\n"
    "Empty=\r\n"
    "\r\n"
    "[SYNCSETTINGS]\r\n"
    "  TimeCycle  =  3  \r\n"
    "Negative=-5\r\n"
    "\r\n";

std::string get(const char* section, const char* key, const char* def, const std::string& file, uint32_t size = 80,
                uint32_t* result = nullptr) {
  std::vector<char> buffer(size + 1, 'X');
  uint32_t n = platform::GetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
  if (result) *result = n;
  return std::string(buffer.data(), n);
}

// Reads a '\0'-separated list out of a buffer.
std::vector<std::string> splitList(const char* buffer, uint32_t n) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < n;) {
    out.emplace_back(buffer + i);
    i += static_cast<uint32_t>(out.back().size()) + 1;
  }
  return out;
}

TEST(Profile, ReadsValuesAsWindowsDoes) {
  TempDir dir;
  std::string file = dir.write("settings.ini", kWindowsIni).string();
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    std::string expected;
  } cases[] = {
      {"Section1", "UpdateMethod", "0", "2"},
      {"section1", "UPDATEMETHOD", "0", "2"},  // case-insensitive names
      {"Section1", "UpdatePath", "", "C:\\Update"},
      {"Section1", "Quoted", "", "  spaced  "},    // quotes removed, inside kept
      {"Section1", "Empty", "dflt", ""},           // present but empty: not the default
      {"Section1", "Missing", "dflt   ", "dflt"},  // default loses trailing blanks
      {"Section1", "Missing", nullptr, ""},
      {"SyncSettings", "timecycle", "0", "3"},  // blank-padded key and value
      {"NoSuchSection", "TimeCycle", "7", "7"},
      {" Section1 ", " UpdateMethod ", "0", "2"},  // blanks around the asked names ignored
  };
  for (const Case& c : cases) EXPECT_EQ(get(c.section, c.key, c.def, file), c.expected) << c.section << "/" << c.key;
  EXPECT_EQ(get("Section1", "UpdateMethod", "x", dir.path().string() + "/missing.ini"), "x");
}

TEST(Profile, CutsValuesAndListsToTheBufferWithWindowsResults) {
  TempDir dir;
  std::string file = dir.write("s.ini", "[A]\r\nKey=abcdefghij\r\n[Bee]\r\nk=v\r\n").string();
  uint32_t n = 0;
  EXPECT_EQ(get("A", "Key", "", file, 5, &n), "abcd");
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(get("A", "Key", "", file, 11, &n), "abcdefghij");
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(get("A", "Missing", "123456", file, 4, &n), "123");
  EXPECT_EQ(n, 3u);

  char buffer[32];
  std::memset(buffer, 'X', sizeof buffer);
  n = platform::GetPrivateProfileSectionNames(buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(n, 6u);  // "A\0Bee\0" without the final '\0'
  EXPECT_EQ(std::string(buffer, 8), std::string("A\0Bee\0\0X", 8));
  // Too small: the list is cut, ended by two '\0', and the result is size - 2.
  std::memset(buffer, 'X', sizeof buffer);
  n = platform::GetPrivateProfileSectionNames(buffer, 5, file.c_str());
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(std::string(buffer, 6), std::string("A\0B\0\0X", 6));
  // Key names of a section (key NULL).
  n = platform::GetPrivateProfileString("a", nullptr, "ignored", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(splitList(buffer, n), std::vector<std::string>{"Key"});
}

TEST(Profile, ReadsIntegersLikeWindows) {
  TempDir dir;
  std::string file = dir.write("s.ini", kWindowsIni).string();
  EXPECT_EQ(platform::GetPrivateProfileInt("Section1", "UpdateMethod", 9, file.c_str()), 2u);
  EXPECT_EQ(platform::GetPrivateProfileInt("SyncSettings", "TimeCycle", 9, file.c_str()), 3u);
  EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileInt("SyncSettings", "Negative", 9, file.c_str())), -5);
  EXPECT_EQ(platform::GetPrivateProfileInt("Section1", "Empty", 9, file.c_str()), 9u);
  EXPECT_EQ(platform::GetPrivateProfileInt("Section1", "UpdatePath", 9, file.c_str()), 0u);
  EXPECT_EQ(platform::GetPrivateProfileInt("Section1", "Missing", -999, file.c_str()), static_cast<uint32_t>(-999));
}

TEST(Profile, WritesInPlaceKeepingEveryOtherByte) {
  TempDir dir;
  std::string file = dir.write("s.ini", kWindowsIni).string();
  // An existing key: only its line changes; its spelling and line break stay.
  ASSERT_TRUE(platform::WritePrivateProfileString("SECTION1", "updatemethod", "1", file.c_str()));
  std::string expected = kWindowsIni;
  expected.replace(expected.find("UpdateMethod = 2"), 16, "UpdateMethod=1");
  EXPECT_EQ(readFile(file), expected);
  // A new key goes after the section's last entry, before the blank line.
  ASSERT_TRUE(platform::WritePrivateProfileString("Section1", "NewKey", "x y", file.c_str()));
  expected.insert(expected.find("Empty=\r\n") + 8, "NewKey=x y\r\n");
  EXPECT_EQ(readFile(file), expected);
  // A new section goes at the end.
  ASSERT_TRUE(platform::WritePrivateProfileString("Talvir_Start", "Left", "-999", file.c_str()));
  expected += "[Talvir_Start]\r\nLeft=-999\r\n";
  EXPECT_EQ(readFile(file), expected);
  EXPECT_EQ(get("talvir_start", "left", "", file), "-999");
}

TEST(Profile, DeletesKeysAndSections) {
  TempDir dir;
  std::string file = dir.write("s.ini", kWindowsIni).string();
  ASSERT_TRUE(platform::WritePrivateProfileString("section1", "quoted", nullptr, file.c_str()));
  std::string expected = kWindowsIni;
  expected.erase(expected.find("Quoted"), std::strlen("Quoted = \"  spaced  \"\r\n"));
  EXPECT_EQ(readFile(file), expected);
  ASSERT_TRUE(platform::WritePrivateProfileString("Section1", nullptr, nullptr, file.c_str()));
  expected.erase(expected.find("[Section1]"), expected.find("[SYNCSETTINGS]") - expected.find("[Section1]"));
  EXPECT_EQ(readFile(file), expected);
  // Deleting what is not there changes nothing.
  ASSERT_TRUE(platform::WritePrivateProfileString("Nope", "x", nullptr, file.c_str()));
  EXPECT_EQ(readFile(file), expected);
}

TEST(Profile, CreatesAMissingFileAndHandlesAFileWithoutFinalLineBreak) {
  TempDir dir;
  std::string file = (dir.path() / "new.ini").string();
  ASSERT_TRUE(platform::WritePrivateProfileString("S", "K", "V", file.c_str()));
  EXPECT_EQ(readFile(file), "[S]\r\nK=V\r\n");

  std::string open = dir.write("open.ini", "[S]\r\nA=1").string();
  ASSERT_TRUE(platform::WritePrivateProfileString("S", "B", "2", open.c_str()));
  EXPECT_EQ(readFile(open), "[S]\r\nA=1\r\nB=2\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileString("T", "C", "3", open.c_str()));
  EXPECT_EQ(readFile(open), "[S]\r\nA=1\r\nB=2\r\n[T]\r\nC=3\r\n");

  // A folder that does not exist: the write fails.
  std::string nowhere = (dir.path() / "no" / "such.ini").string();
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "V", nowhere.c_str()));
}

TEST(Profile, ResolvesNamesUnderTheProgramFolderCaseInsensitively) {
  TempDir dir;
  dir.write("Data/Init/updatesetting.ini", "[Section1]\r\nStartupCheck=1\r\n");
  ProgramFolderScope scope(dir.path());
  EXPECT_EQ(get("Section1", "StartupCheck", "0", "Data\\init\\UPDATESETTING.INI"), "1");
  ASSERT_TRUE(platform::writeProfileString("Section1", "PeriodicCheck", "1", "Data\\Init\\updatesetting.ini"));
  EXPECT_EQ(readFile(dir.path() / "Data/Init/updatesetting.ini"),
            "[Section1]\r\nStartupCheck=1\r\nPeriodicCheck=1\r\n");
  EXPECT_EQ(platform::getProfileString("Section1", "PeriodicCheck", "0", "Data\\Init\\updatesetting.ini", 3), "1");
}

TEST(Profile, ReadsAndReplacesWholeSections) {
  TempDir dir;
  std::string file = dir.write("s.ini", "[A]\r\nx = 1\r\n; note\r\nbare line\r\ny=2\r\n\r\n[B]\r\nz=3\r\n").string();
  char buffer[64];
  uint32_t n = platform::GetPrivateProfileSection("a", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(splitList(buffer, n), (std::vector<std::string>{"x=1", "bare line", "y=2"}));
  n = platform::GetPrivateProfileSection("missing", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buffer[0], '\0');

  ASSERT_TRUE(platform::WritePrivateProfileSection("A", "p=9\0q=8\0", file.c_str()));
  EXPECT_EQ(readFile(file), "[A]\r\np=9\r\nq=8\r\n\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileSection("C", "r=7\0", file.c_str()));
  EXPECT_EQ(readFile(file), "[A]\r\np=9\r\nq=8\r\n\r\n[B]\r\nz=3\r\n[C]\r\nr=7\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileSection("b", nullptr, file.c_str()));
  EXPECT_EQ(readFile(file), "[A]\r\np=9\r\nq=8\r\n\r\n[C]\r\nr=7\r\n");
}

TEST(Profile, UsesTheFirstSectionAndKeyOfAName) {
  TempDir dir;
  std::string file = dir.write("s.ini", "[S]\nk=first\nK=second\n[s]\nk=third\n").string();
  EXPECT_EQ(get("S", "k", "", file), "first");
  ASSERT_TRUE(platform::WritePrivateProfileString("S", "K", "new", file.c_str()));
  // A file with LF line ends keeps them on the lines it already has.
  EXPECT_EQ(readFile(file), "[S]\nk=new\nK=second\n[s]\nk=third\n");
}

TEST(Profile, NewLinesStartOnALineOfTheirOwnAfterALastLineEndingInCR) {
  TempDir dir;
  struct Case {
    const char* before;
    std::function<bool(const char*)> write;
    const char* after;
  } cases[] = {
      {"[S]\r\nA=1\r", [](const char* f) { return platform::WritePrivateProfileString("S", "B", "2", f); },
       "[S]\r\nA=1\r\nB=2\r\n"},
      {"[S]\r", [](const char* f) { return platform::WritePrivateProfileString("S", "B", "2", f); }, "[S]\r\nB=2\r\n"},
      {"[S]\r\nA=1\r", [](const char* f) { return platform::WritePrivateProfileString("T", "C", "3", f); },
       "[S]\r\nA=1\r\n[T]\r\nC=3\r\n"},
      {"[S]\r", [](const char* f) { return platform::WritePrivateProfileSection("S", "p=9\0", f); }, "[S]\r\np=9\r\n"},
      {"[S]\r\nA=1\r", [](const char* f) { return platform::WritePrivateProfileSection("T", "p=9\0", f); },
       "[S]\r\nA=1\r\n[T]\r\np=9\r\n"},
  };
  for (const Case& c : cases) {
    std::string file = dir.write("cr.ini", c.before).string();
    ASSERT_TRUE(c.write(file.c_str())) << c.before;
    EXPECT_EQ(readFile(file), c.after) << c.before;
  }
  std::string file = dir.write("cr.ini", "[S]\r\nA=1\r").string();
  ASSERT_TRUE(platform::WritePrivateProfileString("S", "B", "2", file.c_str()));
  EXPECT_EQ(get("S", "A", "", file), "1");
  EXPECT_EQ(get("S", "B", "", file), "2");
}

TEST(Profile, AFileThatExistsButCannotBeReadIsNeverReplaced) {
  TempDir dir;
  // A link to itself exists but cannot be opened, whoever runs the test.
  std::filesystem::path file = dir.path() / "loop.ini";
  std::filesystem::create_symlink("loop.ini", file);
  errno = 0;
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "V", file.c_str()));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_NE(platform::lastWriteError().find(file.string() + " exists but cannot be read"), std::string::npos)
      << platform::lastWriteError();
  EXPECT_FALSE(platform::WritePrivateProfileSection("S", "K=V\0", file.c_str()));
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(std::filesystem::read_symlink(file), "loop.ini");
}

// ---- the write shared by INI files, the registry and XML files ----

// A disk that fills up half-way through the new content. It notes the inode it writes to and what
// the file being replaced holds at that moment.
struct HalfThenDiskFull {
  static inline std::string target;
  static inline bool wroteHalf = false;
  static inline ino_t inode = 0;
  static inline std::string targetWhileWriting;

  static ssize_t write(int fd, const void* data, size_t size) {
    struct stat st;
    if (::fstat(fd, &st) == 0) inode = st.st_ino;
    targetWhileWriting = readFile(target);
    if (!wroteHalf) {
      wroteHalf = true;
      return ::write(fd, data, size / 2);
    }
    errno = ENOSPC;
    return -1;
  }
};

struct WriteCallScope {
  explicit WriteCallScope(platform::WriteCall call) { platform::setWriteCallForTest(call); }
  ~WriteCallScope() { platform::setWriteCallForTest(nullptr); }
};

ino_t inodeOf(const std::filesystem::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// One settings file of each kind in folder (the registry's at registryFile), holding "old", and the
// change that writes "new" into it.
struct Writer {
  const char* name;
  std::string path;
  std::string content;
  std::function<bool(const std::string&)> write;
};
std::vector<Writer> settingsWriters(const std::filesystem::path& folder, const std::string& registryFile) {
  auto setXml = [](const std::string& path) {
    platform::xml::Document doc;
    if (!doc.load(path)) return false;
    doc.documentElement().child(0).setText("new");
    return doc.save();
  };
  return {
      {"ini", (folder / "s.ini").string(), "[S]\r\nK=old\r\n",
       [](const std::string& p) { return platform::WritePrivateProfileString("S", "K", "new", p.c_str()); }},
      {"xml", (folder / "s.xml").string(), "<r><k>old</k></r>", setXml},
      {"registry", registryFile, "; per-user registry\n[K]\n\"n\"=str:\"old\"\n",
       [](const std::string&) { return platform::regSetString("K", "n", "new"); }},
  };
}

TEST(SettingsWrites, AFailedWriteLeavesTheOldFileWholeAndASuccessfulOneKeepsItsPermissions) {
  TempDir dir;
  std::string registryFile = (dir.path() / "registry").string();
  EnvScope registry("TALVIR_REGISTRY_FILE", registryFile);
  for (const Writer& w : settingsWriters(dir.path(), registryFile)) {
    SCOPED_TRACE(w.name);
    dir.write(std::filesystem::path(w.path).filename().string(), w.content);
    ASSERT_EQ(::chmod(w.path.c_str(), 0640), 0);
    const ino_t before = inodeOf(w.path);
    {
      HalfThenDiskFull::target = w.path;
      HalfThenDiskFull::wroteHalf = false;
      HalfThenDiskFull::inode = 0;
      HalfThenDiskFull::targetWhileWriting.clear();
      WriteCallScope scope(&HalfThenDiskFull::write);
      errno = 0;
      EXPECT_FALSE(w.write(w.path));
      EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_NE(platform::lastWriteError().find("cannot write " + w.path), std::string::npos)
        << platform::lastWriteError();
    // The new content went to another file; the old one stayed whole throughout.
    EXPECT_NE(HalfThenDiskFull::inode, before);
    EXPECT_EQ(HalfThenDiskFull::targetWhileWriting, w.content);
    EXPECT_EQ(readFile(w.path), w.content);
    EXPECT_EQ(inodeOf(w.path), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    ASSERT_TRUE(w.write(w.path));
    EXPECT_NE(readFile(w.path).find("new"), std::string::npos);
    EXPECT_EQ(
        std::filesystem::status(w.path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
  }
}

// The number of a process that has ended.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(SettingsWrites, TemporaryFilesLeftByAKilledSaveAreRemovedAtTheNextSaveOfTheSameFile) {
  namespace fs = std::filesystem;
  TempDir dir;
  std::string registryFile = (dir.path() / "registry").string();
  EnvScope registry("TALVIR_REGISTRY_FILE", registryFile);
  const pid_t ended = endedProcess();
  const std::string self = std::to_string(::getpid());
  for (const Writer& w : settingsWriters(dir.path(), registryFile)) {
    SCOPED_TRACE(w.name);
    const std::string name = fs::path(w.path).filename().string();
    const auto temporary = [&](pid_t pid, unsigned n) {
      return fs::path(platform::temporaryName(w.path, pid, n)).filename().string();
    };
    dir.write(name, w.content);
    // Left by a killed process of this machine, and by an earlier process of this one's number.
    const std::vector<std::string> left = {temporary(ended, 0), temporary(::getpid(), 77)};
    // A save of a process still running, another file's, and names of another form stay.
    const std::string ofOther =
        fs::path(platform::temporaryName((dir.path() / "other.ini").string(), ended, 0)).filename().string();
    const std::vector<std::string> kept = {temporary(::getppid(), 3), ofOther, name + ".tmp" + self, name + ".tmpx.1",
                                           temporary(ended, 1) + "x"};
    for (const std::string& n : left) dir.write(n, "half");
    for (const std::string& n : kept) dir.write(n, "half");
    ASSERT_TRUE(w.write(w.path)) << platform::lastWriteError();
    EXPECT_NE(readFile(w.path).find("new"), std::string::npos);
    for (const std::string& n : left) EXPECT_FALSE(fs::exists(dir.path() / n)) << n;
    for (const std::string& n : kept) EXPECT_TRUE(fs::exists(dir.path() / n)) << n;
  }
}

// The clock of the sweeps, a fixed time after the real one.
struct LaterClock {
  static inline std::time_t ahead = 0;
  static std::time_t now() { return ::time(nullptr) + ahead; }
};

// Sets the sweeps' clock ahead by seconds for the scope.
class ClockAhead {
 public:
  explicit ClockAhead(std::time_t seconds) {
    LaterClock::ahead = seconds;
    platform::setTemporaryClockForTest(&LaterClock::now);
  }
  ~ClockAhead() { platform::setTemporaryClockForTest(nullptr); }
  ClockAhead(const ClockAhead&) = delete;
  ClockAhead& operator=(const ClockAhead&) = delete;
};

// A folder shared with other stations (a network share, one volume of two containers) holds their
// temporary files: a process number in another machine's name means nothing here, and one in a name
// of the older form (no machine) may be anyone's. Both sweeps, a file's and a folder's, remove only
// what they can tell is left over: this machine's temporaries whose process has ended (this
// process's when it does not use them), and any temporary that nobody has changed for a week. A
// temporary this process uses stays however old it is.
TEST(Temporaries, ASweepRemovesOnlyWhatItCanTellIsLeftOver) {
  namespace fs = std::filesystem;
  const pid_t ended = endedProcess();
  const std::string otherMachine = platform::thisMachine() == "0123456789ab" ? "ba9876543210" : "0123456789ab";
  struct Case {
    const char* what;
    std::string machine;  // "" the older form
    pid_t pid;
    bool leftNow;  // removed by a sweep now, else only once it is a week old
  } cases[] = {
      {"this machine's, its process ended", platform::thisMachine(), ended, true},
      {"this process's number, not in use", platform::thisMachine(), ::getpid(), true},
      {"this machine's, its process runs", platform::thisMachine(), ::getppid(), false},
      {"another machine's, a number no process has here", otherMachine, ended, false},
      {"another machine's, this process's number", otherMachine, ::getpid(), false},
      {"the older form, a number no process has", "", ended, false},
      {"the older form, this process's number", "", ::getpid(), false},
  };
  const struct {
    const char* name;
    std::function<void(const std::string& folder, const std::string& path)> sweep;
  } sweeps[] = {
      {"the file's sweep",
       [](const std::string&, const std::string& path) { platform::removeLeftTemporariesOf(path); }},
      {"the folder's sweep",
       [](const std::string& folder, const std::string&) { platform::removeDeadTemporaries(folder); }},
  };
  for (const auto& sweep : sweeps) {
    SCOPED_TRACE(sweep.name);
    TempDir dir;
    const std::string path = (dir.path() / "351000000000001.txt").string();
    std::vector<fs::path> planted;
    for (const Case& c : cases) planted.push_back(platform::temporaryNameOn(c.machine, path, c.pid, 5));
    // One given a last-write time a month back (as a copy that keeps its source's): it changed now.
    const fs::path copied = platform::temporaryNameOn(otherMachine, path, ended, 6);
    // One this process writes.
    std::string inUse;
    const int fd = platform::createTemporaryFor(path, 0644, inUse);
    ASSERT_GE(fd, 0);
    ::close(fd);
    for (const fs::path& p : planted) dir.write(p.filename(), "half");
    dir.write(copied.filename(), "half");
    fs::last_write_time(copied, fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));

    sweep.sweep(dir.path().string(), path);
    for (size_t i = 0; i < planted.size(); ++i)
      EXPECT_EQ(fs::exists(planted[i]), !cases[i].leftNow) << cases[i].what << ": " << planted[i].filename();
    EXPECT_TRUE(fs::exists(copied));
    {
      ClockAhead nearlyAWeek(platform::kLeftOverSeconds - 120);
      sweep.sweep(dir.path().string(), path);
    }
    for (size_t i = 0; i < planted.size(); ++i)
      EXPECT_EQ(fs::exists(planted[i]), !cases[i].leftNow) << cases[i].what << " (six days on)";
    {
      ClockAhead aWeek(platform::kLeftOverSeconds + 120);
      sweep.sweep(dir.path().string(), path);
    }
    for (size_t i = 0; i < planted.size(); ++i) EXPECT_FALSE(fs::exists(planted[i])) << cases[i].what << " (a week on)";
    EXPECT_FALSE(fs::exists(copied));
    EXPECT_TRUE(fs::exists(inUse)) << "in use by this process";
    ::unlink(inUse.c_str());
    platform::releaseTemporary(inUse);
  }
}

// A station in a container of its own (a PID namespace of its own) writes a file into a folder this
// station shares with it: its temporary file, of a process number no process has here, stays through
// every sweep of this station's, and its rename succeeds.
TEST(Temporaries, ASaveOfAStationInAnotherPidNamespaceIsNeverSweptAway) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string path = (dir.path() / "limits.ini").string();
  testsupport::OtherStationWriter other(path, "[S]\r\nK=other\r\n");
  ASSERT_FALSE(other.temporary().empty());
  const std::string temporary = other.temporary();
  ASSERT_TRUE(platform::isTemporaryNameOf(fs::path(temporary).filename(), path)) << temporary;
  EXPECT_EQ(temporary.find(platform::thisMachine()), std::string::npos) << "the other station's machine is its own";
  platform::removeDeadTemporaries(dir.path().string());
  platform::removeLeftTemporariesOf(path);
  ASSERT_TRUE(platform::writeFileAtomically(path, "[S]\r\nK=this\r\n")) << platform::lastWriteError();
  EXPECT_TRUE(fs::exists(temporary));
  std::string why;
  EXPECT_TRUE(other.rename(why)) << why;
  EXPECT_EQ(readFile(path), "[S]\r\nK=other\r\n");
}

// A file whose name is as long as a folder takes (255 bytes) is saved, copied and linked as any
// other: the temporary file's name keeps ".tmp<process>@<machine>.<n>" and the file's name cut short before
// it to fit (never inside a UTF-8 character), with a digest of the whole name after the cut. Such a
// temporary left by a killed save is removed at the next save of the file; one of a process still
// running, and a whole name's of another file, stay.
TEST(SettingsWrites, AFileOfTheLongestNameIsWrittenThroughATemporaryNameThatFits) {
  namespace fs = std::filesystem;
  TempDir dir;
  const pid_t ended = endedProcess();
  std::string accented;
  for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";
  for (const std::string& name : {std::string(251, 'S') + ".ini", std::string(244, 'S') + ".ini", accented + "x.ini"}) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    const std::string path = (dir.path() / name).string();
    // The temporary name of path: the whole name and the tail where they fit, else a beginning of
    // the name of whole characters, "~", 12 hex digits and the tail.
    const auto temporary = [&](pid_t pid, unsigned n) {
      const std::string tail = ".tmp" + std::to_string(pid) + "@" + platform::thisMachine() + "." + std::to_string(n);
      const std::string made = fs::path(platform::temporaryName(path, pid, n)).filename().string();
      if (name.size() + tail.size() <= 255) {
        EXPECT_EQ(made, name + tail);
        return made;
      }
      EXPECT_LE(made.size(), 255u);
      EXPECT_GE(made.size(), 253u);  // a cut before a two-byte character may leave one byte unused
      const size_t cut = made.size() - tail.size() - 13;
      EXPECT_EQ(made.substr(0, cut), name.substr(0, cut));
      EXPECT_NE(static_cast<unsigned char>(name[cut]) & 0xC0, 0x80u) << "cut inside a character";
      EXPECT_EQ(made[cut], '~');
      EXPECT_EQ(made.find_first_not_of("0123456789abcdef", cut + 1), cut + 13);
      EXPECT_EQ(made.substr(cut + 13), tail);
      return made;
    };
    const std::string left = temporary(ended, 0), atWork = temporary(::getppid(), 1);
    const std::string other = "other.ini.tmp" + std::to_string(ended) + ".0";
    for (const std::string& n : {left, atWork, other}) dir.write(n, "half");
    EXPECT_TRUE(platform::isTemporaryNameOf(temporary(::getpid(), 12), path));
    EXPECT_FALSE(platform::isTemporaryNameOf(other, path));
    // Names of the older form, cut alike, are still read as the file's.
    const std::string older = fs::path(platform::temporaryNameOn("", path, ended, 3)).filename().string();
    EXPECT_LE(older.size(), 255u);
    EXPECT_TRUE(platform::isTemporaryNameOf(older, path)) << older;

    ASSERT_TRUE(platform::writeFileAtomically(path, "[S]\r\nK=new\r\n")) << platform::lastWriteError();
    EXPECT_EQ(readFile(path), "[S]\r\nK=new\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / left));
    EXPECT_TRUE(fs::exists(dir.path() / atWork));
    EXPECT_TRUE(fs::exists(dir.path() / other));
    const std::string copy = (dir.path() / (name.substr(0, name.size() - 4) + ".cpy")).string();
    ASSERT_TRUE(platform::copyFileAtomically(path, copy)) << platform::lastWriteError();
    EXPECT_EQ(readFile(copy), "[S]\r\nK=new\r\n");
    const std::string link = (dir.path() / (name.substr(0, name.size() - 4) + ".lnk")).string();
    ASSERT_TRUE(platform::symlinkAtomically(path, link)) << platform::lastWriteError();
    EXPECT_EQ(fs::read_symlink(link).string(), path);
    for (const std::string& n : {atWork, other}) fs::remove(dir.path() / n);
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
  }
}

// Two names of 250-255 bytes that share their first 243 bytes: the temporary names of one are never
// those of the other, so the save of one leaves the other's temporary files (here ones its writers
// left: a killed process's, and one of this process's number from an earlier process) to the other
// file's own save.
TEST(SettingsWrites, TwoLongNamesThatBeginAlikeHaveTemporaryFilesOfTheirOwn) {
  namespace fs = std::filesystem;
  const std::string common(243, 'T');
  const std::pair<std::string, std::string> pairs[] = {{common + "-first.ini", common + "-second.ini"},
                                                       {common + "11111111.ini", common + "22222222.ini"}};
  const pid_t ended = endedProcess();
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(first.size());
    TempDir dir;
    const std::string a = (dir.path() / first).string(), b = (dir.path() / second).string();
    std::vector<std::string> leftOfB;
    for (const auto& [pid, n] : {std::pair<pid_t, unsigned>{ended, 0}, {::getpid(), 77}}) {
      const std::string ofA = platform::temporaryName(a, pid, n), ofB = platform::temporaryName(b, pid, n);
      EXPECT_NE(fs::path(ofA).filename(), fs::path(ofB).filename());
      EXPECT_TRUE(platform::isTemporaryNameOf(fs::path(ofB).filename(), b));
      EXPECT_FALSE(platform::isTemporaryNameOf(fs::path(ofB).filename(), a));
      EXPECT_FALSE(platform::isTemporaryNameOf(fs::path(ofA).filename(), b));
      dir.write(fs::path(ofB).filename(), "half");
      leftOfB.push_back(ofB);
    }
    ASSERT_TRUE(platform::writeFileAtomically(a, "[A]\r\n")) << platform::lastWriteError();
    for (const std::string& temp : leftOfB) EXPECT_TRUE(fs::exists(temp)) << temp;
    ASSERT_TRUE(platform::writeFileAtomically(b, "[B]\r\n")) << platform::lastWriteError();
    for (const std::string& temp : leftOfB) EXPECT_FALSE(fs::exists(temp)) << temp;
    EXPECT_EQ(readFile(a), "[A]\r\n");
    EXPECT_EQ(readFile(b), "[B]\r\n");
  }
}

// Two threads of one process save the same file at once, as the window and a run's thread save
// one station file: every save succeeds (neither takes the other's temporary file for one a killed
// save left) and the file is always one whole version.
TEST(SettingsWrites, SavesOfOneFileFromTwoThreadsAtOnceAllSucceed) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string path = (dir.path() / "Settings.ini").string();
  const struct {
    const char* name;
    std::function<bool(char thread, int n)> save;
  } writers[] = {{"whole file",
                  [&](char thread, int n) {
                    return platform::writeFileAtomically(
                        path, "[S]\r\n" + std::string(1, thread) + "=" + std::to_string(n) + "\r\n");
                  }},
                 {"ini", [&](char thread, int n) {
                    return platform::WritePrivateProfileString("S", std::string(1, thread).c_str(),
                                                               std::to_string(n).c_str(), path.c_str());
                  }}};
  constexpr int kSaves = 400;
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    std::atomic<int> failed{0};
    std::mutex firstErrorMutex;
    std::string firstError;
    auto saves = [&](char thread) {
      for (int n = 0; n < kSaves; ++n) {
        if (writer.save(thread, n)) continue;
        ++failed;
        std::lock_guard<std::mutex> lock(firstErrorMutex);
        if (firstError.empty()) firstError = platform::lastWriteError();
      }
    };
    std::thread a(saves, 'a'), b(saves, 'b');
    a.join();
    b.join();
    EXPECT_EQ(failed.load(), 0) << "of " << 2 * kSaves << " saves; the first: " << firstError;
    const std::string last = readFile(path);
    EXPECT_TRUE(last.find("a=" + std::to_string(kSaves - 1) + "\r\n") != std::string::npos ||
                last.find("b=" + std::to_string(kSaves - 1) + "\r\n") != std::string::npos)
        << last;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// A settings file may be a symbolic link into another folder (a shared station folder, say): a save
// writes the file the link leads to and leaves the link in place.
TEST(SettingsWrites, ALinkStaysALinkAndItsTargetGetsTheContent) {
  namespace fs = std::filesystem;
  TempDir dir;
  std::string registryLink = (dir.path() / "home" / "registry").string();
  EnvScope registry("TALVIR_REGISTRY_FILE", registryLink);
  for (const Writer& w : settingsWriters(dir.path() / "home", registryLink)) {
    SCOPED_TRACE(w.name);
    const std::string fileName = fs::path(w.path).filename().string();
    const fs::path target = dir.write("shared/" + fileName, w.content);
    fs::create_directories(dir.path() / "home");
    // A relative link, resolved from the link's own folder.
    fs::create_symlink(fs::path("..") / "shared" / fileName, w.path);
    ASSERT_TRUE(w.write(w.path)) << platform::lastWriteError();
    EXPECT_TRUE(fs::is_symlink(w.path));
    EXPECT_EQ(fs::read_symlink(w.path), fs::path("..") / "shared" / fileName);
    EXPECT_NE(readFile(target).find("new"), std::string::npos) << readFile(target);
    for (const char* folder : {"home", "shared"})
      for (const auto& entry : fs::directory_iterator(dir.path() / folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// The name of the temporary file a write goes through, seen from the write call.
struct TemporaryName {
  static inline std::string seen;
  static ssize_t write(int fd, const void* data, size_t size) {
    seen = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
    return ::write(fd, data, size);
  }
};

// Someone who may write the station's folder places links at the temporary names the next saves
// would take, leading to a file of theirs elsewhere: no save follows them. The outside file keeps
// its content and permissions, the settings file stays a regular file with its own permissions.
TEST(SettingsWrites, ALinkPlacedAtTheTemporaryNameIsNeverFollowed) {
  namespace fs = std::filesystem;
  TempDir dir;
  std::string registryFile = (dir.path() / "station" / "registry").string();
  EnvScope registry("TALVIR_REGISTRY_FILE", registryFile);
  const fs::path outside = dir.write("elsewhere/secret", "outside");
  ASSERT_EQ(::chmod(outside.c_str(), 0600), 0);
  for (const Writer& w : settingsWriters(dir.path() / "station", registryFile)) {
    SCOPED_TRACE(w.name);
    dir.write("station/" + fs::path(w.path).filename().string(), w.content);
    ASSERT_EQ(::chmod(w.path.c_str(), 0640), 0);
    // The number of the temporary name a save takes, learned from a save of another file.
    {
      WriteCallScope scope(&TemporaryName::write);
      ASSERT_TRUE(platform::writeFileAtomically((dir.path() / "probe").string(), "probe"));
    }
    const std::string probe = TemporaryName::seen;
    const size_t dot = probe.rfind('.');
    ASSERT_NE(dot, std::string::npos) << probe;
    const unsigned next = static_cast<unsigned>(std::stoul(probe.substr(dot + 1))) + 1;
    std::vector<fs::path> planted;
    for (unsigned n = next; n < next + 3; ++n) {
      planted.push_back(platform::temporaryName(w.path, ::getpid(), n));
      fs::create_symlink(outside, planted.back());
    }

    ASSERT_TRUE(w.write(w.path)) << platform::lastWriteError();
    EXPECT_EQ(readFile(outside), "outside");
    EXPECT_EQ(fs::status(outside).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_FALSE(fs::is_symlink(w.path));
    EXPECT_NE(readFile(w.path).find("new"), std::string::npos) << readFile(w.path);
    EXPECT_EQ(fs::status(w.path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    for (const fs::path& link : planted) fs::remove(link);
  }
  // A new file gets the permissions the umask leaves, as any created file.
  const mode_t saved = ::umask(027);
  const bool written = platform::writeFileAtomically((dir.path() / "station" / "new.ini").string(), "[S]\r\n");
  ::umask(saved);
  ASSERT_TRUE(written);
  EXPECT_EQ(fs::status(dir.path() / "station" / "new.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(SettingsWrites, ADanglingOrLoopingLinkIsAnErrorAndNothingChanges) {
  namespace fs = std::filesystem;
  TempDir dir;
  struct Case {
    const char* name;
    fs::path leadsTo;
    int error;
    const char* why;
  } cases[] = {
      {"dangling", "gone/s.ini", ENOENT, "symbolic link to a file that cannot be reached"},
      {"looping", "other", ELOOP, "symbolic link that loops"},
  };
  fs::create_symlink("s.ini", dir.path() / "other");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path link = dir.path() / "s.ini";
    fs::remove(link);
    fs::create_symlink(c.leadsTo, link);
    errno = 0;
    EXPECT_FALSE(platform::writeFileAtomically(link.string(), "new"));
    EXPECT_EQ(errno, c.error);
    EXPECT_NE(platform::lastWriteError().find(link.string() + ": it is a " + c.why), std::string::npos)
        << platform::lastWriteError();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.leadsTo);
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) ++entries, (void)entry;
    EXPECT_EQ(entries, 2u);  // the two links, no temporary file
  }
  // The INI writer reports the dangling link the same way and creates no file behind it.
  const fs::path link = dir.path() / "s.ini";
  fs::remove(link);
  fs::create_symlink("gone/s.ini", link);
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "V", link.c_str()));
  EXPECT_NE(platform::lastWriteError().find("symbolic link to a file that cannot be reached"), std::string::npos)
      << platform::lastWriteError();
  EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
