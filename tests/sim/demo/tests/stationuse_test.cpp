// Whether a demonstration station's Talvir3 runs, asked at the lock its program folder's running
// programs hold: stand-ins that hold it as Talvir3 does, started from the station by any name, from
// another station, killed, or while a start refreshes the station.
#include "stationuse.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "demostation.h"
#include "tests/sim/demo/tests/snapshot.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using demotest::snapshot;

// A stand-in Talvir3 started as program (a copy of the lock holder or a link to one) from folder;
// it ends when the scope does (its standard input closed, killed when it does not end).
class Holder {
 public:
  Holder(const fs::path& program, const fs::path& folder, const std::vector<std::string>& options = {}) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (rc != 0) pid_ = 0;
  }
  ~Holder() {
    ::close(input_);
    ::close(output_);
    if (pid_ <= 0) return;
    for (int waited = 0; waited < 10000; waited += 10) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      ::usleep(10000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // Whether it says it holds its folder within the time.
  bool holding(int timeoutMs = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (said_.find("holding\n") == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[64];
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) return false;
      said_.append(buffer, static_cast<size_t>(got));
    }
    return true;
  }

  // Whether it ends within the time (its output then all in said()).
  bool endsWithin(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[256];
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) break;
      said_.append(buffer, static_cast<size_t>(got));
    }
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
    return true;
  }
  const std::string& said() const { return said_; }

  // Killed; returns once it has ended, before it is reaped (its process still exists).
  void killAndLeaveUnreaped() {
    ::kill(pid_, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  }

 private:
  pid_t pid_ = 0;
  int input_ = -1, output_ = -1;
  std::string said_;
};

// A finished station whose Talvir3 is the lock holder, beside a stage with a newer program.
struct Station {
  Station() {
    // Any user may reach the station, as a station that several users run.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    dir.write("stage/Talvir3", "new program");
    fs::permissions(dir.path() / "stage/Talvir3", fs::perms::owner_all);
    demo::writeStation(folder, demo::Setup{});
    fs::copy_file(LOCK_HOLDER, folder / "Talvir3");
    { const demo::StationLock unused(folder); }  // the lock file any start makes
  }
  testsupport::TempDir dir;
  const fs::path root = fs::canonical(dir.path());
  const fs::path folder = root / "station";
  const fs::path stage = root / "stage";
};

// Another user's uid, for what a station's other users may do.
constexpr uid_t kOtherUser = 65534;

// Whether this test may act as another user (it runs as root).
bool mayBeAnotherUser() { return ::geteuid() == 0; }

// The words that start a program as the other user.
std::vector<std::string> asTheOtherUser() {
  const std::string id = std::to_string(kOtherUser);
  return {"--reuid=" + id, "--regid=" + id, "--clear-groups"};
}

// What call returns, run in a child process of its own (as user when that is not 0), or "no end
// within N ms" when it has not ended by then (the child killed): a call that would wait for ever
// fails the test instead of hanging it.
std::string inAChild(const std::function<std::string()>& call, uid_t user = 0, int timeoutMs = 10000) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(1);
    const std::string result = call();
    [[maybe_unused]] const ssize_t written = ::write(out[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string result;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool ended = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd ready{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[512];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got <= 0) {
      ended = true;
      break;
    }
    result.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  if (!ended) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return ended ? result : "no end within " + std::to_string(timeoutMs) + " ms";
}

std::string inUse(const fs::path& station, const std::string& by) {
  return station.string() + " is in use: " + by + "; its files are left as they are.";
}

// What a start does with the station: nothing ("") or what it said when it refused.
std::string startRefusal(const Station& station, bool fresh) {
  try {
    const demo::StationLock lock(station.folder);
    demo::prepareStation(station.stage, station.folder, demo::Setup{}, fresh);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// The station's Talvir3 runs, however it was started: a start, plain or afresh, refuses, says that
// its Talvir3 runs, and changes no file of the station.
TEST(StationUse, AStartRefusesAStationWhoseTalvir3RunsByAnyNameAndChangesNoFile) {
  struct Case {
    const char* what;
    fs::path program;  // relative to the test's folder
    const char* folder;
    bool replaced;  // its program file replaced by another since it started
  } cases[] = {
      {"by its full name", "station/Talvir3", "", false},
      {"by its name in the station folder", "./Talvir3", "station", false},
      {"through a link of another name in another folder", "bin/talvir", "", false},
      {"its program file replaced since it started", "station/Talvir3", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Station station;
    fs::create_directories(station.root / "bin");
    fs::create_symlink(station.folder / "Talvir3", station.root / "bin/talvir");
    const fs::path program =
        c.program.is_absolute() || c.program.string().starts_with("./") ? c.program : station.root / c.program;
    Holder talvir3(program, station.root / c.folder);
    ASSERT_TRUE(talvir3.holding());
    if (c.replaced) {
      station.dir.write("station/Talvir3.new", "replaced");
      fs::rename(station.folder / "Talvir3.new", station.folder / "Talvir3");
    }
    const std::map<std::string, std::string> before = snapshot(station.folder);
    const std::string programBytes = testsupport::readFile(station.folder / "Talvir3");
    EXPECT_TRUE(demo::programRuns(station.folder));
    for (const bool fresh : {false, true}) {
      const std::string refusal = startRefusal(station, fresh);
      EXPECT_NE(refusal.find(inUse(station.folder, "its Talvir3 is running")), std::string::npos)
          << (fresh ? "afresh: " : "plain: ") << refusal;
    }
    // Past the start's lock (a start that holds it and was not told): making the station ready
    // refuses the same way.
    try {
      demo::prepareStation(station.stage, station.folder, demo::Setup{}, true);
      ADD_FAILURE() << "the station was made ready afresh";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(inUse(station.folder, "its Talvir3 is running")), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(snapshot(station.folder), before);
    EXPECT_EQ(testsupport::readFile(station.folder / "Talvir3"), programBytes);
  }
}

// Another station's Talvir3, and one whose program and working folder cannot be read, started by
// the bare name the other station's folder gives it: neither holds this station, which starts and
// gets the stage's program.
TEST(StationUse, AnotherStationsTalvir3RefusesNoStart) {
  Station station;
  fs::create_directories(station.root / "other");
  fs::copy_file(LOCK_HOLDER, station.root / "other/Talvir3");
  Holder other(station.root / "other/Talvir3", station.root / "other");
  Holder unreadable("./Talvir3", station.root / "other", {"--unreadable"});
  ASSERT_TRUE(other.holding());
  ASSERT_TRUE(unreadable.holding());
  EXPECT_FALSE(demo::programRuns(station.folder));
  EXPECT_EQ(startRefusal(station, false), "");
  EXPECT_EQ(testsupport::readFile(station.folder / "Talvir3"), "new program");
}

// A Talvir3 killed lets go of its station at once, before anything has reaped it: the next start
// makes the station ready.
TEST(StationUse, AKilledTalvir3LetsGoOfItsStation) {
  Station station;
  Holder talvir3(station.folder / "Talvir3", station.folder);
  ASSERT_TRUE(talvir3.holding());
  ASSERT_TRUE(demo::programRuns(station.folder));
  talvir3.killAndLeaveUnreaped();
  EXPECT_FALSE(demo::programRuns(station.folder));
  EXPECT_EQ(startRefusal(station, false), "");
  EXPECT_EQ(testsupport::readFile(station.folder / "Talvir3"), "new program");
}

// A Talvir3 started while a start replaces the station's files waits until the start has made the
// station ready, and a second start meanwhile is told that another start is making it ready.
TEST(StationUse, ATalvir3StartedDuringARefreshWaitsForIt) {
  Station station;
  {
    const demo::StationLock first(station.folder);
    platform::FolderLock refresh = demo::holdForRefresh(station.folder);
    ASSERT_TRUE(refresh.held());
    Holder talvir3(station.folder / "Talvir3", station.folder);
    EXPECT_FALSE(talvir3.holding(500));
    std::string error;
    EXPECT_EQ(platform::FolderLock::use(station.folder, &error), platform::FolderLock::Use::Refreshing) << error;
    EXPECT_NE(startRefusal(station, false).find(inUse(station.folder, "another start is making it ready")),
              std::string::npos);
    try {
      (void)demo::holdForRefresh(station.folder);
      ADD_FAILURE() << "a second refresh held the station";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(inUse(station.folder, "another start is making it ready")),
                std::string::npos)
          << e.what();
    }
    refresh = platform::FolderLock();
    EXPECT_TRUE(talvir3.holding());
    EXPECT_TRUE(demo::programRuns(station.folder));
    // The first start, its station ready and its Talvir3 running, is what the second is told of.
    EXPECT_NE(startRefusal(station, false).find(inUse(station.folder, "its Talvir3 is running")), std::string::npos);
  }
  EXPECT_FALSE(demo::programRuns(station.folder));
}

// A refresh keeps the station's lock file, whatever the stage holds (a Talvir3 run from the stage
// leaves a lock file of its own there): a Talvir3 that opened it to wait for the refresh holds the
// file that later starts ask.
TEST(StationUse, ARefreshKeepsTheStationsLockFile) {
  struct Case {
    const char* what;
    bool fresh;
    bool halfMade;  // the station's marker is missing
  } cases[] = {
      {"afresh", true, false},
      {"a station left half made", false, true},
      {"a finished station", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Station station;
    station.dir.write("stage/" + std::string(platform::kProgramFolderLock), "");
    if (c.halfMade) fs::remove(station.folder / demo::kStationMarker);
    const fs::path lock = station.folder / platform::kProgramFolderLock;
    std::string error;
    ASSERT_EQ(platform::FolderLock::use(station.folder, &error), platform::FolderLock::Use::Free) << error;
    const auto inode = [&] {
      struct stat st {};
      return ::lstat(lock.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t before = inode();
    ASSERT_NE(before, 0u);
    EXPECT_EQ(startRefusal(station, c.fresh), "");
    EXPECT_EQ(testsupport::readFile(station.folder / "Talvir3"), "new program");
    EXPECT_EQ(inode(), before);
  }
}

// Whatever the station holds under a lock file's name that is not a plain file, the start and
// the station's Talvir3 neither wait on it nor follow it: the start refuses at once, naming the
// file and what it is, and changes nothing; Talvir3 (the stand-in) ends at once saying why it
// cannot hold its folder.
TEST(StationUse, ALockFileThatIsNoPlainFileRefusesTheStartAtOnceAndChangesNothing) {
  struct Kind {
    const char* what;
    std::function<bool(const fs::path& at, const fs::path& elsewhere)> make;  // false: not made here
  } kinds[] = {
      {"a named pipe", [](const fs::path& at, const fs::path&) { return ::mkfifo(at.c_str(), 0644) == 0; }},
      {"a symbolic link",
       [](const fs::path& at, const fs::path& elsewhere) {
         std::ofstream(elsewhere / "plain").put('\n');
         fs::create_symlink(elsewhere / "plain", at);
         return true;
       }},
      {"a symbolic link to a named pipe",
       [](const fs::path& at, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "pipe", at);
         return ::mkfifo((elsewhere / "pipe").c_str(), 0644) == 0;
       }},
      {"a folder", [](const fs::path& at, const fs::path&) { return fs::create_directory(at); }},
      {"a socket",
       [](const fs::path& at, const fs::path&) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", at.c_str());
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound;
       }},
      {"a character device",
       [](const fs::path& at, const fs::path&) { return ::mknod(at.c_str(), S_IFCHR | 0644, ::makedev(1, 3)) == 0; }},
      // A private file of the station's owner under a second name: its mode stays the owner's.
      {"a file with 2 hard links",
       [](const fs::path& at, const fs::path& elsewhere) {
         std::ofstream(elsewhere / "private").put('\n');
         fs::permissions(elsewhere / "private", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_hard_link(elsewhere / "private", at);
         return true;
       }},
  };
  for (const Kind& kind : kinds) {
    for (const char* lock : {platform::kProgramFolderLock, demo::kStationLock}) {
      SCOPED_TRACE(std::string(kind.what) + " at " + lock);
      Station station;
      const fs::path at = station.folder / lock;
      fs::remove(at);
      fs::create_directories(station.root / "elsewhere");
      if (!kind.make(at, station.root / "elsewhere")) {
        std::printf("%s cannot be made here (%s): not tried\n", kind.what, std::strerror(errno));
        continue;
      }
      const std::string is = std::string(kind.what).starts_with("a symbolic link") ? "a symbolic link" : kind.what;
      const std::string refused =
          at.string() + " is " + is +
          (is.starts_with("a file with") ? ", not a plain file of its own" : ", not a plain file");
      const std::map<std::string, std::string> before = snapshot(station.folder);
      const std::string refusal = inAChild([&] { return startRefusal(station, false); });
      EXPECT_NE(refusal.find(refused), std::string::npos) << refusal;
      EXPECT_NE(refusal.find("left as"), std::string::npos) << refusal;
      if (lock == std::string(platform::kProgramFolderLock)) {
        EXPECT_EQ(refusal, demo::cannotAskMessage(station.folder, refused));
        Holder talvir3(station.folder / "Talvir3", station.folder);
        ASSERT_TRUE(talvir3.endsWithin(10000)) << "the stand-in Talvir3 waits on " << kind.what;
        EXPECT_EQ(talvir3.said(), "talvir-lockholder: " + refused + "\n");
      }
      EXPECT_EQ(snapshot(station.folder), before);
      struct stat st {};
      if (::stat((station.root / "elsewhere/private").c_str(), &st) == 0) {
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "mode " << std::oct << (st.st_mode & 07777);
      }
    }
  }
}

// Under a umask that lets no other user read a new file, a start makes both lock files readable by
// every user (and mends one that a start before made unreadable): another user's Talvir3 (the
// stand-in, run as that user) holds the station, and the start sees it run.
TEST(StationUse, TheLockFilesAreReadableByEveryUserWhateverTheUmask) {
  for (const bool madeBefore : {false, true}) {
    SCOPED_TRACE(madeBefore ? "made unreadable by a start before" : "made by the start");
    Station station;
    const fs::path locks[] = {station.folder / platform::kProgramFolderLock, station.folder / demo::kStationLock};
    const mode_t umask = ::umask(077);
    for (const fs::path& lock : locks) {
      fs::remove(lock);
      if (madeBefore) std::ofstream(lock).put('\n');
    }
    const std::string refusal = startRefusal(station, false);
    ::umask(umask);
    ASSERT_EQ(refusal, "");
    for (const fs::path& lock : locks) {
      struct stat st {};
      ASSERT_EQ(::stat(lock.c_str(), &st), 0) << lock;
      EXPECT_EQ(st.st_mode & 0444, 0444u) << lock << " mode " << std::oct << (st.st_mode & 07777);
    }
    if (!mayBeAnotherUser()) {
      std::printf("not root: the other user's start is not tried\n");
      continue;
    }
    std::vector<std::string> words = asTheOtherUser();
    words.push_back((station.folder / "Talvir3").string());
    fs::copy_file(LOCK_HOLDER, station.folder / "Talvir3", fs::copy_options::overwrite_existing);
    Holder otherUsers("/usr/bin/setpriv", station.folder, words);
    EXPECT_TRUE(otherUsers.holding()) << otherUsers.said();
    EXPECT_TRUE(demo::programRuns(station.folder));
  }
}

// A lock file another user may not read: that user's start refuses, saying it cannot tell whether
// the station's Talvir3 runs and why (it does not take the station as free), and that user's
// Talvir3 (the stand-in) says why it cannot hold its folder.
TEST(StationUse, AStartThatCannotOpenTheLockFileRefusesAndSaysWhy) {
  if (!mayBeAnotherUser()) {
    std::printf("not root: no other user to start as\n");
    return;
  }
  Station station;
  const fs::path lock = station.folder / platform::kProgramFolderLock;
  fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write);
  const std::map<std::string, std::string> before = snapshot(station.folder);
  const std::string denied = "cannot open " + lock.string() + ": Permission denied";
  EXPECT_EQ(inAChild([&] { return startRefusal(station, false); }, kOtherUser),
            demo::cannotAskMessage(station.folder, denied));
  std::vector<std::string> words = asTheOtherUser();
  words.push_back((station.folder / "Talvir3").string());
  Holder otherUsers("/usr/bin/setpriv", station.folder, words);
  ASSERT_TRUE(otherUsers.endsWithin(10000));
  EXPECT_EQ(otherUsers.said(), "talvir-lockholder: " + denied + "\n");
  EXPECT_EQ(snapshot(station.folder), before);
}

}  // namespace
