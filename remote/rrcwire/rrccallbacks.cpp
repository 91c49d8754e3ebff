// The event callbacks: the installation exports, one registry per handler signature, and the
// dispatchers that answer the instrument's calls back.
#include <tuple>

#include "rrccore.h"

namespace {

// One handler argument of a dispatch: read from the call in order, handed to the handler, and for an
// out argument written back in the reply. Out values start at 0, so one the handler leaves unset goes
// back as 0.
template <class T>
struct RrcSlot;

template <>
struct RrcSlot<const char*> {
  static constexpr bool kReplies = false;
  RapiCString text;
  void read(RapiStreamBase& s) { s.readText(text); }
  const char* argument() const { return text.text; }
  void reply(RapiStreamBase&) const {}
};

template <>
struct RrcSlot<int32_t> {
  static constexpr bool kReplies = false;
  qint32 value = 0;
  void read(RapiStreamBase& s) { s.readInt32(&value); }
  int32_t argument() const { return value; }
  void reply(RapiStreamBase&) const {}
};

template <>
struct RrcSlot<double> {
  static constexpr bool kReplies = false;
  double value = 0;
  void read(RapiStreamBase& s) { s.readDouble(&value); }
  double argument() const { return value; }
  void reply(RapiStreamBase&) const {}
};

template <>
struct RrcSlot<int32_t*> {
  static constexpr bool kReplies = true;
  qint32 value = 0;
  void read(RapiStreamBase&) {}
  int32_t* argument() { return &value; }
  void reply(RapiStreamBase& s) const { s.writeInt32(value); }
};

// Answers one call back: the callback id and the values in order, the handler registered under the
// id's key in the kind's group (-15 when there is none), then the outs.
template <class... Args>
void dispatchCall(const char* callName, const CallbackRegistry<void (*)(int32_t, Args...)>& registry,
                  RapiStreamBase& s) {
  RapiLogger& logger = rrcwire::logger();
  const QByteArray name(callName);
  logger.log("Unmarshalling " + name, 2);
  qint32 id = 0;
  s.readInt32(&id);
  const int key = callbackKeyOf(id);
  std::tuple<RrcSlot<Args>...> argumentSlots;
  std::apply([&s](auto&... slot) { (slot.read(s), ...); }, argumentSlots);
  logger.log("Executing " + name, 2);
  auto handler = registry.find(key);
  if (handler == nullptr) throwRapiCode(-15);
  std::apply([&](auto&... slot) { handler(key, slot.argument()...); }, argumentSlots);
  if constexpr ((RrcSlot<Args>::kReplies || ...)) {
    logger.log("Marshalling " + name, 2);
    std::apply([&s](auto&... slot) { (slot.reply(s), ...); }, argumentSlots);
  }
  logger.log("Completed " + name, 2);
}

#define RRC_GROUP(Group, ...) CallbackRegistry<rrcwire_Group##Group##_Handler_t> rrcRegistry##Group;
#include "rrccallbacks.def"

#define RRC_INSTALL(Kind, Form, Group) \
  void rrcDispatch##Kind(RapiStreamBase& s) { dispatchCall("rrcwire_" #Kind "_Handler_t", rrcRegistry##Group, s); }
#include "rrcexports.def"

const CallbackDispatchEntry rrcDispatchTable[] = {
#define RRC_INSTALL(Kind, Form, Group) {"rrcwire_" #Kind "_Handler_t", rrcDispatch##Kind},
#include "rrcexports.def"
    {nullptr, nullptr}};

}  // namespace

const CallbackDispatchEntry* rrcwire::dispatchTable() { return rrcDispatchTable; }

#define RRC_INSTALL(Kind, Form, Group)                                                                                \
  int32_t rrcwire_Install_##Kind##_HandlerCallback(int32_t handle, rrcwire_##Kind##_Handler_t handler, int32_t key) { \
    RemoteCall call;                                                                                                  \
    call.name = "rrcwire_Install_" #Kind "_HandlerCallback";                                                          \
    call.arguments = installationArguments(key, [key, handler] { rrcRegistry##Group.set(key, handler); });            \
    return rrcwire::remoteCall(handle, call);                                                                         \
  }
#include "rrcexports.def"
