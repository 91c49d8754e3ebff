#pragma once
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "run/rundialog.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The activation dialog (dialog 212): the groups of phonesall.ini with tick boxes under
// "(Select all)". OK either writes phones.ini anew from the ticked groups (activation) or, when
// the OK text is "Delete", removes the ticked groups from both catalogue files.
class CActivateDlg : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 212;
  static constexpr int kGroupList = 1056;
  static constexpr int kDescription = 1273;

  explicit CActivateDlg(QWidget* parent = nullptr);

  QString m_strCaption;
  QString m_strDescription;
  QString m_strOkText = QStringLiteral("OK");
  // Runs after OK: the run panel and the Model Editor show their first group again.
  std::function<void()> onCatalogueChanged;

  void FillGroupList();
  void SetAllGroupChecks(bool checked);
  void UpdateSelectAllCheck();
  bool isChecked(int row) const;

 public slots:
  // A click on a row: on its tick box (or the text of the selected row) the tick toggles.
  void OnClickGroupList(int row, bool onTickBox);
  void OnOkButton();

 protected:
  void OnInitDialog() override;

 private:
  void setChecked(int row, bool checked);
  std::string fullPath_, shownPath_;
  std::string fullText_, shownText_;
  bool fullRead_ = false;
  std::vector<std::string> groups_;
  QLabel* description_;
  QListWidget* list_;
  QPushButton* ok_;
};
