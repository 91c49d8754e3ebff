#pragma once
// A FieldEditor that answers the Edit dialog and the folder chooser from a queue and records what
// it was asked, so the edit flows can be followed without windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "TypedRows.h"

namespace stationtest {

struct EditAnswer {
  bool ok = true;
  std::optional<int> value;           // integer mode
  std::optional<std::string> text;    // text, password and real-number modes
  std::optional<std::string> chosen;  // choice mode: the entry chosen in the dialog's list
};

inline EditAnswer cancel() {
  EditAnswer answer;
  answer.ok = false;
  return answer;
}
inline EditAnswer value(int v) {
  EditAnswer answer;
  answer.value = v;
  return answer;
}
inline EditAnswer typed(const std::string& text) {
  EditAnswer answer;
  answer.text = text;
  return answer;
}
inline EditAnswer choose(const std::string& entry) {
  EditAnswer answer;
  answer.chosen = entry;
  return answer;
}

class ScriptedEditor : public FieldEditor {
 public:
  std::deque<EditAnswer> answers;
  std::deque<std::string> folders;
  std::vector<EditRequest> asked;
  std::vector<std::string> folderStarts, messages;

  bool editValue(EditRequest& request) override {
    asked.push_back(request);
    if (answers.empty()) return false;
    EditAnswer answer = answers.front();
    answers.pop_front();
    if (!answer.ok) return false;
    if (answer.value) request.value = *answer.value;
    if (answer.text) request.text = *answer.text;
    if (answer.chosen) {
      // As the Edit dialog does: the chosen entry of its list first, the others in list order.
      const std::vector<std::string> entries = editing::listItemChoices(request.choices).entries;
      const auto at = std::find(entries.begin(), entries.end(), *answer.chosen);
      if (at == entries.end()) {
        ADD_FAILURE() << "\"" << *answer.chosen << "\" is not in the list of " << request.choices;
        return false;
      }
      request.choices = editing::reorderedChoices(entries, static_cast<int>(at - entries.begin()));
    }
    return true;
  }
  std::string chooseFolder(const std::string& start, const std::string&) override {
    folderStarts.push_back(start);
    if (folders.empty()) return std::string();
    std::string folder = folders.front();
    folders.pop_front();
    return folder;
  }
  void information(const std::string& text) override { messages.push_back(text); }
};

}  // namespace stationtest
