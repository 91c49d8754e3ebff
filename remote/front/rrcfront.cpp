// rrcfront: rrcwire's plain-named exports with one connection handle kept for the process.
#include "rrcfront.h"

#include "frontgen.h"
#include "rrcwire.h"

namespace rrcfront {
namespace {
// Written only by rrcwire_Initialise through its address; read whole by every forwarded call.
std::atomic<int32_t> storedHandle{0};
}  // namespace

class FrontForwarder {
 public:
  FRONT_INSTANCE
#define RRC_EXPORT(Name, Form, Wait, ...)                                                   \
  FRONT_IF_PLAIN_##Form(int32_t Name(int32_t handle RRC_FOR_EACH(RRC_PARAM, __VA_ARGS__)) { \
    return rrcwire_##Name(handle RRC_FOR_EACH(FRONT_ARG, __VA_ARGS__));                     \
  })
#define RRC_INSTALL(Kind, Form, Group)                                                                            \
  FRONT_IF_PLAIN_##Form(                                                                                          \
      int32_t Install_##Kind##_HandlerCallback(int32_t handle, rrcwire_##Kind##_Handler_t handler, int32_t key) { \
        return rrcwire_Install_##Kind##_HandlerCallback(handle, handler, key);                                    \
      })
#include "rrcexports.def"
};

}  // namespace rrcfront

FRONT_LIFECYCLE(rrcfront, rrcwire, 2)

#define RRC_EXPORT(Name, Form, Wait, ...)                                                                         \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t rrcfront_##Name(FRONT_STRIP(RRC_FOR_EACH(RRC_PARAM, __VA_ARGS__))) { \
    return rrcfront::FrontForwarder::instance().Name(rrcfront::storedHandle.load()                                \
                                                         RRC_FOR_EACH(FRONT_ARG, __VA_ARGS__));                   \
  })
#define RRC_INSTALL(Kind, Form, Group)                                                                          \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t rrcfront_Install_##Kind##_HandlerCallback(                         \
      rrcwire_##Kind##_Handler_t handler, int32_t key) {                                                        \
    return rrcfront::FrontForwarder::instance().Install_##Kind##_HandlerCallback(rrcfront::storedHandle.load(), \
                                                                                 handler, key);                 \
  })
#include "rrcexports.def"
