/*
 * Forwards GPIB calls to a driver library looked up while the program runs, so the program can
 * start without one. A forwarding call first asks current() for the binding, which loads the
 * configured library when needed, and then goes through the copy it got. The configured name and
 * the binding are process-wide under one mutex, while the note of an unreachable library is kept
 * per thread. So ibsta() has to run on the same thread as the call it is asked about.
 */
#include "platform/gpib/gpib.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace platform::gpib {

namespace {

struct Binding {
  std::string bound;  // library the entry points below come from
  void* library = nullptr;
  int (*ibdev)(int, int, int, int, int, int) = nullptr;
  int (*ibonl)(int, int) = nullptr;
  int (*ibwrt)(int, const void*, long) = nullptr;
  int (*ibrd)(int, void*, long) = nullptr;
  int* ibsta = nullptr;
  bool complete() const { return ibdev && ibonl && ibwrt && ibrd && ibsta; }
};

std::mutex g_mutex;
std::string g_library;
Binding g_binding;
thread_local bool t_failed = false;  // the last call could not reach the library

// Reads g_library, so the caller holds g_mutex. An environment variable set to an empty text
// counts as unset.
std::string configuredName() {
  if (!g_library.empty()) return g_library;
  if (const char* env = std::getenv("TALVIR_GPIB_LIBRARY"); env && *env) return env;
  return "libgpib.so.0";
}

// Binds the configured library when it is not bound yet; libraries stay loaded once loaded.
Binding current() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string name = configuredName();
  // An incomplete binding is tried again at the next call, so a library that appears later is
  // found without a restart.
  if (g_binding.bound != name || !g_binding.complete()) {
    Binding b;
    b.bound = name;
    b.library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (b.library) {
      b.ibdev = reinterpret_cast<decltype(b.ibdev)>(::dlsym(b.library, "ibdev"));
      b.ibonl = reinterpret_cast<decltype(b.ibonl)>(::dlsym(b.library, "ibonl"));
      b.ibwrt = reinterpret_cast<decltype(b.ibwrt)>(::dlsym(b.library, "ibwrt"));
      b.ibrd = reinterpret_cast<decltype(b.ibrd)>(::dlsym(b.library, "ibrd"));
      b.ibsta = static_cast<int*>(::dlsym(b.library, "ibsta"));
    }
    g_binding = b;
  }
  // Handed out as a copy: the driver call then runs without the mutex, and a long read does not
  // hold up other threads.
  return g_binding;
}

}  // namespace

void setLibrary(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_library = path;
}

std::string libraryName() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return configuredName();
}

bool available() { return current().complete(); }

int ibdev(int board, int pad, int sad, int timeout, int sendEoi, int eos) {
  Binding b = current();
  t_failed = !b.complete();
  return t_failed ? -1 : b.ibdev(board, pad, sad, timeout, sendEoi, eos);
}

int ibonl(int device, int online) {
  Binding b = current();
  t_failed = !b.complete();
  return t_failed ? ERR : b.ibonl(device, online);
}

int ibwrt(int device, const void* data, long count) {
  Binding b = current();
  t_failed = !b.complete();
  return t_failed ? ERR : b.ibwrt(device, data, count);
}

int ibrd(int device, void* buffer, long count) {
  Binding b = current();
  t_failed = !b.complete();
  return t_failed ? ERR : b.ibrd(device, buffer, count);
}

int ibsta() {
  // The library's own word knows nothing of a call that never reached it, so the flag is asked
  // first.
  if (t_failed) return ERR;
  Binding b = current();
  return b.complete() ? *b.ibsta : ERR;
}

}  // namespace platform::gpib
