#include "frame/versioncheck.h"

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
