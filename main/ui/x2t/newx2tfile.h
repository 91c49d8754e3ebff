#pragma once
#include <QString>

#include "run/rundialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// "Create New X2T File" (dialog 229): the path, the kind and, for TECH2TEST and HEALTH2TEST, the
// technologies of a new X2T file. The caller sets m_nKind and m_strStartFolder; after IDOK it reads
// m_strPath, m_strFileName, m_nKind and m_strTechnologies. The technologies offered are those of the
// band catalogue Data\Init\calculate.ini.
class CNewX2TFile : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 229;
  static constexpr int kPath = 1315;
  static constexpr int kBrowse = 1305;
  static constexpr int kKind = 1304;
  static constexpr int kTechnologies = 1317;
  // Window heights (title bar and borders included) of the short (kinds 0, 1) and the tall form
  // (kinds 2, 3).
  static constexpr int kShortHeight = 114;
  static constexpr int kTallHeight = 354;

  explicit CNewX2TFile(QWidget* parent = nullptr);

  int m_nKind = 0;
  QString m_strStartFolder;
  QString m_strFileName;
  QString m_strPath;
  QString m_strTechnologies;

  void OnBrowse();
  void OnSelchangeKind();
  void OnOK();

 protected:
  void OnInitDialog() override;
  void LayOutForKind(int kind);
  void showEvent(QShowEvent* event) override;
  // The height of the title bar and the borders.
  int DecorationHeight() const;

  QLineEdit* path_;
  QComboBox* kinds_;
  QListWidget* technologies_;
  QLabel* technologiesLabel_;
};
