// The run events' bridge to the dispatcher, slot by slot: the key, the list handed over, what goes
// back to the module (answer slot or result), the events that bypass the dispatcher, and that
// nothing the dispatcher throws reaches the module.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "BasicException.h"
#include "RunEvents.h"
#include "engine_fixture.h"
#include "scrambler.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

struct Row {
  int slot;
  const char* key;
  // Raises the event with fixed arguments; answer is the module's answer string.
  std::function<int(CommonTechnology&, std::string* answer)> raise;
  vs list;
  // The element copied into the answer slot (-1: none); whether the event answers with the result.
  int back;
  bool answers;
  // What the handler logs when its work throws (nullptr: nothing).
  const char* failureLog;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {0,
       "ASSIGNDLGEVENT",
       [](CommonTechnology& c, std::string* a) {
         c.ASSIGNDLGEVENT("tac", "labels", "models", "pictures", a);
         return 0;
       },
       {"tac", "labels", "models", "pictures", "before"},
       4,
       false,
       nullptr},
      {1,
       "LISTBOXENTRYEVENT",
       [](CommonTechnology& c, std::string* a) {
         c.LISTBOXENTRYEVENT("prompt", "a~b", a);
         return 0;
       },
       {"prompt", "a~b", "before"},
       2,
       false,
       nullptr},
      {3,
       "SENDRESULTEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SENDRESULTEVENT("TX,1,2,1.5,dBm,PASS");
         return 0;
       },
       {"TX,1,2,1.5,dBm,PASS"},
       -1,
       false,
       "Error in sendResultEventHandle function"},
      {4,
       "CLEANINFOEVENT",
       [](CommonTechnology& c, std::string*) {
         c.CLEANINFOEVENT();
         return 0;
       },
       {},
       -1,
       false,
       "Error in cleanInfoEventHandle() function"},
      {5,
       "CONTINUEEVENT",
       [](CommonTechnology& c, std::string*) {
         c.CONTINUEEVENT("Go on");
         return 0;
       },
       {"Go on"},
       -1,
       false,
       "Error in continueEventHandle"},
      {6,
       "MISSINGOPTIONEVENT",
       [](CommonTechnology& c, std::string*) {
         c.MISSINGOPTIONEVENT("opt", "T610", "1234");
         return 0;
       },
       {"opt", "T610", "1234"},
       -1,
       false,
       "Error in missingOptionEventHandle"},
      {8,
       "PRINTINFOEVENT",
       [](CommonTechnology& c, std::string*) {
         c.PRINTINFOEVENT("Reading");
         return 0;
       },
       {"Reading"},
       -1,
       false,
       "Error in printInfoEventHandle"},
      {9,
       "TESTOVEREVENT",
       [](CommonTechnology& c, std::string*) {
         c.TESTOVEREVENT();
         return 0;
       },
       {},
       -1,
       false,
       nullptr},
      {10,
       "DECISIONEVENT",
       [](CommonTechnology& c, std::string*) { return c.DECISIONEVENT("Ready?"); },
       {"Ready?"},
       -1,
       true,
       "Error in decisionEventHandle"},
      {11,
       "DECISIONEVENT3BTN",
       [](CommonTechnology& c, std::string*) { return c.DECISIONEVENT3BTN("Which?", "A", "B", "C"); },
       {"Which?", "A", "B", "C"},
       -1,
       true,
       "Error in decisionEvent3BtnHandle"},
      {12,
       "SETCURRENTPROGRESSEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETCURRENTPROGRESSEVENT(-1, "Step");
         return 0;
       },
       {"-1", "Step"},
       -1,
       false,
       "Error in setCurrentProgressEvent"},
      {13,
       "SETPROGRESSEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETPROGRESSEVENT(40, "All");
         return 0;
       },
       {"40", "All"},
       -1,
       false,
       "Error in setProgressionIndexEventHandle"},
      {14,
       "IMEICOMPAREFAILSUREEVENT",
       [](CommonTechnology& c, std::string*) { return c.IMEICOMPAREFAILSUREEVENT("1", "2", "differs"); },
       {"1", "2", "differs"},
       -1,
       true,
       nullptr},
      {15,
       "INPUTEVENT",
       [](CommonTechnology& c, std::string* a) {
         c.INPUTEVENT("Number", a);
         return 0;
       },
       {"Number", "before"},
       1,
       false,
       "Error in inputEvent function"},
      {16,
       "INPUTPASSWORDEVENT",
       [](CommonTechnology& c, std::string* a) {
         c.INPUTPASSWORDEVENT("Password", a);
         return 0;
       },
       {"Password", "before"},
       1,
       false,
       "Error in inputPasswordEvent function"},
      {17,
       "SETAUTOCOUPLINGPROGRESSEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETAUTOCOUPLINGPROGRESSEVENT(250, "CPL", -3);
         return 0;
       },
       {"250", "CPL", "-3"},
       -1,
       false,
       nullptr},
      {18,
       "BITMAPEVENT",
       [](CommonTechnology& c, std::string*) {
         c.BITMAPEVENT("a.jpg", "Look");
         return 0;
       },
       {"a.jpg", "Look"},
       -1,
       false,
       nullptr},
      {19,
       "BITMAP2EVENT",
       [](CommonTechnology& c, std::string*) {
         c.BITMAP2EVENT("a.jpg", "b.jpg", "Both");
         return 0;
       },
       {"a.jpg", "b.jpg", "Both"},
       -1,
       false,
       nullptr},
      {20,
       "BITMAP3EVENT",
       [](CommonTechnology& c, std::string*) {
         c.BITMAP3EVENT("", "", "", "");
         return 0;
       },
       {" ", " ", " ", " "},
       -1,
       false,
       nullptr},
      {21,
       "SETPHONEDUTEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETPHONEDUTEVENT("Maker X100", "x.jpg");
         return 0;
       },
       {"Maker X100", "x.jpg"},
       -1,
       false,
       nullptr},
      {22,
       "SETPHONEIMEIEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETPHONEIMEIEVENT("3569");
         return 0;
       },
       {"3569"},
       -1,
       false,
       nullptr},
      {23,
       "GETMSPARAMEVENT",
       [](CommonTechnology& c, std::string* a) {
         c.GETMSPARAMEVENT("file", "model", "key", a, "extra");
         return 0;
       },
       {"file", "model", "key", "before", "extra"},
       3,
       false,
       nullptr},
      {24,
       "GETPHONEEVENT",
       [](CommonTechnology& c, std::string* a) {
         c.GETPHONEEVENT("file", a);
         return 0;
       },
       {"file", "before"},
       1,
       false,
       nullptr},
      {27,
       "SETCONFIGCOUPLEREVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETCONFIGCOUPLEREVENT("Cable");
         return 0;
       },
       {"Cable"},
       -1,
       false,
       nullptr},
      {28,
       "SETCHANNELEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETCHANNELEVENT("x.tcf");
         return 0;
       },
       {"x.tcf"},
       -1,
       false,
       nullptr},
      {29,
       "SETCHANNELSCANPROGRESSEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETCHANNELSCANPROGRESSEVENT(7);
         return 0;
       },
       {"7"},
       -1,
       false,
       nullptr},
      {30,
       "SETREBOOTPROGRESSEVENT",
       [](CommonTechnology& c, std::string*) {
         c.SETREBOOTPROGRESSEVENT(1);
         return 0;
       },
       {"1"},
       -1,
       false,
       nullptr},
  };
  return table;
}

struct Call {
  std::string key;
  vs list;
};

class EventBridge : public EngineTest {
 protected:
  EventBridge() {
    attachProduct();
    run.hookRunningEvents();
    run.eventHandlers().setDispatcher([this](const std::string& key, vs* list) {
      calls.push_back({key, *list});
      if (throwPointer) {
        auto* e = new ProductModuleException;
        e->code = 10101;
        e->text = "module failed";
        throw e;
      }
      if (throwValue) throw std::runtime_error("dispatcher failed");
      // The dispatcher answers in every element the handler may copy back.
      for (std::string& element : *list)
        if (element == "before") element = "answer";
      return 3;
    });
  }
  ~EventBridge() override { run.unhookRunningEvents(); }

  std::vector<Call> calls;
  bool throwPointer = false;
  bool throwValue = false;
};

TEST_F(EventBridge, EverySlotHandsItsKeyAndListAndTakesTheAnswerBack) {
  for (const Row& row : rows()) {
    calls.clear();
    std::string answer = "before";
    int result = row.raise(common, &answer);
    ASSERT_EQ(calls.size(), 1u) << row.slot;
    EXPECT_EQ(calls[0].key, row.key) << row.slot;
    EXPECT_EQ(calls[0].list, row.list) << row.slot;
    EXPECT_EQ(result, row.answers ? 3 : 0) << row.slot;
    std::string expected = row.back < 0 ? "before" : row.slot == 16 ? ScrambleLockPassword("answer") : "answer";
    EXPECT_EQ(answer, expected) << row.slot;
  }
}

TEST_F(EventBridge, TheInstructionPictureFallsBackToThePhonePictures) {
  run.state.currentPhonePicture = "p1.jpg,p2.jpg";
  common.BITMAP3EVENT("", "coupler.jpg", "", "Place it");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].list, (vs{"p1.jpg,p2.jpg", "coupler.jpg", " ", "Place it"}));
  calls.clear();
  common.BITMAP3EVENT("own.jpg", "", "Model", "");
  EXPECT_EQ(calls[0].list, (vs{"own.jpg", " ", "Model", " "}));
}

TEST_F(EventBridge, SlotsWithoutTheDispatcher) {
  op.expectMessage("Fault");
  common.systemErrorEvent("Fault");
  EXPECT_EQ(common.errorBoxEvent("anything"), 0);
  common.illegalLevelEvent("not hooked");
  common.query2SBC733Event("A", "B", "C", "D");
  common.send2SBC733Event("E");
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventBridge, AThrowingDispatcherNeverReachesTheModule) {
  for (bool pointer : {true, false}) {
    throwPointer = pointer;
    throwValue = !pointer;
    for (const Row& row : rows()) {
      testsupport::LogCapture log;
      std::string answer = "before";
      int result = -1;
      EXPECT_NO_THROW(result = row.raise(common, &answer)) << row.slot;
      EXPECT_EQ(result, 0) << row.slot;
      EXPECT_EQ(answer, "before") << row.slot;
      const vs errors = log.messages("Menue", "ERROR");
      EXPECT_EQ(errors, row.failureLog ? vs{row.failureLog} : vs{}) << row.slot;
    }
  }
}

TEST_F(EventBridge, AThrowingSystemErrorBoxIsLogged) {
  testsupport::LogCapture log;
  ScriptedOperator::Expectation box("message", "Fault");
  box.action = [] { throw std::runtime_error("no window"); };
  op.expect(box);
  EXPECT_NO_THROW(common.systemErrorEvent("Fault"));
  EXPECT_EQ(log.messages("Menue", "ERROR"), vs{"Error in systemErrorEventHandle function"});
}

}  // namespace
}  // namespace enginetest
