#pragma once
// The one generator of the front libraries, over the export tables of the four network-side libraries.
// Every table row of plain form becomes a member of the front's FrontForwarder and an export of the
// front that passes the stored connection handle first; rows offered only under their decorated name
// are skipped. The names each kind gives the call are these (the tables' parameter kinds).
#include <atomic>
#include <cstdint>

#include "rapiforeach.h"

#define FRONT_EXPORT extern "C" __attribute__((visibility("default")))

// FRONT_IF_PLAIN_##Form(code...): the code for a row of plain form, nothing for a decorated one or one
// the front answers itself.
#define FRONT_IF_PLAIN_Plain(...) __VA_ARGS__
#define FRONT_IF_PLAIN_Decorated(n) FRONT_DROP
#define FRONT_IF_PLAIN_PlainFrontLocal(...)
#define FRONT_DROP(...)

// A parameter list that starts with a comma, without it: FRONT_STRIP(, int a, int b) gives int a, int b.
#define FRONT_STRIP(...) FRONT_STRIP_I(__VA_ARGS__)
#define FRONT_STRIP_I(first, ...) __VA_ARGS__

// The argument names of each kind, each with its leading comma.
#define FRONT_ARG(kind) FRONT_ARG_##kind
#define FRONT_ARG_In_Text(x) , x, x##Length
#define FRONT_ARG_In_Bytes(x) , x, x##Length
#define FRONT_ARG_In_Int(x) , x
#define FRONT_ARG_In_Float(x) , x
#define FRONT_ARG_In_Double(x) , x
#define FRONT_ARG_Out_Int(x) , x
#define FRONT_ARG_Out_Float(x) , x
#define FRONT_ARG_Out_Double(x) , x
#define FRONT_ARG_Out_Text(x) , x, x##Length
#define FRONT_ARG_Out_Bytes(x) , x, x##Length
#define FRONT_ARG_Out_Trace(n) , pxAxis, pyAxis, n
#define FRONT_ARG_Out_ResultHandle(x) , x

// The front's one FrontForwarder, made on first use and kept until the process ends (a function-local
// static: two threads making their first call at once get the same one).
#define FRONT_INSTANCE                                           \
  static FrontForwarder& instance() {                            \
    static FrontForwarder* const forwarder = new FrontForwarder; \
    return *forwarder;                                           \
  }

// The exports every front answers around its stored handle: GetServerVersion (the record its
// network side writes, major version `major`), Initialise (the network side writes the new handle
// straight into the stored one) and Shutdown (the stored handle keeps its value).
#define FRONT_LIFECYCLE(front, wire, major)                                                                    \
  static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free); \
  FRONT_EXPORT int32_t front##_GetServerVersion(int32_t* version) {                                            \
    if (version == nullptr) return -16;                                                                        \
    version[0] = major;                                                                                        \
    version[1] = 0;                                                                                            \
    version[2] = 0;                                                                                            \
    version[3] = 0;                                                                                            \
    return 0;                                                                                                  \
  }                                                                                                            \
  FRONT_EXPORT int32_t front##_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4) {                    \
    return wire##_Initialise(o1, o2, o3, o4, reinterpret_cast<int32_t*>(&front::storedHandle));                \
  }                                                                                                            \
  FRONT_EXPORT int32_t front##_Shutdown() { return wire##_Shutdown(front::storedHandle.load()); }

// The remote-mode export of a front that answers it itself: -17, the function is not valid in
// remote mode.
#define FRONT_REMOTE_MODE_REFUSED(front) \
  FRONT_EXPORT int32_t front##_RemoteConnection_Set(int32_t /*value*/) { return -17; }
