#include "phone_host.h"

#include "fixture_files.h"

namespace drivertest {

void PhoneHost::onMsParam(std::string file, std::string model, std::string label, std::string* answer,
                          std::string extra) {
  events.push_back("MSPARAM|" + file + "|" + model + "|" + label + "|" + extra);
  const std::string key = file + "|" + model;
  auto a = msParam.find(key);
  *answer = a == msParam.end() ? std::string() : a->second;
  auto r = records.find(key);
  if (r != records.end()) fixtures::writeCplDbFile(programFolder, "xxx.1", r->second);
}

#define PH_EVENTS(X)                \
  X(SENDRESULTEVENT, onResult)      \
  X(CONTINUEEVENT, onContinue)      \
  X(DECISIONEVENT, onDecision)      \
  X(BITMAP3EVENT, onBitmap3)        \
  X(PRINTINFOEVENT, onPrintInfo)    \
  X(CLEANINFOEVENT, onCleanInfo)    \
  X(SETPHONEDUTEVENT, onPhoneDut)   \
  X(GETMSPARAMEVENT, onMsParam)     \
  X(GETPHONEEVENT, onGetPhone)      \
  X(ASSIGNDLGEVENT, onAssign)       \
  X(LISTBOXENTRYEVENT, onListBox)   \
  X(INPUTPASSWORDEVENT, onPassword) \
  X(send2SBC733Event, onSend733)    \
  X(query2SBC733Event, onQuery733)  \
  X(SETPROGRESSEVENT, onProgress)   \
  X(TESTOVEREVENT, onTestOver)

void PhoneHost::hook(CommonTechnology& m) {
#define PH_HOOK(ev, fn) m.hook_##ev(this, &PhoneHost::fn);
  PH_EVENTS(PH_HOOK)
#undef PH_HOOK
}

void PhoneHost::unhook(CommonTechnology& m) {
#define PH_UNHOOK(ev, fn) m.unhook_##ev(this, &PhoneHost::fn);
  PH_EVENTS(PH_UNHOOK)
#undef PH_UNHOOK
}

std::vector<std::string> PhoneHost::only(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

}  // namespace drivertest
