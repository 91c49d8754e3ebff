#include "run/promptdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "common/boxservice.h"
#include "common/dialogunits.h"

namespace promptdialogs {

// The font of the decision texts: "Microsoft Sans Serif", 18 pixels high, normal weight.
QFont decisionFont() {
  // A height of 18 is the character cell (ascent plus descent), not the em size: shrink the em
  // until a line fits in 18 pixels, so the dialog's line-height rules hold whatever font stands in.
  QFont font(QStringLiteral("Microsoft Sans Serif"));
  font.setPixelSize(18);
  while (font.pixelSize() > 8 && QFontMetrics(font).height() > 18) font.setPixelSize(font.pixelSize() - 1);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  return font;
}

QLabel* staticText(const QString& text, int id, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  if (id != 0) setControlId(label, id);
  label->setGeometry(geometry);
  label->setWordWrap(true);
  return label;
}

QPlainTextEdit* readOnlyText(int id, const QRect& geometry, QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  setControlId(edit, id);
  edit->setGeometry(geometry);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  return edit;
}

}  // namespace promptdialogs

// --- CMsgDlg

CMsgDlg::CMsgDlg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("INPUT"));
  resize(dlu::toPixels(230, 96));
  prompt_ = promptdialogs::readOnlyText(kPrompt, dlu::toPixels(7, 7, 216, 42), this);
  input_ = new QLineEdit(this);
  setControlId(input_, kInput);
  input_->setGeometry(dlu::toPixels(7, 55, 216, 13));
  input_->setMaxLength(80);
  QPushButton* ok = addButton(QStringLiteral("&OK"), win::IDOK, dlu::toPixels(50, 75, 50, 14));
  ok->setDefault(true);
  QPushButton* cancel = addButton(QStringLiteral("&Cancel"), win::IDCANCEL, dlu::toPixels(130, 75, 50, 14));
  connect(ok, &QPushButton::clicked, this, [this] {
    m_strInput = input_->text();
    done(win::IDOK);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { done(win::IDCANCEL); });
}

void CMsgDlg::OnInitDialog() {
  input_->setEchoMode(m_bPassword ? QLineEdit::Password : QLineEdit::Normal);
  setWindowTitle(m_bPassword ? QStringLiteral("Enter current password!")
                             : QStringLiteral("INPUT          ") + m_strIdentifier);
  prompt_->setPlainText(rundialog::toDisplayLines(m_strPrompt));
  input_->setText(m_strInput);
  centreOnCompactWindow();
}

void CMsgDlg::showEvent(QShowEvent* event) {
  CRunDialog::showEvent(event);
  input_->setFocus();
}

void CMsgDlg::paintEvent(QPaintEvent* event) {
  CRunDialog::paintEvent(event);
  // The entry takes the focus whenever the dialog is drawn. A control that redraws itself (a button
  // drawn pressed, the entry's cursor) also has the dialog paint the area below it; that is not a
  // drawing of the dialog, and taking the focus then would cancel the button's press: the click
  // would be lost. So only a paint that reaches the dialog outside its controls counts.
  QRegion own = event->region();
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control->isVisible()) own -= control->geometry();
  if (!own.isEmpty() && !input_->hasFocus()) input_->setFocus();
}

// --- CMsgRetryDlg

CMsgRetryDlg::CMsgRetryDlg(QWidget* parent) : CMsgDlg(parent) {
  setControlId(this, kDialogId);
  // "&Last IMEI" sits between OK and Cancel.
  findChild<QPushButton*>(QString::number(win::IDOK))->setGeometry(dlu::toPixels(20, 75, 50, 14));
  findChild<QPushButton*>(QString::number(win::IDCANCEL))->setGeometry(dlu::toPixels(160, 75, 50, 14));
  QPushButton* last = addButton(QStringLiteral("&Last IMEI"), kLastValue, dlu::toPixels(90, 75, 50, 14));
  connect(last, &QPushButton::clicked, this, [this] { done(kLastValue); });
}

void CMsgRetryDlg::OnInitDialog() {
  m_bPassword = false;
  CMsgDlg::OnInitDialog();
}

// --- CDecisionDlg

CDecisionDlg::CDecisionDlg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Decision"));
  resize(286, 120);
  text_ = promptdialogs::staticText(QString(), kText, QRect(15, 15, 255, 20), this);
  text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QPushButton* yes = addButton(QStringLiteral("&YES"), kYes, QRect(25, 58, 75, 23));
  yes->setDefault(true);
  QPushButton* no = addButton(QStringLiteral("&NO"), kNo, QRect(180, 58, 75, 23));
  connect(yes, &QPushButton::clicked, this, &CDecisionDlg::OnYes);
  connect(no, &QPushButton::clicked, this, &CDecisionDlg::OnNo);
}

int CDecisionDlg::heightStep(const QString& text) {
  const int lineFeeds = static_cast<int>(text.count(QLatin1Char('\n')));
  if (lineFeeds > 0) return 20 * lineFeeds;
  return 20 * (static_cast<int>(text.length()) / 35);
}

void CDecisionDlg::OnInitDialog() {
  auto* yes = findChild<QPushButton*>(QString::number(kYes));
  auto* no = findChild<QPushButton*>(QString::number(kNo));
  text_->setFont(promptdialogs::decisionFont());
  const int h = heightStep(m_strText);
  resize(286, h + 120);
  text_->resize(255, h + 20);
  if (m_bInfoOnly) {
    no->hide();
    setWindowTitle(QStringLiteral("Information    ") + m_strIdentifier);
    yes->setText(QStringLiteral("CONTINUE"));
    yes->move(101, h + 58);
    yes->show();
  } else {
    setWindowTitle(QStringLiteral("Decision    ") + m_strIdentifier);
    no->move(180, h + 58);
    no->show();
    yes->move(25, h + 58);
    yes->show();
  }
  if (!m_strYesText.isEmpty()) yes->setText(m_strYesText);
  if (!m_strNoText.isEmpty()) no->setText(m_strNoText);
  centreOnCompactWindow();
  m_nResult = 0;
  text_->setText(rundialog::toDisplayLines(m_strText));
}

void CDecisionDlg::OnYes() {
  m_nResult = 1;
  done(win::IDOK);
}

void CDecisionDlg::OnNo() {
  m_nResult = 2;
  done(win::IDOK);
}

// --- CDecisionDlg3Btn

CDecisionDlg3Btn::CDecisionDlg3Btn(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Decision"));
  resize(dlu::toPixels(230, 86));
  text_ = promptdialogs::staticText(QString(), kText, dlu::toPixels(7, 7, 216, 48), this);
  text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QPushButton* left = addButton(QStringLiteral("OK"), kLeft, dlu::toPixels(7, 64, 60, 14));
  left->setDefault(true);
  QPushButton* middle = addButton(QStringLiteral("ButtonMid"), kMiddle, dlu::toPixels(85, 64, 60, 14));
  QPushButton* right = addButton(QStringLiteral("Cancel"), kRight, dlu::toPixels(163, 64, 60, 14));
  connect(left, &QPushButton::clicked, this, [this] { choose(1); });
  connect(right, &QPushButton::clicked, this, [this] { choose(2); });
  connect(middle, &QPushButton::clicked, this, [this] { choose(3); });
}

void CDecisionDlg3Btn::OnInitDialog() {
  text_->setFont(promptdialogs::decisionFont());
  centreOnCompactWindow();
  setWindowTitle(QStringLiteral("Decision    ") + m_strIdentifier);
  if (!m_strLeftText.isEmpty()) findChild<QPushButton*>(QString::number(kLeft))->setText(m_strLeftText);
  if (!m_strRightText.isEmpty()) findChild<QPushButton*>(QString::number(kRight))->setText(m_strRightText);
  if (!m_strMiddleText.isEmpty()) findChild<QPushButton*>(QString::number(kMiddle))->setText(m_strMiddleText);
  m_nResult = 0;
  text_->setText(rundialog::toDisplayLines(m_strText));
}

void CDecisionDlg3Btn::choose(int result) {
  m_nResult = result;
  done(win::IDOK);
}

// --- CListBoxMsg

CListBoxMsg::CListBoxMsg(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Listbox"));
  resize(dlu::toPixels(230, 92));
  prompt_ = promptdialogs::readOnlyText(kPrompt, dlu::toPixels(7, 7, 216, 36), this);
  list_ = new QComboBox(this);
  setControlId(list_, kList);
  list_->setGeometry(dlu::toPixels(7, 50, 216, 14));
  QPushButton* ok = addButton(QStringLiteral("&OK"), win::IDOK, dlu::toPixels(50, 71, 50, 14));
  ok->setDefault(true);
  QPushButton* cancel = addButton(QStringLiteral("&Cancel"), win::IDCANCEL, dlu::toPixels(130, 71, 50, 14));
  connect(ok, &QPushButton::clicked, this, &CListBoxMsg::OnOK);
  connect(cancel, &QPushButton::clicked, this, [this] { done(win::IDCANCEL); });
}

void CListBoxMsg::OnInitDialog() {
  centreOnCompactWindow();
  setWindowTitle(m_strCaption.isEmpty() ? QStringLiteral("Listbox    ") + m_strIdentifier : m_strCaption);
  m_nResult = 0;
  prompt_->setPlainText(rundialog::toDisplayLines(m_strPrompt));
  list_->clear();
  for (const QString& entry : m_szEntries) list_->addItem(entry);
  list_->setCurrentIndex(list_->count() > 0 ? 0 : -1);
  if (!m_strPreselect.isEmpty()) {
    // Prefix search from the top, as the drop-down list's own selection by text does.
    const int found = list_->findText(m_strPreselect, Qt::MatchStartsWith);
    if (found >= 0) list_->setCurrentIndex(found);
  }
  list_->setFocus();
}

void CListBoxMsg::OnOK() {
  m_strSelected = list_->currentText();
  const int index = list_->currentIndex();
  done(win::IDOK);
  m_nResult = index + 1;
}

// --- CIMEICompare

const char* const CIMEICompare::kDefaultMessage =
    "The IMEI which has been scanned is different from the one which has been delivered by the connected mobile "
    "phone.\nDo you want to continue the test anyway?";

CIMEICompare::CIMEICompare(QWidget* parent) : CRunDialog(parent), m_strMessage(QString::fromLatin1(kDefaultMessage)) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("IMEI Comparison Failed"));
  resize(dlu::toPixels(260, 110));
  auto* picture = new QLabel(this);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  picture->setGeometry(dlu::toPixels(7, 7, 24, 24));
  promptdialogs::staticText(QStringLiteral("IMEI of Mobile Phone:"), 0, dlu::toPixels(40, 7, 96, 10), this);
  phoneImei_ = promptdialogs::staticText(QString(), kPhoneImei, dlu::toPixels(140, 7, 113, 10), this);
  promptdialogs::staticText(QStringLiteral("Scanned IMEI:"), 0, dlu::toPixels(40, 20, 96, 10), this);
  scannedImei_ = promptdialogs::staticText(QString(), kScannedImei, dlu::toPixels(140, 20, 113, 10), this);
  message_ = promptdialogs::staticText(QString(), kMessage, dlu::toPixels(40, 36, 213, 44), this);
  QPushButton* proceed = addButton(QStringLiteral("Continue Test"), kContinue, dlu::toPixels(40, 88, 60, 14));
  proceed->setDefault(true);
  QPushButton* stop = addButton(QStringLiteral("Stop Test"), kStop, dlu::toPixels(116, 88, 60, 14));
  QPushButton* swap = addButton(QStringLiteral("Swap Phone"), kSwap, dlu::toPixels(193, 88, 60, 14));
  connect(proceed, &QPushButton::clicked, this, [this] { done(kContinue); });
  connect(stop, &QPushButton::clicked, this, [this] { done(kStop); });
  connect(swap, &QPushButton::clicked, this, [this] { done(kSwapResult); });
}

void CIMEICompare::OnInitDialog() {
  centreOnCompactWindow();
  phoneImei_->setText(m_strPhoneImei);
  scannedImei_->setText(m_strScannedImei);
  message_->setText(rundialog::toDisplayLines(m_strMessage));
}

// --- CMissingOptions

CMissingOptions::CMissingOptions(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Option not available"));
  resize(dlu::toPixels(260, 162));
  auto* group = new QGroupBox(QStringLiteral("Option not available"), this);
  group->setGeometry(dlu::toPixels(7, 7, 246, 128));
  text_ = promptdialogs::staticText(QString(), kText, dlu::toPixels(14, 18, 232, 26), this);
  list_ = new QTreeWidget(this);
  setControlId(list_, kList);
  list_->setGeometry(dlu::toPixels(14, 46, 232, 30));
  list_->setRootIsDecorated(false);
  promptdialogs::staticText(QStringLiteral("The test cannot be performed without this option. Please check the test "
                                           "script and the configuration for possible changes."),
                            0, dlu::toPixels(14, 80, 232, 28), this);
  promptdialogs::staticText(QStringLiteral("Please contact Kestrova for further information."), 0,
                            dlu::toPixels(14, 112, 232, 10), this);
  QPushButton* ok = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(105, 142, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(win::IDOK); });
}

void CMissingOptions::OnInitDialog() {
  centreOnCompactWindow();
  setWindowTitle(QStringLiteral("Option not available    ") + m_strIdentifier);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("Info")});
  list_->header()->resizeSection(0, list_->viewport()->width());
  m_strText = QStringLiteral(
                  "For performing the selected test the following option(s) needs to be enabled for the connected %1 "
                  "with the serial number %2.")
                  .arg(m_strInstrument, m_strSerialNumber);
  list_->clear();
  list_->addTopLevelItem(new QTreeWidgetItem(QStringList{m_strOptions}));
  text_->setText(m_strText);
}
