/*
 * Loads shared libraries through the dynamic loader in two ways. Explicit loads hand the caller a
 * handle to look up and release, and report failure by a null result with the text kept per
 * thread. On-demand lookups share one table of handles for the process, report failure by an
 * exception and leave the per-thread text alone.
 */
#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/fs/paths.h"

namespace platform {
namespace {
thread_local std::string lastError;

std::string platformName(const std::string& path) {
  // The length test keeps the subtraction from wrapping on names under four characters; "GPIB.DLL"
  // becomes "GPIB.so".
  if (path.size() >= 4) {
    std::string ext = path.substr(path.size() - 4);
    if (sameNameIgnoringCase(ext, ".dll")) return path.substr(0, path.size() - 4) + ".so";
  }
  return path;
}
}  // namespace

LibraryHandle loadLibrary(const std::string& path) {
  std::string name = platformName(path);
  // A bare name ("libgpib.so.0") is left to the dynamic loader's own search.
  std::string target = name.find_first_of("/\\") == std::string::npos ? name : resolvePath(name);
  void* handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* err = dlerror();
    lastError = err ? err : "unknown loader error";
  }
  return handle;
}

void* getProcAddress(LibraryHandle library, const char* name) {
  if (!library) return nullptr;
  // Clears an older loader error, so that the text read after a failed lookup belongs to this
  // lookup.
  dlerror();
  void* symbol = dlsym(library, name);
  if (!symbol) {
    const char* err = dlerror();
    lastError = err ? err : "symbol not found";
  }
  return symbol;
}

bool freeLibrary(LibraryHandle library) { return library && dlclose(library) == 0; }

std::string libraryError() { return lastError; }

namespace {

// The handle of a library loaded on demand; a library is opened once and never closed.
void* onDemandLibrary(const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, void*> handles;
  std::lock_guard<std::mutex> lock(mutex);
  // The entry is null before the load and stays null when the load fails, so a later call tries
  // again. The lock covers the load too: a second thread asking for the same library waits and
  // then finds the handle.
  void*& handle = handles[file];
  if (!handle) {
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* err = dlerror();
      throw std::runtime_error("Cannot load " + file + ": " + (err ? err : "unknown loader error"));
    }
  }
  return handle;
}

void* onDemandSymbol(const std::string& file, const char* symbol) {
  void* handle = onDemandLibrary(file);
  void* address = dlsym(handle, symbol);
  if (!address) throw std::runtime_error(file + " has no " + symbol);
  return address;
}

std::string ownLibraryPath(const char* library) {
  static const std::filesystem::path folder = [] {
    Dl_info info{};
    // info starts zeroed: without a file name the folder is empty, and the bare library name goes
    // to the loader's own search.
    dladdr(reinterpret_cast<void*>(&ownLibraryPath), &info);
    return std::filesystem::path(info.dli_fname ? info.dli_fname : "").parent_path();
  }();
  return (folder / library).string();
}

}  // namespace

void* ownLibrarySymbol(const char* library, const char* symbol) {
  return onDemandSymbol(ownLibraryPath(library), symbol);
}

void loadOwnLibrary(const char* library) { onDemandLibrary(ownLibraryPath(library)); }

void* systemLibrarySymbol(const char* soname, const char* symbol) { return onDemandSymbol(soname, symbol); }

}  // namespace platform
