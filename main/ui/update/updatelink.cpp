#include "update/updatelink.h"

#include <log4cxx/logger.h>

#include <QGuiApplication>
#include <fstream>
#include <sstream>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ProductModule.h"
#include "RunController.h"
#include "SoftwareUpdate.h"
#include "UpdateVersions.h"
#include "basicinterpreter.h"
#include "common/boxservice.h"
#include "frame/menuedlg.h"
#include "frame/outside.h"
#include "frame/runtimewindows.h"
#include "frame/stationbusy.h"
#include "packages/packagelink.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/atomicfile.h"
#include "run/promptdialogs.h"
#include "settingsfiles.h"
#include "update/updatedlg.h"
#include "update/updatesettings.h"

namespace updatelink {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The update's boxes and the main window's progress window on the main window's thread, for the
// operations without the update dialog: the version check and the T635's database update, which
// list and install nothing.
class WindowUi : public UpdateUi, public CplUpdateWindow {
 public:
  explicit WindowUi(CMenueDlg* window) : window_(window) {}
  void messageBox(const std::string& text, UpdateBox kind) override {
    const unsigned icon = kind == UpdateBox::Error         ? win::MB_ICONERROR
                          : kind == UpdateBox::Exclamation ? win::MB_ICONEXCLAMATION
                                                           : win::MB_ICONINFORMATION;
    AfxMessageBox(qt(text), win::MB_OK | icon);
  }
  bool question(const std::string& text) override {
    return AfxMessageBox(qt(text), win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
  }
  bool licence(const std::string&, const std::string&) override { return false; }
  void note(const platform::download::AdditionalNote&, bool) override {}
  void openDocument(const std::string&) override {}
  void activateGroups() override {}
  GroupAnswer phoneGroupExists(const std::string& text) override { return AskGroupExists(window_, text); }
  void phoneConfigurationImported() override {}
  int decision(const std::string& text, const std::string& first, const std::string& second) override {
    CDecisionDlg dialog(window_);
    dialog.m_strText = qt(text);
    dialog.m_strYesText = qt(first);
    dialog.m_strNoText = qt(second);
    dialog.DoModal();
    return dialog.m_nResult == 1 ? 1 : 2;
  }
  std::string chooseFolder(const std::string& prompt) override {
    return boxService().pickFolder(window_, qt(prompt), QString()).toStdString();
  }
  void progressLine(const std::string&) override {}
  void currentFile(const std::string&) override {}
  void fileBar(int, int) override {}
  void overallBar(int, int) override {}
  void windowCaption(const std::string&) override {}
  void installing() override {}
  void openProgressWindow(const std::string& text) override { window_->ShowProgressDialog(qt(text), true, false); }
  void progressWindowPosition(int position) override {
    if (CDlgProgress* progress = window_->progressWindow()) progress->SetPos(position);
  }
  void closeProgressWindow() override { window_->CloseProgressDialog(); }
  void waitCursor(bool on) override {
    if (on)
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QGuiApplication::restoreOverrideCursor();
  }

 private:
  CMenueDlg* window_;
};

void showButton(CMenueDlg& window, int id, bool shown) {
  if (QWidget* button = window.findChild<QWidget*>(QString::number(id))) button->setVisible(shown);
}

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

// The end of a T635 update that an exception of the instrument layer left: the device let go, the
// information window closed, the error shown (text null: none), the run panel idle.
void failed(CMenueDlg& window, bool hooked, const QString* text) {
  RunController& run = window.run();
  try {
    if (run.currentCommon != nullptr) run.currentCommon->disconnectTransport();
  } catch (BasicException* e) {
    delete e;
  } catch (const std::exception&) {
  }
  window.CloseInfoScreen();
  if (text) MessageBox(&window, *text, stationCaption(), win::MB_ICONERROR);
  run.display.setRunState("Run Test Script", false);
  run.display.setCompleteProgressText("Finished");
  run.state.scriptRunning = 0;
  if (hooked) run.unhookRunningEvents();
  run.currentCommon = nullptr;
}

class Link : public UpdateLink {
 public:
  bool ReadInHouseServerFile() override { return InHouseServerFilePresent(platform::programFolderText()); }

  void CheckForUpdates(CMenueDlg& window, int updateMethod) override {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    WindowUi ui(&window);
    SoftwareUpdate update(ui, platform::programFolderText());
    update.updateMethod = updateMethod;
    // The check's transfers pump the window and may wait for a silent server: the progress
    // window's close (or Escape) is the check's Cancel.
    window.ShowProgressDialog(QStringLiteral("Searching for new versions..."), true, true);
    QMetaObject::Connection cancel;
    if (CDlgProgress* progress = window.progressWindow()) {
      cancel = QObject::connect(progress, &QDialog::rejected, [&update] { update.Cancel(); });
      progress->SetMessage(QStringLiteral("Connecting to update server..."), 100);
      progress->SetRange(0, 100);
    }
    const SoftwareUpdate::CheckResult result = update.CheckForUpdates([&window](int position) {
      if (CDlgProgress* progress = window.progressWindow()) progress->SetPos(position);
    });
    QObject::disconnect(cancel);
    if (result.hasInfo) {
      if (result.infoNewer) window.m_strInfoVersion = qt(result.infoVersion);
      showButton(window, CMenueDlg::kInfoButton, result.infoNewer);
    }
    if (result.updateFound || result.failed) window.KillTimer(CMenueDlg::kUpdateCheckTimer);
    if (result.updateFound)
      showButton(window, CMenueDlg::kUpdateButton, true);
    else if (updateMethod == 2 && result.agentReady && !result.failed)
      showButton(window, CMenueDlg::kUpdateButton, false);
    if (CDlgProgress* progress = window.progressWindow()) progress->SetPos(100);
    window.CloseProgressDialog();
    QGuiApplication::restoreOverrideCursor();
  }

  void OpenUpdate(CMenueDlg& window) override {
    CUpdate dialog(&window, platform::programFolderText());
    dialog.onFinished = [&window] { showButton(window, CMenueDlg::kUpdateButton, false); };
    dialog.onPhoneConfigurationImported = [&window] { ReloadPagesAfterPackage(window); };
    dialog.DoModal();
    if (dialog.listInfo.hasInfo) {
      if (dialog.listInfo.infoNewer) window.m_strInfoVersion = qt(dialog.listInfo.infoVersion);
      showButton(window, CMenueDlg::kInfoButton, dialog.listInfo.infoNewer);
    }
  }

  bool UpdateSettings(CMenueDlg& window) override {
    CUpdateSettings dialog(&window);
    return dialog.DoModal() == win::IDOK;
  }

  // The T635's coupling-database update: the program is in the state of a test run while it talks
  // to the device (break flag cleared, run state running, the Running tab's events hooked), and
  // leaves it on every way out.
  void CheckFerrimoCplUpdate(CMenueDlg& window) override {
    WindowUi ui(&window);
    SoftwareUpdate update(ui, platform::programFolderText());
    // While the database downloads the window serves its events: the busy rule keeps a second
    // update, a run and the close from starting meanwhile.
    const StationBusy::Download download(window.stationBusy(), update.cplBusy);
    RunController& run = window.run();
    run.state.userBreakRequested = 0;
    g_scriptRunState = 1;
    run.state.scriptRunning = 1;
    bool hooked = false;
    try {
      run.RecreateEngine();
      if (run.currentProduct != nullptr && run.currentProduct->supportsTechnology("COMMON")) {
        run.currentProduct->selectTechnology("COMMON");
        run.currentCommon = static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
      }
      if (run.currentCommon != nullptr) {
        run.hookRunningEvents();
        hooked = true;
        const FtpServerInfo server = window.parts().sync->FtpServerState();
        SoftwareUpdate::FtpServerState ftp;
        ftp.running = server.running;
        ftp.user = server.user;
        ftp.password = server.password;
        RunFerrimoCplUpdate(run.currentCommon, update, ftp, ui, ui);
        run.unhookRunningEvents();
        hooked = false;
        run.currentCommon->disconnectTransport();
      }
    } catch (BasicException* e) {
      if (dynamic_cast<ProductModuleException*>(e) != nullptr)
        LOG4CXX_ERROR(updatelink::logger(), "T635 update: " << e->text);
      else
        LOG4CXX_INFO(updatelink::logger(), "T635 update: " << e->text);
      const QString text = qt(GetEngineErrorText(e->code));
      delete e;
      failed(window, hooked, &text);
    } catch (const std::exception& e) {
      LOG4CXX_INFO(updatelink::logger(), "T635 update: " << e.what());
      const QString text = QString::fromLocal8Bit(e.what());
      failed(window, hooked, &text);
    } catch (...) {
      LOG4CXX_INFO(updatelink::logger(), "Unknown exception.");
      failed(window, hooked, nullptr);
    }
    run.state.userBreakRequested = 0;
    run.state.scriptRunning = 0;
    g_scriptRunState = 3;
  }

  bool ShowInformationMessage(CMenueDlg& window) override {
    WindowUi ui(&window);
    SoftwareUpdate update(ui, platform::programFolderText());
    if (!update.InitAgent() || !update.agent) return false;
    try {
      const std::string path = update.agent->downloadUpdateFiles("INFO");
      std::string bytes;
      if (!platform::readWholeFile(path, bytes))
        LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), platform::lastReadError());
      std::istringstream in(bytes);
      std::string text, line;
      while (std::getline(in, line)) text += line + "\n";
      AfxMessageBox(qt(text), win::MB_OK | win::MB_ICONINFORMATION);
      return true;
    } catch (const platform::download::AgentError& e) {
      ui.messageBox(updatetext::agentError(e.what(), updatetext::kCantGetInfo), UpdateBox::Error);
      return false;
    }
  }
};

}  // namespace updatelink

std::unique_ptr<UpdateLink> makeUpdateLink() { return std::make_unique<updatelink::Link>(); }
