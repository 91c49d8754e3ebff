#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "platform/ftp/ftpserver.h"

// The FTP account of the station: one user whose home folder is the synchronisation path.
class CUser {
 public:
  std::string m_strName;
  std::string m_strPassword;
  int m_bAccountDisabled = 0;
  std::string m_strHomeDirectory;
  int m_bAllowDownload = 1;  // retrieve a file, ask its size
  int m_bAllowUpload = 1;    // store a file
  int m_bAllowThird = 1;     // carried; no command checks it
  int m_bAllowDelete = 1;    // files and folders
  int m_bAllowCreateDirectory = 1;
};

// Holds the account under a lock: the FTP server's connection threads ask it at every login.
class CFtpAccountStore {
 public:
  CFtpAccountStore() = default;
  // The account from [FtpServer] "User" and "Password" of updatesetting.ini (both "qvz" by
  // default) with the home folder homeFolder (a path as the settings hold it).
  static std::unique_ptr<CFtpAccountStore> FromSettings(const std::string& homeFolder);

  // Compares name with the account's user name, ignoring case; on a match copies the record into
  // user and returns true.
  bool FindUser(const std::string& name, CUser& user) const;
  void SetAccount(const CUser& user);
  // A new synchronisation path: the next login starts there.
  void SetHomeDirectory(const std::string& folder);
  CUser Account() const;

 private:
  mutable std::mutex mutex_;
  CUser user_;
};

// The station's FTP server over its account store: the listener's settings come from
// [FtpServer] of updatesetting.ini, records go to the logger "Menue".
class StationFtpServer {
 public:
  explicit StationFtpServer(const CFtpAccountStore& accounts);
  ~StationFtpServer();
  StationFtpServer(const StationFtpServer&) = delete;
  StationFtpServer& operator=(const StationFtpServer&) = delete;

  // Starts listening on port (the settings' port when port < 0) for at most maxUsers users at a
  // time (0: an ephemeral port); false when the port cannot be taken (in use, or privileged).
  bool Start(int port, int maxUsers);
  void Stop();
  bool IsRunning() const;
  // The port listened on while running.
  int Port() const;
  // Time-outs of the connections (the defaults serve a test set; tests shorten them).
  int idleTimeoutMs = 300000;
  int dataTimeoutMs = 30000;
  int loginTimeoutMs = 30000;

 private:
  const CFtpAccountStore& accounts_;
  platform::ftp::Server server_;
};

// The synchronisation path as a folder of this machine (a drive letter or '\' separators allowed).
std::string SyncFolderPath(const std::string& updatePath);
