#include "frame/menueapp.h"

#include <QCoreApplication>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "BasicException.h"
#include "ModHub.h"
#include "common/boxservice.h"
#include "common/uihooks.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "logsetup.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/registry/registry.h"
#include "platform/xml/xml.h"

namespace {

// Which file keeps the transports from being made, and how: its settings file read as the
// transports read it.
std::string transportsProblem() {
  const std::string path = platform::resolvePath(platform::programFolderText() + "Transports//transportsSettings.xml");
  platform::xml::Document document;
  std::string how = path + " cannot be read";
  if (!document.load(path)) {
    switch (document.loadOutcome()) {
      case platform::xml::Document::LoadOutcome::NoFile:
        how = path + " is missing";
        break;
      case platform::xml::Document::LoadOutcome::Unreadable:
        how = path + " cannot be read (" + document.loadError() + ")";
        break;
      default:
        how = path + " is not well-formed XML (" + document.loadError() + ")";
        break;
    }
  }
  return "Talvir3 starts without a transport: " + how + ". Reinstalling the application can resolve the problem.";
}

}  // namespace

// Logging is configured before the registry loads the modules, so that what they log on loading
// reaches the configured appenders. A transport that cannot read its settings file keeps the
// registry from being made: the program then starts with the product modules and no transport,
// and tells which file is wrong and how.
CMenueApp::CMenueApp() {
  configureLogging();
  try {
    theEngine = new ModHub();
  } catch (TransportException* e) {
    delete e;
    tellAtStart(transportsProblem());
    theEngine = new ModHub(ModHub::ProductsOnly{});
  }
}

CMenueApp::~CMenueApp() {
  delete m_pProductList;
  delete m_pTransportList;
  delete theEngine;
  theEngine = nullptr;
}

namespace {

// What the start and the log files tell the technician, one box at a time. A text may come from any
// thread, also from a failing record that holds its appender's lock: the box is shown on the
// window's thread after the call has returned. A failure told meanwhile (another log file) waits
// for the box up to close, and a text already up or waiting is not queued again, so boxes never
// stack on one the technician has not closed.
void tellInABox(const std::string& text) {
  struct Boxes {
    std::mutex mutex;
    std::deque<std::string> texts;  // the one up first
  };
  static Boxes boxes;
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
}

}  // namespace

void CMenueApp::tellAtStart(const std::string& text) {
  LOG4CXX_WARN(log4cxx::Logger::getLogger("Menue"), text);
  tellInABox(text);
}

void CMenueApp::configureLogging() {
  // A log file that cannot be written or opened (a full disk, a read-only folder), and a logging
  // configuration that gives no working log, is told in a box.
  logsetup::setFailureHook(tellInABox);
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
