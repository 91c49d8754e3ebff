#pragma once
#include <QString>
#include <memory>

#include "run/rundialog.h"

class X2tScriptChoice;
class QComboBox;
class QLabel;
class QListWidget;

// The technology assignment dialog (dialog 230 "Tech2Test"): links a combination of the scope's
// systems to a step script for a TECH2TEST or HEALTH2TEST entry. The caller sets the inputs, runs
// DoModal and, after IDOK ("Assign"), reads m_strSystems and m_strScript (relative to the program
// folder where possible). The scripts offered are the recent list of updatesetting.ini
// [TabX2T] TECH2TEST, which the dialog keeps.
class CTech2Test : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 230;
  static constexpr int kUsedFile = 1295;
  static constexpr int kKindLabel = 1296;
  static constexpr int kSystemList = 1316;
  static constexpr int kScriptList = 1300;
  static constexpr int kBrowse = 1307;

  explicit CTech2Test(QWidget* parent = nullptr);
  ~CTech2Test() override;

  // Inputs.
  QString m_strUsedFile;
  QString m_strKindLabel;
  QString m_strScope;  // the scope's systems separated by ","
  // Input: the "+"-joined systems to check; output: the checked ones in row order.
  QString m_strSystems;
  // Input: the entry's script (preselected); output: the chosen one.
  QString m_strScript;

  void OnAssign();
  void OnBrowseScript();
  void OnSelchangeScript();

 protected:
  void OnInitDialog() override;
  QPushButton* button(int id) const;
  void FillSystemList(const QString& scope);
  void CheckSystems(const QString& systems);

  QLabel* usedFile_;
  QLabel* kindLabel_;
  QListWidget* systemList_;
  QComboBox* scriptList_;
  // The scripts, relative to the program folder where possible.
  std::unique_ptr<X2tScriptChoice> scripts_;
};
