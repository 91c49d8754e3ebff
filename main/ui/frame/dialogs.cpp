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
