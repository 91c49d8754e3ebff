#pragma once
// The technician and the clock of the coupling station tests: every CONTINUE and question of the
// measurement answered with Yes, every text recorded, and a module clock that every wait advances
// at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RunOperator.h"

namespace cplstation {

// Every wait of the module advances this clock at once.
struct StationClock {
  static inline int64_t now = 0;
  static int64_t read() { return now; }
  static void sleep(int ms) { now += ms; }
};

// CONTINUE and Yes to everything, the list entry listChoice taken; every text recorded, the lists
// offered with their entries.
class Technician : public RunOperator {
 public:
  void messageBox(const std::string& text, Icon) override { texts.push_back("message:" + text); }
  bool okCancelBox(const std::string& text) override {
    texts.push_back("okcancel:" + text);
    return true;
  }
  int decisionBox(const std::string& text, bool, const std::string&, const std::string&) override {
    texts.push_back("decision:" + text);
    if (whileDeciding) whileDeciding(text);
    return 1;
  }
  bool yesNoQuestion(const std::string& text) override {
    texts.push_back("yesno:" + text);
    return true;
  }
  int decision3Box(const std::string& text, const std::string&, const std::string&, const std::string&) override {
    texts.push_back("decision3:" + text);
    return 1;
  }
  // Answered at once, as the input box is: nothing can end it while it is open.
  Input programInputBox(const std::string& prompt, bool password, const std::function<bool()>&) override {
    return inputBox(prompt, "", password);
  }
  Input inputBox(const std::string& prompt, const std::string&, bool) override {
    texts.push_back("input:" + prompt);
    return Input{Input::Button::Ok, "3"};
  }
  int listBox(const std::string& prompt, const std::vector<std::string>& entries) override {
    texts.push_back("list:" + prompt);
    lists.push_back({prompt, entries});
    return listChoice;
  }
  std::optional<std::string> assignBox(const std::string&, const std::vector<std::string>&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
  std::optional<TechAssignment> techAssignBox(const std::string&, const std::string& title, const std::string&,
                                              const std::string&) override {
    texts.push_back("tech:" + title);
    return std::nullopt;
  }
  int imeiCompareBox(const std::string&, const std::string&, const std::string&) override { return 1; }
  std::string folderBox(const std::string& prompt, const std::string&) override {
    texts.push_back("folder:" + prompt);
    return std::string();
  }
  void missingOptionBox(const std::string& option, const std::string&, const std::string&) override {
    texts.push_back("option:" + option);
  }
  void pictureBox(const Pictures&) override {}

  std::vector<std::string> texts;
  std::vector<std::pair<std::string, std::vector<std::string>>> lists;
  int listChoice = 0;
  std::function<void(const std::string&)> whileDeciding;
};

}  // namespace cplstation
