#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

// The run panel (dialog 161): the Group, Subgroup and Script(s) choices and the run button. The
// main window keeps one in the Running page and a second one in the compact window, and copies the
// choice between them by index.
//
// This class is the panel's window and the operations the main window uses. Reading the phone list
// into the choices and starting a run belong to the Running subsystem, which this build does not
// have: here LoadPhoneList reads nothing (the choices stay empty and the run button disabled), and
// the selection handlers do nothing. A fuller panel overrides them.
class CRunTestScript : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 161;
  static constexpr int kGroupCombo = 1082;
  static constexpr int kSubgroupCombo = 1083;
  static constexpr int kScriptCombo = 1084;
  static constexpr int kRunButton = 1026;

  explicit CRunTestScript(QWidget* parent = nullptr);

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

  QString GetRunButtonText() const;
  void SetRunButtonText(const QString& text);
  bool IsRunning() const { return running; }
  void SetRunning(bool on) { running = on; }
  void SetRunButtonTip(const QString& tip);
  QString GetRunButtonTip() const;

  QComboBox* groupCombo() const { return group_; }
  QComboBox* subgroupCombo() const { return subgroup_; }
  QComboBox* scriptCombo() const { return script_; }
  QPushButton* runButton() const { return run_; }

 public slots:
  virtual void OnSelchangeGroup();
  virtual void OnSelchangeSubgroup();
  virtual void OnSelchangeScript();
  virtual void OnRunButton();

 protected:
  // Fills the three choices from the phone list; false when it cannot be read.
  virtual bool LoadPhoneList(bool keepInfo);
  void keyPressEvent(QKeyEvent* event) override;

  bool running = false;

 private:
  QComboBox* group_;
  QComboBox* subgroup_;
  QComboBox* script_;
  QPushButton* run_;
};
