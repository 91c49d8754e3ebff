#pragma once
#include <string>

// Whether a candidate version is newer than the current one. Each version is split at its first
// full stop or ASCII letter into prefix, separator and suffix, compared as texts by character codes
// (so "10" sorts before "9"): a greater prefix is newer, then a greater suffix; with equal prefix
// and suffix a letter separator ranks by the letter and "." ranks above every letter ("7b92" is
// newer than "7a92", "7.92" newer than "7b92").
bool IsNewerVersion(const std::string& current, const std::string& candidate);

#include <vector>

// The group names of fetchagent.xml: the value of every "Name" attribute, in document order; a file
// that is not XML gives, after every "Name=", the text between the next two double quotes (missing
// file: none).
std::vector<std::string> ReadFetchAgentFile(const std::string& path);

// Sections of Version.dat.
namespace versiondat {
constexpr const char* kInstalled = "UpdateVersion";
constexpr const char* kCopied = "UpdateVersion_Offline";
constexpr const char* kInfo = "InfoVersion";
}  // namespace versiondat

// The version recorded for a group (read into 80 characters; "0.00" when missing).
std::string ReadRecordedVersion(const std::string& section, const std::string& group, const std::string& versionFile);
bool WriteRecordedVersion(const std::string& section, const std::string& group, const std::string& version,
                          const std::string& versionFile);

// Proxy_Password as stored: a marked, scrambled form; a plain value is read as it stands.
std::string ProtectProxyPassword(const std::string& plain);
std::string UnprotectProxyPassword(const std::string& stored);

// The period of the periodic update check for a TimeCycle value: (cycle + 1) x 12 hours for 0 and
// 1; any other value (the settings dialog writes -1 without a selection) gives 12 hours.
int UpdateCheckPeriodMs(int timeCycle);
