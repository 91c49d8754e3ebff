#pragma once
// Run-engine fakes of the benchmarks: a product module that answers at once, an operator that
// answers every prompt without showing it and a display that shows nothing.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "ProductModule.h"
#include "RunController.h"
#include "tests/main/interpreter/fixturetechnology.h"

namespace benchfakes {

using vs = std::vector<std::string>;

// A module whose operations return at once.
class InstantCommon : public FixtureTechnology {
 public:
  std::string identifyDevice() override { return "INSTANT"; }
  void COMMON_fixText(std::string text, vs& results) override { results.push_back("FIXTEXT," + text); }
  std::string COMMON_ScpiAsk(std::string) override { return "1"; }
};

class InstantProduct : public ProductModule {
 public:
  InstantCommon common;
  std::string getModuleName() override { return "T610"; }
  std::string getModuleVersion() override { return "0.1"; }
  void registerEngine(void*) override {}
  bool supportsTechnology(std::string t) override { return t == "COMMON"; }
  bool supportsTransport(std::string) override { return true; }
  bool selectTransport(std::string) override { return true; }
  bool selectTechnology(std::string) override { return true; }
  void* getModuleReference() override { return &common; }
};

class SilentOperator : public RunOperator {
 public:
  void messageBox(const std::string&, Icon) override {}
  bool okCancelBox(const std::string&) override { return true; }
  int decisionBox(const std::string&, bool, const std::string&, const std::string&) override { return 1; }
  bool yesNoQuestion(const std::string&) override { return true; }
  int decision3Box(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return 1;
  }
  // Answered at once, as the input box is: nothing can end it while it is open.
  Input programInputBox(const std::string& prompt, bool password, const std::function<bool()>&) override {
    return inputBox(prompt, "", password);
  }
  Input inputBox(const std::string&, const std::string&, bool) override { return {}; }
  int listBox(const std::string&, const std::vector<std::string>&) override { return -1; }
  std::optional<std::string> assignBox(const std::string&, const std::vector<std::string>&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
  std::optional<TechAssignment> techAssignBox(const std::string&, const std::string&, const std::string&,
                                              const std::string&) override {
    return std::nullopt;
  }
  int imeiCompareBox(const std::string&, const std::string&, const std::string&) override { return 1; }
  std::string folderBox(const std::string&, const std::string&) override { return {}; }
  void missingOptionBox(const std::string&, const std::string&, const std::string&) override {}
  void pictureBox(const Pictures&) override {}
};

class NullDisplay : public RunDisplay {
 public:
  void addResultRow(const std::array<std::string, 6>&) override {}
  void clearResultList() override {}
  std::string resultText() override { return {}; }
  void setResultText(const std::string&) override {}
  void setCompleteProgress(int, int) override {}
  void resetCompleteProgress() override {}
  void setCompleteProgressText(const std::string&) override {}
  void setStepProgress(int, int) override {}
  void resetStepProgress() override {}
  void setStepProgressText(const std::string&) override {}
  void setCurrentTestText(const std::string&) override {}
  void setRunState(const std::string&, bool) override {}
  void setMenusEnabled(bool) override {}
  void setRunButtonEnabled(bool) override {}
  void bringToFront() override {}
  std::string selectedScript() override { return "BENCH.RBT"; }
  std::string runSelection() override { return {}; }
  std::string selectedGroup() override { return {}; }
  std::string selectedSubgroup() override { return {}; }
  void setCalibrationIndicator(const std::string&, unsigned) override {}
  void showInfo(const std::string&) override {}
  void closeInfo() override {}
  void setPhoneInfoText(const std::string&) override {}
  std::string phoneInfoText() override { return {}; }
  void setPhonePicture(const std::string&) override {}
  void showPhoneUnderTestWindow(const std::string&, const std::string&, const std::string&,
                                const std::string&) override {}
  bool phoneUnderTestWindowOpen() override { return false; }
  void closePhoneUnderTestWindow() override {}
  bool compactViewActive() override { return false; }
  void printTextFile(const std::string&, const std::string&) override {}
  void showFailureCodes(const std::string&) override {}
  void addReportRow(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&) override {}
};

}  // namespace benchfakes
