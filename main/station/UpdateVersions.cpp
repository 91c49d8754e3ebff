#include "UpdateVersions.h"

#include <cstdlib>

#include "filehelpers.h"
#include "platform/profile/profile.h"
#include "platform/xml/xml.h"
#include "scrambler.h"

namespace versioncheck {

struct Parts {
  std::string prefix, separator, suffix;
};

Parts split(const std::string& version) {
  static const char* const kSeparators = ".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  size_t at = version.find_first_of(kSeparators);
  if (at == std::string::npos) return Parts{};
  return Parts{version.substr(0, at), version.substr(at, 1), version.substr(at + 1)};
}

}  // namespace versioncheck

bool IsNewerVersion(const std::string& current, const std::string& candidate) {
  const versioncheck::Parts c = versioncheck::split(current);
  const versioncheck::Parts n = versioncheck::split(candidate);
  if (n.prefix > c.prefix) return true;
  if (n.prefix != c.prefix) return false;
  if (n.suffix > c.suffix) return true;
  if (n.suffix != c.suffix) return false;
  if (n.separator > c.separator && c.separator != ".") return true;
  if (n.separator == "." && c.separator != ".") return true;
  return false;
}

std::vector<std::string> ReadFetchAgentFile(const std::string& path) {
  std::vector<std::string> groups;
  // The agent writes the names as XML attributes, so they are read back through the parser: a name
  // holding & < > " ' or "Name=" comes back as it was. A file that is not XML falls back to the
  // text rule (the text between the quotes after each "Name=").
  platform::xml::Document document;
  if (document.load(path)) {
    for (const platform::xml::Node& name : document.documentElement().selectNodes("//@Name"))
      groups.push_back(name.text());
    return groups;
  }
  ReadQuotedNames(path, groups);
  return groups;
}

std::string ReadRecordedVersion(const std::string& section, const std::string& group, const std::string& versionFile) {
  return platform::getProfileString(section, group, "0.00", versionFile, 80);
}

bool WriteRecordedVersion(const std::string& section, const std::string& group, const std::string& version,
                          const std::string& versionFile) {
  return platform::writeProfileString(section, group, version, versionFile);
}

namespace versioncheck {
const char* const kProtectedMark = "{prot}";
const char* const kProtectKey = "Talvir3 update proxy";
const char* const kHexDigits = "0123456789ABCDEF";
}  // namespace versioncheck

std::string ProtectProxyPassword(const std::string& plain) {
  if (plain.empty()) return plain;
  const std::string scrambled = descrambleText(plain, versioncheck::kProtectKey);
  std::string out = versioncheck::kProtectedMark;
  for (unsigned char c : scrambled) {
    out += versioncheck::kHexDigits[c >> 4];
    out += versioncheck::kHexDigits[c & 15];
  }
  return out;
}

std::string UnprotectProxyPassword(const std::string& stored) {
  const std::string mark = versioncheck::kProtectedMark;
  if (stored.rfind(mark, 0) != 0) return stored;
  const std::string hex = stored.substr(mark.size());
  std::string scrambled;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const char two[3] = {hex[i], hex[i + 1], 0};
    scrambled += static_cast<char>(std::strtol(two, nullptr, 16));
  }
  return descrambleText(scrambled, versioncheck::kProtectKey);
}

int UpdateCheckPeriodMs(int timeCycle) {
  const int cycle = (timeCycle == 0 || timeCycle == 1) ? timeCycle : 0;
  return (cycle + 1) * 43200000;
}
