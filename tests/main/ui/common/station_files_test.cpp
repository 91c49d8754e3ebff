// Every reader of a station's file against a named pipe at the file's name: each returns at once
// as for a file it cannot read, and none waits for a writer that never comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "ScriptParser.h"
#include "TacTableScanner.h"
#include "X2tFile.h"
#include "common/picture.h"
#include "platform/profile/atomicfile.h"
#include "scriptwizard.h"
#include "tests/support/tempdir.h"

namespace station_files_test {

namespace fs = std::filesystem;

// Whether read ends within 5 s with a pipe at path. A reader that waits is let go (a writer opens
// the pipe and closes it: the reader sees its end), so the test fails instead of hanging.
bool endsAtOnce(const fs::path& path, const std::function<bool()>& read, bool& result) {
  auto reading = std::async(std::launch::async, read);
  if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
    result = reading.get();
    return true;
  }
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (reading.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) break;
  }
  reading.wait();
  return false;
}

TEST(StationFiles, EveryReaderRefusesANamedPipeAtOnce) {
  struct Reader {
    const char* what;
    const char* name;
    std::function<bool(const std::string& path)> read;  // true: read as a file
  } readers[] = {
      {"the phone's picture", "DEMO.BMP",
       [](const std::string& path) { return Picture().Load(QString::fromStdString(path)); }},
      {"a test script", "DEMO.RBT",
       [](const std::string& path) {
         ScriptStepMap steps;
         return ScriptParser(path).ParseScript(steps) != 0;
       }},
      {"an X2T file", "a.x2t", [](const std::string& path) { return X2tDocument().load(path); }},
      {"the script wizard's settings", "ScriptWizard.ini",
       [](const std::string& path) { return editing::ScriptWizardModel().load(path); }},
      {"a TAC table", "TAC.DAT",
       [](const std::string& path) { return TacTableScanner(log4cxx::Logger::getLogger("Menue"), path).isOpen(); }},
      {"a file appended to line by line", "Summary.txt",
       [](const std::string& path) { return platform::appendLineWhole(path, "a row"); }},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.what);
    testsupport::TempDir dir;
    const fs::path path = dir.path() / reader.name;
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    bool read = true;
    EXPECT_TRUE(endsAtOnce(
        path, [&] { return reader.read(path.string()); }, read))
        << "waits on the pipe";
    EXPECT_FALSE(read);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
  }
}

}  // namespace station_files_test
