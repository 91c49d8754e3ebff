#pragma once
#include <gtest/gtest.h>

#include <QHostAddress>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connectionregistry.h"
#include "rapilogger.h"
#include "rapitestseam.h"
#include "t790sim.h"
#include "tests/remote/rapilogentries.h"
#include "tests/support/tempdir.h"

namespace rapitest {

// Writes the logging settings file and points TALVIR_RAPI_LOGGING_INI at it.
std::filesystem::path useLoggingSettings(const testsupport::TempDir& dir, const std::string& content);

// A client library's runtime (registry with the product's port pair, logger with logging on) against a
// simulated T790 server; the test seam points the outgoing port at the simulator and lets the
// incoming side take a free port.
class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest();
  ~RuntimeTest() override;

  void setWaitScale(double scale);
  // The simulator offers protocol versions 1 up to `highest` in the handshakes that follow.
  void offerProtocolsUpTo(uint16_t highest);
  // Connects; the test fails when that does not work.
  int connect();
  int call(int handle, const char* name, std::function<void(RapiStreamBase&)> arguments = {},
           std::function<void(RapiStreamBase&)> outs = {});
  std::vector<std::string> log() const { return logEntries(logFile_); }

  testsupport::TempDir dir_;
  t790sim::T790Server sim_;
  std::filesystem::path logFile_;
  std::unique_ptr<RapiLogger> logger_;
  ConnectionRegistry registry_{{6024, 6025}};
};

}  // namespace rapitest
