#pragma once
// The technician of a test: answers every prompt from a table, in order, and fails the test on a
// prompt it was not told about (or one that differs from the next entry; an input box is then
// cancelled) and, at the end, on an entry that was never asked for. Every prompt is recorded.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "RunOperator.h"

namespace enginetest {

class ScriptedOperator : public RunOperator {
 public:
  // One expected prompt: its kind ("message", "okcancel", "decision", "yesno", "decision3", "input",
  // "password", "list", "assign", "imei", "folder", "option", "picture", "tech"), a text the prompt
  // must contain, and the answer: a button code (1 for Yes), the typed text or chosen folder, or a
  // chosen index/entry.
  struct Expectation {
    Expectation() = default;
    Expectation(std::string kind, std::string contains, int code = 0, std::string text = {},
                RunOperator::Input::Button button = RunOperator::Input::Button::Ok)
        : kind(std::move(kind)), contains(std::move(contains)), code(code), text(std::move(text)), button(button) {}
    std::string kind;
    std::string contains;
    int code = 0;
    std::string text;
    RunOperator::Input::Button button = RunOperator::Input::Button::Ok;
    std::function<void()> action;  // run while the prompt is open (e.g. the Stop button)
  };

  ~ScriptedOperator() override { verify(); }

  ScriptedOperator& expect(Expectation e) {
    queue.push_back(std::move(e));
    return *this;
  }
  ScriptedOperator& expectMessage(const std::string& contains) { return expect({"message", contains}); }
  ScriptedOperator& expectDecision(const std::string& contains, int code) {
    return expect({"decision", contains, code});
  }
  ScriptedOperator& expectInput(const std::string& contains, const std::string& typed,
                                RunOperator::Input::Button button = RunOperator::Input::Button::Ok) {
    return expect({"input", contains, 0, typed, button});
  }

  // Reports expectations that were never asked for, once.
  void verify() {
    for (const Expectation& e : queue) ADD_FAILURE() << "prompt never shown: " << e.kind << " \"" << e.contains << "\"";
    queue.clear();
  }

  struct Shown {
    std::string kind, text;
    std::vector<std::string> extra;
  };
  std::vector<Shown> shown;
  std::vector<RunOperator::Icon> icons;
  std::vector<Pictures> pictures;

  void messageBox(const std::string& text, Icon icon) override {
    icons.push_back(icon);
    take("message", text, {});
  }
  bool okCancelBox(const std::string& text) override { return take("okcancel", text, {}).code == 1; }
  int decisionBox(const std::string& text, bool messageOnly, const std::string& left,
                  const std::string& right) override {
    return take("decision", text, {messageOnly ? "message" : "question", left, right}).code;
  }
  bool yesNoQuestion(const std::string& text) override { return take("yesno", text, {}).code == 1; }
  int decision3Box(const std::string& text, const std::string& left, const std::string& middle,
                   const std::string& right) override {
    return take("decision3", text, {left, middle, right}).code;
  }
  // Answered at once, as the input box is: nothing can end it while it is open.
  Input programInputBox(const std::string& prompt, bool password, const std::function<bool()>&) override {
    return inputBox(prompt, "", password);
  }
  Input inputBox(const std::string& prompt, const std::string& lastValue, bool password) override {
    Expectation e = take(password ? "password" : "input", prompt, {lastValue});
    return Input{e.button, e.text};
  }
  int listBox(const std::string& prompt, const std::vector<std::string>& entries) override {
    return take("list", prompt, entries).code;
  }
  std::optional<std::string> assignBox(const std::string& tac, const std::vector<std::string>& choices,
                                       const std::string& models, const std::string& pictures) override {
    std::vector<std::string> extra = choices;
    extra.push_back(models);
    extra.push_back(pictures);
    Expectation e = take("assign", tac, extra);
    if (e.code == 0) return std::nullopt;
    return e.text;
  }
  int imeiCompareBox(const std::string& phoneImei, const std::string& scannedImei,
                     const std::string& message) override {
    return take("imei", message, {phoneImei, scannedImei}).code;
  }
  std::string folderBox(const std::string& prompt, const std::string& initialFolder) override {
    return take("folder", prompt, {initialFolder}).text;
  }
  void missingOptionBox(const std::string& option, const std::string& instrument,
                        const std::string& serialNumber) override {
    take("option", option, {instrument, serialNumber});
  }
  void pictureBox(const Pictures& request) override {
    pictures.push_back(request);
    take("picture", request.picture, {request.secondPicture, request.text, request.secondText});
  }
  // The technology-assignment dialog ("tech", the phone's systems): code 0 leaves it without
  // Assign; otherwise the systems stay and text is the chosen script.
  std::optional<TechAssignment> techAssignBox(const std::string& fileName, const std::string& title,
                                              const std::string& scopeText, const std::string& systems) override {
    Expectation e = take("tech", systems, {fileName, title, scopeText});
    if (e.code == 0) return std::nullopt;
    return TechAssignment{systems, e.text};
  }

  std::deque<Expectation> queue;

 private:
  Expectation take(const std::string& kind, const std::string& text, std::vector<std::string> extra) {
    shown.push_back({kind, text, extra});
    // A prompt nobody scripted is cancelled, so that a run asking again and again ends.
    Expectation unscripted;
    unscripted.button = RunOperator::Input::Button::Cancel;
    if (queue.empty()) {
      ADD_FAILURE() << "unexpected " << kind << " prompt: \"" << text << "\"";
      return unscripted;
    }
    Expectation e = queue.front();
    queue.pop_front();
    if (e.kind != kind || text.find(e.contains) == std::string::npos) {
      ADD_FAILURE() << "expected " << e.kind << " \"" << e.contains << "\" but got " << kind << " \"" << text << "\"";
      return unscripted;
    }
    if (e.action) e.action();
    return e;
  }
};

}  // namespace enginetest
