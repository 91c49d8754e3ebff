#include "frame/menueapp.h"

#include <log4cxx/propertyconfigurator.h>

#include <filesystem>
#include <memory>

#include "ModHub.h"
#include "common/uihooks.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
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
  const std::filesystem::path properties = platform::programFolder() / "logging.properties";
  std::error_code error;
  if (std::filesystem::is_regular_file(properties, error))
    log4cxx::PropertyConfigurator::configure(log4cxx::File(properties.string()));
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
