// The station-run fixture: a product plug-in (the T610's unless a test names another, with its
// model table and product name) and the TCP transport (or the serial one, when a test names it and
// its plug-in, or the GPIB one on the simulated GPIB library) staged in a program folder and loaded through ModHub, the
// simulated test set behind the transport (on a pseudo-terminal for the serial line), the scrambled standard limit
// file, the print program, and a fake clock that the run's waits advance.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "RunHooks.h"
#include "engine_fixture.h"
#include "platform/gpib/gpib.h"
#include "platform/serial/serial.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/support/programstage.h"
#include "tests/support/waitscale.h"

namespace enginetest {

using vs = std::vector<std::string>;

struct Waits {
  static inline std::vector<int> sleeps;
  static inline std::function<void()> onSleep;
  static void sleep(int ms) {
    sleeps.push_back(ms);
    TestClock::now += ms;
    if (onSleep) onSleep();
  }
};

class StationRun : public ::testing::Test {
 protected:
  // The serial line's COM port number when the run goes over the serial transport.
  static constexpr int kTestSetCom = 31;

  // The run asks its questions of runOperator when one is given (it must outlive the fixture),
  // else of the scripted operator op.
  explicit StationRun(std::vector<std::filesystem::path> plugins = {MT610_PLUGIN}, const std::string& model = "T610",
                      const std::string& product = "T610", const std::string& transport = "TCP",
                      const std::filesystem::path& serialPlugin = {}, RunOperator* runOperator = nullptr)
      : set(model), run{runOperator != nullptr ? *runOperator : op, display} {
    std::vector<std::filesystem::path> transports = {TCPLINK_PLUGIN};
    std::vector<testsupport::SettingsModule> settings = {testsupport::loopbackTcpSettings(server.port())};
    if (transport == "USB/RS232") {
      pty = std::make_unique<sim::PtyDevice>(set);
      platform::serial::setComDevice(kTestSetCom, pty->path());
      transports.push_back(serialPlugin);
      settings.push_back({"USB/RS232",
                          "0.1",
                          {{"BAUDRATE", "int", "57600"},
                           {"COM_PORT", "int", std::to_string(kTestSetCom)},
                           {"HANDSHAKE", "int", "0"},
                           {"TIME", "int", "1000"}}});
    }
    if (transport == "GPIB") {
      // The simulated GPIB library answers from the simulated test set at address 1.
      gpibLibrary = dlopen(sim::simGpibLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
      if (gpibLibrary != nullptr) gpibAttach(&set);
      platform::gpib::setLibrary(sim::simGpibLibraryPath());
      transports.push_back(serialPlugin);
      settings.push_back({"GPIB", "0.1", {{"GPIB_ADDR", "int", "1"}, {"GPIB_TERM", "string", "LF"}}});
    }
    testsupport::stageProgramFolder(dir, plugins, transports, testsupport::transportsSettingsXml(settings));
    writeDeviceSettings(dir, product, transport);
    writeConfig(dir, basicConfig());
    writeLimits({"Phase Error RMS=-5,5,deg"});
    dir.write("Data/Utils/wa_PRT.rbs", testsupport::readFile(std::filesystem::path(ENGINE_FIXTURES) / "wa_PRT.rbs"));
    // The print program's relative paths lie in the current folder, the program folder of a station.
    savedFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    runhooks::setClock(&TestClock::read);
    runhooks::setSleeper(&Waits::sleep);
    Waits::sleeps.clear();
    Waits::onSleep = nullptr;
    run.RecreateEngine();
  }
  ~StationRun() override {
    if (pty) platform::serial::setComDevice(kTestSetCom, "");
    if (gpibLibrary != nullptr) {
      gpibAttach(nullptr);
      platform::gpib::setLibrary("");
      dlclose(gpibLibrary);
    }
    std::filesystem::current_path(savedFolder_);
    runhooks::setClock(nullptr);
    runhooks::setSleeper(nullptr);
    Waits::onSleep = nullptr;
  }
  // A limit file (the standard one unless named), scrambled as the station keeps it: one section and
  // the given entries.
  void writeLimits(const vs& entries, const std::string& name = "limit.lim") {
    std::string limits = descrambleText("[GSM]", kDefaultDataFileKey) + "\n";
    for (const std::string& entry : entries) limits += descrambleText(entry, kDefaultDataFileKey) + "\n";
    dir.write("Data/Limits/" + name, limits);
  }
  void runScript(const vs& lines) {
    display.selection = writeScript(dir, "COMMON.RBT", lines) + ",Maker,X100,";
    run.OnRunTestScript();
  }
  // The lines in this order among those the test set received (others may come between).
  ::testing::AssertionResult sentInOrder(const vs& lines) const {
    const vs commands = set.commands();
    auto at = commands.begin();
    for (const std::string& line : lines) {
      at = std::find(at, commands.end(), line);
      if (at == commands.end()) {
        auto failure = ::testing::AssertionFailure() << "\"" << line << "\" not sent in order; sent:";
        for (const std::string& c : commands) failure << "\n  " << c;
        return failure;
      }
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  // The phone's result file as written, whatever its name.
  std::string resultFileText() const {
    std::string text;
    if (!std::filesystem::exists(dir.path() / "Results")) return text;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "Results"))
      if (entry.path().extension() == ".txt") text += testsupport::readFile(entry.path());
    return text;
  }
  // The result rows whose item begins with a text, as "item,lower,upper,value,unit,verdict".
  vs rowsStartingWith(const std::string& item) const {
    vs out;
    for (const auto& r : display.rows)
      if (r[0].rfind(item, 0) == 0)
        out.push_back(r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + r[4] + "," + r[5]);
    return out;
  }
  // The test set never answers the lines that match the pattern.
  void silence(const std::string& pattern) {
    sim::Fault silent;
    silent.silent = true;
    set.setFault(pattern, silent);
  }
  // Whether the simulated test set has seen every connection it took closed again (its thread
  // notices a close a little after the run's end).
  bool everyConnectionClosed() const {
    for (int i = 0; i < 2000 && server.closedConnections() < server.connections(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server.connections() > 0 && server.closedConnections() == server.connections();
  }
  // The commands the test set received from the first one starting with from (inclusive).
  vs sentFrom(const std::string& from) const {
    const vs commands = set.commands();
    auto at = std::find_if(commands.begin(), commands.end(),
                           [&](const std::string& line) { return line.rfind(from, 0) == 0; });
    return vs(at, commands.end());
  }
  size_t sentCount(const std::string& line) const {
    const vs commands = set.commands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), line));
  }
  // The phone's result file (named after the module's IMEI placeholder), the time of day masked.
  std::string resultFile() {
    std::string text = testsupport::readFile(dir.path() / "Results/xxxxxxxxxxxxxxx.txt");
    return std::regex_replace(text, std::regex(",[0-9]{2}:[0-9]{2}:[0-9]{2}\r"), ",hh:mm:ss\r");
  }

  // The exact bytes of the GPIB writes that reached the test set, in order.
  vs gpibWrites() const {
    vs writes;
    if (gpibLibrary == nullptr) return writes;
    auto count = reinterpret_cast<int (*)()>(dlsym(gpibLibrary, "simgpib_write_count"));
    auto at = reinterpret_cast<long (*)(int, char*, long)>(dlsym(gpibLibrary, "simgpib_write_at"));
    for (int i = 0; i < count(); ++i) {
      char buf[2048];
      const long n = at(i, buf, sizeof buf);
      if (n >= 0) writes.emplace_back(buf, static_cast<size_t>(std::min<long>(n, sizeof buf)));
    }
    return writes;
  }
  void gpibAttach(sim::TestSet* testSet) {
    reinterpret_cast<void (*)(sim::TestSet*)>(dlsym(gpibLibrary, "simgpib_attach"))(testSet);
  }

  std::filesystem::path savedFolder_;
  void* gpibLibrary = nullptr;
  sim::TestSet set;
  sim::TcpServer server{set};
  std::unique_ptr<sim::PtyDevice> pty;
  testsupport::WaitScaleScope linkWaits{testsupport::kStationWaitScale};
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
  ScriptedOperator op;
  RecordingDisplay display;
  RunController run;
};

}  // namespace enginetest
