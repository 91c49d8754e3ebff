#pragma once
// A program folder and a run controller over the fake product module: the settings files a run
// reads, step scripts and a print program are written into a temporary program folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RunController.h"
#include "engine_fakes.h"
#include "recording_display.h"
#include "scripted_operator.h"
#include "tests/support/tempdir.h"

namespace enginetest {

// The run clock of the tests: milliseconds that only move when a test moves them.
struct TestClock {
  static inline int64_t now = 100000;
  static int64_t read() { return now; }
};

// Config\Settings.xml naming the default product and transport; more is put in after the devices.
void writeDeviceSettings(const testsupport::TempDir& dir, const std::string& product, const std::string& transport,
                         const std::string& more = "");
// Config\Settings.xml of an A-GPS station: the T610 over TCP in slot 1 (the data pipe at
// 192.168.0.20) and the GPS simulator at 192.168.0.30, by default at port 5025.
void writeGpsSessionSettings(const testsupport::TempDir& dir, const std::string& generatorPort = "5025");
// Data\Init\config.ini: the lines of one "[General]" section, stored scrambled.
void writeConfig(const testsupport::TempDir& dir, const std::vector<std::string>& lines);
// The configuration every run test starts from: a result folder and no further settings.
std::vector<std::string> basicConfig();
// A step script under Data\Scripts; returns its full path.
std::string writeScript(const testsupport::TempDir& dir, const std::string& name,
                        const std::vector<std::string>& lines);
// The run-event records linked into each event list (slots 0 to 32) of the module.
std::vector<int> recordsPerSlot(CommonTechnology& c);
// Data\Utils\wa_PRT.rbs.
void writePrintProgram(const testsupport::TempDir& dir, const std::string& program);

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Selects the script for the next run (the run panel's test entry).
  void selectScript(const std::string& path, const std::string& more = ",Maker,X100,");
  // Creates the registry and connects the default device, as the run panel does before a run.
  void connect() { run.RecreateEngine(); }
  // Makes the fake product the connected device and marks a script as running, for tests that
  // drive single steps without the run start.
  void attachProduct() {
    run.currentProduct = &product;
    run.currentCommon = &common;
    run.state.scriptRunning = 1;
  }
  // Runs a script of these lines through the whole run start.
  void runScript(const std::vector<std::string>& lines);
  // The words the common interface was asked for, in order (only the operation names).
  std::vector<std::string> operations(const std::vector<std::string>& skip = {}) const;

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  ScriptedOperator op;
  RecordingDisplay display;
  FakeCommon common;
  FakeProduct product{"T610", common};
  FakeTransport tcp{"TCP"};
  FakeTransport gpib{"GPIB"};
  FakeModules modules;
  RunController run{op, display, modules.factory()};
};

}  // namespace enginetest
