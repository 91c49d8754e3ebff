// cellfront: cellwire's plain-named exports with one connection handle kept for the process.
#include "cellfront.h"

#include "cellwire.h"
#include "frontgen.h"

namespace cellfront {
namespace {
// Written only by cellwire_Initialise through its address; read whole by every forwarded call.
std::atomic<int32_t> storedHandle{0};
}  // namespace

class FrontForwarder {
 public:
  FRONT_INSTANCE
#define CELL_EXPORT(Name, Form, Wait, ...)                                                    \
  FRONT_IF_PLAIN_##Form(int32_t Name(int32_t handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)) { \
    return cellwire_##Name(handle RAPI_FOR_EACH(FRONT_ARG, __VA_ARGS__));                     \
  })
#define CELL_INSTALL(Kind, Form)                                                                                   \
  FRONT_IF_PLAIN_##Form(                                                                                           \
      int32_t Install_##Kind##_HandlerCallback(int32_t handle, cellwire_##Kind##_Handler_t handler, int32_t key) { \
        return cellwire_Install_##Kind##_HandlerCallback(handle, handler, key);                                    \
      })
#include "cellexports.def"
};

}  // namespace cellfront

FRONT_LIFECYCLE(cellfront, cellwire, 2)
FRONT_REMOTE_MODE_REFUSED(cellfront)

#define CELL_EXPORT(Name, Form, Wait, ...)                                                                           \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t cellfront_##Name(FRONT_STRIP(RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__))) { \
    return cellfront::FrontForwarder::instance().Name(cellfront::storedHandle.load()                                 \
                                                          RAPI_FOR_EACH(FRONT_ARG, __VA_ARGS__));                    \
  })
#define CELL_INSTALL(Kind, Form)                                                                                  \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t cellfront_Install_##Kind##_HandlerCallback(                          \
      cellwire_##Kind##_Handler_t handler, int32_t key) {                                                         \
    return cellfront::FrontForwarder::instance().Install_##Kind##_HandlerCallback(cellfront::storedHandle.load(), \
                                                                                  handler, key);                  \
  })
#include "cellexports.def"
