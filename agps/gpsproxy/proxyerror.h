#pragma once
// An error on its way up through the proxy's members: each level that passes it on puts its own
// name in front of the source.
#include <string>

namespace gpsproxy {

struct ProxyError {
  std::string source;
  std::string description;
};

// A failure of a text alone: the text as the source, as the set-up reports its checks.
inline ProxyError failure(const std::string& text) { return ProxyError{text, ""}; }
inline ProxyError raised(const std::string& description) { return ProxyError{"", description}; }

}  // namespace gpsproxy
