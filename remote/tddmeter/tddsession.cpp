// tddmeter's session exports, its ResultsAvailable handler slot and the dispatch of the test set's
// calls on its callback server.
#include <mutex>
#include <string>
#include <vector>

#include "legacymodule.h"
#include "legacysession.h"
#include "tddmeter.h"

namespace tddsession {

// The installed handler and its user value, published as one pair: installation runs on a caller's
// thread, dispatch on the callback server's.
struct HandlerSlot {
  std::mutex mutex;
  ResultsAvailableHandler handler = nullptr;
  int32_t userValue = 0;
};

HandlerSlot& handlerSlot() {
  static HandlerSlot slot;
  return slot;
}

// Every request is answered -8 under its own name; the ResultsAvailable notification first calls the
// installed handler, when there is one.
std::string dispatchCallback(const std::string& request) {
  std::string name;
  std::vector<std::string> groups;
  LegacyTextCodec::splitReply(request, &name, &groups);
  if (name == "tddmeter_ResultsAvailable") {
    ResultsAvailableHandler handler;
    int32_t userValue;
    {
      HandlerSlot& slot = handlerSlot();
      std::lock_guard<std::mutex> lock(slot.mutex);
      handler = slot.handler;
      userValue = slot.userValue;
    }
    if (handler) handler(userValue);
  }
  return legacyRejectedAnswer(request);
}

const LegacyLibrary kTddmeter{"tddmeter_", 6070, 6071, dispatchCallback, false};

}  // namespace tddsession

#define LEGACY_LIB(Name) tddmeter_##Name
#define LEGACY_LIBRARY tddsession::kTddmeter
#include "legacysessionexports.inc"
#undef LEGACY_LIB
#undef LEGACY_LIBRARY

int32_t tddmeter_Install_ResultsAvailable_HandlerCallback(ResultsAvailableHandler handler, int32_t userValue) {
  {
    tddsession::HandlerSlot& slot = tddsession::handlerSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.handler = handler;
    slot.userValue = userValue;
  }
  return legacyCall("tddmeter_Install_ResultsAvailable_HandlerCallback", "");
}
