// Under AddressSanitizer only. The system's log4cxx frees the private data of a rolling file
// appender's rolling policies through their base type, whose destructor is not virtual: the sized
// delete names the base's size (88 bytes) for the derived allocation (96 bytes). The allocator
// frees the block whole either way, but the sanitizer reports a new/delete type mismatch when a
// policy is replaced or the logging repository is torn down at exit, and aborts the program. This
// compiler's sanitizer runtime cannot suppress that report by stack (only its process-wide
// new_delete_type_mismatch flag exists), so the program's sized delete frees without the size
// check for the deletes the logging library itself makes (the unsized delete still finds a double
// or wild free), and hands every other sized delete to the sanitizer as it is.
#if defined(TALVIR_ADDRESS_SANITIZER)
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

// The executable code of the library that holds a dynamic symbol (empty when it is not loaded).
CodeRange libraryCode(const char* symbol) {
  void* address = dlsym(RTLD_DEFAULT, symbol);
  if (!address) return {};
  struct Search {
    uintptr_t inside;
    CodeRange code;
  } search{reinterpret_cast<uintptr_t>(address), {}};
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* data) {
        auto* search = static_cast<Search*>(data);
        for (ElfW(Half) n = 0; n < object->dlpi_phnum; ++n) {
          const ElfW(Phdr)& segment = object->dlpi_phdr[n];
          if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
          const CodeRange code{object->dlpi_addr + segment.p_vaddr,
                               object->dlpi_addr + segment.p_vaddr + segment.p_memsz};
          if (!code.contains(search->inside)) continue;
          search->code = code;
          return 1;
        }
        return 0;
      },
      &search);
  return search.code;
}

// The logging library's own code: its rolling appender and its rolling policies free their private
// data that way in their destructors and in the setters that replace a policy, inlined wherever
// the library's compiler put them.
bool inExemptFrame(uintptr_t caller) {
  static const CodeRange library = libraryCode("_ZN7log4cxx7rolling19RollingFileAppender14getStaticClassEv");
  return library.contains(caller);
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
