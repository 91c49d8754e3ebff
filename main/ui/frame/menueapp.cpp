#include "frame/menueapp.h"

#include <QCoreApplication>
#include <filesystem>
#include <memory>

#include "ModHub.h"
#include "common/boxservice.h"
#include "common/uihooks.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "logsetup.h"
#include "platform/fs/programfolder.h"
#include "platform/registry/registry.h"

// Logging is configured before the registry loads the modules, so that what they log on loading
// reaches the configured appenders.
CMenueApp::CMenueApp() {
  configureLogging();
  theEngine = new ModHub();
}

CMenueApp::~CMenueApp() {
  delete m_pProductList;
  delete m_pTransportList;
  delete theEngine;
  theEngine = nullptr;
}

void CMenueApp::configureLogging() {
  // A log file that cannot be written (a full disk) is told in a box, once for each outage. The
  // failing record may come from any thread and holds the appender's lock: the box is shown on the
  // window's thread after that logging call has returned.
  logsetup::setFailureHook([](const std::string& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app, [text] { AfxMessageBox(QString::fromStdString(text), win::MB_ICONEXCLAMATION); }, Qt::QueuedConnection);
  });
  // An appender's relative file ("log.txt") lies in the program folder, where Show Logfile and
  // Collect Data look for it, whatever the current folder is.
  const std::filesystem::path folder = platform::programFolder();
  logsetup::configureFromFile(folder / "logging.properties", folder);
}

bool CMenueApp::InitInstance(FrameParts parts) {
  installUiHooks();
  platform::setAppProfileKey("Software\\Kestrova GmbH\\Talvir3");
  m_logger = log4cxx::Logger::getLogger("Menue");
  if (theEngine) {
    m_pProductList = theEngine->getProductList();
    m_pTransportList = theEngine->getTransportList();
  }
  auto window = std::make_unique<CMenueDlg>(std::move(parts));
  m_pMainWnd = window.get();
  window->DoModal();
  delete theEngine;
  theEngine = nullptr;
  m_pMainWnd = nullptr;
  window.reset();
  return false;
}
