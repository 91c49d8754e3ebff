// Run-event hooking and the event keys: a module event reaches the dispatcher under its key, the
// technician's answer goes back to the module as the result or in the event's answer slot.
#include <gtest/gtest.h>

#include "RunEvents.h"
#include "RunHooks.h"
#include "coupling_fakes.h"
#include "engine_fixture.h"
#include "filehelpers.h"
#include "platform/profile/profile.h"
#include "scrambler.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

class Events : public EngineTest {
 protected:
  Events() { attachProduct(); }
};

TEST_F(Events, RunAndCouplingHooksPerSlot) {
  std::vector<int> none(33, 0);
  run.hookRunningEvents();
  std::vector<int> running(33, 1);
  running[25] = 0;
  EXPECT_EQ(recordsPerSlot(common), running);
  run.unhookRunningEvents();
  EXPECT_EQ(recordsPerSlot(common), none);

  run.hookCouplingEvents();
  std::vector<int> coupling(33, 0);
  for (int slot : {1, 2, 4, 5, 6, 8, 9, 10, 11, 17, 22, 26, 31, 32}) coupling[slot] = 1;
  EXPECT_EQ(recordsPerSlot(common), coupling);
  run.unhookRunningEvents();  // removes the coupling records too, passes over the others
  EXPECT_EQ(recordsPerSlot(common), none);

  run.hookRunningEvents();
  run.hookRunningEvents();
  EXPECT_EQ(recordsPerSlot(common)[3], 2);
  run.unhookRunningEvents();
  EXPECT_EQ(recordsPerSlot(common)[3], 1);
  run.unhookRunningEvents();
}

TEST_F(Events, HookOrdersAreTheTablesOrders) {
  // The event slots in the order they are linked: the 32 run events, then the 14 coupling events.
  const std::vector<int> runSlots = {2,  3,  4, 5, 7,  8,  13, 10, 11, 9,  12, 15, 16, 17, 21, 22,
                                     23, 24, 1, 0, 14, 18, 19, 20, 26, 27, 28, 29, 30, 31, 32, 6};
  const std::vector<int> couplingSlots = {2, 4, 5, 8, 9, 17, 22, 1, 26, 10, 11, 6, 31, 32};
  int count = 0;
  const EventHookOrder* orders = eventHookOrders(count);
  ASSERT_EQ(count, 32);
  std::vector<int> byRunOrder(32, -1), byCouplingOrder(14, -1);
  for (int i = 0; i < count; ++i) {
    const EventHookOrder& o = orders[i];
    ASSERT_TRUE(o.runOrder >= 1 && o.runOrder <= 32) << o.slot;
    ASSERT_TRUE(o.couplingOrder >= 0 && o.couplingOrder <= 14) << o.slot;
    byRunOrder[o.runOrder - 1] = o.slot;
    if (o.couplingOrder != 0) byCouplingOrder[o.couplingOrder - 1] = o.slot;
  }
  EXPECT_EQ(byRunOrder, runSlots);
  EXPECT_EQ(byCouplingOrder, couplingSlots);
}

struct Receiver {
  vs seen;
  void result(std::string line) { seen.push_back("receiver|" + line); }
};

TEST_F(Events, TheRecordLinkedLastIsCalledFirst) {
  run.hookRunningEvents();
  Receiver receiver;
  common.hook_SENDRESULTEVENT(&receiver, &Receiver::result);
  display.calls.clear();
  common.SENDRESULTEVENT("Line");
  ASSERT_EQ(receiver.seen, vs{"receiver|Line"});
  ASSERT_EQ(display.rows.size(), 1u);
  common.unhook_SENDRESULTEVENT(&receiver, &Receiver::result);
  run.unhookRunningEvents();
}

TEST_F(Events, EventsWithoutTheDispatcher) {
  run.hookRunningEvents();
  EXPECT_EQ(common.errorBoxEvent("ignored"), 0);
  common.illegalLevelEvent("no receiver");
  op.expectMessage("Instrument fault");
  common.systemErrorEvent("Instrument fault");
  EXPECT_EQ(op.icons.back(), RunOperator::Icon::Error);
  // Without an RF shield box the query shows its fourth text, and nothing is sent.
  common.query2SBC733Event("LOCK:STATus?", "locked", "Close the box", "Put the phone in");
  common.send2SBC733Event("LOCK:REL");
  EXPECT_EQ(display.calls, vs{"info|Put the phone in"});
  EXPECT_TRUE(common.calls.empty());
  run.unhookRunningEvents();
}

class EventKeys : public Events {
 protected:
  EventKeys() { run.hookRunningEvents(); }
  ~EventKeys() override { run.unhookRunningEvents(); }
};

TEST_F(EventKeys, AnswersReturnAsResults) {
  op.expect({"decision", "Phone switched on?", 2});
  EXPECT_EQ(common.DECISIONEVENT("Phone switched on?"), 2);
  EXPECT_EQ(op.shown.back().extra, (vs{"question", "&YES", "&NO"}));
  op.expect({"decision3", "Which?", 3});
  EXPECT_EQ(common.DECISIONEVENT3BTN("Which?", "A", "B", "C"), 3);
  EXPECT_EQ(op.shown.back().extra, (vs{"A", "B", "C"}));
  op.expect({"decision3", "Which?", 2});
  EXPECT_EQ(common.DECISIONEVENT3BTN("Which?", "A", "B", "C"), 2);
  op.expect({"imei", "differs", 5});
  EXPECT_EQ(common.IMEICOMPAREFAILSUREEVENT("35693803564380", "35693803564381", "IMEI differs"), 5);
  EXPECT_EQ(op.shown.back().extra, (vs{"35693803564380", "35693803564381"}));
  // A message box answers nothing, even when its button is pressed.
  op.expect({"decision", "press 'CONTINUE'", 1});
  common.CONTINUEEVENT("Test paused,\npress 'CONTINUE'");
  EXPECT_EQ(op.shown.back().extra[0], "message");
}

TEST_F(EventKeys, AnswersReturnInTheirSlots) {
  std::string answer = "old";
  op.expectInput("Order number", "4711");
  common.INPUTEVENT("Order number", &answer);
  EXPECT_EQ(answer, "4711");

  op.expectInput("Number", "", RunOperator::Input::Button::Cancel);
  common.INPUTEVENT("Number", &answer);
  EXPECT_EQ(answer, "4711");

  // The password prompt shows its first line only; the module gets the typed text scrambled.
  op.expect({"password", "Enter password", 0, "secret"});
  common.INPUTPASSWORDEVENT("Enter password\nfor the TAC", &answer);
  EXPECT_EQ(op.shown.back().text, "Enter password");
  EXPECT_EQ(answer, ScrambleLockPassword("secret"));
  op.expect({"password", "Enter password", 0, "x", RunOperator::Input::Button::Cancel});
  common.INPUTPASSWORDEVENT("Enter password", &answer);
  EXPECT_EQ(answer, ScrambleLockPassword(""));

  op.expect({"list", "Power class", 1});
  common.LISTBOXENTRYEVENT("Power class", "3~4~5", &answer);
  EXPECT_EQ(op.shown.back().extra, (vs{"3", "4", "5"}));
  EXPECT_EQ(answer, "4");
  op.expect({"list", "One", 0});
  common.LISTBOXENTRYEVENT("One", "only", &answer);
  EXPECT_EQ(answer, "only");
  op.expect({"list", "None", -1});
  common.LISTBOXENTRYEVENT("None", "a~b", &answer);
  EXPECT_EQ(answer, "only");
  op.expectMessage("String is Too big");
  common.LISTBOXENTRYEVENT("Long", "a~" + std::string(51, 'x'), &answer);
  EXPECT_EQ(answer, "only");

  // A repeated automatic coupling measurement takes the power class from the wizard's result.
  const std::string powerClassPrompt = "Please enter WCDMA Power Class of the tested mobile: ";
  couplingfakes::FakeCouplingWizard wizard;
  run.couplingWizard = &wizard;
  wizard.text = "CPL=1\nUEPWRCLS=3\nEND";
  wizard.runCount = 2;
  size_t promptsBefore = op.shown.size();
  common.LISTBOXENTRYEVENT(powerClassPrompt, "1~2~3~4", &answer);
  EXPECT_EQ(answer, "3");
  EXPECT_EQ(op.shown.size(), promptsBefore);
  wizard.runCount = 1;
  op.expect({"list", powerClassPrompt, 3});
  common.LISTBOXENTRYEVENT(powerClassPrompt, "1~2~3~4", &answer);
  EXPECT_EQ(answer, "4");
  // A closed wizard no longer answers for the phone.
  wizard.runCount = 2;
  wizard.mode = 0;
  op.expect({"list", powerClassPrompt, 1});
  common.LISTBOXENTRYEVENT(powerClassPrompt, "1~2~3~4", &answer);
  EXPECT_EQ(answer, "2");
  run.couplingWizard = nullptr;

  op.expect({"assign", "35693803", 1, "Maker X100"});
  common.ASSIGNDLGEVENT("356938035643809", "Maker\xA7Other", "m", "p", &answer);
  EXPECT_EQ(answer, "Maker X100");
  EXPECT_EQ(op.shown.back().extra, (vs{"Maker", "Other", "m", "p"}));
}

TEST_F(EventKeys, TheModuleSelectsTheConfiguredCoupler) {
  writeConfig(dir,
              {"Result Folder Path$=.\\Results\\",
               "Coupler&=Cable,C716 Antenna Coupler (XY Shuttle),Cable,User Connection", "Bluetooth Test&=Enabled"});
  common.SETCONFIGCOUPLEREVENT("User Connection");
  std::string scrambled = testsupport::readFile(dir.path() / "Data/Init/config.ini");
  EXPECT_EQ(descrambleTextLines(scrambled),
            "[General]\nResult Folder Path$=.\\Results\\\nCoupler&=User Connection,Cable,"
            "C716 Antenna Coupler (XY Shuttle),Cable\nBluetooth Test&=Enabled\n");
  EXPECT_EQ(run.GetConfigField(false, "Coupler&"), "User Connection");

  // The second item moves to the front; a coupler not in the list goes first before all of them.
  const std::pair<const char*, const char*> steps[] = {
      {"Cable", "Coupler&=Cable,User Connection,C716 Antenna Coupler (XY Shuttle)"},
      {"Wireless", "Coupler&=Wireless,Cable,User Connection,C716 Antenna Coupler (XY Shuttle)"},
  };
  for (const auto& [coupler, line] : steps) {
    common.SETCONFIGCOUPLEREVENT(coupler);
    scrambled = testsupport::readFile(dir.path() / "Data/Init/config.ini");
    EXPECT_NE(descrambleTextLines(scrambled).find(std::string("\n") + line + "\n"), std::string::npos) << coupler;
    EXPECT_EQ(run.GetConfigField(false, "Coupler&"), coupler);
  }
}

TEST_F(EventKeys, PasswordsUseTheConfiguredLockKeyAndAreNeverLogged) {
  platform::writeProfileString("Security", "LockKey", "QUARTZ", (dir.path() / "Data/Init/updatesetting.ini").string());
  testsupport::LogCapture log;
  std::string answer;
  op.expect({"password", "Password", 0, "typed secret"});
  common.INPUTPASSWORDEVENT("Password", &answer);
  EXPECT_EQ(answer, ScrambleLockPassword("typed secret", "QUARTZ"));
  EXPECT_NE(answer, ScrambleLockPassword("typed secret", "LANTERNS"));
  for (const auto& record : log.records()) EXPECT_EQ(record.message.find("secret"), std::string::npos);
}

TEST_F(EventKeys, DisplaysAndProgress) {
  common.SENDRESULTEVENT("TX-Power,20,30,25.1,dBm,PASS");
  common.PRINTINFOEVENT("Reading");
  common.CLEANINFOEVENT();
  common.SETCURRENTPROGRESSEVENT(40, "Waiting");
  common.SETCURRENTPROGRESSEVENT(-1, "");
  common.SETPROGRESSEVENT(120, "All");
  common.SETPHONEIMEIEVENT("356938035643809");
  EXPECT_EQ(display.calls, (vs{"row|TX-Power|PASS", "info|Reading", "closeinfo", "step|40|100", "steptext|Waiting",
                               "stepreset", "steptext|", "complete|120|100", "completetext|All"}));
  EXPECT_EQ(run.state.phoneSerialNumber, "356938035643809");
  // The module names the instrument, its serial number, then the option.
  op.expect({"option", "GSM option", 0});
  common.MISSINGOPTIONEVENT("T610", "100123", "GSM option");
  EXPECT_EQ(op.shown.back().text, "GSM option");
  EXPECT_EQ(op.shown.back().extra, (vs{"T610", "100123"}));
}

TEST_F(EventKeys, TacAssignmentTakesTwentyOneMakersOfFiftyCharacters) {
  auto makers = [](int count, size_t length) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "\xA7" : "") + std::string(length, static_cast<char>('A' + i));
    return list;
  };
  struct Case {
    int count;
    size_t length;
    const char* box;  // nullptr: the dialog opens
  };
  for (const Case& c : std::vector<Case>{
           {21, 50, nullptr}, {22, 5, "Too many arguments"}, {3, 51, "String is too big"}}) {
    std::string answer = "unchanged";
    if (c.box)
      op.expectMessage(c.box);
    else
      op.expect({"assign", "35693803", 1, std::string(60, 'M')});
    common.ASSIGNDLGEVENT("356938035643809", makers(c.count, c.length), "m", "p", &answer);
    // A chosen model is cut to 50 characters; a refused list leaves the answer alone.
    EXPECT_EQ(answer, c.box ? "unchanged" : std::string(50, 'M')) << c.count << "x" << c.length;
    if (!c.box) {
      EXPECT_EQ(op.shown.back().extra.size(), 21u + 2);
    }
  }
}

TEST_F(EventKeys, CouplingMeasurementProgressByWizardMode) {
  const std::pair<int, const char*> cases[] = {
      {1, "100|40|CPL"}, {2, "100|40|CPL"}, {4, "50|40|CPL"}, {3, nullptr}, {0, nullptr}};
  couplingfakes::FakeCouplingWizard wizard;
  run.couplingWizard = &wizard;
  for (const auto& [mode, shown] : cases) {
    wizard.calls.clear();
    wizard.mode = mode;
    common.SETAUTOCOUPLINGPROGRESSEVENT(250, "CPL", 40);
    EXPECT_EQ(wizard.callsOf("progress"), shown ? vs{shown} : vs{}) << mode;
  }
  run.couplingWizard = nullptr;
}

TEST_F(EventKeys, ModuleWaitsPumpTheWindowAndSeeTheStop) {
  int pumps = 0;
  setMessagePumpHook([&] {
    ++pumps;
    return false;
  });
  runhooks::pumpMessages();
  EXPECT_EQ(pumps, 1);
  EXPECT_FALSE(runhooks::stopRequested());
  run.requestUserBreak();
  EXPECT_TRUE(runhooks::stopRequested());
}

TEST_F(EventKeys, Pictures) {
  op.expect({"picture", "a.jpg", 0});
  common.BITMAPEVENT("a.jpg", "Look");
  op.expect({"picture", "a.jpg", 0});
  common.BITMAP2EVENT("a.jpg", "b.jpg", "Both");
  EXPECT_EQ(op.pictures[1].kind, RunOperator::Pictures::Kind::Two);
  EXPECT_EQ(op.pictures[1].secondPicture, "b.jpg");

  // An empty first picture is the phone's picture; empty texts arrive as nothing.
  run.state.currentPhonePicture = "phone.jpg";
  op.expect({"picture", "phone.jpg", 0});
  common.BITMAP3EVENT("", "coupler.jpg", "Model", "");
  EXPECT_EQ(op.pictures[2].kind, RunOperator::Pictures::Kind::Instruction);
  EXPECT_EQ(op.pictures[2].secondText, "");
  // In a CDMA part the instruction starts with the phone information.
  run.state.currentTechnology = "CDMA";
  display.phoneInfo = "Maker X100";
  op.expect({"picture", "p.jpg", 0});
  common.BITMAP3EVENT("p.jpg", "", "Model", "Place it");
  EXPECT_EQ(op.pictures[3].secondText, "Maker X100" + std::string(26, ' ') + "Place it");
  // With the "Phone Under Test" window open nothing is shown.
  display.phoneWindowOpen = true;
  common.BITMAP3EVENT("p.jpg", "", "", "");
  EXPECT_EQ(op.pictures.size(), 4u);
}

TEST_F(EventKeys, TestOverEndsTheRunAndLaterKeysDoNothing) {
  common.TESTOVEREVENT();
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(common.DECISIONEVENT("Anything?"), 0);
  common.SENDRESULTEVENT("Late,,,,,FAIL");
  std::string answer = "kept";
  common.INPUTEVENT("Late", &answer);
  EXPECT_EQ(answer, "kept");
  EXPECT_TRUE(display.rows.empty());
  EXPECT_TRUE(op.shown.empty());
}

}  // namespace
}  // namespace enginetest
