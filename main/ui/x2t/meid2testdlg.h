#pragma once
#include <QString>

#include "X2tAssignMeid.h"
#include "x2t/scannednumberdlg.h"

class QComboBox;

// The MEID2TEST entry dialog (dialog 223 "Assign new scanned number"): a scanned number linked to
// a group, a subgroup and a step script of the phone list phones.ini, read anew each time the
// dialog opens. The caller sets the inputs (group, subgroup and script of an edited entry); after
// IDOK ("Assign") it reads m_strStoredNumber, m_strGroup, m_strSubgroup and m_strScript (as the
// entry stores it).
class CMeid2TestDlg : public CScannedNumberDlg {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 223;
  static constexpr int kGroups = 1301;
  static constexpr int kSubgroups = 1302;
  static constexpr int kScripts = 1133;

  explicit CMeid2TestDlg(QWidget* parent = nullptr);

  // Inputs (an edited entry's, selected again) and outputs.
  QString m_strGroup;
  QString m_strSubgroup;
  QString m_strScript;

  void OnAssign();
  void OnSelchangeGroup();
  void OnSelchangeSubgroup();
  void OnSelchangeScript();

 protected:
  void OnInitDialog() override;

 private:
  // Shows the model's lists and selections.
  void ShowLists();

  MeidPhoneChoice phones_;
  QComboBox* groups_;
  QComboBox* subgroups_;
  QComboBox* scripts_;
};
