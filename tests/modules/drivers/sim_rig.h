#pragma once
// The module on the TCP transport (loaded through ModHub from a staged program folder) against the
// simulated test set, connected, with the fake clock and sleeper and the run started "now": the
// base of the driver tests that talk to the simulator. The model is a T610 on the T610's table
// unless a test gives another model object and its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MT610.h"
#include "ModHub.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "scpisim.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace drivertest {

struct SimRig : ::testing::Test {
  FakeTime time;
  sim::TestSet set;
  sim::TcpServer server{set};
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  std::unique_ptr<testsupport::ProgramFolderScope> scope;
  std::unique_ptr<ModHub> hub;
  std::unique_ptr<MT610> model;
  MT610& m;
  std::vector<std::string> results;

  explicit SimRig(std::unique_ptr<MT610> module = std::make_unique<MT610>(), const std::string& table = "T610")
      : set(table), model(std::move(module)), m(*model) {
    fixtures::stageSimulatorFolder(dir, server.port(), {}, {TCPLINK_PLUGIN});
    scope = std::make_unique<testsupport::ProgramFolderScope>(dir.path());
    hub = std::make_unique<ModHub>();
    m.transport = hub->getTransportReference("TCP");
    if (m.transport != nullptr) m.transport->connect_();
    m.runStartTicks = static_cast<int>(FakeTime::now);  // run time 0.00 until a wait advances it
  }
  ~SimRig() override {
    if (m.transport != nullptr) m.transport->disconnect();
  }

  std::vector<std::string> sent() const { return set.commands(); }
  // How often the test set received the line.
  size_t count(const std::string& line) const {
    const std::vector<std::string> lines = sent();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
};

}  // namespace drivertest
