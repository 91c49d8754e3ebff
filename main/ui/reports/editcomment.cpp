#include "reports/editcomment.h"

#include <QLineEdit>
#include <QPushButton>

#include "common/dialogunits.h"

CEditComment::CEditComment(QWidget* parent) : CRunDialog(parent) {
  setWindowTitle(QStringLiteral("Insert Comment"));
  setControlId(this, 197);
  resize(dlu::toPixels(220, 50));
  m_edit = new QLineEdit(this);
  setControlId(m_edit, 1242);
  m_edit->setMaxLength(60);
  m_edit->setGeometry(dlu::toPixels(7, 7, 206, 14));
  QPushButton* ok = addButton(QStringLiteral("OK"), 1, dlu::toPixels(109, 29, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CEditComment::accept);
  connect(addButton(QStringLiteral("Cancel"), 2, dlu::toPixels(163, 29, 50, 14)), &QPushButton::clicked, this,
          &CEditComment::reject);
}

void CEditComment::OnInitDialog() { m_edit->setText(m_strComment); }

void CEditComment::accept() {
  m_strComment = m_edit->text();
  CRunDialog::accept();
}
