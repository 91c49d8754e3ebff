// Settings and station files that are not regular files: a named pipe, a socket, a device or a
// folder where a file is expected, in place or behind a symbolic link. A save replaces none of
// them, a read never waits on a pipe nor reads a device, and a file written in place is opened
// without waiting on its name; a file too large to be a station's is not read whole. The only
// device used here is the null device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/profile/atomicfile.h"
#include "platform/profile/inplacefile.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/xml/xml.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;
using testsupport::TempDir;

void makeFifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path << ": " << std::strerror(errno);
}

void makeSocket(const fs::path& path) {
  fs::create_directories(path.parent_path());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path) << path;
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);
}

struct Identity {
  dev_t device;
  ino_t inode;
  mode_t mode;
  bool operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && mode == other.mode;
  }
};

Identity identityOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino, st.st_mode};
}

// The names in a folder that look like temporary files of a save.
std::vector<std::string> temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp") != std::string::npos)
      found.push_back(entry.path().filename().string());
  return found;
}

// What a call on another thread returned and the thread's account of a failure.
template <typename Value>
struct Outcome {
  Value value;
  int error;
  std::string readError, writeError;
};

// Runs call on a thread of its own. A call still blocked after a few seconds on the named pipe
// fifo fails the test and is set free until it returns: a reader's open and read by opening the
// pipe for writing and closing it again, a writer's open by holding the pipe open for reading and
// draining it.
enum class Side { Reads, Writes };
template <typename Value>
Outcome<Value> withoutWaitingOn(const fs::path& fifo, const std::function<Value()>& call, Side side = Side::Reads) {
  std::future<Outcome<Value>> result = std::async(std::launch::async, [&] {
    errno = 0;
    Value value = call();
    return Outcome<Value>{value, errno, platform::lastReadError(), platform::lastWriteError()};
  });
  if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << (side == Side::Reads ? "the call" : "the write") << " waits on the named pipe " << fifo;
    const int reader = side == Side::Writes ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    char sink[4096];
    while (result.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout) {
      if (side == Side::Writes) {
        while (reader >= 0 && ::read(reader, sink, sizeof sink) > 0) {
        }
        continue;
      }
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
    if (reader >= 0) ::close(reader);
  }
  return result.get();
}

// What stands where a file is expected, made in the test's folder.
struct Kind {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* text;  // how the refusal names it
};

std::vector<Kind> kinds() {
  return {
      {"named pipe", makeFifo, "a named pipe (FIFO), not a regular file"},
      {"socket", makeSocket, "a socket, not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directories(p); }, "a folder, not a regular file"},
  };
}

// The save of a settings file whose name is, or links to, something other than a regular file
// refuses, names the file and leaves the link and what it leads to as they were: the rename would
// otherwise have put a regular file in place of a pipe, a socket, or (for a station run as root) a
// device node of the system.
TEST(SettingsWrites, ANameThatIsOrLinksToNoRegularFileIsRefusedAndKept) {
  TempDir dir;
  const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> writers = {
      {"whole file", [](const std::string& p) { return platform::writeFileAtomically(p, "<r>new</r>"); }},
      {"xml", [](const std::string& p) {
         platform::xml::Document doc;
         return doc.loadText("<r>new</r>") && doc.save(p);
       }}};
  int n = 0;
  for (const Kind& kind : kinds()) {
    for (const bool linked : {false, true}) {
      for (const auto& [writer, write] : writers) {
        SCOPED_TRACE(std::string(kind.name) + (linked ? " behind a link, " : " in place, ") + writer);
        const fs::path station = dir.path() / ("station" + std::to_string(++n));
        const fs::path elsewhere = dir.path() / ("elsewhere" + std::to_string(n));
        fs::create_directories(station);
        const fs::path name = station / "Settings.xml";
        const fs::path thing = linked ? elsewhere / "thing" : name;
        kind.make(thing);
        if (linked) fs::create_symlink(thing, name);
        const Identity before = identityOf(thing);

        errno = 0;
        EXPECT_FALSE(write(name.string()));
        EXPECT_NE(errno, 0);
        const std::string error = platform::lastWriteError();
        EXPECT_NE(error.find("cannot write " + name.string() + ": it is "), std::string::npos) << error;
        EXPECT_NE(error.find(kind.text), std::string::npos) << error;
        if (linked) {
          EXPECT_NE(error.find("a symbolic link to " + thing.string()), std::string::npos) << error;
          EXPECT_TRUE(fs::is_symlink(name));
          EXPECT_EQ(fs::read_symlink(name), thing);
          EXPECT_TRUE(temporaries(elsewhere).empty());
        }
        EXPECT_TRUE(identityOf(thing) == before) << "replaced";
        EXPECT_TRUE(temporaries(station).empty());
      }
    }
  }
}

// Every reader of station files through the whole-file read: a name that is no regular file reads
// as unreadable at once, named in the error, and a writer that reads the file first refuses to
// replace it. A named pipe is neither waited on nor replaced.
TEST(WholeFileReads, ANameThatIsOrLinksToNoRegularFileIsUnreadableAtOnce) {
  TempDir dir;
  std::vector<Kind> cases = kinds();
  // Only read, never written: the system's null device, which a read through the old code took
  // for an empty file.
  cases.push_back({"character device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
                   "a character device, not a regular file"});
  int n = 0;
  for (const Kind& kind : cases) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (linked ? " behind a link" : " in place"));
      const fs::path folder = dir.path() / ("case" + std::to_string(++n));
      const fs::path name = folder / "station.ini";
      const fs::path thing = linked ? folder / "elsewhere" / "thing" : name;
      fs::create_directories(thing.parent_path());
      kind.make(thing);
      if (linked) fs::create_symlink(thing, name);
      const fs::path fifo = fs::is_fifo(fs::status(name)) ? name : fs::path();
      const fs::file_type thingType = fs::symlink_status(thing).type();
      const bool device = fs::is_character_file(fs::status(name));

      std::string bytes = "untouched";
      const Outcome<bool> read =
          withoutWaitingOn<bool>(fifo, [&] { return platform::readWholeFile(name.string(), bytes); });
      EXPECT_FALSE(read.value);
      EXPECT_EQ(bytes, "untouched");
      EXPECT_TRUE(read.error == EINVAL || read.error == EISDIR) << std::strerror(read.error);
      EXPECT_EQ(read.readError, "cannot read " + name.string() + ": it is " + kind.text);

      EXPECT_EQ(withoutWaitingOn<std::string>(fifo,
                                              [&] {
                                                char value[32] = {};
                                                platform::GetPrivateProfileString("S", "K", "default", value,
                                                                                  sizeof value, name.c_str());
                                                return std::string(value);
                                              })
                    .value,
                "default");
      // A device is never handed to a writer: were both guards gone, the save would replace it.
      if (!device) {
        const Outcome<bool> write = withoutWaitingOn<bool>(
            fifo, [&] { return platform::WritePrivateProfileString("S", "K", "new", name.c_str()); });
        EXPECT_FALSE(write.value);
        EXPECT_EQ(write.writeError,
                  name.string() + " exists but cannot be read (it is " + kind.text + "); it is kept as it is");
      }
      EXPECT_EQ(fs::is_symlink(name), linked || device);  // the device is only ever reached by a link
      EXPECT_EQ(fs::symlink_status(thing).type(), thingType);
      EXPECT_TRUE(temporaries(folder).empty());
    }
  }
}

// The registry's file is read the same way: a named pipe there neither holds up a read nor is
// replaced by a write.
TEST(WholeFileReads, ARegistryFileThatIsANamedPipeHoldsNothingUp) {
  TempDir dir;
  const fs::path file = dir.path() / "registry";
  makeFifo(file);
  EnvScope registry("TALVIR_REGISTRY_FILE", file.string());
  EXPECT_FALSE(withoutWaitingOn<bool>(file, [] { return platform::regGetValue("K", "n").has_value(); }).value);
  const Outcome<bool> write = withoutWaitingOn<bool>(file, [] { return platform::regSetString("K", "n", "new"); });
  EXPECT_FALSE(write.value);
  EXPECT_EQ(write.writeError,
            file.string() +
                " exists but cannot be read (it is a named pipe (FIFO), not a regular file); it is kept "
                "as it is");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file)));
}

// A file beyond the bound is not read (a sparse file: no room is taken on the disk); one of exactly
// the bound is read whole.
TEST(WholeFileReads, AFileIsReadWholeUpToTheBoundAndNoFurther) {
  TempDir dir;
  const fs::path file = dir.path() / "huge.txt";
  for (const size_t size : {platform::kWholeFileLimit + 1, platform::kWholeFileLimit}) {
    SCOPED_TRACE(size);
    { std::ofstream(file, std::ios::binary | std::ios::trunc); }
    fs::resize_file(file, size);
    std::string bytes;
    errno = 0;
    const bool read = platform::readWholeFile(file.string(), bytes);
    if (size > platform::kWholeFileLimit) {
      EXPECT_FALSE(read);
      EXPECT_EQ(errno, EFBIG);
      EXPECT_TRUE(bytes.empty());
      EXPECT_EQ(platform::lastReadError(),
                "cannot read " + file.string() + ": it holds more than the 256 MiB a file is read whole up to");
    } else {
      EXPECT_TRUE(read) << platform::lastReadError();
      EXPECT_EQ(bytes.size(), size);
    }
  }
}

// The file the read call below makes grow by a byte, before its first read.
const char* growingFile = nullptr;

ssize_t growingRead(int fd, void* data, size_t size) {
  if (growingFile != nullptr) {
    EXPECT_EQ(::truncate(growingFile, static_cast<off_t>(platform::kWholeFileLimit) + 1), 0);
    growingFile = nullptr;
  }
  return ::read(fd, data, size);
}

// A file of exactly the bound when it is opened (a sparse file) that grows past it while it is read
// is refused as a larger one is.
TEST(WholeFileReads, AFileThatGrowsPastTheBoundWhileItIsReadIsRefused) {
  TempDir dir;
  const fs::path file = dir.path() / "growing.txt";
  { std::ofstream(file, std::ios::binary); }
  fs::resize_file(file, platform::kWholeFileLimit);
  const std::string path = file.string();
  growingFile = path.c_str();
  platform::setReadCallForTest(growingRead);
  std::string bytes = "kept";
  errno = 0;
  const bool read = platform::readWholeFile(path, bytes);
  platform::setReadCallForTest(nullptr);
  EXPECT_EQ(growingFile, nullptr) << "the file was not read";
  EXPECT_EQ(fs::file_size(file), platform::kWholeFileLimit + 1);
  EXPECT_FALSE(read) << bytes.size() << " bytes read";
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(bytes == "kept") << "the " << bytes.size() << " bytes read were handed back";
  EXPECT_EQ(platform::lastReadError(),
            "cannot read " + path + ": it holds more than the 256 MiB a file is read whole up to");
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file written in place (a log appended to, a table or report rewritten): every name that is,
// or links to, something other than a regular file is refused at once, named with what it is, and
// left as it was; a regular file is appended to or emptied only once it is known to be one, a
// missing one is created; a device is written only by a writer that asks for devices.
TEST(InPlaceWrites, TheOpenerRefusesAnythingButARegularFileWithoutWaiting) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // what stands at the name (nothing when null)
    platform::InPlaceWrite how;
    const char* refusal;  // how the refusal tells it, or null when the open succeeds
    int error;
    const char* after;  // the file's bytes after "new" is written, for a regular file
  };
  auto withReader = [](const fs::path& p) { makeFifo(p); };
  auto regular = [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "old\n"; };
  auto linkTo = [](std::function<void(const fs::path&)> make) {
    return [make](const fs::path& p) {
      make(p.parent_path() / "elsewhere");
      fs::create_symlink(p.parent_path() / "elsewhere", p);
    };
  };
  auto nullDevice = [](const fs::path& p) { fs::create_symlink("/dev/null", p); };
  platform::InPlaceWrite append, empty, devices, appendDevices;
  append.append = true;
  devices.devices = true;
  appendDevices.append = appendDevices.devices = true;
  const std::vector<Case> cases = {
      {"named pipe", makeFifo, append, "a named pipe (FIFO), not a regular file", EINVAL, nullptr},
      {"named pipe, emptied", makeFifo, empty, "a named pipe (FIFO), not a regular file", EINVAL, nullptr},
      {"named pipe with a reader", withReader, append, "a named pipe (FIFO), not a regular file", EINVAL, nullptr},
      {"named pipe for a writer of devices", makeFifo, devices, "a named pipe (FIFO), not a regular file", EINVAL,
       nullptr},
      {"socket", makeSocket, append, "a socket, not a regular file", EINVAL, nullptr},
      {"socket for a writer of devices", makeSocket, appendDevices, "a socket, not a regular file", EINVAL, nullptr},
      {"folder", [](const fs::path& p) { fs::create_directories(p); }, empty, "a folder, not a regular file", EISDIR,
       nullptr},
      {"link to a named pipe", linkTo(makeFifo), append, "a named pipe (FIFO), not a regular file", EINVAL, nullptr},
      {"link to a folder", linkTo([](const fs::path& p) { fs::create_directories(p); }), devices,
       "a folder, not a regular file", EISDIR, nullptr},
      {"link to the null device", nullDevice, append, "a character device, not a regular file", EINVAL, nullptr},
      {"the null device for a writer of devices", nullDevice, devices, nullptr, 0, nullptr},
      {"regular file, appended", regular, append, nullptr, 0, "old\nnew"},
      {"regular file, emptied", regular, empty, nullptr, 0, "new"},
      {"regular file behind a link, emptied", linkTo(regular), devices, nullptr, 0, "new"},
      {"missing file, created", nullptr, append, nullptr, 0, "new"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir.path() / ("case" + std::to_string(++n));
    fs::create_directories(folder);
    const fs::path name = folder / "PosLog.Log";
    if (c.make) c.make(name);
    const bool fifo = fs::is_fifo(fs::status(name));
    const int reader = c.make && fifo && std::string(c.name).find("reader") != std::string::npos
                           ? ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                           : -1;
    const bool existed = fs::exists(fs::symlink_status(name));
    const Identity before = existed ? identityOf(name) : Identity{};
    const Outcome<int> opened = withoutWaitingOn<int>(
        name, [&] { return platform::openFileForWriting(name.string(), c.how); }, Side::Writes);
    if (c.refusal != nullptr) {
      EXPECT_EQ(opened.value, -1);
      EXPECT_EQ(opened.error, c.error) << std::strerror(opened.error);
      EXPECT_EQ(opened.writeError, "cannot write " + name.string() + ": it is " + c.refusal);
      EXPECT_TRUE(identityOf(name) == before) << "replaced";
    } else {
      ASSERT_GE(opened.value, 0) << opened.writeError;
      // Blocking again once it is known to be a file (a device stays without blocking: its writer
      // waits through the one wait), and not handed to a child program.
      struct stat st {};
      ASSERT_EQ(::fstat(opened.value, &st), 0);
      EXPECT_EQ((::fcntl(opened.value, F_GETFL) & O_NONBLOCK) != 0, !S_ISREG(st.st_mode));
      EXPECT_NE(::fcntl(opened.value, F_GETFD) & FD_CLOEXEC, 0);
      EXPECT_EQ(::write(opened.value, "new", 3), 3);
      ::close(opened.value);
      if (c.after != nullptr) {
        EXPECT_EQ(contents(name), c.after);
      }
      if (existed) {
        EXPECT_TRUE(identityOf(name) == before) << "replaced";
      }
    }
    if (reader >= 0) {
      char byte;
      EXPECT_LT(::read(reader, &byte, 1), 1) << "the pipe was written";
      ::close(reader);
    }
  }
  // A folder that is missing: the system's reason, naming the file.
  const fs::path missing = dir.path() / "missing" / "ScanLog.Log";
  EXPECT_EQ(platform::openFileForWriting(missing.string()), -1);
  EXPECT_EQ(platform::lastWriteError(), "cannot write " + missing.string() + ": " + std::strerror(ENOENT));
}

// A name that another writer turns into a named pipe between the opener's look and its open (one
// with a reader, so that the open without blocking succeeds) is refused by the look after the open:
// nothing is written into the pipe, for a writer of regular files and for one that takes devices.
int g_swapReader = -1;
void swapInANamedPipe(const std::string& path) {
  fs::remove(path);
  makeFifo(path);
  g_swapReader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

TEST(InPlaceWrites, ANamedPipePutThereBetweenTheLookAndTheOpenIsRefused) {
  TempDir dir;
  platform::InPlaceWrite devices;
  devices.devices = true;
  for (const platform::InPlaceWrite& how : {platform::InPlaceWrite{}, devices}) {
    SCOPED_TRACE(how.devices ? "a writer of devices" : "a writer of regular files");
    const fs::path name = dir.path() / (how.devices ? "printout.txt" : "PosLog.Log");
    std::ofstream(name, std::ios::binary) << "old\n";
    platform::setBeforeOpenCallForTest(&swapInANamedPipe);
    const int fd = platform::openFileForWriting(name.string(), how);
    const int error = errno;
    platform::setBeforeOpenCallForTest(nullptr);
    ASSERT_GE(g_swapReader, 0) << "no reader of the pipe";
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(platform::lastWriteError(),
              "cannot write " + name.string() + ": it is a named pipe (FIFO), not a regular file");
    if (fd >= 0) {
      (void)!::write(fd, "new", 3);
      ::close(fd);
    }
    char byte;
    EXPECT_LT(::read(g_swapReader, &byte, 1), 1) << "the pipe was written";
    ::close(g_swapReader);
    g_swapReader = -1;
  }
}

// The stream over the opener writes as std::ofstream does (std::ios::app appends, other modes
// empty the file), and one whose name is refused is closed and failed, telling why.
TEST(InPlaceWrites, TheStreamAppendsOrEmptiesAndTellsWhyItFailed) {
  TempDir dir;
  const fs::path log = dir.path() / "ScanLog.Log";
  {
    platform::FileWriteStream out(log.string(), std::ios::binary | std::ios::app);
    ASSERT_TRUE(out.is_open()) << out.error();
    out << "one\r\n";
  }
  {
    platform::FileWriteStream out;
    out.open(log.string(), std::ios::binary | std::ios::app);
    out << std::string(20000, 'x') << "\r\n";
    out.close();
    EXPECT_FALSE(out.is_open());
    EXPECT_TRUE(static_cast<bool>(out));
    EXPECT_EQ(out.error(), "");
    out << "after the close";
    EXPECT_FALSE(static_cast<bool>(out));
  }
  EXPECT_EQ(contents(log), "one\r\n" + std::string(20000, 'x') + "\r\n");
  { platform::FileWriteStream(log.string(), std::ios::binary) << "new"; }
  EXPECT_EQ(contents(log), "new");

  const fs::path fifo = dir.path() / "PosLog.Log";
  makeFifo(fifo);
  const Outcome<bool> written = withoutWaitingOn<bool>(
      fifo,
      [&] {
        platform::FileWriteStream out(fifo.string(), std::ios::binary | std::ios::trunc);
        out << "new\r\n";
        EXPECT_FALSE(out.is_open());
        EXPECT_EQ(out.error(), "cannot write " + fifo.string() + ": it is a named pipe (FIFO), not a regular file");
        return static_cast<bool>(out);
      },
      Side::Writes);
  EXPECT_FALSE(written.value);
}

// The registry's lock file beside its file: a named pipe there is refused, never waited on, and
// the change fails naming it.
TEST(InPlaceWrites, TheRegistrysLockFileIsNeverWaitedOn) {
  TempDir dir;
  const fs::path registry = dir.path() / "registry";
  EnvScope env("TALVIR_REGISTRY_FILE", registry.string());
  makeFifo(fs::path(registry.string() + ".lock"));
  const Outcome<bool> set = withoutWaitingOn<bool>(
      registry.string() + ".lock", [] { return platform::regSetString("K", "n", "new"); }, Side::Writes);
  EXPECT_FALSE(set.value);
  EXPECT_EQ(set.writeError,
            "cannot write " + registry.string() + ".lock: it is a named pipe (FIFO), not a regular file");
}

}  // namespace
