#include "packages/synclink.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <QAction>
#include <filesystem>

#include "FolderSync.h"
#include "FtpAccountStore.h"
#include "ProductModule.h"
#include "common/boxservice.h"
#include "filehelpers.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabpages.h"
#include "packages/syncprogress.h"
#include "packages/syncsettings.h"
#include "packages/syncsingle.h"
#include "platform/fs/programfolder.h"
#include "run/promptdialogs.h"
#include "settingsfiles.h"

namespace synclink {

// The first IPv4 address of an interface that is up and not the loopback, dotted; empty when none.
QString stationAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  QString found;
  for (ifaddrs* entry = list; entry && found.isEmpty(); entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
    found = QString::fromLatin1(text);
  }
  freeifaddrs(list);
  return found;
}

// After a read has copied files: the phone list and the pages that show station files read again.
void reloadAfterRead(CMenueDlg& window) {
  if (CRunTestScript* panel = window.runPanel()) panel->ResetComboSettings();
  if (ConfigurationPageLink* configuration = window.configurationPage()) configuration->LoadChannelFiles(false);
  if (auto* limits = dynamic_cast<LimitEditorPageLink*>(window.tabPage(tabpage::kLimitEditor)))
    limits->LoadLimitFiles();
  if (auto* cpl = dynamic_cast<CplPageLink*>(window.tabPage(tabpage::kCpl))) cpl->ReloadDatabases();
}

void setReadStation(CMenueDlg& window, bool readStation) {
  window.commandAction(CommandId::SyncWrite)->setEnabled(!readStation);
  window.commandAction(CommandId::SyncSingle)->setEnabled(!readStation);
}

}  // namespace synclink

StationSync::StationSync() = default;
StationSync::~StationSync() = default;

CFtpAccountStore& StationSync::accounts() {
  if (!accounts_) accounts_ = CFtpAccountStore::FromSettings(GetUpdateSetting(updatesetting::kSyncUpdatePath));
  return *accounts_;
}

StationFtpServer& StationSync::ftpServer() {
  if (!server_) server_ = std::make_unique<StationFtpServer>(accounts());
  return *server_;
}

FtpStart StationSync::StartFtpServer(int port, int maxUsers) {
  if (port <= 0 || port > 65535) port = 21;
  return ftpServer().IsRunning() || ftpServer().Start(port, maxUsers) ? FtpStart::Started : FtpStart::CannotListen;
}

FtpServerInfo StationSync::FtpServerState() {
  FtpServerInfo info;
  info.running = server_ && server_->IsRunning();
  const CUser account = accounts().Account();
  info.user = account.m_strName;
  info.password = account.m_strPassword;
  return info;
}

void StationSync::read(CMenueDlg& window, bool onlyNewer) {
  if (GetUpdateSettingNumber(updatesetting::kSyncUpdateMethod) == 0 &&
      AfxMessageBox(QStringLiteral("Are you really sure to synchronize? This synchroization will overwrite your local "
                                   "data."),
                    win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES)
    return;
  const std::string path = GetUpdateSetting(updatesetting::kSyncUpdatePath);
  window.ShowProgressDialog(QStringLiteral("Synchronize..."), true, false);
  FolderSync sync(syncprogress::callbacks(&window));
  const bool copied = sync.ReadSet(path, FolderSync::StoredFileList(), onlyNewer);
  window.CloseProgressDialog();
  if (copied) synclink::reloadAfterRead(window);
}

void StationSync::OnSyncReadChanges(CMenueDlg& window) { read(window, true); }

void StationSync::OnSyncReadAll(CMenueDlg& window) {
  CDecisionDlg question(&window);
  question.m_strText = QString::fromLatin1(GetSpecialUserEntry("DecisionBoxes", "Synchronize Popup",
                                                               "Would you like to synchronize and overwrite all local "
                                                               "data ?")
                                               .c_str());
  question.DoModal();
  if (question.m_nResult != 1) return;
  read(window, false);
}

void StationSync::OnSyncWrite(CMenueDlg& window) {
  const std::string path = GetUpdateSetting(updatesetting::kSyncUpdatePath);
  window.ShowProgressDialog(QStringLiteral("Synchronize..."), true, true);
  std::error_code error;
  if (!std::filesystem::is_directory(SyncFolderPath(path), error)) {
    window.CloseProgressDialog();
    AfxMessageBox(QStringLiteral("Synchronisation path \"") + QString::fromLocal8Bit(path.c_str()) +
                      QStringLiteral("\" not found"),
                  win::MB_ICONSTOP | win::MB_OK);
    window.OnSyncSettings();
    return;
  }
  FolderSync sync(syncprogress::callbacks(&window));
  sync.WriteSet(path, FolderSync::StoredFileList());
  window.CloseProgressDialog();
}

void StationSync::OnSyncSingle(CMenueDlg& window) {
  CSyncSingle dialog(&window);
  dialog.DoModal();
}

void StationSync::OnSyncSettings(CMenueDlg& window) {
  SyncSettingsHost host;
  host.t630 = window.run().currentProduct != nullptr && window.run().currentProduct->getModuleName() == "T630";
  host.ftpUser = QString::fromLocal8Bit(accounts().Account().m_strName.c_str());
  host.stationAddress = synclink::stationAddress();
  host.startFtp = [this] {
    return StartFtpServer(GetUpdateSettingNumber(updatesetting::kFtpPort), 2) == FtpStart::Started;
  };
  host.stopFtp = [this] { ftpServer().Stop(); };
  host.ftpRunning = [this] { return ftpServer().IsRunning(); };
  host.setSyncPath = [this](const std::string& path) { accounts().SetHomeDirectory(path); };
  host.setReadStation = [&window](bool readStation) { synclink::setReadStation(window, readStation); };
  CSyncSettings dialog(std::move(host), &window);
  dialog.DoModal();
}
