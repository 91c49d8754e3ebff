#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RunOperator.h"

class QWidget;

// What the run's dialogs take from the main window.
struct RunDialogHost {
  // The owner of the dialogs (the main window).
  QWidget* mainWindow = nullptr;
  // The Configuration tab's identifier text ("ID: " and the station identifier, or empty).
  std::function<QString()> identifierText;
  // The compact window while it is open, else null.
  std::function<QWidget*()> compactWindow;
  // The TAC assignment dialog: TAC, maker choices, model lists and database names; the chosen
  // model, or nothing when cancelled. Without it the assignment counts as cancelled.
  std::function<std::optional<std::string>(const std::string& tac, const std::vector<std::string>& choices,
                                           const std::string& models, const std::string& pictures)>
      assignDialog;
};

// The operator of a run in the windows: every question is the run's modal dialog, every box goes
// through the box service titled "T55X Talvir". The list, the IMEI comparison, the folder chooser
// and the print program's input leave the main window usable while they are open (the run's Stop
// can be pressed). Texts
// cross as Windows-1252 bytes.
class QtRunOperator : public RunOperator {
 public:
  explicit QtRunOperator(RunDialogHost host);

  void messageBox(const std::string& text, Icon icon) override;
  bool okCancelBox(const std::string& text) override;
  int decisionBox(const std::string& text, bool messageOnly, const std::string& leftLabel,
                  const std::string& rightLabel) override;
  bool yesNoQuestion(const std::string& text) override;
  int decision3Box(const std::string& text, const std::string& leftLabel, const std::string& middleLabel,
                   const std::string& rightLabel) override;
  Input inputBox(const std::string& prompt, const std::string& lastValue, bool password) override;
  Input programInputBox(const std::string& prompt, bool password, const std::function<bool()>& ended) override;
  int listBox(const std::string& prompt, const std::vector<std::string>& entries) override;
  std::optional<std::string> assignBox(const std::string& tac, const std::vector<std::string>& choices,
                                       const std::string& models, const std::string& pictures) override;
  std::optional<TechAssignment> techAssignBox(const std::string& fileName, const std::string& title,
                                              const std::string& scopeText, const std::string& systems) override;
  int imeiCompareBox(const std::string& phoneImei, const std::string& scannedImei, const std::string& message) override;
  std::string folderBox(const std::string& prompt, const std::string& initialFolder) override;
  void missingOptionBox(const std::string& option, const std::string& instrument,
                        const std::string& serialNumber) override;
  void pictureBox(const Pictures& request) override;

 private:
  template <typename Dialog>
  void prepare(Dialog& dialog) const;

  RunDialogHost host_;
};
