#include "frame/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/resources.h"
#include "controls/hyperlink.h"
#include "settingsfiles.h"

namespace dialogs {

QPushButton* button(const QString& text, int id, const QRect& geometry, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  setControlId(b, id);
  b->setGeometry(geometry);
  return b;
}

}  // namespace dialogs

const char* const CAboutDlg::kWebAddress = "https://www.kestrova.example/talvir";

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Info über Menue"));
  resize(dlu::toPixels(235, 80));
}

void CAboutDlg::OnInitDialog() {
  auto* icon = new QLabel(this);
  icon->setPixmap(iconResource(resource::kIconMain).pixmap(32, 32));
  icon->setGeometry(dlu::toPixels(11, 10, 21, 20));
  auto* text = new QLabel(
      QStringLiteral("Talvir3 Version %1\nCopyright (C) Kestrova GmbH").arg(QLatin1String(kApplicationVersion)), this);
  setControlId(text, kText);
  text->setGeometry(dlu::toPixels(40, 10, 120, 20));
  auto* link = new CHyperLink(QString::fromLatin1(kWebAddress), this);
  setControlId(link, kLink);
  link->SetTarget(QString::fromLatin1(kWebAddress));
  link->setGeometry(dlu::toPixels(40, 36, 120, 10));
  auto* logo = new QLabel(this);
  setControlId(logo, kLogo);
  logo->setPixmap(bitmapResource(resource::kBitmapLogo));
  logo->setGeometry(dlu::toPixels(40, 52, 80, 24));
  auto* ok = dialogs::button(QStringLiteral("OK"), 1, dlu::toPixels(178, 7, 50, 14), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(win::IDOK); });
}

CMsgDlg::CMsgDlg(QWidget* parent) : QDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("INPUT"));
  resize(dlu::toPixels(220, 70));
  prompt_ = new QLabel(this);
  setControlId(prompt_, kPrompt);
  prompt_->setGeometry(dlu::toPixels(7, 7, 206, 24));
  prompt_->setWordWrap(true);
  answer_ = new QLineEdit(this);
  setControlId(answer_, kAnswer);
  answer_->setGeometry(dlu::toPixels(7, 33, 206, 13));
  answer_->setMaxLength(80);
  auto* ok = dialogs::button(QStringLiteral("OK"), 1, dlu::toPixels(107, 51, 50, 14), this);
  ok->setDefault(true);
  auto* cancel = dialogs::button(QStringLiteral("Cancel"), 2, dlu::toPixels(163, 51, 50, 14), this);
  connect(ok, &QPushButton::clicked, this, [this] {
    m_strAnswer = answer_->text();
    done(win::IDOK);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { done(win::IDCANCEL); });
}

int CMsgDlg::DoModal() {
  prompt_->setText(m_strPrompt);
  answer_->setText(m_strAnswer);
  answer_->setEchoMode(m_bPassword ? QLineEdit::Password : QLineEdit::Normal);
  setWindowTitle(m_bPassword ? QStringLiteral("Enter current password!")
                             : QStringLiteral("INPUT          ") + m_strIdentifier);
  answer_->setFocus();
  int result = exec();
  return result == win::IDOK ? win::IDOK : win::IDCANCEL;
}

CShutDownDialog::CShutDownDialog(QWidget* parent) : QDialog(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(230, 76));
  question_ = new QLabel(this);
  setControlId(question_, kQuestion);
  question_->setGeometry(dlu::toPixels(7, 7, 216, 30));
  question_->setWordWrap(true);
  remember_ = new QCheckBox(this);
  setControlId(remember_, kRemember);
  remember_->setGeometry(dlu::toPixels(7, 40, 216, 10));
  auto* yes = dialogs::button(QStringLiteral("&Yes"), 1, dlu::toPixels(117, 56, 50, 14), this);
  yes->setDefault(true);
  auto* no = dialogs::button(QStringLiteral("&No"), 2, dlu::toPixels(173, 56, 50, 14), this);
  connect(yes, &QPushButton::clicked, this, [this] { answer(win::IDOK); });
  connect(no, &QPushButton::clicked, this, [this] { answer(win::IDCANCEL); });
}

int CShutDownDialog::DoModal() {
  setWindowTitle(m_strCaption);
  question_->setText(m_strQuestion);
  remember_->setText(m_strCheckBoxText);
  int result = exec();
  return result == win::IDOK ? win::IDOK : win::IDCANCEL;
}

void CShutDownDialog::answer(int result) {
  if (m_bFerrimoMode && remember_->isChecked())
    WriteUpdateSetting(updatesetting::kFerrimoShutDown, result == win::IDOK ? "1" : "2");
  done(result);
}
