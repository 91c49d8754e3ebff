#pragma once
// A station with a T790: one simulated server per T790 client library (the five remote-call
// libraries on their signature tables, tddmeter and sgenctl speaking the text protocol), the port
// map that points the staged libraries at them, a program folder that holds the staged libraries,
// and a T790 session over the engine test's run controller, its scripted technician, recording
// display and a recording sleeper. The servers and the loaded libraries live for the whole process
// (a library reads the port map once, when it loads); every test starts them from their tables again.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Session.h"
#include "engine_fixture.h"
#include "t790_servers.h"
#include "t790sim.h"

namespace enginetest {

// The session's boxes and its settings dialog as the technician meets them.
class RecordingSessionWindow : public t790::SessionWindow {
 public:
  struct Box {
    std::string text, caption;
    Icon icon;
    bool topMost;
  };
  std::vector<Box> boxes;
  std::vector<std::string> dialogTexts;     // the interface texts the dialog was shown
  std::optional<std::string> dialogAnswer;  // OK with this text, or Cancel
  std::function<void(const Box&)> onBox;    // run while a box is open
  void messageBox(const std::string& text, const std::string& caption, Icon icon, bool topMost) override {
    boxes.push_back({text, caption, icon, topMost});
    if (onBox) onBox(boxes.back());
  }
  std::optional<std::string> tcpSettingsDialog(const std::string& interfaceText) override {
    dialogTexts.push_back(interfaceText);
    return dialogAnswer;
  }
};

class T790Station : public EngineTest {
 protected:
  T790Station();
  ~T790Station() override;

  // Answers cellwire_RunTestScript by scenario name; a scenario not named passes (0). With failOn
  // n > 0 only the n-th run of that scenario gets the code, the others pass.
  struct ScenarioAnswer {
    int code = 0;
    int failOn = 0;
  };
  void onScenario(const std::string& scenario, ScenarioAnswer answer);
  // The scenarios run since the test began, in order.
  std::vector<std::string> scenariosRun() const;
  // The calls a server received since the test began: "name" or, with args, "name [a, b]".
  std::vector<std::string> callNames(const t790sim::T790Server& server) const;
  std::vector<t790sim::RecordedCall> callsSince(const t790sim::T790Server& server) const;
  // The T790 initialised against the servers as the connection page does it (address 127.0.0.1).
  void initialise();
  // The run's T790 words go to the session; the instrument answers its software version, the PXI
  // configuration with pxiConfigCode, its serial number (when asked for) and system status 12.
  void routeWordsToSession(int pxiConfigCode, bool withSerialNumber);

  T790Servers& servers = T790Servers::get();
  RecordingSessionWindow window;
  t790::Session session{run, window};

 public:
  // Every wait the recording sleeper was asked for, in milliseconds.
  static inline std::vector<int> sleeps;

 private:
  std::map<const t790sim::T790Server*, size_t> start_;
  struct Scenarios;
  std::shared_ptr<Scenarios> scenarios_;
};

}  // namespace enginetest
