#include "run/agreementdialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "settingsfiles.h"

namespace agreementdialogs {

QLabel* text(const QString& content, int id, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(content, parent);
  if (id != 0) setControlId(label, id);
  label->setGeometry(geometry);
  label->setWordWrap(true);
  return label;
}

QRadioButton* radio(const QString& caption, int id, const QRect& geometry, QButtonGroup* buttons, QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  setControlId(button, id);
  button->setGeometry(geometry);
  buttons->addButton(button);
  return button;
}

}  // namespace agreementdialogs

// --- CAgreement

CAgreement::CAgreement(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("License Agreement"));
  resize(dlu::toPixels(250, 220));
  group_ = new QGroupBox(QStringLiteral("License Agreement"), this);
  setControlId(group_, kGroup);
  group_->setGeometry(dlu::toPixels(7, 7, 236, 186));
  agreementdialogs::text(QStringLiteral("Please read the following informations carefully.\nYou must accept the terms "
                                        "of this agreement before continuing with the installation."),
                         0, dlu::toPixels(14, 18, 222, 22), this);
  list_ = new QTreeWidget(this);
  setControlId(list_, kList);
  list_->setGeometry(dlu::toPixels(14, 44, 222, 116));
  list_->setRootIsDecorated(false);
  auto* choices = new QButtonGroup(this);
  accept_ = agreementdialogs::radio(QStringLiteral("I accept the agreement."), kAccept, dlu::toPixels(14, 164, 200, 10),
                                    choices, this);
  decline_ = agreementdialogs::radio(QStringLiteral("I do not accept the agreement."), kDecline,
                                     dlu::toPixels(14, 177, 200, 10), choices, this);
  ok_ = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(137, 199, 50, 14));
  ok_->setDefault(true);
  ok_->setEnabled(false);
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(193, 199, 50, 14));
  connect(accept_, &QRadioButton::clicked, this, &CAgreement::OnAccept);
  connect(decline_, &QRadioButton::clicked, this, &CAgreement::OnDecline);
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (ok_->isEnabled()) done(win::IDOK);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { done(win::IDCANCEL); });
}

void CAgreement::OnInitDialog() {
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("Info")});
  list_->header()->resizeSection(0, 320);
  list_->clear();
  for (QString row : m_strAgreement.split(QLatin1Char('\n'))) {
    row.remove(QLatin1Char('\n'));
    row.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
    list_->addTopLevelItem(new QTreeWidgetItem(QStringList{row}));
  }
  m_nAccept = 1;
  decline_->setChecked(true);
  group_->setTitle(m_strGroupCaption);
  ok_->setEnabled(false);
}

void CAgreement::OnAccept() {
  m_nAccept = 0;
  ok_->setEnabled(true);
}

void CAgreement::OnDecline() {
  m_nAccept = 1;
  ok_->setEnabled(false);
}

// --- CImportantNote

CImportantNote::CImportantNote(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Dialog"));
  resize(dlu::toPixels(240, 130));
  group_ = new QGroupBox(this);
  setControlId(group_, kGroup);
  group_->setGeometry(dlu::toPixels(7, 7, 226, 86));
  note_ = agreementdialogs::text(QString(), kNote, dlu::toPixels(14, 19, 212, 70), this);
  note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  suppress_ = new QCheckBox(QStringLiteral("Do not show this message again."), this);
  setControlId(suppress_, kSuppress);
  suppress_->setGeometry(dlu::toPixels(7, 98, 160, 10));
  suppress_->hide();
  ok_ = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(183, 110, 50, 14));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &CImportantNote::OnOK);
}

void CImportantNote::OnInitDialog() {
  m_strNote.replace(QLatin1Char('*'), QLatin1Char('\n'));
  setWindowTitle(m_strCaption);
  suppress_->setVisible(m_bOfferSuppress);
  ok_->setText(m_bOfferSuppress ? QStringLiteral("Continue") : QStringLiteral("OK"));
  group_->setTitle(m_strNoteKey);
  note_->setText(m_strNote);
}

void CImportantNote::OnOK() {
  if (suppress_->isChecked()) WriteUpdateSetting("AdditionalNote", m_strNoteKey.toLatin1().toStdString(), "1");
  done(win::IDOK);
}

// --- CMessageBox

const char* const CMessageBox::kTemplateText =
    "The Group ************* exists already.\nYou have the following options:";

CMessageBox::CMessageBox(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Talvir3"));
  resize(dlu::toPixels(230, 80));
  auto* picture = new QLabel(this);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  picture->setGeometry(dlu::toPixels(7, 7, 24, 24));
  text_ = agreementdialogs::text(QString::fromLatin1(kTemplateText), kText, dlu::toPixels(38, 7, 185, 40), this);
  QPushButton* overwrite = addButton(QStringLiteral("&Overwrite All"), win::IDOK, dlu::toPixels(7, 58, 64, 14));
  overwrite->setDefault(true);
  QPushButton* addNew = addButton(QStringLiteral("Add New"), kAddNew, dlu::toPixels(83, 58, 64, 14));
  QPushButton* cancel = addButton(QStringLiteral("&Cancel"), win::IDCANCEL, dlu::toPixels(159, 58, 64, 14));
  connect(overwrite, &QPushButton::clicked, this, [this] { done(win::IDOK); });
  connect(addNew, &QPushButton::clicked, this, [this] { done(kAddNewResult); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(win::IDCANCEL); });
}

void CMessageBox::OnInitDialog() { text_->setText(m_strText); }

// --- CDelete

CDelete::CDelete(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Delete"));
  resize(dlu::toPixels(230, 70));
  auto* choices = new QButtonGroup(this);
  // The choices are a little wider than their template places, so that the radio texts show whole
  // with the system's dialog font; the names beside them start after them.
  subgroup_ = agreementdialogs::radio(QStringLiteral("Delete selected subgroup"), kSubgroupChoice,
                                      dlu::toPixels(7, 10, 112, 10), choices, this);
  group_ = agreementdialogs::radio(QStringLiteral("Delete selected group"), kGroupChoice, dlu::toPixels(7, 26, 112, 10),
                                   choices, this);
  subgroupText_ = agreementdialogs::text(QString(), kSubgroupText, dlu::toPixels(121, 10, 102, 10), this);
  groupText_ = agreementdialogs::text(QString(), kGroupText, dlu::toPixels(121, 26, 102, 10), this);
  QPushButton* ok = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(117, 50, 50, 14));
  ok->setDefault(true);
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(173, 50, 50, 14));
  connect(ok, &QPushButton::clicked, this, &CDelete::OnOK);
  connect(cancel, &QPushButton::clicked, this, [this] { done(win::IDCANCEL); });
}

void CDelete::OnInitDialog() {
  (m_nChoice == 1 ? group_ : subgroup_)->setChecked(true);
  subgroupText_->setText(m_strSubgroup);
  groupText_->setText(m_strGroup);
}

void CDelete::OnOK() {
  m_nChoice = group_->isChecked() ? 1 : 0;
  done(win::IDOK);
}
