// The events of the shared technology base: handler lists, answers, copies of arguments.
#include <gtest/gtest.h>

#include "MT610.h"

namespace {

// A test host that records what each handler was shown, in call order, and answers from a table.
struct Host {
  std::string name;
  // Both hosts write to the same list, which makes the order between them visible.
  std::vector<std::string>* calls;
  int answer = 0;
  std::string written;

  void onResult(std::string line) {
    calls->push_back(name + ":" + line);
    line = "changed by " + name;  // must not reach the next handler
  }
  int onDecision(std::string question) {
    calls->push_back(name + ":" + question);
    return answer;
  }
  void onInput(std::string prompt, std::string* slot) {
    // The slot's content is recorded before it is overwritten, so a test can see what an earlier
    // handler left in it.
    calls->push_back(name + ":" + prompt + ":" + *slot);
    *slot = written;
  }
  void onProgress(int position, std::string text) { calls->push_back(name + ":" + std::to_string(position) + text); }
  void onCleanInfo() { calls->push_back(name + ":clean"); }
  void onCdma(std::string* a, std::string* b, std::string* c, std::string* d, std::string* e) {
    *a = "1", *b = "2", *c = "3", *d = "4", *e = name;
  }
};

// The order of the members matters: ct binds to module, and both hosts take the address of calls,
// so those come first. Events are raised through the base reference.
struct EventsTest : ::testing::Test {
  MT610 module;
  CommonTechnology& ct = module;
  std::vector<std::string> calls;
  Host first{"first", &calls, 0, ""};
  Host second{"second", &calls, 0, ""};
};

// A caller can't tell a missing handler from one that answered 0.
TEST_F(EventsTest, WithoutHandlersVoidEventsDoNothingAndAnsweringEventsGiveZero) {
  ct.SENDRESULTEVENT("x,,,,,PASS");
  ct.TESTOVEREVENT();
  EXPECT_EQ(ct.DECISIONEVENT("?"), 0);
  EXPECT_EQ(ct.DECISIONEVENT3BTN("?", "a", "b", "c"), 0);
  EXPECT_EQ(ct.IMEICOMPAREFAILSUREEVENT("1", "2", "t"), 0);
  EXPECT_EQ(ct.errorBoxEvent("e"), 0);
}

// The second host runs first and changes its line, yet the first host still sees the original
// text. The 0 from unhooking means the handler was found.
TEST_F(EventsTest, NewestHandlerFirstAndEachGetsItsOwnCopy) {
  ct.hook_SENDRESULTEVENT(&first, &Host::onResult);
  ct.hook_SENDRESULTEVENT(&second, &Host::onResult);
  ct.SENDRESULTEVENT("GSM_TX,1,2,1.5,dBm,PASS");
  EXPECT_EQ(calls, (std::vector<std::string>{"second:GSM_TX,1,2,1.5,dBm,PASS", "first:GSM_TX,1,2,1.5,dBm,PASS"}));
  EXPECT_EQ(ct.unhook_SENDRESULTEVENT(&first, &Host::onResult), 0);
  EXPECT_EQ(ct.unhook_SENDRESULTEVENT(&second, &Host::onResult), 0);
}

// The newer handler is asked first. In the first case it says 0, so the older one is asked and its
// 5 is returned after two calls. In the second case the newer one says 3 and the older one is not
// called.
TEST_F(EventsTest, AnsweringEventStopsAtTheFirstNonZeroAnswer) {
  struct Case {
    int older, newer, expected;
    size_t calls;
  };
  for (Case c : {Case{5, 0, 5, 2}, Case{0, 3, 3, 1}, Case{0, 0, 0, 2}}) {
    calls.clear();
    first.answer = c.older;
    second.answer = c.newer;
    ct.hook_DECISIONEVENT(&first, &Host::onDecision);
    ct.hook_DECISIONEVENT(&second, &Host::onDecision);
    EXPECT_EQ(ct.DECISIONEVENT("Continue?"), c.expected);
    EXPECT_EQ(calls.size(), c.calls);
    // Without unhooking, the next round would start with four handlers and the call counts would
    // be wrong.
    ct.unhook_DECISIONEVENT(&first, &Host::onDecision);
    ct.unhook_DECISIONEVENT(&second, &Host::onDecision);
  }
}

TEST_F(EventsTest, AnswerSlotIsSharedAndTheLastWriterWins) {
  first.written = "from first";
  second.written = "from second";
  ct.hook_INPUTEVENT(&first, &Host::onInput);
  ct.hook_INPUTEVENT(&second, &Host::onInput);
  std::string answer = "start";
  ct.INPUTEVENT("Order number", &answer);
  // Each handler gets a copy of the pointer, but it leads to the same string. The older handler
  // therefore reads "from second" and, running last, decides the final answer.
  EXPECT_EQ(calls, (std::vector<std::string>{"second:Order number:start", "first:Order number:from second"}));
  EXPECT_EQ(answer, "from first");
  ct.unhook_INPUTEVENT(&first, &Host::onInput);
  ct.unhook_INPUTEVENT(&second, &Host::onInput);

  ct.hook_GETCDMAPARAMETEREVENT(&first, &Host::onCdma);
  std::string a, b, c, d, e;
  ct.GETCDMAPARAMETEREVENT(&a, &b, &c, &d, &e);
  EXPECT_EQ(a + b + c + d + e, "1234first");
  ct.unhook_GETCDMAPARAMETEREVENT(&first, &Host::onCdma);
}

// Hooking the same handler twice gives two entries, and each unhook removes one. The answer 7
// after the first removal proves that one is left.
TEST_F(EventsTest, RemoveTakesTheNewerOfTwoIdenticalNodesAndReportsMissingOnes) {
  first.answer = 7;
  ct.hook_DECISIONEVENT(&first, &Host::onDecision);
  ct.hook_DECISIONEVENT(&first, &Host::onDecision);
  EXPECT_EQ(ct.unhook_DECISIONEVENT(&first, &Host::onDecision), 0);
  EXPECT_EQ(ct.DECISIONEVENT("q"), 7);  // the older node is still there
  // The object is part of the match: same method, other host, so nothing is found and 1 comes
  // back.
  EXPECT_EQ(ct.unhook_DECISIONEVENT(&second, &Host::onDecision), 1);
  EXPECT_EQ(ct.unhook_SENDRESULTEVENT(&first, &Host::onResult), 1);  // other event, other list
  EXPECT_EQ(ct.unhook_DECISIONEVENT(&first, &Host::onDecision), 0);
  EXPECT_EQ(ct.unhook_DECISIONEVENT(&first, &Host::onDecision), 1);
  EXPECT_EQ(ct.DECISIONEVENT("q"), 0);
}

// Copying the module copies the list head, not the handlers. The event is raised on the copy, yet
// the host hooked on the original records it.
TEST_F(EventsTest, ACopyOfTheObjectSharesTheHandlerNodes) {
  ct.hook_SETCURRENTPROGRESSEVENT(&first, &Host::onProgress);
  MT610 copy(module);
  static_cast<CommonTechnology&>(copy).SETCURRENTPROGRESSEVENT(5, "Register UE");
  EXPECT_EQ(copy.SETCURRENTPROGRESSEVENT_head, module.SETCURRENTPROGRESSEVENT_head);
  EXPECT_EQ(calls, std::vector<std::string>{"first:5Register UE"});
  ct.unhook_SETCURRENTPROGRESSEVENT(&first, &Host::onProgress);
}

TEST_F(EventsTest, AHandlerExceptionPassesThroughTheRaiser) {
  struct Thrower {
    void onClean() { throw std::runtime_error("handler failed"); }
  } thrower;
  ct.hook_CLEANINFOEVENT(&thrower, &Thrower::onClean);
  EXPECT_THROW(ct.CLEANINFOEVENT(), std::runtime_error);
  // The exception leaves the handler registered, so it still has to be removed before the local
  // object goes away.
  ct.unhook_CLEANINFOEVENT(&thrower, &Thrower::onClean);
}

}  // namespace
