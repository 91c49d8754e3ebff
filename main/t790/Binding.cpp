/*
 * Loads the T790 client libraries on demand and fills one pointer per entry point from a single
 * table, bindings.def. That table is expanded several times under different T790_ENTRY macros,
 * giving the pointer slots, the compile-time prototype checks, the binding rows and the public
 * name list. The Bind functions all go through bind(), which takes handles and addresses from the
 * current loader and records the version reached. The Get functions only read that record, so they
 * report -1.-1.-1.-1 until the matching Bind has run.
 */
#include "Binding.h"

#include <log4cxx/logger.h>

#include <type_traits>

#include "Forwarders.h"
#include "filehelpers.h"
#include "platform/dynlib/dynlib.h"
#include "platform/fs/programfolder.h"

namespace t790 {
namespace entries {
#define T790_ENTRY(library, name, level, bytes, kind) void* library##_##name = nullptr;
#include "bindings.def"
#undef T790_ENTRY
}  // namespace entries

namespace {

// The size of a parameter on the libraries' 32-bit interface: doubles 8 bytes, everything else
// (ints, floats, pointers) 4.
template <class T>
constexpr int wireBytes = std::is_same_v<std::remove_cv_t<T>, double> ? 8 : 4;
// Left undefined on purpose: a prototype that doesn't return int32_t finds no specialization and
// stops the build.
template <class Function>
struct ArgumentBytes;
template <class... Args>
struct ArgumentBytes<int32_t (*)(Args...)> {
  // For parameters (int32_t, double, const char*) the sum is 4 + 8 + 4 = 16; an empty list gives
  // 0.
  static constexpr int value = (0 + ... + wireBytes<Args>);
};

// Every bound name's prototype, as the library declares it, has the argument bytes of the table.
#define T790_ENTRY(library, name, level, bytes, kind)                         \
  static_assert(ArgumentBytes<decltype(&::library##_##name)>::value == bytes, \
                #library "_" #name ": the library's prototype has other argument bytes");
#include "bindings.def"
#undef T790_ENTRY

// The enumerators index g_libraries and kFileNames, so their order must match the file names
// below. Their spelling must match the library column of the table, which the row macro pastes in.
enum class Library { appfront, bsefront, rrcfront, cellfront, fddmeter, tddmeter, sgenctl };
constexpr int kLibraries = 7;

struct Row {
  Library library;
  const char* name;
  void** slot;
  int level;
};

// bind() needs the rows of one library side by side, with levels ascending; a level split in two
// would count as complete too early.
const Row kRows[] = {
#define T790_ENTRY(library, name, level, bytes, kind) \
  {Library::library, #library "_" #name, &entries::library##_##name, level},
#include "bindings.def"
#undef T790_ENTRY
};

const BoundName kNames[] = {
#define T790_ENTRY(library, name, level, bytes, kind) {#library, #library "_" #name},
#include "bindings.def"
#undef T790_ENTRY
};

const char* const kFileNames[kLibraries] = {"appfront", "bsefront", "rrcfront", "cellfront",
                                            "fddmeter", "tddmeter", "sgenctl"};

// One library's state for the process: its handle and the record of its last binding.
struct LibraryState {
  void* handle = nullptr;
  LibraryVersion last = kNoVersion;
};
LibraryState g_libraries[kLibraries];

class ProgramFolderLoader : public LibraryLoader {
 public:
  void* load(const std::string& name) override {
    const std::string path = (platform::programFolder() / (name + ".so")).string();
    void* handle = platform::loadLibrary(path);
    static log4cxx::LoggerPtr menue = log4cxx::Logger::getLogger("Menue");
    if (handle != nullptr)
      LOG4CXX_INFO(menue, "T790 library loaded: " + path);
    else
      LOG4CXX_INFO(menue, "T790 library not loaded: " + path + " (" + platform::libraryError() + ")");
    return handle;
  }
  void* lookup(void* library, const char* name) override { return platform::getProcAddress(library, name); }
};

LibraryLoader* g_loader = nullptr;
// Resolved at every call, so a replacement takes effect at once, but handles and pointers already
// stored stay until forgetBindings().
LibraryLoader& loader() { return g_loader != nullptr ? *g_loader : programFolderLoader(); }

bool bind(Library library, LibraryVersion& version) {
  LibraryState& state = g_libraries[static_cast<int>(library)];
  // The parameter carries both request and answer, so the request is copied before being
  // overwritten.
  const LibraryVersion wanted = version;
  version = kNoVersion;
  // A failed load leaves the handle null, so the next bind tries again; a loaded library is
  // reused.
  if (state.handle == nullptr) state.handle = loader().load(kFileNames[static_cast<int>(library)]);
  bool result = false;
  if (state.handle != nullptr) {
    version = {0, 0, 0, 0};
    bool missing = false;
    const Row* end = kRows + std::size(kRows);
    for (const Row* row = kRows; row != end; ++row) {
      if (row->library != library) continue;
      // Only empty slots are looked up. Pointers found stay set even when the bind returns false.
      if (*row->slot == nullptr) *row->slot = loader().lookup(state.handle, row->name);
      if (*row->slot == nullptr) missing = true;
      const Row* next = row + 1;
      const bool levelEnds = next == end || next->library != library || next->level != row->level;
      if (levelEnds && !missing) {
        version = {row->level, 0, 0, 0};
        if (!result && CompareLibraryVersions(version, wanted) >= 0) result = true;
      }
    }
  }
  state.last = version;
  return state.handle != nullptr && result;
}

LibraryVersion last(Library library) { return g_libraries[static_cast<int>(library)].last; }

}  // namespace

namespace detail {
void pumpWaitingMessages() { PumpPendingMessages(); }
}  // namespace detail

int CompareLibraryVersions(const LibraryVersion& a, const LibraryVersion& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

LibraryLoader& programFolderLoader() {
  static ProgramFolderLoader instance;
  return instance;
}

void setLibraryLoader(LibraryLoader* replacement) { g_loader = replacement; }

void forgetBindings() {
  // Drops the handles without unloading anything, and leaves a replaced loader in place.
  for (LibraryState& state : g_libraries) state = LibraryState{};
  for (const Row& row : kRows) *row.slot = nullptr;
}

bool BindAppfront(LibraryVersion& version) { return bind(Library::appfront, version); }
bool BindBsefront(LibraryVersion& version) { return bind(Library::bsefront, version); }
bool BindRrcfront(LibraryVersion& version) { return bind(Library::rrcfront, version); }
bool BindCellfront(LibraryVersion& version) { return bind(Library::cellfront, version); }
bool BindFddmeter(LibraryVersion& version) { return bind(Library::fddmeter, version); }
bool BindTddmeter(LibraryVersion& version) { return bind(Library::tddmeter, version); }
bool BindSgenctl(LibraryVersion& version) { return bind(Library::sgenctl, version); }

LibraryVersion GetAppfrontVersion() { return last(Library::appfront); }
LibraryVersion GetBsefrontVersion() { return last(Library::bsefront); }
LibraryVersion GetRrcfrontVersion() { return last(Library::rrcfront); }
LibraryVersion GetCellfrontVersion() { return last(Library::cellfront); }
LibraryVersion GetFddmeterVersion() { return last(Library::fddmeter); }
LibraryVersion GetTddmeterVersion() { return last(Library::tddmeter); }
LibraryVersion GetSgenctlVersion() { return last(Library::sgenctl); }

// Count must not be null; it is written unconditionally.
const BoundName* boundNames(size_t* count) {
  *count = std::size(kNames);
  return kNames;
}

}  // namespace t790
