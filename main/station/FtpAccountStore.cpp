#include "FtpAccountStore.h"

#include <log4cxx/logger.h>

#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "settingsfiles.h"

namespace ftpaccountstore {
log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }
}  // namespace ftpaccountstore

std::unique_ptr<CFtpAccountStore> CFtpAccountStore::FromSettings(const std::string& homeFolder) {
  auto store = std::make_unique<CFtpAccountStore>();
  CUser user;
  user.m_strName = GetUpdateSetting(updatesetting::kFtpUser);
  user.m_strPassword = GetUpdateSetting(updatesetting::kFtpPassword);
  user.m_strHomeDirectory = homeFolder;
  store->SetAccount(user);
  return store;
}

bool CFtpAccountStore::FindUser(const std::string& name, CUser& user) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!platform::sameNameIgnoringCase(name, user_.m_strName)) return false;
  user = user_;
  return true;
}

void CFtpAccountStore::SetAccount(const CUser& user) {
  std::lock_guard<std::mutex> lock(mutex_);
  user_ = user;
}

void CFtpAccountStore::SetHomeDirectory(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  user_.m_strHomeDirectory = folder;
}

CUser CFtpAccountStore::Account() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return user_;
}

std::string SyncFolderPath(const std::string& updatePath) { return platform::resolvePath(updatePath); }

StationFtpServer::StationFtpServer(const CFtpAccountStore& accounts)
    : accounts_(accounts),
      server_(
          [this](const std::string& name, platform::ftp::Account& account) {
            CUser user;
            if (!accounts_.FindUser(name, user)) return false;
            account.name = user.m_strName;
            account.password = user.m_strPassword;
            account.disabled = user.m_bAccountDisabled != 0;
            account.home = SyncFolderPath(user.m_strHomeDirectory);
            account.download = user.m_bAllowDownload != 0;
            account.upload = user.m_bAllowUpload != 0;
            account.third = user.m_bAllowThird != 0;
            account.remove = user.m_bAllowDelete != 0;
            account.createFolder = user.m_bAllowCreateDirectory != 0;
            return true;
          },
          [](platform::ftp::LogLevel level, const std::string& text) {
            if (level == platform::ftp::LogLevel::Info)
              LOG4CXX_INFO(ftpaccountstore::logger(), text);
            else
              LOG4CXX_WARN(ftpaccountstore::logger(), text);
          }) {}

StationFtpServer::~StationFtpServer() { Stop(); }

bool StationFtpServer::Start(int port, int maxUsers) {
  platform::ftp::Options options;
  if (port < 0) {
    port = GetUpdateSettingNumber(updatesetting::kFtpPort);
    // A port setting that is no port number falls back to the FTP port.
    if (port <= 0 || port > 65535) port = 21;
  }
  options.port = static_cast<uint16_t>(port);
  options.bindAddress = GetUpdateSetting(updatesetting::kFtpBindAddress);
  options.allowedPeer = GetUpdateSetting(updatesetting::kFtpAllowedPeer);
  options.maxUsers = maxUsers;
  options.idleTimeoutMs = idleTimeoutMs;
  options.dataTimeoutMs = dataTimeoutMs;
  options.loginTimeoutMs = loginTimeoutMs;
  options.listingDate = [](std::time_t time) { return FormatListingDate(time); };
  const platform::ftp::StartResult result = server_.start(options);
  return result != platform::ftp::StartResult::CannotListen;
}

void StationFtpServer::Stop() { server_.stop(); }
bool StationFtpServer::IsRunning() const { return server_.running(); }
int StationFtpServer::Port() const { return server_.port(); }
