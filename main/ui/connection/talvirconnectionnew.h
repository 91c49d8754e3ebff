#pragma once
#include <string>
#include <vector>

#include "ConnectionController.h"
#include "run/rundialog.h"

class QTabWidget;
class CTalvirConnectionDlg;
class CTalvirConnectAddDlg;

// The "Connection" dialog (274): the tabs "Test Instruments" (the device rows) and "Additional
// External Devices, connected to the PC"; OK runs both pages' OK and closes unless the external
// device is active with none of its devices ticked; Cancel and closing reconnect the stored default.
class CTalvirConnectionNew : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 274;
  static constexpr int kTabs = 1145;

  CTalvirConnectionNew(ProgramConnection& program, T790Session& t790, std::vector<std::string> products,
                       std::vector<std::string> transports, QWidget* parent);

  CTalvirConnectionDlg* connectionPage() const { return connection_; }
  CTalvirConnectAddDlg* additionalPage() const { return additional_; }

 public slots:
  void OnBnClickedOk();
  void OnBnClickedCancel();
  void reject() override;

 protected:
  void OnInitDialog() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ProgramConnection& program_;
  std::vector<std::string> products_, transports_;
  QTabWidget* tabs_;
  CTalvirConnectionDlg* connection_;
  CTalvirConnectAddDlg* additional_;
  // OK is connecting (its wait pumps the window), and a Cancel came meanwhile.
  bool okRunning_ = false;
  bool cancelAfterOk_ = false;
};
