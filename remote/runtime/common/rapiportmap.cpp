/*
 * Keeps one process-wide table of port replacements behind a mutex. A text is parsed into a local
 * map first, and only the finished map goes into the shared state under the lock, so a lookup sees
 * the old table or the new one whole. The initializer that runs at load uses the same setter as
 * later callers.
 */
#include "rapiportmap.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

namespace rapiportmap {

struct State {
  std::mutex mutex;
  std::map<int, int> ports;
};

// A function-local static is built on first use, so the load-time initializer below, or one in
// another source file, finds it ready whatever the order of initialization.
State& state() {
  static State instance;
  return instance;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// from_chars stops at the first character it cannot use, so the check of end refuses "6011x".
// *port may be written even when the result is false: 70000 is stored, then fails the range check.
bool parsePort(std::string_view text, int* port) {
  text = trimmed(text);
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *port);
  return error == std::errc() && end == text.data() + text.size() && *port >= 0 && *port <= 65535;
}

bool parse(std::string_view text, std::map<int, int>* ports, std::string* error) {
  while (!trimmed(text).empty()) {
    size_t comma = text.find(',');
    // Without a comma this takes the whole rest. A trailing comma is accepted, but an empty entry
    // between two commas is a bad one.
    std::string_view entry = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    size_t equals = entry.find('=');
    int from = 0;
    int to = 0;
    if (equals == std::string_view::npos || !parsePort(entry.substr(0, equals), &from) ||
        !parsePort(entry.substr(equals + 1), &to)) {
      if (error != nullptr) *error = "bad entry \"" + std::string(trimmed(entry)) + "\" (want from=to, ports 0..65535)";
      return false;
    }
    (*ports)[from] = to;
  }
  return true;
}

// Reads the environment when the library loads, before any connection can be made.
const bool loadedFromEnvironment = [] {
  const char* text = std::getenv("TALVIR_RAPI_PORT_MAP");
  std::string error;
  if (!setRapiPortMap(text, &error)) {
    std::fprintf(stderr, "TALVIR_RAPI_PORT_MAP: %s; the library's own ports are used\n", error.c_str());
  }
  return true;
}();

}  // namespace rapiportmap

int rapiMappedPort(int port) {
  rapiportmap::State& state = rapiportmap::state();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.ports.find(port);
  return found == state.ports.end() ? port : found->second;
}

bool setRapiPortMap(const char* text, std::string* error) {
  std::map<int, int> ports;
  bool ok = text == nullptr || rapiportmap::parse(text, &ports, error);
  // Entries before the bad one are already in the map: "6011=41234,x" fails with 6011 stored.
  if (!ok) ports.clear();
  rapiportmap::State& state = rapiportmap::state();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.ports = std::move(ports);
  return ok;
}
