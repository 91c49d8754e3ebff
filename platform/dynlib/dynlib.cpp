#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>

#include "platform/fs/paths.h"

namespace platform {
namespace {
thread_local std::string lastError;

std::string platformName(const std::string& path) {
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

}  // namespace platform
