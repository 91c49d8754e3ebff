#include "frame/menueapp.h"

#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/propertyconfigurator.h>

#include <algorithm>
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
  const std::filesystem::path folder = platform::programFolder();
  const std::filesystem::path properties = folder / "logging.properties";
  std::error_code error;
  if (!std::filesystem::is_regular_file(properties, error)) return;
  log4cxx::helpers::Properties values;
  values.load(std::make_shared<log4cxx::helpers::FileInputStream>(log4cxx::File(properties.string())));
  // An appender's relative file ("log.txt") lies in the program folder, where Show Logfile and
  // Collect Data look for it, whatever the current folder is.
  for (const log4cxx::LogString& key : values.propertyNames()) {
    const bool appenderFile =
        key.starts_with("log4j.appender.") && key.ends_with(".File") && std::count(key.begin(), key.end(), '.') == 3;
    if (!appenderFile) continue;
    const std::filesystem::path file(values.getProperty(key));
    if (!file.empty() && file.is_relative()) values.setProperty(key, (folder / file).string());
  }
  log4cxx::PropertyConfigurator::configure(values);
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
