// Under AddressSanitizer only. The system's log4cxx frees the private data of a rolling file
// appender's rolling policy through its base type, whose destructor is not virtual: the sized delete
// names the base's size (88 bytes) for the derived allocation (96 bytes). The allocator frees the
// block whole either way, but the sanitizer reports a new/delete type mismatch when the logging
// repository is torn down at exit and aborts the program. This compiler's sanitizer runtime cannot
// suppress that report by stack (only its process-wide new_delete_type_mismatch flag exists), so the
// program's sized delete frees without the size check for exactly that library frame, the
// appender's private-data destructor, and hands every other sized delete to the sanitizer as it is.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

struct CodeRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;
  bool contains(uintptr_t address) const { return address >= begin && address < end; }
};

// The code of an exported function, from its dynamic symbol (empty when it is not loaded).
CodeRange functionCode(const char* symbol) {
  void* address = dlsym(RTLD_DEFAULT, symbol);
  Dl_info info;
  void* entry = nullptr;
  if (!address || !dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry) return {};
  const auto begin = reinterpret_cast<uintptr_t>(address);
  return {begin, begin + static_cast<const ElfW(Sym)*>(entry)->st_size};
}

// The deleting and the complete-object destructor of the appender's private data.
bool inExemptFrame(uintptr_t caller) {
  static const CodeRange deleting =
      functionCode("_ZN7log4cxx7rolling19RollingFileAppender23RollingFileAppenderPrivD0Ev");
  static const CodeRange complete =
      functionCode("_ZN7log4cxx7rolling19RollingFileAppender23RollingFileAppenderPrivD1Ev");
  return deleting.contains(caller) || complete.contains(caller);
}

// The sanitizer's own operators, next after the program's in the lookup order.
template <typename Operator>
Operator sanitizerOperator(const char* symbol) {
  return reinterpret_cast<Operator>(dlsym(RTLD_NEXT, symbol));
}

using PlainDelete = void (*)(void*) noexcept;
using SizedDelete = void (*)(void*, std::size_t) noexcept;

}  // namespace

void operator delete(void* block) noexcept {
  static const auto sanitizerDelete = sanitizerOperator<PlainDelete>("_ZdlPv");
  sanitizerDelete(block);
}

void operator delete(void* block, std::size_t size) noexcept {
  static const auto sanitizerDelete = sanitizerOperator<SizedDelete>("_ZdlPvm");
  if (inExemptFrame(reinterpret_cast<uintptr_t>(__builtin_return_address(0))))
    ::operator delete(block);
  else
    sanitizerDelete(block, size);
}
#endif
