#pragma once
#include <QWidget>

#include "AdditionalDevices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The "Additional External Devices, connected to the PC" page of the connection dialog (dialog
// 275): Bluetooth adapter (2167, COM 2174), WiFi device (1283, type list 2196, COM 1114, network
// name 2175), RF shield box (1284, COM 1115) and GPS generator (1285, settings text 2178 through
// the TCP/IP dialog). The keys are the AdditionalDevices model's.
class CTalvirConnectAddDlg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 275;
  static constexpr int kBluetooth = 2167, kWifi = 1283, kRfShield = 1284, kGps = 1285;
  static constexpr int kBluetoothCom = 2174, kWifiType = 2196, kWifiCom = 1114, kWifiName = 2175, kRfShieldCom = 1115,
                       kGpsSettings = 2178;

  explicit CTalvirConnectAddDlg(QWidget *parent = nullptr);

  void OnInitDialog();
  void OnBnClickedOk();
  void OnBnClickedCancel() {}
  // A Bluetooth adapter, WiFi device or RF shield box is ticked.
  bool anyExternalDeviceTicked() const;

 public slots:
  void OnBnClickedBluetooth();
  void OnBnClickedWifi();
  void OnBnClickedRfShield();
  void OnBnClickedGpsDevice();
  void OnSelchangeWifiDeviceType(int index);

 private:
  void readControls();
  void showWifi();

  AdditionalDevices devices_;
  QCheckBox *bluetooth_, *wifi_, *rfShield_, *gps_;
  QLineEdit *bluetoothCom_, *wifiCom_, *wifiName_, *rfShieldCom_, *gpsSettings_;
  QComboBox *wifiType_;
  QLabel *bluetoothDevice_, *bluetoothComLabel_, *wifiComLabel_, *rfShieldDevice_, *rfShieldComLabel_, *gpsDevice_,
      *gpsInterface_;
};
