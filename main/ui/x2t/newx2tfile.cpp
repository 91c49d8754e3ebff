#include "x2t/newx2tfile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <fstream>
#include <iterator>

#include "X2tAssign.h"
#include "X2tFile.h"
#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"

namespace {

constexpr int kDialogWidth = 550;

std::string readCatalogue() {
  std::string bytes;
  platform::readWholeFile(platform::resolvePath(GetInitDataPath("calculate.ini")), bytes);
  return bytes;
}

}  // namespace

CNewX2TFile::CNewX2TFile(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Create New X2T File"));
  (new QLabel(QStringLiteral("X2T - File:"), this))->setGeometry(10, 12, 80, 20);
  path_ = new QLineEdit(this);
  setControlId(path_, kPath);
  path_->setEnabled(false);
  path_->setGeometry(92, 10, 410, 22);
  addButton(QStringLiteral("..."), kBrowse, QRect(508, 10, 30, 22));
  (new QLabel(QStringLiteral("X2T - Type:"), this))->setGeometry(10, 40, 80, 20);
  kinds_ = new QComboBox(this);
  setControlId(kinds_, kKind);
  kinds_->setGeometry(92, 38, 260, 22);
  technologiesLabel_ = new QLabel(
      QStringLiteral("Technologies which need to be tested (If phones support more technologies they will not "
                     "be tested)"),
      this);
  technologiesLabel_->setWordWrap(true);  // one line is wider than the dialog
  technologiesLabel_->setGeometry(10, 76, 530, 34);
  technologies_ = new QListWidget(this);
  setControlId(technologies_, kTechnologies);
  technologies_->setGeometry(10, 112, 530, 170);
  technologies_->setSelectionMode(QAbstractItemView::SingleSelection);
  addButton(QStringLiteral("OK"), win::IDOK, QRect(462, 50, 76, 24))->setDefault(true);
  addButton(QStringLiteral("Cancel"), win::IDCANCEL, QRect(370, 50, 76, 24));
  auto buttonOf = [this](int id) { return findChild<QPushButton*>(QString::number(id)); };
  connect(buttonOf(kBrowse), &QPushButton::clicked, this, &CNewX2TFile::OnBrowse);
  connect(buttonOf(win::IDOK), &QPushButton::clicked, this, &CNewX2TFile::OnOK);
  connect(buttonOf(win::IDCANCEL), &QPushButton::clicked, this, &CNewX2TFile::reject);
  connect(kinds_, &QComboBox::activated, this, &CNewX2TFile::OnSelchangeKind);
}

void CNewX2TFile::OnInitDialog() {
  kinds_->clear();
  for (int kind = kTac2Test; kind <= kHealth2Test; ++kind)
    kinds_->addItem(QString::fromLatin1(GetKindLabel(kind).c_str()));
  kinds_->setCurrentIndex(m_nKind >= kTac2Test && m_nKind <= kHealth2Test ? m_nKind : kTac2Test);
  LayOutForKind(kinds_->currentIndex());
  technologies_->clear();
  for (const std::string& technology : CatalogueTechnologies(readCatalogue())) {
    auto* row = new QListWidgetItem(QString::fromLatin1(technology.c_str()), technologies_);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
  }
}

int CNewX2TFile::DecorationHeight() const {
  // Known once the window is shown on a platform that decorates it; until then the style's title
  // bar and borders.
  const int shown = frameGeometry().height() - height();
  if (shown > 0) return shown;
  return style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

void CNewX2TFile::LayOutForKind(int kind) {
  const bool tall = kind == kTech2Test || kind == kHealth2Test;
  const int top = tall ? 294 : 50;
  // The heights are the window's, title bar and borders included. The short form hides the
  // technologies below its lower edge, and hides them outright where the platform's decoration is
  // thinner.
  setFixedSize(kDialogWidth, (tall ? kTallHeight : kShortHeight) - DecorationHeight());
  technologiesLabel_->setVisible(tall);
  technologies_->setVisible(tall);
  findChild<QPushButton*>(QString::number(win::IDOK))->move(462, top);
  findChild<QPushButton*>(QString::number(win::IDCANCEL))->move(370, top);
}

void CNewX2TFile::showEvent(QShowEvent* event) {
  CRunDialog::showEvent(event);
  LayOutForKind(kinds_->currentIndex());
}

void CNewX2TFile::OnSelchangeKind() { LayOutForKind(kinds_->currentIndex()); }

void CNewX2TFile::OnBrowse() {
  QString fileName;
  m_strPath = BrowseSaveFile(QStringLiteral("Create X2T File..."), QString(), QString(),
                             QStringLiteral("X2T File (*.X2T) |*.X2T||"), fileName, m_strStartFolder);
  m_strFileName = fileName;
  path_->setText(m_strPath);
}

void CNewX2TFile::OnOK() {
  if (m_strPath.isEmpty()) return;
  m_nKind = kinds_->currentIndex();
  m_strTechnologies.clear();
  if (m_nKind == kTech2Test || m_nKind == kHealth2Test) {
    for (int i = 0; i < technologies_->count(); ++i) {
      if (technologies_->item(i)->checkState() != Qt::Checked) continue;
      if (!m_strTechnologies.isEmpty()) m_strTechnologies += QLatin1Char(',');
      m_strTechnologies += technologies_->item(i)->text();
    }
  }
  done(win::IDOK);
}
