#include "recordinghost.h"

#include "basicinterpreter.h"

namespace interptest {

void RecordingHost::pumpMessages() {
  ++pumps;
  if (stopAfterPumps >= 0 && pumps >= stopAfterPumps) g_scriptRunState = 3;
}

std::optional<std::string> RecordingHost::inputDialog(const std::string& prompt, bool password) {
  inputPrompts.emplace_back(prompt, password);
  if (stopAfterPumps == 0) g_scriptRunState = 3;
  if (inputAnswers.empty()) return std::nullopt;
  auto a = inputAnswers.front();
  inputAnswers.pop_front();
  return a;
}

void RecordingHost::showDecision(const std::string& q, const std::string& a, const std::string& b, bool info) {
  calls.push_back(std::string(info ? "continue|" : "decision|") + q + "|" + a + "|" + b);
  if (!decisionAnswers.empty()) {
    pendingEvent = decisionAnswers.front();
    decisionAnswers.pop_front();
  }
}

bool RecordingHost::showListBox(const std::string& title, const std::vector<std::string>& entries, int& index,
                                std::string& entry) {
  calls.push_back("listbox|" + title);
  listEntries = entries;
  index = listIndex;
  entry = listEntry;
  return listOk;
}

std::string RecordingHost::deviceSetting(const std::string& key) {
  for (auto& kv : settings)
    if (kv.first == key) return kv.second;
  return std::string();
}

}  // namespace interptest
