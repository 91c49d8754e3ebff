#pragma once
#include <QDialog>
#include <QString>
#include <optional>

#include "RunSelection.h"

class CColoredCtrl;
class CMenueDlg;
class QComboBox;
class QPushButton;

// The run panel (dialog 161): the Group, Subgroup and Script(s) choices and the run button that
// toggles between "Run Test Script" and "Stop Test Script". The main window keeps one in the
// Running page and a second one in the compact window, and copies the choice between them by
// index. The choice itself (phone list, stored selection, phone entry, test entry) is a
// RunSelection; the panel shows it, hands its selection changes to it, and starts and stops runs
// through the main window's run controller.
class CRunTestScript : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 161;
  static constexpr int kGroupCombo = 1082;
  static constexpr int kSubgroupCombo = 1083;
  static constexpr int kScriptCombo = 1084;
  static constexpr int kRunButton = 1026;

  explicit CRunTestScript(QWidget* parent = nullptr, RunSelection::Files files = RunSelection::stationFiles());

  // The main window whose Running tab shows the phone entry and whose run controller runs the
  // tests; without one the panel only keeps its choice.
  void SetMainWindow(CMenueDlg* window) { window_ = window; }

  // Creates the panel's contents and loads the choices; call once after construction.
  void OnInitDialog();

  // The selection index of a choice (-1 when none); the setters select without running the
  // selection handler (the main window runs it itself).
  int GetGroupIndex() const;
  int GetSubgroupIndex() const;
  int GetScriptIndex() const;
  void SetGroupIndex(int index);
  void SetSubgroupIndex(int index);
  void SetScriptIndex(int index);
  // The selected texts ("" when the choice holds no entry) and the test entry of the run start.
  QString GetGroup() const;
  QString GetSubgroup() const;
  QString GetScript() const;
  QString GetTestEntry() const;

  // After the phone list changed: the stored choice is reset and the list read again.
  void ResetComboSettings();
  bool LoadPhoneEntry(bool keepInfo);

  QString GetRunButtonText() const;
  void SetRunButtonText(const QString& text);
  bool IsRunning() const { return running; }
  void SetRunning(bool on) { running = on; }
  void SetRunButtonTip(const QString& tip);
  // The station colour (0xRRGGBB) behind the panel and its labels; none gives the default colours.
  void SetStationColour(std::optional<unsigned> colour);
  QString GetRunButtonTip() const;

  QComboBox* groupCombo() const;
  QComboBox* subgroupCombo() const;
  QComboBox* scriptCombo() const;
  QPushButton* runButton() const { return run_; }
  RunSelection& selection() { return selection_; }

 public slots:
  virtual void OnSelchangeGroup();
  virtual void OnSelchangeSubgroup();
  virtual void OnSelchangeScript();
  virtual void OnRunButton();

 public:
  // Stop: asks the technician (unless the answer is remembered) and breaks the running test off;
  // false when the technician kept the run going.
  bool stopRun();

 protected:
  // Fills the three choices from the phone list; false when it cannot be read.
  virtual bool LoadPhoneList(bool keepInfo);
  void keyPressEvent(QKeyEvent* event) override;

  bool running = false;

 private:
  void startRun();
  // The choice as the model holds it, into the three lists and the run button.
  void showSelection();
  // The compact panel's test entry is the main panel's too.
  void shareTestEntry();

  RunSelection selection_;
  CMenueDlg* window_ = nullptr;
  CColoredCtrl* group_;
  CColoredCtrl* subgroup_;
  CColoredCtrl* script_;
  QPushButton* run_;
};
