#pragma once
// The windows of the connection page as a test sees them: boxes recorded as "I|text" or
// "E|text", parameter dialogs answered from a queue (nothing queued: Cancel) and recorded as
// "kind|prefill|row|text", and the cursor changes.
#include <deque>
#include <string>
#include <vector>

#include "ConnectionController.h"

namespace stationtest {

class ScriptedPrompts : public EditorPrompts {
 public:
  std::vector<std::string> boxes, dialogKinds, cursor;
  std::deque<std::string> dialogs;

  void messageBox(const std::string& text, Icon icon) override {
    boxes.push_back((icon == Icon::Error ? "E|" : "I|") + text);
  }
  std::optional<std::string> parameterDialog(const std::string& kind, bool prefill, int row,
                                             const std::string& text) override {
    dialogKinds.push_back(kind + "|" + (prefill ? "1" : "0") + "|" + std::to_string(row) + "|" + text);
    if (dialogs.empty()) return std::nullopt;
    std::string answer = dialogs.front();
    dialogs.pop_front();
    return answer;
  }
  void setWaitCursor(bool on) override { cursor.push_back(on ? "wait" : "normal"); }
};

}  // namespace stationtest
