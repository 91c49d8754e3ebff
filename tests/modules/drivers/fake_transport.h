#pragma once
// The driver tests' shared rig: a recording transport, a fake run clock and sleeper, and fixtures
// that put an MT610 on them with its log captured.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BasicException.h"
#include "MT610.h"
#include "TransportInterface.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace drivertest {

// A transport that records what the module sends and answers queries from a table: a command's
// queued answers are used in order, then its fixed answer, then an empty text.
class FakeTransport : public TransportInterface {
 public:
  explicit FakeTransport(std::string name = "TCP") : name_(std::move(name)) {}

  void answer(const std::string& command, const std::string& text) { fixed_[command] = text; }
  void queue(const std::string& command, std::vector<std::string> texts) {
    for (auto& t : texts) queued_[command].push_back(std::move(t));
  }

  // Every exchange in order: "CMD <text>" (readReply shown as " [noreply]" when false), "ASK <text>".
  std::vector<std::string> log;
  int connects = 0;
  int disconnects = 0;
  int timeOut = -1;
  // While set, every command and query is logged and then fails with TransportException 10005 (the
  // link answers nothing).
  bool failing = false;
  // Called with every query once it is logged, before its answer is taken (a Stop pressed while the
  // query waits, for example).
  std::function<void(const std::string&)> onAsk;

  std::string getParameterValue(std::string) override { return {}; }
  void setParameterValue(std::string, std::string) override {}
  void setParameter(std::string, std::string, std::string) override {}
  std::string getParameterType(std::string) override { return {}; }
  int loadSettings() override { return 0; }
  int saveSettings() override { return 0; }
  int connect_() override {
    ++connects;
    connected = true;
    log.push_back("CONNECT");
    return 0;
  }
  int disconnect() override {
    ++disconnects;
    connected = false;
    log.push_back("DISCONNECT");
    return 0;
  }
  void sendSCPICmd(std::string command, bool readReply) override {
    log.push_back("CMD " + command + (readReply ? "" : " [noreply]"));
    lineSent();
    failIfFailing();
  }
  std::string sendSCPIAsk(std::string command) override {
    log.push_back("ASK " + command);
    lineSent();
    failIfFailing();
    if (onAsk) onAsk(command);
    auto q = queued_.find(command);
    if (q != queued_.end() && !q->second.empty()) {
      std::string text = q->second.front();
      q->second.pop_front();
      return text;
    }
    auto f = fixed_.find(command);
    return f == fixed_.end() ? std::string() : f->second;
  }
  std::string receiveMessage() override { return {}; }
  std::string getTransportVersion() override { return "1.0"; }
  std::string getTransportName() override { return name_; }
  void SetTimeOut(int count) override { timeOut = count; }

  // The sent and asked texts only, without connects and disconnects.
  std::vector<std::string> exchanges() const {
    std::vector<std::string> out;
    for (const auto& e : log)
      if (e.rfind("CMD ", 0) == 0 || e.rfind("ASK ", 0) == 0) out.push_back(e);
    return out;
  }

 private:
  void failIfFailing() const {
    if (!failing) return;
    auto* e = new TransportException;
    e->code = 10005;
    throw e;
  }

  std::string name_;
  std::map<std::string, std::string> fixed_;
  std::map<std::string, std::deque<std::string>> queued_;
};

// A run clock and sleeper for the module's waits: sleeping advances the clock and is recorded.
struct FakeTime {
  static inline int64_t now = 0;
  static inline std::vector<int> sleeps;
  static int64_t clock() { return now; }
  static void sleep(int ms) {
    sleeps.push_back(ms);
    now += ms;
  }
  FakeTime();
  ~FakeTime();
};

// Runs call and returns the code of the BasicException* it throws (deleting it), 0 when it throws
// none; text (optional) receives the exception's text.
int codeOf(const std::function<void()>& call, std::string* text = nullptr);

// A fresh temporary folder made the process's program folder.
struct TempProgramFolder {
  testsupport::TempDir dir;
  testsupport::ProgramFolderScope scope{dir.path()};
};

// The module on a fake transport, with the fake clock and sleeper installed and its log captured.
struct ModuleRig {
  FakeTime time;
  testsupport::LogCapture log;
  FakeTransport fake{"TCP"};
  MT610 m;
  explicit ModuleRig(bool connected) {
    m.transport = &fake;
    fake.connected = connected;
  }
};

// The rig as a test fixture; connected says whether the transport starts connected.
struct ModuleTest : ::testing::Test, ModuleRig {
  explicit ModuleTest(bool connected = true) : ModuleRig(connected) {}
};

// The same with a temporary program folder made first: the module takes its folders at construction.
struct FolderModuleTest : ::testing::Test, TempProgramFolder, ModuleRig {
  explicit FolderModuleTest(bool connected = true) : ModuleRig(connected) {}
};

}  // namespace drivertest
