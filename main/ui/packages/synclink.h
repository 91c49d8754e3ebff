#pragma once
#include <memory>

#include "frame/outside.h"

class CFtpAccountStore;
class StationFtpServer;

// The synchronisation commands of the main window and its FTP server: reads and writes of the
// synchronisation path with the progress window, the settings and single-file dialogs, and the
// server whose one account has the synchronisation path as its home.
class StationSync : public SyncLink {
 public:
  StationSync();
  ~StationSync() override;

  void OnSyncReadChanges(CMenueDlg& window) override;
  void OnSyncReadAll(CMenueDlg& window) override;
  void OnSyncWrite(CMenueDlg& window) override;
  void OnSyncSingle(CMenueDlg& window) override;
  void OnSyncSettings(CMenueDlg& window) override;
  FtpStart StartFtpServer(int port, int maxUsers) override;
  FtpServerInfo FtpServerState() override;

  // The account store and server (made at first use, the home being UpdatePath then).
  CFtpAccountStore& accounts();
  StationFtpServer& ftpServer();

 private:
  void read(CMenueDlg& window, bool onlyNewer);

  std::unique_ptr<CFtpAccountStore> accounts_;
  std::unique_ptr<StationFtpServer> server_;
};
