#include "frame/outside.h"

#include <QDesktopServices>
#include <QUrl>
#include <exception>

#include "CouplingMeasurement.h"
#include "DataFileMerge.h"
#include "Forwarders.h"
#include "ModHub.h"
#include "RunController.h"
#include "Session.h"
#include "Troubleshooting.h"
#include "common/boxservice.h"
#include "connection/parameterdialogs.h"
#include "connection/talvirconnectionnew.h"
#include "frame/commandtable.h"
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
    sources.t790QuotedAddress = state.t790IpAddress;  // the session keeps it between double quotes
    sources.desktopFolder = TroubleshootingDesktopFolder();
    sources.password = TroubleshootingArchivePassword();
    const std::string text = ::CollectTroubleshootingData(sources);
    MessageBox(&window, QString::fromStdString(text), applicationCaption(), win::MB_ICONINFORMATION | win::MB_OK);
  }
};

// The T790 session's boxes and its "Settings for TCP/IP" dialog.
class T790Window : public t790::SessionWindow {
 public:
  explicit T790Window(CMenueDlg& window) : window_(window) {}
  void messageBox(const std::string& text, const std::string& caption, Icon icon, bool topMost) override {
    unsigned style = win::MB_OK;
    if (icon != Icon::None) style |= win::MB_ICONSTOP;
    if (topMost) style |= win::MB_TOPMOST;
    MessageBox(&window_, QString::fromLatin1(text.c_str()), QString::fromLatin1(caption.c_str()), style);
  }
  std::optional<std::string> tcpSettingsDialog(const std::string& interfaceText) override {
    CTcpConnection dialog(1, 0, nullptr, interfaceText);
    if (dialog.DoModal() != win::IDOK) return std::nullopt;
    return dialog.m_strInterface;
  }

 private:
  CMenueDlg& window_;
};

// The window's T790 session, made at the window's start-up; it takes the run's T790 words and the
// T790's output mode (the session installs its other run hooks itself).
class T790 : public T790Link {
 public:
  void InitT790ParameterTable(CMenueDlg& window) override {
    if (!session_) {
      RunController& run = window.run();
      sessionWindow_ = std::make_unique<T790Window>(window);
      session_ = std::make_unique<t790::Session>(run, *sessionWindow_);
      t790::Session* session = session_.get();
      run.t790Dispatcher = [session](const std::string& word, std::vector<std::string>* fields,
                                     std::vector<std::string>* results) {
        std::vector<std::string> none, noResults;
        session->DispatchT790Command(word, fields ? *fields : none, results ? *results : noResults);
      };
      run.t790OutputModeSet = [](int mode) { return t790::appfront_OutputMode_Set(mode); };
    }
    session_->InitT790ParameterTable();
  }
  void DetachAndDeleteCell() override {
    if (session_) session_->DetachAndDeleteCell();
  }
  void ShutdownT790() override {
    if (session_) session_->ShutdownT790();
  }
  void OnT790Settings(CMenueDlg& window, int command) override {
    if (!session_) InitT790ParameterTable(window);
    if (command == static_cast<int>(CommandId::T790SecondSettings))
      session_->OnT790SettingsSkipHoSetup();
    else
      session_->OnT790Settings();
  }
  t790::Session* session() { return session_.get(); }

 private:
  std::unique_ptr<T790Window> sessionWindow_;
  std::unique_ptr<t790::Session> session_;
};

class Dialogs : public DialogLink {
  T790& t790_;

 public:
  explicit Dialogs(T790& t790) : t790_(t790) {}
  // The connection dialog works on the run's registry and connection and on the window's T790
  // session, whose flags are the run state's.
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
    if (t790_.session() == nullptr) t790_.InitT790ParameterTable(window);
    t790::Session& session = *t790_.session();
    program.showT790InitSuccess = session.showT790InitSuccess;
    session.attachConnectionPage(&program);
    CTalvirConnectionNew dialog(program, session, products, transports, &window);
    const bool confirmed = dialog.DoModal() == win::IDOK;
    run.currentProduct = program.currentProduct;
    run.currentTransport = program.currentTransport;
    if (confirmed) run.state.defaultTransportSet = program.instrumentEnabled;
    session.attachConnectionPage(nullptr);
    if (program.showT790InitSuccess) session.showT790InitSuccess = true;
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

FrameParts FrameParts::thisBuild() {
  FrameParts parts;
  parts.engine = std::make_unique<outside::Engine>();
  parts.update = makeUpdateLink();
  parts.sync = std::make_unique<StationSync>();
  parts.packages = std::make_unique<StationPackages>();
  auto t790 = std::make_unique<outside::T790>();
  parts.dialogs = std::make_unique<outside::Dialogs>(*t790);
  parts.t790 = std::move(t790);
  parts.pages = [](const TabEntry& entry, QWidget* parent) { return createTabPage(entry, parent); };
  parts.runPanels = [](QWidget* parent) { return new CRunTestScript(parent); };
  parts.openDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  parts.registry = modHubRegistryFactory();
  parts.runOperator = makeRunDialogsOperator;
  return parts;
}

std::unique_ptr<RunOperator> makeRunDialogsOperator(CMenueDlg& window) {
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
}
