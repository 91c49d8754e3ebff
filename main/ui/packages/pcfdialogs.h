#pragma once
#include <QString>
#include <string>

#include "run/rundialog.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Export Phone Configuration" (dialog 221): one group of phonesall.ini (1056, at most one ticked),
// the additional data (1081, "(Select All)" first) and the package's path (1294, "..." 1318).
// Export checks the choice and the group's links and writes the package; a refused link ends the
// dialog after its warning, without a package.
class CExportDialog : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 221;
  static constexpr int kGroups = 1056;
  static constexpr int kData = 1081;
  static constexpr int kPath = 1294;
  static constexpr int kBrowse = 1318;
  static constexpr int kRules = 1276;

  explicit CExportDialog(QWidget* parent = nullptr);

  QString m_strPath;

 public slots:
  void OnBrowse();
  void OnExport();

 protected:
  void OnInitDialog() override;

 private:
  void OnGroupChanged(QListWidgetItem* item);
  void OnDataChanged(QListWidgetItem* item);

  QListWidget* groups_;
  QListWidget* data_;
  QLineEdit* path_;
  std::string catalogue_;
  QString exportFolder_;
  bool ticking_ = false;
};

// "Import Phone Configuration" (dialog 214): the package's path (1271, "..." 1265). Import (1)
// is enabled once the path holds ".pcf" after its first character or a file was chosen; it ends
// the dialog with OK when the file exists (storing [Import] ImportFilePath), else after "File %s
// not found!" with Cancel.
class CImport : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 214;
  static constexpr int kPath = 1271;
  static constexpr int kBrowse = 1265;

  explicit CImport(QWidget* parent = nullptr);

  QString m_strPath;

 public slots:
  void OnBrowse();
  void OnChangePath();
  void OnImport();

 protected:
  void OnInitDialog() override;

 private:
  QLineEdit* path_;
  QPushButton* import_;
};
