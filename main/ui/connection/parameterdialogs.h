#pragma once
#include <string>

#include "run/rundialog.h"

class CXIPAddressCtrl;
class QComboBox;
class QLineEdit;

// The interface parameter dialogs of a device: "Settings for TCP/IP" (159), "Settings for
// USB/RS232" (231) and "Settings for GPIB" (234). Each is given an edit flag (1: show the given
// settings text), the device slot and the settings text; OK replaces m_strInterface with the new
// text. Enter confirms only the GPIB dialog (its OK is the default button).
class CTcpConnection : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 159, kAddress = 1043, kPort = 2084, kOk = 1056, kCancel = 1031;
  CTcpConnection(int edit, int slot, QWidget* parent, std::string interfaceText);
  std::string m_strInterface;
  int m_nEdit, m_nSlot;

 public slots:
  void OnBnClickedOk();

 protected:
  void OnInitDialog() override { LoadInterfaceText(); }
  void LoadInterfaceText();

 private:
  CXIPAddressCtrl* address_;
  QLineEdit* port_;
};

class CUsbConnection : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 231, kComPort = 1113, kBaudRate = 1048, kHandshake = 1108, kOk = 1109,
                       kCancel = 1031;
  CUsbConnection(int edit, int slot, QWidget* parent, std::string interfaceText);
  std::string m_strInterface;
  int m_nEdit, m_nSlot;

 public slots:
  void OnBnClickedOk();

 protected:
  void OnInitDialog() override { LoadInterfaceText(); }
  void LoadInterfaceText();

 private:
  QLineEdit* com_;
  QComboBox* baud_;
  QComboBox* handshake_;
};

class CGPIBConnection : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 234, kAddress = 2114, kTerminator = 2113, kOk = 2115, kCancel = 2116;
  CGPIBConnection(int edit, int slot, QWidget* parent, std::string interfaceText);
  std::string m_strInterface;
  int m_nEdit, m_nSlot;

 public slots:
  void OnBnClickedOk();

 protected:
  void OnInitDialog() override { LoadInterfaceText(); }
  void LoadInterfaceText();

 private:
  QLineEdit* address_;
  QComboBox* terminator_;
};

// Runs the parameter dialog of a kind ("TCP", "USB/RS232", "GPIB"); the new text after OK.
bool RunParameterDialog(const std::string& kind, bool prefill, int slot, std::string& text, QWidget* parent);
