#include "frame/menueapp.h"

#include <QCoreApplication>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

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
  // A log file that cannot be written or opened (a full disk, a read-only folder) is told in a
  // box. The failing record may come from any thread and holds the appender's lock: the box is
  // shown on the window's thread after that logging call has returned. One box is up at a time:
  // a failure told meanwhile (another log file) waits for it to close, and a text already up or
  // waiting is not queued again, so boxes never stack on one the technician has not closed.
  struct LogBoxes {
    std::mutex mutex;
    std::deque<std::string> texts;  // the one up first
  };
  static LogBoxes boxes;
  logsetup::setFailureHook([](const std::string& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    {
      std::lock_guard<std::mutex> lock(boxes.mutex);
      if (std::find(boxes.texts.begin(), boxes.texts.end(), text) != boxes.texts.end()) return;
      boxes.texts.push_back(text);
      if (boxes.texts.size() > 1) return;
    }
    QMetaObject::invokeMethod(
        app,
        [] {
          for (;;) {
            std::string shown;
            {
              std::lock_guard<std::mutex> lock(boxes.mutex);
              shown = boxes.texts.front();
            }
            AfxMessageBox(QString::fromStdString(shown), win::MB_ICONEXCLAMATION);
            std::lock_guard<std::mutex> lock(boxes.mutex);
            boxes.texts.pop_front();
            if (boxes.texts.empty()) return;
          }
        },
        Qt::QueuedConnection);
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
