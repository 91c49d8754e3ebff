#pragma once
// One forwarder per bound entry point, named like the library's export and with its parameter list
// (taken from the library's own header, so the types are the library's): t790::rrcfront_SendCommand,
// t790::fddmeter_CreateObject ... They are C++ functions of the main program, never exported.
#include <cstdint>

#include "appfront.h"
#include "bsefront.h"
#include "cellfront.h"
#include "fddmeter.h"
#include "rrcfront.h"
#include "sgenctl.h"
#include "tddmeter.h"

namespace t790 {
namespace detail {

// Dispatches the window messages waiting on the calling thread (the installed message pump).
void pumpWaitingMessages();

template <class Function>
struct Forward;
template <class... Args>
struct Forward<int32_t (*)(Args...)> {
  using Target = int32_t (*)(Args...);
  // -1 while the entry point is unbound, else its result.
  template <void*& Slot>
  static int32_t plain(Args... args) {
    void* target = Slot;
    if (target == nullptr) return -1;
    return reinterpret_cast<Target>(target)(args...);
  }
  // As plain, but the waiting window messages are handled before a bound call.
  template <void*& Slot>
  static int32_t pump(Args... args) {
    void* target = Slot;
    if (target == nullptr) return -1;
    pumpWaitingMessages();
    return reinterpret_cast<Target>(target)(args...);
  }
  // Answers 0 and calls nothing, bound or not.
  template <void*& Slot>
  static int32_t zero(Args...) {
    return 0;
  }
};

}  // namespace detail

// The entry-point pointers (defined with the binders): empty until a binder resolves them, never
// cleared afterwards.
namespace entries {
#define T790_ENTRY(library, name, level, bytes, kind) extern void* library##_##name;
#include "bindings.def"
#undef T790_ENTRY
}  // namespace entries

#define T790_ENTRY(library, name, level, bytes, kind) \
  inline constexpr auto& library##_##name =           \
      detail::Forward<decltype(&::library##_##name)>::template kind<entries::library##_##name>;
#include "bindings.def"
#undef T790_ENTRY

}  // namespace t790
