/*
 * Exercises a registry of keys and typed values kept in one text file, by changing it through the
 * platform calls and reading the result back through them. The fixture points an environment
 * variable at a file in a temporary folder, so the tests share no stored values. Failure cases
 * look at errno and the last write error straight after the refused change, then at the file
 * itself. The last two tests fork: one has two processes write at once, the other has a child hold
 * the lock file while the parent's change waits in a pumped window scope.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/profile/atomicfile.h"
#include "platform/waits/onewait.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"
#include "tests/support/waitscale.h"
#include "tests/support/windowthread.h"

namespace {

using testsupport::EnvScope;
using testsupport::TempDir;

// Points the registry at a file of a temporary folder for the test's lifetime.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer leads into the environment, so its text is copied before setenv replaces the
    // variable.
    const char* old = std::getenv("TALVIR_REGISTRY_FILE");
    if (old) saved_ = old;
    // Kept apart from the text so that TearDown can tell a variable that was unset from one that
    // was set but empty.
    hadOld_ = old != nullptr;
    // The folder "cfg" is not created here, so the first change of a test also has to make the
    // missing folder.
    file_ = (dir_.path() / "cfg" / "registry").string();
    setenv("TALVIR_REGISTRY_FILE", file_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_)
      setenv("TALVIR_REGISTRY_FILE", saved_.c_str(), 1);
    else
      unsetenv("TALVIR_REGISTRY_FILE");
    // The application key is process-wide state and one test changes it; without this line, later
    // tests in the same process would look below the wrong key.
    platform::setAppProfileKey("Software\\Kestrova GmbH\\Talvir3");
  }
  TempDir dir_;
  std::string file_, saved_;
  bool hadOld_ = false;
};

TEST_F(RegistryTest, StoresTypedValuesUnderCaseInsensitiveKeys) {
  EXPECT_EQ(platform::registryFilePath(), file_);
  const std::string key = "Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS";
  // A quote, a backslash, a line break, a control byte and a byte that is not valid UTF-8 on its
  // own: each could spoil a quoted value in a file read line by line unless it is escaped.
  std::string awkward = "quote\" back\\slash\nline\x01 \xA7";
  // The length is passed because the first byte is zero; without it the string would end up empty.
  std::string bytes("\x00\xff\x10", 3);
  ASSERT_TRUE(platform::regSetDword(key, "ConnectionActive", 2));
  ASSERT_TRUE(platform::regSetString(key, "VIF3", awkward));
  ASSERT_TRUE(platform::regSetBinary(key, "Blob", bytes));

  auto dword = platform::regGetValue("software\\KESTROVA GMBH\\talvir3\\velmora_settings", "connectionactive");
  ASSERT_TRUE(dword);
  EXPECT_EQ(dword->type, platform::RegType::Dword);
  EXPECT_EQ(dword->dword, 2u);
  auto text = platform::regGetValue(key, "vif3");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->type, platform::RegType::String);
  EXPECT_EQ(text->data, awkward);
  auto blob = platform::regGetValue(key, "Blob");
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->type, platform::RegType::Binary);
  EXPECT_EQ(blob->data, bytes);
  EXPECT_FALSE(platform::regGetValue(key, "Missing"));

  // Overwriting changes type and value in place; names keep their first spelling and order.
  ASSERT_TRUE(platform::regSetString(key, "CONNECTIONACTIVE", "x"));
  EXPECT_EQ(platform::regGetValue(key, "ConnectionActive")->type, platform::RegType::String);
  EXPECT_EQ(platform::regValueNames(key), (std::vector<std::string>{"ConnectionActive", "VIF3", "Blob"}));
}

TEST_F(RegistryTest, KeysFormAHierarchy) {
  ASSERT_TRUE(platform::regSetDword("A\\B\\C", "v", 1));
  // The lower-case "b" must land in the existing B. A second key here would show up in the list of
  // A's subkeys below.
  ASSERT_TRUE(platform::regSetDword("A\\b\\D", "v", 2));
  ASSERT_TRUE(platform::regCreateKey("A\\E"));
  // No call created "A" by itself: setting a value in A\B\C brings its parent keys into being.
  EXPECT_TRUE(platform::regKeyExists("a"));
  EXPECT_TRUE(platform::regKeyExists("A\\B"));
  EXPECT_FALSE(platform::regKeyExists("A\\X"));
  // Just the direct children are listed, so C and D do not appear at this level.
  EXPECT_EQ(platform::regSubKeys("A"), (std::vector<std::string>{"B", "E"}));
  EXPECT_EQ(platform::regSubKeys("A\\B"), (std::vector<std::string>{"C", "D"}));

  ASSERT_TRUE(platform::regDeleteValue("A\\B\\C", "V"));
  EXPECT_FALSE(platform::regGetValue("A\\B\\C", "v"));
  // Deleting a key takes the whole branch with it, including D, which still holds a value.
  ASSERT_TRUE(platform::regDeleteKey("a\\b"));
  EXPECT_FALSE(platform::regKeyExists("A\\B"));
  EXPECT_FALSE(platform::regGetValue("A\\B\\D", "v"));
  EXPECT_TRUE(platform::regKeyExists("A\\E"));
  // A key whose name only starts like a deleted one stays.
  ASSERT_TRUE(platform::regSetDword("A\\BB", "v", 3));
  // A\B went away above, so this also shows that deleting a missing key counts as success, as does
  // deleting a value below a missing key at the end of the test.
  ASSERT_TRUE(platform::regDeleteKey("A\\B"));
  EXPECT_TRUE(platform::regGetValue("A\\BB", "v"));
  EXPECT_TRUE(platform::regDeleteValue("No\\Such", "v"));
}

TEST_F(RegistryTest, AppProfileUsesSectionsBelowTheApplicationKey) {
  EXPECT_EQ(platform::appGetProfileInt("ListCtrl", "1000", 7), 7u);
  EXPECT_EQ(platform::appGetProfileString("VELMORA_SETTINGS", "VIF1", "none"), "none");
  ASSERT_TRUE(platform::appWriteProfileInt("VELMORA_SETTINGS", "ConnectionActive", -1));
  ASSERT_TRUE(platform::appWriteProfileString("VELMORA_SETTINGS", "VIF1", "COM2:"));
  ASSERT_TRUE(platform::appWriteProfileBinary("ListCtrl", "1000", std::string("\x01\x02", 2)));
  // The number comes back unsigned, and the cast turns it into -1 again.
  EXPECT_EQ(static_cast<int>(platform::appGetProfileInt("VELMORA_SETTINGS", "ConnectionActive", 0)), -1);
  EXPECT_EQ(platform::regGetValue("Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS", "VIF1")->data, "COM2:");
  EXPECT_EQ(*platform::appGetProfileBinary("ListCtrl", "1000"), std::string("\x01\x02", 2));
  // A value of another type reads as missing.
  EXPECT_EQ(platform::appGetProfileString("VELMORA_SETTINGS", "ConnectionActive", "d"), "d");
  // The new key applies to the next call: the same section and name are now looked up below
  // Software\Other, where nothing was written.
  platform::setAppProfileKey("Software\\Other");
  EXPECT_EQ(platform::appGetProfileString("VELMORA_SETTINGS", "VIF1", "none"), "none");
}

TEST_F(RegistryTest, DefaultLocationFollowsTheUsersConfigurationFolder) {
  // The override has to go first, as it would win over the folders tested here. From now on the
  // test asks for paths and writes nothing, since a write could land in the account's real
  // configuration.
  unsetenv("TALVIR_REGISTRY_FILE");
  EnvScope home("HOME", std::nullopt);
  {
    EnvScope xdg("XDG_CONFIG_HOME", "/some/config");
    EXPECT_EQ(platform::registryFilePath(), "/some/config/talvir/registry");
  }
  // Stays in force to the end of the test, so the two remaining cases cannot take their path from
  // XDG_CONFIG_HOME.
  EnvScope xdg("XDG_CONFIG_HOME", std::nullopt);
  {
    EnvScope someHome("HOME", "/some/home");
    EXPECT_EQ(platform::registryFilePath(), "/some/home/.config/talvir/registry");
  }
  // Without HOME the account's home folder comes from the password database.
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(platform::registryFilePath(), std::string(account->pw_dir) + "/.config/talvir/registry");
}

TEST_F(RegistryTest, AFileThatCannotBeReadOrParsedIsNeverReplaced) {
  const std::string good = "; per-user registry\n[K]\n\"a\"=dword:00000001\n";
  struct Case {
    const char* name;
    std::string content;  // "" for a link to itself: there, but no file can be opened
    int error;
    const char* why;
  } cases[] = {
      {"unreadable", "", ELOOP, "exists but cannot be read"},
      {"foreign line", good + "garbage\n", EBADMSG, "line 4"},
      {"value before any key", "\"a\"=dword:00000001\n" + good, EBADMSG, "line 1"},
      {"value cut short", good + "\"b\"=str:\"no end\n", EBADMSG, "line 4"},
      {"bad number", good + "\"b\"=dword:12x\n", EBADMSG, "line 4"},
      {"bad bytes", good + "\"b\"=hex:01,f\n", EBADMSG, "line 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
    // Takes away the previous case's entry. For the link to itself, remove deletes the link
    // without following it, and the next case can then write a plain file under the name.
    std::filesystem::remove(file_);
    if (c.content.empty())
      std::filesystem::create_symlink("registry", file_);
    else
      dir_.write("cfg/registry", c.content);
    // Cleared so that a value left by an earlier call cannot pass for the error of this change.
    errno = 0;
    EXPECT_FALSE(platform::regSetDword("K", "b", 2));
    EXPECT_EQ(errno, c.error);
    EXPECT_NE(platform::lastWriteError().find(file_), std::string::npos) << platform::lastWriteError();
    EXPECT_NE(platform::lastWriteError().find(c.why), std::string::npos) << platform::lastWriteError();
    EXPECT_FALSE(platform::regDeleteKey("K"));
    if (c.content.empty()) {
      EXPECT_TRUE(std::filesystem::is_symlink(file_));
    } else {
      // Compared after both refused changes, so neither the set nor the delete may have touched a
      // byte, the bad line included.
      EXPECT_EQ(testsupport::readFile(file_), c.content);
      // Reading takes what it understands.
      ASSERT_TRUE(platform::regGetValue("K", "a"));
      EXPECT_EQ(platform::regGetValue("K", "a")->dword, 1u);
    }
  }
}

// Both processes change the same file under different keys. If one read the file, and the other
// wrote before the first had written back, that other value would vanish and a count below would
// fall short of 60.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 60;
  ASSERT_TRUE(platform::regCreateKey("Shared"));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = true;
    // The call stands before "&& ok", so the remaining writes still run after one has failed.
    for (int i = 0; i < kWrites; ++i) ok = platform::regSetDword("Shared\\Child", "v" + std::to_string(i), i) && ok;
    // Leaves without running the parent's test clean-up a second time; the exit status is how a
    // failed write reaches the parent.
    _exit(ok ? 0 : 1);
  }
  for (int i = 0; i < kWrites; ++i) EXPECT_TRUE(platform::regSetDword("Shared\\Parent", "v" + std::to_string(i), i));
  int status = 0;
  // The child must be finished before the values are counted, or its last writes could still be on
  // their way.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(platform::regValueNames("Shared\\Parent").size(), static_cast<size_t>(kWrites));
  EXPECT_EQ(platform::regValueNames("Shared\\Child").size(), static_cast<size_t>(kWrites));
  for (int i = 0; i < kWrites; ++i) {
    auto v = platform::regGetValue("Shared\\Child", "v" + std::to_string(i));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->dword, static_cast<uint32_t>(i));
  }
}

// Another process holds the registry's lock file: a change on the window's thread waits for it
// through the one wait (the window pumped) and at most its bound (5 s, here scaled to 1 s), then
// fails naming the file and the holder; a Stop ends the wait at once, and a lock released within the
// bound lets the change through.
TEST_F(RegistryTest, AChangeWaitsForALockHeldByAnotherProcessThroughTheOneWaitAndItsBound) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  // What happens about 100 ms into the wait: nothing, a Stop, or the holder letting the lock go.
  enum class Then { Hold, Stop, Release };
  struct Case {
    const char* name;
    Then then;
    bool written;
    int error;
    const char* says;
  };
  ASSERT_TRUE(platform::regCreateKey("Held"));
  testsupport::WaitScaleScope scale(0.2);
  for (const Case& c : {Case{"held", Then::Hold, false, ETIMEDOUT, "no change after waiting 1000 ms"},
                        Case{"stopped", Then::Stop, false, EINTR, "the wait for it was ended"},
                        Case{"released", Then::Release, true, 0, ""}}) {
    SCOPED_TRACE(c.name);
    // Two pipes keep the processes in step: through "held" the child reports that it has the lock,
    // and through "release" the parent lets it go.
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      ::close(held[0]);
      ::close(release[1]);
      // Opened after the fork, so the lock belongs to the child's own open file and goes away when
      // the child exits; no explicit unlock is needed.
      const int fd = ::open((file_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(1);
      char byte = 1;
      if (::write(held[1], &byte, 1) != 1) _exit(1);
      // Until the test lets it go, and at most 5 s: a change that waits without end cannot hold
      // the test.
      pollfd go{release[0], POLLIN, 0};
      ::poll(&go, 1, 5000);
      _exit(0);
    }
    ::close(held[1]);
    ::close(release[0]);
    char byte = 0;
    // The parent's copy of the write end is closed by now, so a child that fails before it has the
    // lock gives an end of file here, not an endless read.
    ASSERT_EQ(::read(held[0], &byte, 1), 1) << "the other process did not take the lock";
    ::close(held[0]);

    bool let = false;
    const Clock::time_point start = Clock::now();
    bool written;
    int error;
    int64_t longestGapMs;
    int pumps;
    {
      windowthread::Scope scope([&] {
        // Acts once, and not before 100 ms, so that the change is already waiting when the Stop or
        // the release comes.
        if (let || Clock::now() - start < milliseconds(100)) return;
        let = true;
        if (c.then == Then::Stop) windowthread::stopped = true;
        if (c.then == Then::Release) {
          const char go = 1;
          (void)!::write(release[1], &go, 1);
        }
      });
      errno = 0;
      written = platform::regSetString("Held", c.name, "value");
      // Taken before the calls that follow can change errno; the pump figures are likewise read
      // while the scope is still alive.
      error = errno;
      longestGapMs = windowthread::Scope::longestGapMs();
      pumps = windowthread::pumps;
    }
    const Clock::duration took = Clock::now() - start;
    ::close(release[1]);
    int status = 0;
    // Closing the last write end of "release" wakes the holder's poll, so it also ends promptly
    // where no byte was sent.
    ASSERT_EQ(waitpid(holder, &status, 0), holder);

    EXPECT_EQ(written, c.written);
    // The holder is gone by now, so this tells whether the change reached the file: a refused one
    // must leave no value behind.
    EXPECT_EQ(platform::regGetValue("Held", c.name).has_value(), c.written);
    EXPECT_LE(longestGapMs, 300) << "the wait held the window";
    EXPECT_GE(pumps, 2);
    if (c.then == Then::Hold) {
      // The scaled bound is 5000 ms x 0.2 = 1000 ms: giving up sooner would break it, and the 500
      // ms above it leave room for a slow machine.
      EXPECT_GE(took, milliseconds(1000));
      EXPECT_LT(took, milliseconds(1500));
    } else {
      // The Stop or release comes at about 100 ms, so staying below the 1000 ms bound shows that
      // it ended the wait, not the time-out.
      EXPECT_LT(took, milliseconds(1000)) << "the wait went on after the Stop or the release";
    }
    // The released case is left out, because errno has no meaning after a change that succeeded.
    if (!c.written) {
      EXPECT_EQ(error, c.error);
      const std::string why = platform::lastWriteError();
      // The process number must be that of the forked child, which shows that the message names
      // the real holder and not the waiting process.
      EXPECT_NE(why.find(file_ + ".lock is held by process " + std::to_string(holder) + " ("), std::string::npos)
          << why;
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
  }
}

}  // namespace
