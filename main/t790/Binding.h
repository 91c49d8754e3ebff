#pragma once
// The run-time binding of the seven T790 client libraries. The main program does not link them: each
// binder loads its library from the program folder, looks every known entry point up by its exported
// name and keeps one pointer per entry point for the process; the forwarders (Forwarders.h) call
// through those pointers and answer -1 while theirs is empty.
#include <array>
#include <cstdint>
#include <string>

namespace t790 {

// Four numbers, the most significant first. A binder writes -1.-1.-1.-1 (not loaded), 0.0.0.0 (an
// entry point of the first level missing) or N.0.0.0 (levels 1 to N complete).
using LibraryVersion = std::array<int32_t, 4>;
inline constexpr LibraryVersion kNoVersion{-1, -1, -1, -1};

// -1, 0 or 1 as a is below, equal to or above b, number by number.
int CompareLibraryVersions(const LibraryVersion& a, const LibraryVersion& b);

// Loads a library by its bare name and looks its entry points up. Handles stay valid until the
// process ends; libraries are never unloaded.
class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Null when the library cannot be loaded.
  virtual void* load(const std::string& name) = 0;
  // Null when the library has no export of that name.
  virtual void* lookup(void* library, const char* name) = 0;
};

// The program's loader: "<program folder>/<name>.so" only (the folder's path is logged at every
// load); no other folder is searched.
LibraryLoader& programFolderLoader();
// Replaces the loader the binders use (null: the program folder's again). For tests.
void setLibraryLoader(LibraryLoader* loader);
// Forgets every handle, pointer and version record, as at process start. For tests only: a test
// that binds through its own loader starts from a clean state with it.
void forgetBindings();

// On entry the lowest version the caller accepts; on return the version reached. True when the
// library is loaded and a complete level reached the wanted version.
bool BindAppfront(LibraryVersion& version);
bool BindBsefront(LibraryVersion& version);
bool BindRrcfront(LibraryVersion& version);
bool BindCellfront(LibraryVersion& version);
bool BindFddmeter(LibraryVersion& version);
bool BindTddmeter(LibraryVersion& version);
bool BindSgenctl(LibraryVersion& version);

// The record the last binding of each library ended with (-1.-1.-1.-1 before the first).
LibraryVersion GetAppfrontVersion();
LibraryVersion GetBsefrontVersion();
LibraryVersion GetRrcfrontVersion();
LibraryVersion GetCellfrontVersion();
LibraryVersion GetFddmeterVersion();
LibraryVersion GetTddmeterVersion();
LibraryVersion GetSgenctlVersion();

// The names every binder looks up, in binding order ("appfront_GetServerVersion", ...), for checks
// against a library's export list.
struct BoundName {
  const char* library;
  const char* name;
};
const BoundName* boundNames(size_t* count);

}  // namespace t790
