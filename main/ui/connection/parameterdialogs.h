#pragma once
#include <string>

#include "run/rundialog.h"

class CXIPAddressCtrl;
class QComboBox;
class QLineEdit;
class QPushButton;

// The interface parameter dialogs of a device: "Settings for TCP/IP" (159), "Settings for
// USB/RS232" (231) and "Settings for GPIB" (234). Each is given an edit flag (1: show the given
// settings text), the device slot and the settings text; OK replaces m_strInterface with the new
// text. Enter confirms only the GPIB dialog (its OK is the default button).
class CInterfaceParameterDialog : public CRunDialog {
  Q_OBJECT

 public:
  std::string m_strInterface;
  int m_nEdit, m_nSlot;

 public slots:
  virtual void OnBnClickedOk() = 0;

 protected:
  CInterfaceParameterDialog(int dialogId, const QString& title, int height, int edit, int slot, QWidget* parent,
                            std::string interfaceText);
  void OnInitDialog() override { LoadInterfaceText(); }
  // Fills the fields: their defaults, then the given settings text when the edit flag is 1.
  virtual void LoadInterfaceText() = 0;
  // The OK and Cancel buttons in the row at top (dialog units); gives the OK button.
  QPushButton* addOkCancel(const QString& okText, int okId, int cancelId, int top);
};

class CTcpConnection : public CInterfaceParameterDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 159, kAddress = 1043, kPort = 2084, kOk = 1056, kCancel = 1031;
  CTcpConnection(int edit, int slot, QWidget* parent, std::string interfaceText);
  void OnBnClickedOk() override;

 protected:
  void LoadInterfaceText() override;

 private:
  CXIPAddressCtrl* address_;
  QLineEdit* port_;
};

class CUsbConnection : public CInterfaceParameterDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 231, kComPort = 1113, kBaudRate = 1048, kHandshake = 1108, kOk = 1109,
                       kCancel = 1031;
  CUsbConnection(int edit, int slot, QWidget* parent, std::string interfaceText);
  void OnBnClickedOk() override;

 protected:
  void LoadInterfaceText() override;

 private:
  QLineEdit* com_;
  QComboBox* baud_;
  QComboBox* handshake_;
};

class CGPIBConnection : public CInterfaceParameterDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 234, kAddress = 2114, kTerminator = 2113, kOk = 2115, kCancel = 2116;
  CGPIBConnection(int edit, int slot, QWidget* parent, std::string interfaceText);
  void OnBnClickedOk() override;

 protected:
  void LoadInterfaceText() override;

 private:
  QLineEdit* address_;
  QComboBox* terminator_;
};

// Runs the parameter dialog of a kind ("TCP", "USB/RS232", "GPIB"); the new text after OK.
bool RunParameterDialog(const std::string& kind, bool prefill, int slot, std::string& text, QWidget* parent);
