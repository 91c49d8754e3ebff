/*
 * Stands in for the run window by keeping in memory what a run sends to it, so that a test can
 * compare it afterwards. Most setters append a "name|args" string to one shared log, which
 * preserves the order between different kinds of update; result rows, report rows, print jobs and
 * failure codes also or only go to lists of their own. The getters answer from public fields,
 * which a test can fill before the run or change during it. The hooks run inside the display call
 * itself, so the run does not continue until they return.
 */
#pragma once
// A run display that records what the run showed.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "RunDisplay.h"

namespace enginetest {

class RecordingDisplay : public RunDisplay {
 public:
  // Holds all six cells of a row, whereas the log entry keeps just the first and the last.
  std::vector<std::array<std::string, 6>> rows;
  std::vector<std::string> calls;  // every call in order, "name|args"
  std::string result;
  std::string script = "SCRIPT.RBT";
  std::string selection;
  std::string group = "Maker", subgroup = "X100";
  std::string phoneInfo;
  bool phoneWindowOpen = false;
  bool compact = false;
  std::vector<std::vector<std::string>> reportRows;
  std::function<void()> onReportRow;  // called with every Report Summary row
  // Called with every result row.
  std::function<void(const std::array<std::string, 6>&)> onRow;
  // Called with every text of the step progress.
  std::function<void(const std::string&)> onStepText;

  void addResultRow(const std::array<std::string, 6>& row) override {
    // Stored and logged before the hook runs, so a hook already finds the new row at the end of
    // both lists.
    rows.push_back(row);
    calls.push_back("row|" + row[0] + "|" + row[5]);
    if (onRow) onRow(row);
  }
  // Leaves the recorded rows in place: rowItems() still returns rows added before a clear, and the
  // log entry shows where the clear fell.
  void clearResultList() override { calls.push_back("clearresults"); }
  std::string resultText() override { return result; }
  void setResultText(const std::string& text) override {
    result = text;
    calls.push_back("result|" + text);
  }
  void setCompleteProgress(int position, int maximum) override {
    calls.push_back("complete|" + std::to_string(position) + "|" + std::to_string(maximum));
  }
  void resetCompleteProgress() override { calls.push_back("completereset"); }
  void setCompleteProgressText(const std::string& text) override { calls.push_back("completetext|" + text); }
  void setStepProgress(int position, int maximum) override {
    calls.push_back("step|" + std::to_string(position) + "|" + std::to_string(maximum));
  }
  void resetStepProgress() override { calls.push_back("stepreset"); }
  void setStepProgressText(const std::string& text) override {
    calls.push_back("steptext|" + text);
    if (onStepText) onStepText(text);
  }
  void setCurrentTestText(const std::string& text) override { calls.push_back("currenttest|" + text); }
  void setRunState(const std::string& caption, bool running) override {
    calls.push_back("runstate|" + caption + "|" + (running ? "1" : "0"));
  }
  void setMenusEnabled(bool enabled) override { calls.push_back(enabled ? "menus|1" : "menus|0"); }
  void setRunButtonEnabled(bool enabled) override { calls.push_back(enabled ? "runbutton|1" : "runbutton|0"); }
  void bringToFront() override {}
  std::string selectedScript() override { return script; }
  std::string runSelection() override { return selection; }
  std::string selectedGroup() override { return group; }
  std::string selectedSubgroup() override { return subgroup; }
  void setCalibrationIndicator(const std::string& text, unsigned colour) override {
    // The colour is logged in decimal: 0xFF with the text "OK" gives "calibration|OK|255".
    calls.push_back("calibration|" + text + "|" + std::to_string(colour));
  }
  void showInfo(const std::string& text) override { calls.push_back("info|" + text); }
  void closeInfo() override { calls.push_back("closeinfo"); }
  void setPhoneInfoText(const std::string& text) override {
    phoneInfo = text;
    calls.push_back("phoneinfo|" + text);
  }
  std::string phoneInfoText() override { return phoneInfo; }
  void setPhonePicture(const std::string& path) override { calls.push_back("phonepicture|" + path); }
  void showPhoneUnderTestWindow(const std::string& phonePicture, const std::string& couplerPicture,
                                const std::string& caption, const std::string& instruction) override {
    // A second request while the window is open changes nothing and is not logged, so the log has
    // one entry per opening.
    if (phoneWindowOpen) return;
    phoneWindowOpen = true;
    calls.push_back("phonewindow|" + phonePicture + "|" + couplerPicture + "|" + caption + "|" + instruction);
  }
  bool phoneUnderTestWindowOpen() override { return phoneWindowOpen; }
  // Resets the flag without a log entry; the next show request is then recorded again.
  void closePhoneUnderTestWindow() override { phoneWindowOpen = false; }
  bool compactViewActive() override { return compact; }
  std::vector<std::string> printedFiles;  // "path|document name"
  std::vector<std::string> failureCodesShown;
  // Kept apart from the call log, so callsOf() does not find it.
  void showFailureCodes(const std::string& codes) override { failureCodesShown.push_back(codes); }
  void printTextFile(const std::string& path, const std::string& documentName) override {
    printedFiles.push_back(path + "|" + documentName);
  }
  void addReportRow(const std::string& serialNumber, const std::string& group, const std::string& subgroup,
                    const std::string& printoutPath, const std::string& failureCodes, const std::string& phoneText,
                    const std::string& comment) override {
    reportRows.push_back({serialNumber, group, subgroup, printoutPath, failureCodes, phoneText, comment});
    // The hook gets no arguments; it can read the row just stored from reportRows.back().
    if (onReportRow) onReportRow();
  }

  // The calls whose name is one of these, in order.
  std::vector<std::string> callsOf(const std::string& name) const {
    std::vector<std::string> out;
    // The separator is part of the comparison, so "complete" matches "complete|3|10" but not
    // "completetext|..." or "completereset". The equality test picks up entries without arguments,
    // such as "closeinfo".
    for (const std::string& c : calls)
      if (c.compare(0, name.size() + 1, name + "|") == 0 || c == name) out.push_back(c);
    return out;
  }
  std::vector<std::string> rowItems() const {
    std::vector<std::string> out;
    // Same form as the "row|" log entries without their prefix.
    for (const auto& r : rows) out.push_back(r[0] + "|" + r[5]);
    return out;
  }
};

}  // namespace enginetest
