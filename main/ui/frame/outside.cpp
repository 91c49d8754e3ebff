#include "frame/outside.h"

#include <log4cxx/logger.h>

#include <QDesktopServices>
#include <QUrl>
#include <exception>
#include <mutex>
#include <set>

#include "DataFileMerge.h"
#include "ModHub.h"
#include "RunController.h"
#include "Troubleshooting.h"
#include "common/boxservice.h"
#include "connection/talvirconnectionnew.h"
#include "frame/compactdlg.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabpages.h"
#include "packages/packagelink.h"
#include "packages/synclink.h"
#include "reports/failurecodesdlg.h"
#include "reports/htmlexportdlg.h"
#include "reports/resultformattxt.h"
#include "run/qtrunoperator.h"
#include "run/questiondialogs.h"
#include "update/updatelink.h"
#include "x2t/assigndlg.h"

namespace outside {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

// A feature this build does not have: a box when the user asked for it, otherwise one INFO record
// per feature.
void notBuilt(CMenueDlg* window, const char* feature) {
  const QString text = notBuiltText(QString::fromLatin1(feature));
  if (window && window->IsUserCommand()) {
    MessageBox(window, text, applicationCaption(), win::MB_ICONINFORMATION | win::MB_OK);
    return;
  }
  static std::mutex mutex;
  static std::set<std::string> logged;
  std::lock_guard<std::mutex> lock(mutex);
  if (logged.insert(feature).second) LOG4CXX_INFO(logger(), text.toStdString());
}

class Engine : public EngineLink {
 public:
  // Asks the connected test set who it is; the run's operator shows the answer.
  void ShowConnectionInfo(CMenueDlg& window) override { window.run().ShowConnectionInfo(); }
  void MergeDataFiles(CMenueDlg&) override { ::MergeDataFiles(); }
  void CheckTacUserFiles(CMenueDlg&) override { ::CheckTacUserFiles(); }
  // The support archive of the Help menu, and the box that says where it went.
  void CollectTroubleshootingData(CMenueDlg& window) override {
    const RunState& state = window.run().state;
    TroubleshootingSources sources;
    sources.t790Initialized = state.t790Initialised;
    sources.t790QuotedAddress = "\"" + state.t790IpAddress + "\"";
    sources.desktopFolder = TroubleshootingDesktopFolder();
    sources.password = TroubleshootingArchivePassword();
    const std::string text = ::CollectTroubleshootingData(sources);
    MessageBox(&window, QString::fromStdString(text), applicationCaption(), win::MB_ICONINFORMATION | win::MB_OK);
  }
};

class T790 : public T790Link {
 public:
  void InitT790ParameterTable() override { notBuilt(nullptr, "The T790"); }
  void DetachAndDeleteCell() override { notBuilt(nullptr, "The T790"); }
  void ShutdownT790() override { notBuilt(nullptr, "The T790"); }
  void OnT790Settings(CMenueDlg& window, int) override { notBuilt(&window, "The T790"); }
};

class Dialogs : public DialogLink {
  NoT790Session t790_;

 public:
  // The connection dialog works on the run's registry and connection; the T790 session is not
  // part of this build, so its box is stored "UnChecked".
  bool DefineInterface(CMenueDlg& window) override {
    RunController& run = window.run();
    if (!run.hasRegistry()) run.RecreateEngine();
    ProgramConnection program;
    program.engine = run.registry();
    program.currentProduct = run.currentProduct;
    program.currentTransport = run.currentTransport;
    program.instrumentEnabled = run.state.defaultTransportSet;
    program.t790Initialized = run.state.t790Initialised;
    program.t790Ready = run.state.t790Ready;
    std::vector<std::string> products, transports;
    if (theEngine != nullptr) {
      std::unique_ptr<std::vector<std::string>> productList(theEngine->getProductList());
      std::unique_ptr<std::vector<std::string>> transportList(theEngine->getTransportList());
      if (productList) products = *productList;
      if (transportList) transports = *transportList;
    }
    CTalvirConnectionNew dialog(program, t790_, products, transports, &window);
    const bool confirmed = dialog.DoModal() == win::IDOK;
    run.currentProduct = program.currentProduct;
    run.currentTransport = program.currentTransport;
    if (confirmed) run.state.defaultTransportSet = program.instrumentEnabled;
    run.state.t790Initialised = program.t790Initialized;
    run.state.t790Ready = program.t790Ready;
    return confirmed;
  }
  void CalibrationCheck(CMenueDlg& window) override {
    CCalibrationCheck dialog(&window);
    dialog.DoModal();
  }
  void HtmlResultFormat(CMenueDlg& window) override {
    CHtmlExport dialog(&window);
    dialog.DoModal();
  }
  void TxtResultFormat(CMenueDlg& window) override {
    CResultFormatTxt dialog(&window);
    dialog.DoModal();
  }
  void ShowFailureCodesDialog(CMenueDlg& window, const QString& codes) override {
    CFailureCodes dialog(&window);
    dialog.m_strFailureCodes = codes;
    const std::string identifier = window.run().StationIdentifier();
    if (!identifier.empty() && identifier != "None")
      dialog.m_strIdentifier = QStringLiteral("ID: ") + QString::fromStdString(identifier);
    if (window.compactWindow() != nullptr) {
      dialog.m_pCompactWindow = window.compactWindow();
      dialog.m_stationColour = RunDisplayModel::stationColour(identifier);
    }
    dialog.DoModal();
  }
  // The remembered question; its "Do not ask again." stores [UserbreakQuery] "Remember". No is the
  // only answer that lets the run go on.
  bool ConfirmUserBreak(CMenueDlg& window) override {
    CShutDownDialog question(&window);
    question.m_nMode = 0;
    question.m_strCaption = QStringLiteral("UserBreak");
    question.m_strText = QStringLiteral("Do you really want to abort the running test?");
    question.m_strRememberText = QStringLiteral("Do not ask again.");
    return question.DoModal() != win::IDCANCEL;
  }
};

}  // namespace outside

QString notBuiltText(const QString& feature) { return feature + QStringLiteral(" is not part of this build."); }

FrameParts FrameParts::thisBuild() {
  FrameParts parts;
  parts.engine = std::make_unique<outside::Engine>();
  parts.update = makeUpdateLink();
  parts.sync = std::make_unique<StationSync>();
  parts.packages = std::make_unique<StationPackages>();
  parts.t790 = std::make_unique<outside::T790>();
  parts.dialogs = std::make_unique<outside::Dialogs>();
  parts.pages = [](const TabEntry& entry, QWidget* parent) { return createTabPage(entry, parent); };
  parts.runPanels = [](QWidget* parent) { return new CRunTestScript(parent); };
  parts.openDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  parts.registry = modHubRegistryFactory();
  // The run asks the technician through the run's own dialogs, owned by the main window and
  // centred on the compact window while it is open.
  parts.runOperator = [](CMenueDlg& window) -> std::unique_ptr<RunOperator> {
    RunDialogHost host;
    host.mainWindow = &window;
    host.identifierText = [&window] {
      ConfigurationPageLink* configuration = window.configurationPage();
      return configuration ? configuration->GetIdentifierText() : QString();
    };
    host.compactWindow = [&window]() -> QWidget* { return window.compactWindow(); };
    host.assignDialog = [&window](const std::string& tac, const std::vector<std::string>& makers,
                                  const std::string& models, const std::string& databases) {
      return CAssignDlg::ShowFor(&window, tac, makers, models, databases);
    };
    return std::make_unique<QtRunOperator>(std::move(host));
  };
  return parts;
}
