// bsefront: bsewire's plain-named exports with one connection handle kept for the process; the
// result calls take their result handle as they stand.
#include "bsefront.h"

#include "bsewire.h"
#include "frontgen.h"

namespace bsefront {
namespace {
// Written only by bsewire_Initialise through its address; read whole by every forwarded call.
std::atomic<int32_t> storedHandle{0};
}  // namespace

// The first argument each kind of row passes on.
#define BSE_FRONT_FIRST_Connection handle
#define BSE_FRONT_FIRST_Result resultHandle

class FrontForwarder {
 public:
  FRONT_INSTANCE
#define BSE_EXPORT(Name, Form, Wait, Handle, ...)                                                        \
  FRONT_IF_PLAIN_##Form(int32_t Name(BSE_HANDLE_PARAM_##Handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)) { \
    return bsewire_##Name(BSE_FRONT_FIRST_##Handle RAPI_FOR_EACH(FRONT_ARG, __VA_ARGS__));               \
  })
#define BSE_INSTALL(Kind, Form)                                                                                   \
  FRONT_IF_PLAIN_##Form(                                                                                          \
      int32_t Install_##Kind##_HandlerCallback(int32_t handle, bsewire_##Kind##_Handler_t handler, int32_t key) { \
        return bsewire_Install_##Kind##_HandlerCallback(handle, handler, key);                                    \
      })
#include "bseexports.def"
};

}  // namespace bsefront

FRONT_LIFECYCLE(bsefront, bsewire, 7)

// A connection row gets the stored handle in front of the caller's arguments; a result row passes the
// caller's result handle first.
#define BSE_FRONT_PARAMS_Connection(...) FRONT_STRIP(RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__))
#define BSE_FRONT_PARAMS_Result(...) int32_t resultHandle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)
#define BSE_FRONT_PASS_Connection bsefront::storedHandle.load()
#define BSE_FRONT_PASS_Result resultHandle

#define BSE_EXPORT(Name, Form, Wait, Handle, ...)                                                                    \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t bsefront_##Name(BSE_FRONT_PARAMS_##Handle(__VA_ARGS__)) {               \
    return bsefront::FrontForwarder::instance().Name(BSE_FRONT_PASS_##Handle RAPI_FOR_EACH(FRONT_ARG, __VA_ARGS__)); \
  })
#define BSE_INSTALL(Kind, Form)                                                                                 \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t bsefront_Install_##Kind##_HandlerCallback(                         \
      bsewire_##Kind##_Handler_t handler, int32_t key) {                                                        \
    return bsefront::FrontForwarder::instance().Install_##Kind##_HandlerCallback(bsefront::storedHandle.load(), \
                                                                                 handler, key);                 \
  })
#include "bseexports.def"

#undef BSE_FRONT_FIRST_Connection
#undef BSE_FRONT_FIRST_Result
#undef BSE_FRONT_PARAMS_Connection
#undef BSE_FRONT_PARAMS_Result
#undef BSE_FRONT_PASS_Connection
#undef BSE_FRONT_PASS_Result
