// A test host that hooks every one of the 33 events twice, answers from a table and records what it
// was shown: the order of the handlers, the arguments each got and the answers that came back.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <type_traits>
#include <utility>

#include "MT610.h"

namespace {

using vs = std::vector<std::string>;

struct AllEventsHost {
  std::string id;
  vs* shown;
  std::map<std::string, int> answers;  // answering events
  std::string slotText;                // written into every answer slot

  static std::string describe(const std::string& s) { return s; }
  static std::string describe(int i) { return std::to_string(i); }
  std::string describe(std::string* slot) {
    std::string before = "*" + *slot;
    *slot = slotText;
    return before;
  }

  template <class R, class... A>
  R handle(const char* event, A... args) {
    std::string line = id + " " + event + "(";
    ((line += describe(args) + ";"), ...);
    shown->push_back(line + ")");
    if constexpr (std::is_same_v<R, int>) return answers[event];
  }

#define HOST_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define EV(no, name, R, params, args) \
  R on_##name params { return handle<R>(#name HOST_ARGS args); }
#include "Events.def"
#undef EV
};

// Calls a raiser with made-up arguments: texts "a0", "a1"..., numbers 10, 11..., answer slots that
// start as "slot".
template <class R, class... A>
R raise(CommonTechnology& ct, R (CommonTechnology::*raiser)(A...), std::vector<std::string>& slots) {
  slots.assign(sizeof...(A), "slot");
  return [&]<size_t... I>(std::index_sequence<I...>) {
    auto arg = [&](auto tag, size_t i) {
      using T = typename decltype(tag)::type;
      if constexpr (std::is_same_v<T, std::string>)
        return std::string("a") + std::to_string(i);
      else if constexpr (std::is_same_v<T, int>)
        return static_cast<int>(10 + i);
      else
        return &slots[i];
    };
    (void)arg;  // events without arguments
    return (ct.*raiser)(arg(std::type_identity<A>{}, I)...);
  }
  (std::index_sequence_for<A...>{});
}

// Raises through call and keeps the answer of an answering event.
template <class R, class Call>
void keepAnswer(std::map<std::string, int>& answers, const char* event, Call call) {
  if constexpr (std::is_same_v<R, int>)
    answers[event] = call();
  else
    call();
}

TEST(AllEvents, EveryEventReachesItsHandlersNewestFirstWithTheirAnswers) {
  MT610 module;
  CommonTechnology& ct = module;
  vs shown;
  AllEventsHost older{"older", &shown, {{"DECISIONEVENT", 1}, {"DECISIONEVENT3BTN", 3}}, "from older"};
  AllEventsHost newer{
      "newer",
      &shown,
      {{"DECISIONEVENT", 0}, {"DECISIONEVENT3BTN", 2}, {"errorBoxEvent", 0}, {"IMEICOMPAREFAILSUREEVENT", 5}},
      "from newer"};
  int hooked = 0;
#define EV(no, name, R, params, args)                               \
  hooked += ct.hook_##name(&older, &AllEventsHost::on_##name) == 0; \
  hooked += ct.hook_##name(&newer, &AllEventsHost::on_##name) == 0;
#include "Events.def"
#undef EV
  EXPECT_EQ(hooked, 66);

  std::map<std::string, int> answers;
  std::map<std::string, vs> slots;
#define EV(no, name, R, params, args) \
  keepAnswer<R>(answers, #name, [&] { return raise(ct, &CommonTechnology::name, slots[#name]); });
#include "Events.def"
#undef EV

  // Answering events: the newer handler first; its non-zero answer ends the walk.
  EXPECT_EQ(
      answers,
      (std::map<std::string, int>{
          {"errorBoxEvent", 0}, {"DECISIONEVENT", 1}, {"DECISIONEVENT3BTN", 2}, {"IMEICOMPAREFAILSUREEVENT", 5}}));
  // Every other event: both handlers, newest first, each with the raiser's arguments.
  size_t expectedLines = 2 * 33 - 2;  // DECISIONEVENT3BTN and IMEICOMPAREFAILSUREEVENT stop at "newer"
  ASSERT_EQ(shown.size(), expectedLines);
  EXPECT_EQ(shown[0], "newer ASSIGNDLGEVENT(a0;a1;a2;a3;*slot;)");
  EXPECT_EQ(shown[1], "older ASSIGNDLGEVENT(a0;a1;a2;a3;*from newer;)");  // the slot is shared
  EXPECT_EQ(slots["ASSIGNDLGEVENT"][4], "from older");                    // the last writer wins
  auto find = [&](const std::string& prefix) {
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(find("newer SETAUTOCOUPLINGPROGRESSEVENT(10;a1;12;)") + 1,
            find("older SETAUTOCOUPLINGPROGRESSEVENT(10;a1;12;)"));
  EXPECT_EQ(find("newer GETCDMAPARAMETEREVENT(*slot;*slot;*slot;*slot;*slot;)") + 1,
            find("older GETCDMAPARAMETEREVENT(*from newer;*from newer;*from newer;*from newer;*from newer;)"));
  EXPECT_EQ(find("older DECISIONEVENT3BTN"), -1);
  EXPECT_EQ(find("older IMEICOMPAREFAILSUREEVENT"), -1);
  EXPECT_NE(find("older DECISIONEVENT(a0;)"), -1);
  EXPECT_NE(find("newer TESTOVEREVENT()"), -1);
  EXPECT_NE(find("older send2SBC733Event(a0;)"), -1);

  int removed = 0;
#define EV(no, name, R, params, args)                                  \
  removed += ct.unhook_##name(&older, &AllEventsHost::on_##name) == 0; \
  removed += ct.unhook_##name(&newer, &AllEventsHost::on_##name) == 0;
#include "Events.def"
#undef EV
  EXPECT_EQ(removed, 66);
  shown.clear();
  EXPECT_EQ(ct.DECISIONEVENT("again"), 0);
  ct.SENDRESULTEVENT("x");
  EXPECT_TRUE(shown.empty());
}

}  // namespace
