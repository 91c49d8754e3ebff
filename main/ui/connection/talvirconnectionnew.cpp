#include "connection/talvirconnectionnew.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "connection/talvirconnectadddlg.h"
#include "connection/talvirconnectiondlg.h"

CTalvirConnectionNew::CTalvirConnectionNew(ProgramConnection& program, T790Session& t790,
                                           std::vector<std::string> products, std::vector<std::string> transports,
                                           QWidget* parent)
    : CRunDialog(parent), program_(program), products_(std::move(products)), transports_(std::move(transports)) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Connection"));
  setFixedSize(dlu::toPixels(454, 250));
  tabs_ = new QTabWidget(this);
  setControlId(tabs_, kTabs);
  tabs_->setGeometry(dlu::toPixels(7, 7, 439, 217));
  connection_ = new CTalvirConnectionDlg(program, t790, tabs_);
  additional_ = new CTalvirConnectAddDlg(tabs_);
  tabs_->addTab(connection_, QStringLiteral("Test Instruments"));
  tabs_->addTab(additional_, QStringLiteral("Additional External Devices, connected to the PC"));
  QPushButton* ok = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(7, 229, 96, 14));
  ok->setDefault(true);
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(351, 229, 96, 14));
  connect(ok, &QPushButton::clicked, this, &CTalvirConnectionNew::OnBnClickedOk);
  connect(cancel, &QPushButton::clicked, this, &CTalvirConnectionNew::OnBnClickedCancel);
}

void CTalvirConnectionNew::OnInitDialog() {
  connection_->LoadDeviceSlots(products_, transports_);
  additional_->OnInitDialog();
}

void CTalvirConnectionNew::OnBnClickedOk() {
  if (okRunning_) return;
  program_.t790Ready = false;
  program_.t790Initialized = false;
  additional_->OnBnClickedOk();
  okRunning_ = true;
  connection_->OnBnClickedOk(additional_->anyExternalDeviceTicked());
  okRunning_ = false;
  if (cancelAfterOk_) {
    // Cancelled while OK waited for the instrument: the dialog ends as Cancel ends it.
    cancelAfterOk_ = false;
    OnBnClickedCancel();
    return;
  }
  if (connection_->controller().activeSlot != ConnectionController::kExternalSlot ||
      additional_->anyExternalDeviceTicked()) {
    done(win::IDOK);
    return;
  }
  AfxMessageBox(QStringLiteral("Please select an external device connected at this PC.\nThis can be done on the "
                               "Additional External Devices register card in the Connection dialog."),
                win::MB_OK | win::MB_ICONERROR);
}

void CTalvirConnectionNew::OnBnClickedCancel() {
  if (okRunning_) {
    // OK is still waiting for the instrument below this handler: its wait ends now, and the
    // Cancel follows once OK has returned.
    cancelAfterOk_ = true;
    connection_->controller().cancelWhileConnecting();
    return;
  }
  additional_->OnBnClickedCancel();
  connection_->OnBnClickedCancel();
  done(win::IDCANCEL);
}

// Escape ends the dialog as Cancel does.
void CTalvirConnectionNew::reject() { OnBnClickedCancel(); }

void CTalvirConnectionNew::closeEvent(QCloseEvent* event) {
  if (okRunning_) {
    event->ignore();
    OnBnClickedCancel();
    return;
  }
  connection_->OnClose();
  done(win::IDCANCEL);
  event->accept();
}
