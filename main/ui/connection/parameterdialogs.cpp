/*
 * Turns the settings text of a device interface into dialog fields and back, with one dialog each
 * for TCP/IP, serial and GPIB. RunParameterDialog picks the dialog by kind, gives it a copy of the
 * text and takes the new text over only after OK. In each dialog LoadInterfaceText sets defaults
 * first and reads the old text only when m_nEdit is 1. OnBnClickedOk checks the fields, composes
 * m_strInterface and closes with IDOK. A refused field leaves the dialog open and m_strInterface
 * unchanged.
 */
#include "connection/parameterdialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "DeviceSettingsText.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "controls/xipaddressctrl.h"

namespace {

const QString kParameterCaption = QStringLiteral("T55X Talvir");

QString paramText(const std::string& bytes) { return QString::fromLatin1(bytes.c_str()); }

// The pattern also accepts an empty field, which is why the OK handlers test for that themselves.
// A maxLength of 0 keeps the line edit's own limit. The validator belongs to the field and is
// deleted with it.
QLineEdit* paramDigitsField(QWidget* parent, int id, int maxLength, const QRect& geometry) {
  auto* field = new QLineEdit(parent);
  setControlId(field, id);
  field->setGeometry(geometry);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
  if (maxLength > 0) field->setMaxLength(maxLength);
  return field;
}

// A drop-down list: the closed box is one line high; the template's height (dialog units, the
// closed line included) is the room of the open list, about 8 units a row.
QComboBox* paramList(QWidget* parent, int id, const QStringList& entries, int x, int y, int width, int listHeight) {
  constexpr int kLineHeight = 12, kRowHeight = 8;
  auto* box = new QComboBox(parent);
  setControlId(box, id);
  box->setGeometry(dlu::toPixels(x, y, width, kLineHeight));
  // A listHeight of 80 gives (80 - 12) / 8 = 8 visible rows, and 60 gives 6. The lower bound of 1
  // keeps a height under 20 from giving no row at all.
  box->setMaxVisibleItems(std::max(1, (listHeight - kLineHeight) / kRowHeight));
  box->addItems(entries);
  return box;
}

void paramLabel(QWidget* parent, const QString& text, const QRect& geometry) {
  (new QLabel(text, parent))->setGeometry(geometry);
}

// Selects the entry whose text begins with the value.
void paramSelectStarting(QComboBox* box, const std::string& value) {
  // The first match wins and an unknown value leaves the present choice. An empty value would
  // match the first entry, so callers test for it: an empty baud rate would otherwise turn 115200
  // into 4800.
  const int at = box->findText(paramText(value), Qt::MatchStartsWith);
  if (at >= 0) box->setCurrentIndex(at);
}

// True means the field was empty and the caller must stop; the message has been shown and the
// field has the focus. The cast requires field to be a QLineEdit.
bool paramRefuseEmpty(QWidget* dialog, QWidget* field, const QString& message) {
  if (!static_cast<QLineEdit*>(field)->text().isEmpty()) return false;
  MessageBox(dialog, message, kParameterCaption, win::MB_OK | win::MB_ICONSTOP);
  field->setFocus();
  return true;
}

}  // namespace

// Width is the same for all the dialogs at 180 dialog units; only the height differs. The
// interface text is taken by value and moved, so the caller's string is not touched.
CInterfaceParameterDialog::CInterfaceParameterDialog(int dialogId, const QString& title, int height, int edit, int slot,
                                                     QWidget* parent, std::string interfaceText)
    : CRunDialog(parent), m_strInterface(std::move(interfaceText)), m_nEdit(edit), m_nSlot(slot) {
  setControlId(this, dialogId);
  setWindowTitle(title);
  setFixedSize(dlu::toPixels(180, height));
}

// The OK button is returned so that a dialog can set it up further, as the GPIB one does by making
// it the default. Cancel goes to reject and composes no text.
QPushButton* CInterfaceParameterDialog::addOkCancel(const QString& okText, int okId, int cancelId, int top) {
  QPushButton* ok = addButton(okText, okId, dlu::toPixels(30, top, 50, 14));
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), cancelId, dlu::toPixels(100, top, 50, 14));
  connect(ok, &QPushButton::clicked, this, &CInterfaceParameterDialog::OnBnClickedOk);
  connect(cancel, &QPushButton::clicked, this, &CInterfaceParameterDialog::reject);
  return ok;
}

CTcpConnection::CTcpConnection(int edit, int slot, QWidget* parent, std::string interfaceText)
    : CInterfaceParameterDialog(kDialogId, QStringLiteral("Settings for TCP/IP"), 76, edit, slot, parent,
                                std::move(interfaceText)) {
  paramLabel(this, QStringLiteral("IP Address :"), dlu::toPixels(7, 10, 50, 10));
  address_ = new CXIPAddressCtrl(this);
  setControlId(address_, kAddress);
  address_->setGeometry(dlu::toPixels(60, 8, 100, 14));
  paramLabel(this, QStringLiteral("Port :"), dlu::toPixels(7, 30, 50, 10));
  port_ = paramDigitsField(this, kPort, 0, dlu::toPixels(60, 28, 50, 14));
  addOkCancel(QStringLiteral("Ok"), kOk, kCancel, 54);
}

void CTcpConnection::LoadInterfaceText() {
  // The default port is set before the edit check, so a new interface starts with 49200 and an
  // empty address.
  port_->setText(QStringLiteral("49200"));
  if (m_nEdit != 1) return;
  try {
    TcpSettingsFields fields;
    ReadTcpSettings(m_strInterface, fields);
    // Both fields are filled only after the text has been read; if reading throws, the default
    // port stays.
    port_->setText(paramText(fields.port));
    address_->SetAddressText(paramText(fields.address));
  } catch (const std::out_of_range&) {
    // A text that does not split leaves the fields not yet filled at their defaults.
  }
}

// The port is checked first, then the address, so with both empty only the port is asked for. The
// text is composed once both have passed.
void CTcpConnection::OnBnClickedOk() {
  if (paramRefuseEmpty(this, port_, QStringLiteral("Please enter port number."))) return;
  // A blank address control would be stored as 0.0.0.0, which reaches no device.
  if (address_->IsBlank()) {
    MessageBox(this, QStringLiteral("Please enter an IP address."), kParameterCaption, win::MB_OK | win::MB_ICONSTOP);
    // Field 0 is the first part of the address, where typing starts.
    address_->SetFieldFocus(0);
    return;
  }
  QString address;
  address_->GetAddressText(address);
  m_strInterface = ComposeTcpSettings(address.toLatin1().toStdString(), port_->text().toLatin1().toStdString());
  done(win::IDOK);
}

CUsbConnection::CUsbConnection(int edit, int slot, QWidget* parent, std::string interfaceText)
    : CInterfaceParameterDialog(kDialogId, QStringLiteral("Settings for USB/RS232"), 96, edit, slot, parent,
                                std::move(interfaceText)) {
  paramLabel(this, QStringLiteral("COM:"), dlu::toPixels(7, 10, 50, 10));
  // Only the number is typed, with at most two digits: 12 stands for COM12.
  com_ = paramDigitsField(this, kComPort, 2, dlu::toPixels(60, 8, 30, 14));
  paramLabel(this, QStringLiteral("Baud Rate:"), dlu::toPixels(7, 30, 50, 10));
  baud_ = paramList(this, kBaudRate,
                    {QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                     QStringLiteral("57600"), QStringLiteral("115200")},
                    60, 28, 60, 80);
  paramLabel(this, QStringLiteral("Handshake:"), dlu::toPixels(7, 50, 50, 10));
  handshake_ =
      paramList(this, kHandshake, {QStringLiteral("None"), QStringLiteral("Xon/Xoff"), QStringLiteral("RTS/CTS")}, 60,
                48, 60, 60);
  // The technician can't change the handshake here, but its entry is still written into the
  // settings text on OK.
  handshake_->setEnabled(false);
  addOkCancel(QStringLiteral("Ok"), kOk, kCancel, 74);
}

void CUsbConnection::LoadInterfaceText() {
  // Defaults are 115200 baud, the sixth entry, and Xon/Xoff, the second; the order of the entries
  // in the constructor must match these numbers.
  baud_->setCurrentIndex(5);
  handshake_->setCurrentIndex(1);
  if (m_nEdit != 1) return;
  // Declared outside the try block so that the parts read before an exception are still shown.
  SerialSettingsFields fields;
  try {
    ReadSerialSettings(m_strInterface, fields);
  } catch (const std::out_of_range&) {
  }
  com_->setText(paramText(fields.comPort));
  // A part missing from the text keeps the default chosen above.
  if (!fields.baudRate.empty()) paramSelectStarting(baud_, fields.baudRate);
  if (!fields.handshake.empty()) paramSelectStarting(handshake_, fields.handshake);
}

// Only the COM port can be empty, as the two lists start with an entry chosen.
void CUsbConnection::OnBnClickedOk() {
  if (paramRefuseEmpty(this, com_, QStringLiteral("Please enter a COM port number."))) return;
  m_strInterface =
      ComposeSerialSettings(com_->text().toLatin1().toStdString(), baud_->currentText().toLatin1().toStdString(),
                            handshake_->currentText().toLatin1().toStdString());
  done(win::IDOK);
}

CGPIBConnection::CGPIBConnection(int edit, int slot, QWidget* parent, std::string interfaceText)
    : CInterfaceParameterDialog(kDialogId, QStringLiteral("Settings for GPIB"), 76, edit, slot, parent,
                                std::move(interfaceText)) {
  paramLabel(this, QStringLiteral("GPIB Adress:"), dlu::toPixels(7, 10, 50, 10));
  address_ = paramDigitsField(this, kAddress, 2, dlu::toPixels(60, 8, 30, 14));
  paramLabel(this, QStringLiteral("Terminator:"), dlu::toPixels(7, 30, 50, 10));
  terminator_ = paramList(this, kTerminator, {QStringLiteral("LF"), QStringLiteral("CR"), QStringLiteral("CR/LF")}, 60,
                          28, 60, 60);
  // As the default button, OK also answers the Enter key.
  addOkCancel(QStringLiteral("OK"), kOk, kCancel, 54)->setDefault(true);
}

void CGPIBConnection::LoadInterfaceText() {
  // LF is the default terminator, kept when the text names none.
  terminator_->setCurrentIndex(0);
  if (m_nEdit != 1) return;
  GpibSettingsFields fields;
  try {
    ReadGpibSettings(m_strInterface, fields);
  } catch (const std::out_of_range&) {
  }
  address_->setText(paramText(fields.address));
  // The whole text is compared here, not its beginning, so CR can't be taken for CR/LF.
  if (!fields.terminator.empty()) terminator_->setCurrentIndex(terminator_->findText(paramText(fields.terminator)));
}

void CGPIBConnection::OnBnClickedOk() {
  if (paramRefuseEmpty(this, address_, QStringLiteral("Please enter a GPIB address."))) return;
  m_strInterface = ComposeGpibSettings(address_->text().toLatin1().toStdString(),
                                       terminator_->currentText().toLatin1().toStdString());
  done(win::IDOK);
}

// The kind must match exactly, capitals included. False covers both a cancelled dialog and an
// unknown kind, and text is then unchanged. The slot is only handed on to the dialog.
bool RunParameterDialog(const std::string& kind, bool prefill, int slot, std::string& text, QWidget* parent) {
  const int edit = prefill ? 1 : 0;
  // The pointer deletes the dialog on return, even though it has a parent, so no closed dialog is
  // left among the parent's children.
  std::unique_ptr<CInterfaceParameterDialog> dialog;
  if (kind == "TCP")
    dialog = std::make_unique<CTcpConnection>(edit, slot, parent, text);
  else if (kind == "USB/RS232")
    dialog = std::make_unique<CUsbConnection>(edit, slot, parent, text);
  else if (kind == "GPIB")
    dialog = std::make_unique<CGPIBConnection>(edit, slot, parent, text);
  if (!dialog || dialog->DoModal() != win::IDOK) return false;
  // The result is read while the dialog still exists; DoModal has only closed it.
  text = dialog->m_strInterface;
  return true;
}
