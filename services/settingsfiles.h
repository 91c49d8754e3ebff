#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The main program's settings files below the program folder: updatesetting.ini, config.ini and
// other configuration files, faillock.ini, run_combo.ini, Version.dat, and the legacy interface
// entries of the registry section VELMORA_SETTINGS. Read on demand, nothing cached.

// --- updatesetting.ini (Data\Init), read and written through the private-profile functions.

// One key of updatesetting.ini with its default and the buffer length it is read with.
struct UpdateSettingKey {
  const char* section;
  const char* key;
  const char* defaultValue;
  uint32_t length;
};

namespace updatesetting {
constexpr UpdateSettingKey kUpdateMethod{"Section1", "UpdateMethod", "0", 80};
constexpr UpdateSettingKey kStartupCheck{"Section1", "StartupCheck", "0", 80};
constexpr UpdateSettingKey kPeriodicCheck{"Section1", "PeriodicCheck", "0", 80};
constexpr UpdateSettingKey kTimeCycle{"Section1", "TimeCycle", "0", 80};
constexpr UpdateSettingKey kUpdatePath{"Section1", "UpdatePath", "C:", 200};
constexpr UpdateSettingKey kChangesOnly{"Section1", "ChangesOnly", "0", 80};
constexpr UpdateSettingKey kUseProxy{"Section1", "Use_Proxy", "0", 80};
constexpr UpdateSettingKey kProxyUrl{"Section1", "Proxy_URL", "", 200};
constexpr UpdateSettingKey kProxyPort{"Section1", "Proxy_Port", "", 200};
constexpr UpdateSettingKey kProxyUser{"Section1", "Proxy_User", "", 200};
constexpr UpdateSettingKey kProxyPassword{"Section1", "Proxy_Password", "", 200};
constexpr UpdateSettingKey kCalibrationCheck{"Section2", "CalibrationCheck", "0", 80};
constexpr UpdateSettingKey kCalibrationPeriod{"Section2", "Calibration_Period", "365", 80};
constexpr UpdateSettingKey kAlertDate{"Section2", "Alert_Date", "90", 80};
constexpr UpdateSettingKey kSyncStartupCheck{"SyncSettings", "StartupCheck", "0", 80};
constexpr UpdateSettingKey kSyncPeriodicCheck{"SyncSettings", "PeriodicCheck", "0", 80};
constexpr UpdateSettingKey kSyncTimeCycle{"SyncSettings", "TimeCycle", "0", 80};
// The menus and the manual synchronisation read a missing value as 1 (reading station), the
// periodic timer as 0: kSyncUpdateMethodForTimer.
constexpr UpdateSettingKey kSyncUpdateMethod{"SyncSettings", "UpdateMethod", "1", 80};
constexpr UpdateSettingKey kSyncUpdateMethodForTimer{"SyncSettings", "UpdateMethod", "0", 80};
constexpr UpdateSettingKey kSyncUpdatePath{"SyncSettings", "UpdatePath", "<Select a valid synchronization path>", 200};
constexpr UpdateSettingKey kActivateT630Synch{"SyncSettings", "ActivateT630Synch", "0", 80};
// The single-synchronisation dialog reads 4,000 characters, the manual write of the
// synchronisation 200 (so it sees only the first 199).
constexpr UpdateSettingKey kSyncSingleFileList{"SyncSingle", "FileList", "", 4000};
constexpr UpdateSettingKey kSyncSingleFileListShort{"SyncSingle", "FileList", "", 200};
constexpr UpdateSettingKey kSyncSingleLastFilePath{"SyncSingle", "LastFilePath", "", 200};
// The built-in FTP server's account and listener (the T630 synchronisation).
constexpr UpdateSettingKey kFtpUser{"FtpServer", "User", "qvz", 80};
constexpr UpdateSettingKey kFtpPassword{"FtpServer", "Password", "qvz", 80};
constexpr UpdateSettingKey kFtpPort{"FtpServer", "Port", "21", 80};
constexpr UpdateSettingKey kFtpBindAddress{"FtpServer", "BindAddress", "", 80};
constexpr UpdateSettingKey kFtpAllowedPeer{"FtpServer", "AllowedPeer", "", 80};
constexpr UpdateSettingKey kStartView{"Talvir_Start", "View", "0", 80};
constexpr UpdateSettingKey kStartLeft{"Talvir_Start", "Left", "-999", 80};
constexpr UpdateSettingKey kStartTop{"Talvir_Start", "Top", "0", 80};
constexpr UpdateSettingKey kUseCompactView{"Talvir_Settings", "UseCompactview", "0", 80};
constexpr UpdateSettingKey kConfigurationLock{"BlockingSection", "AUDI", "0", 80};
constexpr UpdateSettingKey kCplTabLock{"BlockingSection", "BMW", "0", 80};
constexpr UpdateSettingKey kFerrimoShutDown{"Ferrimo", "FerrimoShutDown", "0", 3};
constexpr UpdateSettingKey kUserbreakRemember{"UserbreakQuery", "Remember", "0", 3};
constexpr UpdateSettingKey kX2TFile{"TabX2T", "X2TFile", "", 2560};
constexpr UpdateSettingKey kTac2Test{"TabX2T", "TAC2TEST", "", 2560};
constexpr UpdateSettingKey kTech2Test{"TabX2T", "TECH2TEST", "", 2560};
constexpr UpdateSettingKey kReportPath{"Report", "Path", "", 256};
constexpr UpdateSettingKey kReportFormat{"Report", "Format", "", 256};
// The test-channel sets saved or loaded on the Test Channels page (written for the record).
constexpr UpdateSettingKey kTestChannelFileList{"TestChannel", "FileList", "", 2560};
constexpr UpdateSettingKey kTestChannelSelectedFile{"TestChannel", "SelectedFile", "", 256};
constexpr UpdateSettingKey kExportFilePath{"Export", "ExportFilePath", "C:", 200};
constexpr UpdateSettingKey kImportFilePath{"Import", "ImportFilePath", "C:", 200};
constexpr UpdateSettingKey kAgpsLoggingMethod{"AGPSLogging", "LoggingMethod", "0", 80};
}  // namespace updatesetting

// The path of Data\Init\updatesetting.ini.
std::string UpdateSettingPath();
// The text of a key (its default when missing), cut to length - 1 characters.
std::string GetUpdateSetting(const UpdateSettingKey& key);
std::string GetUpdateSetting(const std::string& section, const std::string& key, const std::string& defaultValue,
                             uint32_t length = 80);
// The text converted as a decimal integer (text that is no number gives 0).
int GetUpdateSettingNumber(const UpdateSettingKey& key);
// A flag: any number other than 0 is on.
bool GetUpdateSettingFlag(const UpdateSettingKey& key);
bool WriteUpdateSetting(const UpdateSettingKey& key, const std::string& value);
bool WriteUpdateSetting(const std::string& section, const std::string& key, const std::string& value);
// Writes the number as "%d" ("0"/"1" for flags).
bool WriteUpdateSettingNumber(const UpdateSettingKey& key, int value);

// --- config.ini and other configuration files (scrambled line by line).

// The section bodies of a de-scrambled configuration text, in file order: for each "[" name "]",
// the text after "]" up to the next "[" (or the end). Blanks around the brackets are removed on
// the way. names (optional) receives the section names.
void ParseConfigSections(const std::string& text, std::vector<std::string>& sections,
                         std::vector<std::string>* names = nullptr);
// Reads Data\Init\config.ini into sections; false (sections unchanged) when it cannot be read.
bool LoadConfigIni(std::vector<std::string>& sections);
// Reads another configuration file into sections, with the body of a section named "General"
// replaced by currentGeneralSection (the configuration shown at the moment); false (sections
// unchanged) when it cannot be read. Applying the result is the caller's.
bool LoadConfigurationFile(const std::string& path, std::vector<std::string>& sections,
                           const std::string& currentGeneralSection);

// --- faillock.ini: "runs,failed,consecutive,rate,lastPassed,".

struct FailLockCounters {
  int runs = 0;
  int failedRuns = 0;
  int consecutiveFailures = 0;
  double failureRate = 0.0;
  bool lastRunPassed = true;
};

// Reads Data\Init\faillock.ini (fields that are missing keep their defaults); a file that cannot
// be read is written with the default line "0,0,0,0,1,".
FailLockCounters ReadFailLockCounters();
// The line of the counters: the rate with two decimals.
std::string FormatFailLockLine(const FailLockCounters& counters);
bool WriteFailLockCounters(const FailLockCounters& counters);

// --- run_combo.ini: the Group, Subgroup and Script(s) selection indexes of the run panel.

bool SaveRunSelection(int group, int subgroup, int script);
// Reads them back; -1 for an index that is missing.
void ReadRunSelection(int& group, int& subgroup, int& script);

// --- Version.dat (program folder).

constexpr const char* kHelpVersion = "7.70";
constexpr const char* kApplicationVersion = "7.92";
// [UpdateVersion] "Help_T55X" and "Application_T55X".
bool WriteApplicationVersions();
// [InfoVersion] "INFO": the version of the last information message shown.
bool WriteInfoVersion(const std::string& version);
std::string ReadInfoVersion();

// --- Legacy interface settings (registry section VELMORA_SETTINGS of the application profile).

struct LegacyConnection {
  int kind = -1;  // 0 RS232, 1 TCP/IP, 2 GPIB, 3 USB to RS232, -1 none
  int comPort = -1;
  int baudRate = -1;
  int xonXoff = -1;
  int rts = -1;
  int timeout = -1;
  std::string address;  // TCP/IP
  int port = -1;        // TCP/IP
  int gpibAddress = -1;
};

// Parses one interface entry (any letter case, double quotes ignored).
LegacyConnection ParseLegacyInterfaceEntry(const std::string& entry);
// Reads "ConnectionActive" and the entry "VIF<ConnectionActive + 1>" and parses it.
LegacyConnection ReadLegacyInterfaceSettings();
