// appfront: appwire's plain-named exports with one connection handle kept for the process; the RAPI
// version text comes from the registry.
#include "appfront.h"

#include <cstdio>
#include <cstring>

#include "appwire.h"
#include "frontgen.h"
#include "platform/registry/registry.h"

namespace appfront {
namespace {
// Written only by appwire_Initialise through its address; read whole by every forwarded call.
std::atomic<int32_t> storedHandle{0};

// The "Version" value of "Software\Kestrova\Remote", read anew on every call; missing: empty.
std::string rapiVersionText() {
  std::optional<platform::RegValue> value = platform::regGetValue("Software\\Kestrova\\Remote", "Version");
  if (!value) return {};
  if (value->type == platform::RegType::Dword) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", value->dword);
    return digits;
  }
  return value->data;
}
}  // namespace

class FrontForwarder {
 public:
  FRONT_INSTANCE
#define APP_EXPORT(Name, Form, Wait, ...)                                                     \
  FRONT_IF_PLAIN_##Form(int32_t Name(int32_t handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)) { \
    return appwire_##Name(handle RAPI_FOR_EACH(FRONT_ARG, __VA_ARGS__));                      \
  })
#include "appexports.def"
};

}  // namespace appfront

FRONT_LIFECYCLE(appfront, appwire, 2)
FRONT_REMOTE_MODE_REFUSED(appfront)

FRONT_EXPORT int32_t appfront_GetRAPIVersionLength(int32_t* length) {
  if (length != nullptr) *length = static_cast<int32_t>(appfront::rapiVersionText().size());
  return 0;
}

FRONT_EXPORT int32_t appfront_GetRAPIVersion(char* buffer, int32_t bufferLength) {
  const std::string text = appfront::rapiVersionText();
  if (buffer == nullptr || bufferLength < 0 || static_cast<size_t>(bufferLength) < text.size() + 1) return -13;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

// Every other plain-named export forwards.
#define APP_EXPORT(Name, Form, Wait, ...)                                                                           \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t appfront_##Name(FRONT_STRIP(RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__))) { \
    return appfront::FrontForwarder::instance().Name(appfront::storedHandle.load()                                  \
                                                         RAPI_FOR_EACH(FRONT_ARG, __VA_ARGS__));                    \
  })
#include "appexports.def"
