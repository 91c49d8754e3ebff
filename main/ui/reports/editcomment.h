#pragma once
#include "run/rundialog.h"

class QLineEdit;

// "Insert Comment" (dialog 197): one line of at most 60 characters.
class CEditComment : public CRunDialog {
  Q_OBJECT

 public:
  explicit CEditComment(QWidget* parent = nullptr);

  QString m_strComment;

 public slots:
  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  QLineEdit* m_edit;
};
