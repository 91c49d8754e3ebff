#include "connection/talvirconnectadddlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "common/dialogunits.h"
#include "connection/parameterdialogs.h"

namespace {
QString deviceText(const std::string& text) { return QString::fromLatin1(text.c_str()); }
std::string deviceBytes(const QString& text) { return text.toLatin1().toStdString(); }
}  // namespace

CTalvirConnectAddDlg::CTalvirConnectAddDlg(QWidget* parent) : QWidget(parent) {
  setControlId(this, kDialogId);
  resize(dlu::toPixels(425, 196));
  // The four columns' group boxes, made first so that the rows' controls lie on top of them; each
  // is wide enough for its title, so the titles never run into each other, and the device types'
  // column for the WiFi list's longest entry beside its arrow.
  struct Column {
    const char* title;
    int x, width;
  };
  for (const Column& column : {Column{"Activate", 7, 38}, Column{"Device Type", 46, 128}, Column{"Interface", 175, 62},
                               Column{"Device Information", 238, 182}}) {
    auto* group = new QGroupBox(QLatin1String(column.title), this);
    group->setGeometry(dlu::toPixels(column.x, 7, column.width, 92));
  }
  auto check = [this](int id, int y) {
    auto* box = new QCheckBox(this);
    setControlId(box, id);
    box->setGeometry(dlu::toPixels(20, y, 12, 12));
    return box;
  };
  auto label = [this](const QString& text, int id, int x, int y, int width) {
    auto* l = new QLabel(text, this);
    if (id) setControlId(l, id);
    l->setGeometry(dlu::toPixels(x, y, width, 10));
    l->setEnabled(false);
    return l;
  };
  auto edit = [this](int id, int x, int y, int width, bool digits) {
    auto* e = new QLineEdit(this);
    setControlId(e, id);
    e->setGeometry(dlu::toPixels(x, y, width, 12));
    if (digits) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setEnabled(false);
    return e;
  };
  bluetooth_ = check(kBluetooth, 20);
  bluetoothDevice_ = label(QStringLiteral("T680 Bluetooth Adapter"), 2168, 50, 22, 110);
  bluetoothComLabel_ = label(QStringLiteral("COM"), 2171, 179, 22, 20);
  bluetoothCom_ = edit(kBluetoothCom, 200, 20, 30, true);
  wifi_ = check(kWifi, 40);
  wifiType_ = new QComboBox(this);
  setControlId(wifiType_, kWifiType);
  wifiType_->setGeometry(dlu::toPixels(50, 40, 122, 12));
  wifiComLabel_ = label(QStringLiteral("COM"), 2172, 179, 42, 20);
  wifiCom_ = edit(kWifiCom, 200, 40, 30, true);
  wifiName_ = edit(kWifiName, 242, 40, 120, false);
  rfShield_ = check(kRfShield, 60);
  rfShieldDevice_ = label(QStringLiteral("C733 / C732 RF Shield"), 2170, 50, 62, 110);
  rfShieldComLabel_ = label(QStringLiteral("COM"), 2173, 179, 62, 20);
  rfShieldCom_ = edit(kRfShieldCom, 200, 60, 30, true);
  gps_ = check(kGps, 80);
  gpsDevice_ = label(QStringLiteral("Vexor 1000"), 2176, 50, 82, 110);
  gpsInterface_ = label(QStringLiteral("TCPIP"), 2177, 179, 82, 30);
  gpsSettings_ = edit(kGpsSettings, 242, 80, 170, false);
  connect(bluetooth_, &QCheckBox::clicked, this, &CTalvirConnectAddDlg::OnBnClickedBluetooth);
  connect(wifi_, &QCheckBox::clicked, this, &CTalvirConnectAddDlg::OnBnClickedWifi);
  connect(rfShield_, &QCheckBox::clicked, this, &CTalvirConnectAddDlg::OnBnClickedRfShield);
  connect(gps_, &QCheckBox::clicked, this, &CTalvirConnectAddDlg::OnBnClickedGpsDevice);
  connect(wifiType_, qOverload<int>(&QComboBox::activated), this, &CTalvirConnectAddDlg::OnSelchangeWifiDeviceType);
}

void CTalvirConnectAddDlg::OnInitDialog() {
  devices_.Load();
  bluetooth_->setChecked(devices_.bluetooth);
  wifi_->setChecked(devices_.wifi);
  rfShield_->setChecked(devices_.rfShield);
  gps_->setChecked(devices_.gps);
  // The generator's text is shown greyed while the generator is off.
  gpsSettings_->setText(deviceText(devices_.gpsSettings));
  gpsDevice_->setEnabled(devices_.gps);
  gpsInterface_->setEnabled(devices_.gps);
  OnBnClickedBluetooth();
  showWifi();
  OnBnClickedRfShield();
  bluetoothCom_->setText(deviceText(devices_.bluetoothCom));
  wifiCom_->setText(deviceText(devices_.wifiCom));
  wifiName_->setText(deviceText(devices_.wifiName));
  rfShieldCom_->setText(deviceText(devices_.rfShieldCom));
}

void CTalvirConnectAddDlg::readControls() {
  devices_.bluetooth = bluetooth_->isChecked();
  devices_.wifi = wifi_->isChecked();
  devices_.rfShield = rfShield_->isChecked();
  devices_.gps = gps_->isChecked();
  devices_.bluetoothCom = deviceBytes(bluetoothCom_->text());
  devices_.wifiCom = deviceBytes(wifiCom_->text());
  devices_.wifiName = deviceBytes(wifiName_->text());
  devices_.rfShieldCom = deviceBytes(rfShieldCom_->text());
  devices_.gpsSettings = deviceBytes(gpsSettings_->text());
}

void CTalvirConnectAddDlg::showWifi() {
  QSignalBlocker block(wifiType_);
  wifiType_->clear();
  for (const std::string& entry : devices_.wifiEntries) wifiType_->addItem(deviceText(entry));
  wifiType_->setCurrentIndex(devices_.wifiSelected);
  wifiType_->setEnabled(devices_.wifiListEnabled);
  wifiCom_->setEnabled(devices_.wifiComEnabled);
  wifiComLabel_->setEnabled(devices_.wifiComEnabled);
  wifiName_->setEnabled(devices_.wifiNameEnabled);
}

void CTalvirConnectAddDlg::OnBnClickedBluetooth() {
  const bool on = bluetooth_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(bluetoothDevice_), static_cast<QWidget*>(bluetoothComLabel_),
                     static_cast<QWidget*>(bluetoothCom_)})
    w->setEnabled(on);
}

void CTalvirConnectAddDlg::OnBnClickedRfShield() {
  const bool on = rfShield_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(rfShieldDevice_), static_cast<QWidget*>(rfShieldComLabel_),
                     static_cast<QWidget*>(rfShieldCom_)})
    w->setEnabled(on);
}

void CTalvirConnectAddDlg::OnBnClickedWifi() {
  readControls();
  devices_.OnBnClickedWifi();
  showWifi();
}

void CTalvirConnectAddDlg::OnSelchangeWifiDeviceType(int index) {
  devices_.OnSelchangeWifiDeviceType(deviceBytes(wifiType_->itemText(index)));
  showWifi();
}

void CTalvirConnectAddDlg::OnBnClickedGpsDevice() {
  readControls();
  gpsDevice_->setEnabled(devices_.gps);
  gpsInterface_->setEnabled(devices_.gps);
  devices_.OnBnClickedGpsDevice([this](const std::string& stored) -> std::optional<std::string> {
    std::string text = stored;
    if (!RunParameterDialog("TCP", true, 0, text, this)) return std::nullopt;
    return text;
  });
  gpsSettings_->setText(deviceText(devices_.gpsSettings));
}

void CTalvirConnectAddDlg::OnBnClickedOk() {
  readControls();
  devices_.Store();
}

bool CTalvirConnectAddDlg::anyExternalDeviceTicked() const {
  return bluetooth_->isChecked() || wifi_->isChecked() || rfShield_->isChecked();
}
