#pragma once
// The working folder of a client library's test process: the library's client log "RAPI4_Client.log"
// goes there, switched on by a settings file; both are fixed before the library's logger first runs.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/remote/rapilogentries.h"
#include "tests/support/tempdir.h"

namespace rapitest {

inline const std::filesystem::path& clientLogFolder() {
  static const std::unique_ptr<testsupport::TempDir> folder = [] {
    auto dir = std::make_unique<testsupport::TempDir>();
    std::filesystem::path settings = dir->write("RAPILoggingSetting.ini", "[LogLevels]\nRAPILogging=On\n");
    setenv("TALVIR_RAPI_LOGGING_INI", settings.c_str(), 1);
    if (chdir(dir->path().c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir->path();
    return dir;
  }();
  return folder->path();
}

inline std::vector<std::string> clientLogEntries() { return logEntries(clientLogFolder() / "RAPI4_Client.log"); }

// A client connection hands the protocol version its handshake chose to its incoming side through a
// queued call, which logs on the incoming side's thread a little after the connection is made. Waits
// (bounded) until that entry is among the entries from index `from` on, so that entries counted after
// a connection are the test's own.
inline bool waitForVersionTaken(size_t from, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::vector<std::string> all = clientLogEntries();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].rfind("RAPIIncoming::forceProtocolVersion version = ", 0) == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The entries from index `from` on that a library's exports write (the runtime's own entries left
// out): those that start with one of the usual heads or with the library's prefix ("bsewire_").
inline std::vector<std::string> exportEntries(size_t from, const std::string& prefix) {
  std::vector<std::string> all = clientLogEntries();
  const std::vector<std::string> heads = {"Completed ", "Marshalling ", "Executing ",      "Unmarshalling ",
                                          prefix,       "Wait for ",    "RAPI exception ", "RAPI Exception "};
  std::vector<std::string> kept;
  for (size_t i = from; i < all.size(); ++i) {
    for (const std::string& head : heads) {
      if (all[i].rfind(head, 0) == 0) {
        kept.push_back(all[i]);
        break;
      }
    }
  }
  return kept;
}

}  // namespace rapitest
