#pragma once
#include <QString>

#include "run/rundialog.h"

class QGroupBox;
class QTreeWidget;

// What is new in one package (dialog 211 "Update Info"): the package name as the frame's caption,
// then "Version" with the version and one row per line of the text.
class CUpdateInfo : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 211;
  static constexpr int kGroup = 1275;
  static constexpr int kList = 1274;

  explicit CUpdateInfo(QWidget* parent = nullptr);

  QString packageName;
  QString packageVersion;
  QString packageText;

  // The column as wide as the client area or the widest row plus 10 pixels.
  void FitColumn();

 protected:
  void OnInitDialog() override;

 private:
  QGroupBox* group_;
  QTreeWidget* list_;
};
