#pragma once
#include <QWidget>
#include <string>
#include <vector>

#include "LimitFile.h"
#include "frame/tabpages.h"

class CReportCtrl;
class QComboBox;
class QPushButton;
class QTabBar;

// The "Limit Editor" tab (dialog 173): the limit files of Data\Limits in the list 2126, the
// sections of the chosen file as tabs (1145), the items of the selected section in the report
// list 1056 (Min and Max edited in place), "Save" (1029) under a chosen name and "All Limits back
// to default" (1026), which copies limit.def over limit.lim.
class CTabLimitEditor : public QWidget, public LimitEditorPageLink {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 173;
  static constexpr int kFiles = 2126;
  static constexpr int kTabs = 1145;
  static constexpr int kList = 1056;
  static constexpr int kDefaults = 1026;
  static constexpr int kSave = 1029;

  explicit CTabLimitEditor(QWidget* parent);

  void OnInitDialog();
  // The start's file work: limit.lim from the delivered limit.def when the station has none.
  static void PrepareLimitFile();
  void LoadLimitFiles() override;
  bool LoadLimitFile(const std::string& path);
  void ShowSection();
  void StoreSection(int index);
  void MarkModified();

  const std::string& currentPath() const { return currentPath_; }
  const LimitFile& file() const { return file_; }

 public slots:
  void OnSelchangeFile(int index);
  void OnSave();
  void OnDefaults();

 private:
  void showTabs();
  // The list box's add operation: in sorted order, case ignored; returns the position.
  int addSorted(const QString& name);

  std::string limitLim_, limitDef_;
  std::string currentPath_;
  LimitFile file_;
  bool loaded_ = false;
  int shownTab_ = -1;
  std::vector<std::string> paths_;
  QComboBox* files_;
  QTabBar* tabs_;
  CReportCtrl* list_;
};
