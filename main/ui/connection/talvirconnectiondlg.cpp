#include "connection/talvirconnectiondlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "connection/parameterdialogs.h"

namespace {
QString rowText(const std::string& text) { return QString::fromLatin1(text.c_str()); }
}  // namespace

CTalvirConnectionDlg::CTalvirConnectionDlg(ProgramConnection& program, T790Session& t790, QWidget* parent)
    : QWidget(parent), controller_(program, *this, t790) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(425, 196));
  const char* groups[][2] = {
      {"Active", "2108"}, {"ID", "2109"}, {"Interface", "2110"}, {"Product", "2111"}, {"Information", "2112"}};
  const int groupX[] = {7, 40, 80, 160, 240}, groupWidth[] = {30, 38, 78, 78, 178};
  for (int g = 0; g < 5; ++g) {
    auto* box = new QGroupBox(QString::fromLatin1(groups[g][0]), this);
    box->setObjectName(QString::fromLatin1(groups[g][1]));
    box->setGeometry(dlu::toPixels(groupX[g], 3, groupWidth[g], 150));
    box->lower();
  }
  // One row or none is marked (none: the external device), so the marking is kept by hand.
  auto* radios = new QButtonGroup(this);
  radios->setExclusive(false);
  connect(radios, &QButtonGroup::idClicked, this, [this](int clicked) {
    for (int row = 0; row < ConnectionController::kRows; ++row) active_[row]->setChecked(row == clicked);
  });
  for (int row = 0; row < ConnectionController::kRows; ++row) {
    const int y = 14 + 17 * row;
    active_[row] = new QRadioButton(this);
    setControlId(active_[row], kActive[row]);
    active_[row]->setGeometry(dlu::toPixels(16, y, 12, 12));
    active_[row]->setAutoExclusive(false);
    radios->addButton(active_[row], row);
    (new QLabel(QStringLiteral("Device_%1").arg(row + 1), this))->setGeometry(dlu::toPixels(44, y + 2, 34, 10));
    interface_[row] = new QComboBox(this);
    setControlId(interface_[row], kInterface[row]);
    interface_[row]->setGeometry(dlu::toPixels(84, y, 70, 12));
    product_[row] = new QComboBox(this);
    setControlId(product_[row], kProduct[row]);
    product_[row]->setGeometry(dlu::toPixels(164, y, 70, 12));
    information_[row] = new QLineEdit(this);
    setControlId(information_[row], kInformation[row]);
    information_[row]->setReadOnly(true);
    information_[row]->setGeometry(dlu::toPixels(244, y, 170, 12));
    connect(product_[row], qOverload<int>(&QComboBox::activated), this, [this, row] { OnSelchangeProduct(row); });
    connect(interface_[row], qOverload<int>(&QComboBox::activated), this, [this, row] { OnSelchangeInterface(row); });
  }
  t790_ = new QCheckBox(QStringLiteral("Initialize_T790"), this);
  setControlId(t790_, kInitializeT790);
  t790_->setGeometry(dlu::toPixels(16, 166, 80, 12));
  auto fixed = [this](const QString& text, int id, int x) {
    auto* label = new QLabel(text, this);
    setControlId(label, id);
    label->setFrameShape(QFrame::Box);
    label->setGeometry(dlu::toPixels(x, 166, 70, 12));
  };
  fixed(QStringLiteral("TCP"), 2191, 84);
  fixed(QStringLiteral("T790"), 2192, 164);
  connect(t790_, &QCheckBox::clicked, this, &CTalvirConnectionDlg::OnBnClickedInitializeT790);
}

void CTalvirConnectionDlg::LoadDeviceSlots(const std::vector<std::string>& products,
                                           const std::vector<std::string>& transports) {
  controller_.LoadDeviceSlots(products, transports);
  for (int row = 0; row < ConnectionController::kRows; ++row) {
    product_[row]->clear();
    for (const std::string& name : controller_.productNames) product_[row]->addItem(rowText(name));
    interface_[row]->clear();
    for (const std::string& name : controller_.interfaceNames) interface_[row]->addItem(rowText(name));
  }
  showMembers();
}

void CTalvirConnectionDlg::readControls() {
  controller_.activeSlot = ConnectionController::kExternalSlot;
  for (int row = 0; row < ConnectionController::kRows; ++row) {
    if (active_[row]->isChecked()) controller_.activeSlot = row;
    controller_.rows[row].product = product_[row]->currentIndex();
    controller_.rows[row].interface = std::max(0, interface_[row]->currentIndex());
  }
  controller_.t790Checked = t790_->isChecked();
}

void CTalvirConnectionDlg::showMembers() {
  for (int row = 0; row < ConnectionController::kRows; ++row) {
    active_[row]->setChecked(row == controller_.activeSlot);
    product_[row]->setCurrentIndex(controller_.rows[row].product);
    interface_[row]->setCurrentIndex(controller_.rows[row].interface);
    information_[row]->setText(rowText(controller_.rows[row].settings));
  }
  t790_->setChecked(controller_.t790Checked);
}

void CTalvirConnectionDlg::OnSelchangeProduct(int row) {
  readControls();
  controller_.OnRowSelectionChanged(row, true);
  showMembers();
}

void CTalvirConnectionDlg::OnSelchangeInterface(int row) {
  readControls();
  controller_.OnRowSelectionChanged(row, false);
  showMembers();
}

void CTalvirConnectionDlg::OnBnClickedInitializeT790() {
  controller_.t790Checked = t790_->isChecked();
  controller_.OnBnClickedInitializeT790();
}

void CTalvirConnectionDlg::OnBnClickedOk(bool externalDeviceTicked) {
  readControls();
  controller_.OnBnClickedOk(externalDeviceTicked);
}

void CTalvirConnectionDlg::OnBnClickedCancel() { controller_.OnBnClickedCancel(); }

void CTalvirConnectionDlg::messageBox(const std::string& text, Icon icon) {
  MessageBox(this, rowText(text), QStringLiteral("T55X Talvir"),
             win::MB_OK | (icon == Icon::Error ? win::MB_ICONERROR : win::MB_ICONINFORMATION));
}

std::optional<std::string> CTalvirConnectionDlg::parameterDialog(const std::string& kind, bool prefill, int row,
                                                                 const std::string& text) {
  std::string settings = text;
  if (!RunParameterDialog(kind, prefill, row, settings, nullptr)) return std::nullopt;
  return settings;
}

void CTalvirConnectionDlg::setWaitCursor(bool on) {
  if (on && !waitCursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!on && waitCursor_) QApplication::restoreOverrideCursor();
  waitCursor_ = on;
}
