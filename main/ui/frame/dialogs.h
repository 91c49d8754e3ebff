#pragma once
#include <QDialog>
#include <QString>

#include "run/promptdialogs.h"
#include "run/questiondialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// The About box: program name and version, the maker's notice, a link to the maker's web site and
// the logo.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 100;
  static constexpr int kText = 1000;
  static constexpr int kLink = 1001;
  static constexpr int kLogo = 1002;
  static const char* const kWebAddress;

  explicit CAboutDlg(QWidget* parent = nullptr);
  void OnInitDialog();
};

