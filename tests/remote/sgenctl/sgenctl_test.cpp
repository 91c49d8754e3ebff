// sgenctl against the simulated T790: its session, its text arguments and results, the refusal of
// every call on its callback server, every export against the simulator's table, and the staged
// library loaded as the main program loads it.
#include "sgenctl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>

#include "legacymodule.h"
#include "legacytextclient.h"
#include "rapiportmap.h"
#include "tests/support/envscope.h"
#include "textpeer.h"
#include "textsignatures.h"
#include "texttable.h"

namespace {

using texttable::Case;

// Runs the exports linked into the test program against a simulator that speaks the text protocol.
// The text client and the callback server belong to the process, not to the fixture, so the
// destructor has to take them down between tests.
class SgenTest : public ::testing::Test {
 protected:
  SgenTest() {
    texttable::speakText(sim_, t790sim::text::sgenctlSignatures());
    // The calls go to the simulator's port. The callback port is mapped to 0, so a test that needs
    // it asks the server for its bound port.
    std::string map = "6020=" + std::to_string(sim_.port()) + ",6021=0";
    setRapiPortMap(map.c_str());
  }
  ~SgenTest() override {
    // The shutdown still sends a request, so it comes first, while the client and the simulator
    // exist. The port map is cleared last.
    if (connected_) sgenctl_Shutdown();
    stopCallbackServer();
    LegacyTextClient::release();
    setRapiPortMap(nullptr);
  }
  void connect() {
    // A failed assertion leaves only this helper, not the test that called it. connected_ then
    // stays false and the destructor sends no shutdown.
    ASSERT_EQ(sgenctl_Initialise(127, 0, 0, 1), 0);
    connected_ = true;
  }
  std::string lastRequest() const { return sim_.calls().empty() ? "" : sim_.calls().back().raw; }
  // Takes the reply as literal text, so a test can also send a wrong name, a wrong type or too few
  // items.
  void answer(const std::string& name, const std::string& replyText) {
    t790sim::Reply reply;
    reply.raw = replyText;
    sim_.onCall(name, 0, reply);
  }

  // Declared ahead of the simulator, so it is there before the simulator starts and is destroyed
  // after it.
  texttest::TraceCapture trace_;
  t790sim::T790Server sim_;
  bool connected_ = false;
};

TEST_F(SgenTest, SessionAnnouncesChecksOctetsAndAnswersErrorTextsLocally) {
  // Bad octets, a zero private data value and a call without a session each have their own code
  // and are settled locally: the output keeps its 4 and the simulator has seen no connection.
  EXPECT_EQ(sgenctl_Initialise(192, 168, 0, 256), -16);
  EXPECT_EQ(sgenctl_Initialise(-1, 0, 0, 1), -16);
  EXPECT_EQ(sgenctl_KestrovaPrivateData_Set(0), -17);
  double frequency = 4;
  EXPECT_EQ(sgenctl_Frequency_Get(1, &frequency), -14);
  EXPECT_EQ(frequency, 4);
  EXPECT_EQ(sim_.connections(), 0);
  connect();
  // Integers are written as four bytes in hex, lowest first: ffffffff is -1, which announces the
  // session, and the shutdown sends 0.
  EXPECT_EQ(lastRequest(), "sgenctl_RemoteConnection_Set=(n=ffffffff)");
  EXPECT_NE(moduleCallbackServer(), nullptr);

  int32_t length = 0;
  EXPECT_EQ(sgenctl_GetErrorMsgLength(-14, &length), 0);
  // The text has 55 characters and the length includes the terminator, so a buffer of 55 is
  // refused with -13 and one of 56 is enough.
  EXPECT_EQ(length, 56);
  char text[64];
  EXPECT_EQ(sgenctl_GetErrorMsg(-14, text, 55), -13);
  EXPECT_EQ(sgenctl_GetErrorMsg(-14, text, 56), 0);
  EXPECT_STREQ(text, "Remote Message Error - No response received from server");
  // The announcement is still the only request: the text for -14 came from the client itself. The
  // code -100 below is passed on to the server, as 9cffffff.
  EXPECT_EQ(sim_.calls().size(), 1u);
  EXPECT_EQ(sgenctl_GetErrorMsgLength(-100, &length), 0);
  EXPECT_EQ(lastRequest(), "sgenctl_GetErrorMsgLength=(n=9cffffff)");
  // An unreadable server text gives the server's result, the buffer unchanged.
  answer("sgenctl_GetErrorMsg", "sgenctl_GetErrorMsg=(n=03000000)(n=00000000)");
  EXPECT_EQ(sgenctl_GetErrorMsg(-100, text, 64), 3);
  EXPECT_STREQ(text, "Remote Message Error - No response received from server");

  // The first item is the server's result 0, the next four are the version. With all four read the
  // export returns 2, not the server's 0.
  answer("sgenctl_GetServerVersion",
         "sgenctl_GetServerVersion=(n=00000000)(n=01000000)(n=00000000)(n=01000000)(n=00000000)");
  std::array<int32_t, 4> version{};
  EXPECT_EQ(sgenctl_GetServerVersion(version.data()), 2);
  EXPECT_EQ(version, (std::array<int32_t, 4>{1, 0, 1, 0}));
  // The server's result is -10 here (f6ffffff), but the four numbers are absent, and that is
  // reported as -11 in its place.
  answer("sgenctl_GetServerVersion", "sgenctl_GetServerVersion=(n=f6ffffff)");
  EXPECT_EQ(sgenctl_GetServerVersion(version.data()), -11);

  EXPECT_EQ(sgenctl_Shutdown(), 0);
  // The session is already closed, so the destructor must not shut it down a second time.
  connected_ = false;
  EXPECT_EQ(lastRequest(), "sgenctl_RemoteConnection_Set=(n=00000000)");
  EXPECT_FALSE(LegacyTextClient::instance()->connected());
}

TEST_F(SgenTest, ValuesAndTextsTravelInTheirForms) {
  connect();
  EXPECT_EQ(sgenctl_Frequency_Set(1, 789507500.0), 0);
  // A double is written as its eight bytes in hex, lowest first, and a state of -1 as ffffffff.
  EXPECT_EQ(lastRequest(), "sgenctl_Frequency_Set=(n=01000000)(d=000000d67687c741)");
  EXPECT_EQ(sgenctl_RFState_Set(1, -1), 0);
  EXPECT_EQ(lastRequest(), "sgenctl_RFState_Set=(n=01000000)(n=ffffffff)");

  // Four ways a reply can fail: another function's name gives -10, an integer where a double
  // belongs -5, an absent value -11, and a negative server result is returned as it is. In the
  // last case a double does follow, yet level keeps its 5.
  answer("sgenctl_Frequency_Set", "sgenctl_Level_Set=(n=00000000)");
  EXPECT_EQ(sgenctl_Frequency_Set(1, 1.0), -10);
  double level = 5;
  answer("sgenctl_Level_Get", "sgenctl_Level_Get=(n=00000000)(n=00000000)");
  EXPECT_EQ(sgenctl_Level_Get(1, &level), -5);
  answer("sgenctl_Level_Get", "sgenctl_Level_Get=(n=00000000)");
  EXPECT_EQ(sgenctl_Level_Get(1, &level), -11);
  answer("sgenctl_Level_Get", "sgenctl_Level_Get=(n=ecffffff)(d=000000000000f03f)");
  EXPECT_EQ(sgenctl_Level_Get(1, &level), -20);
  EXPECT_EQ(level, 5);

  // Sixteen characters need 17 bytes, so a capacity of 16 gives -13 and leaves the buffer alone;
  // fifteen fit exactly. The request carries the capacity itself, 16 as 10000000.
  char name[16] = "untouched";
  answer("sgenctl_ArbWaveform_Name_Get", "sgenctl_ArbWaveform_Name_Get=(n=00000000)(s=" + std::string(16, 'w') + ")");
  EXPECT_EQ(sgenctl_ArbWaveform_Name_Get(1, 0, name, 16), -13);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(lastRequest(), "sgenctl_ArbWaveform_Name_Get=(n=01000000)(n=00000000)(n=10000000)");
  answer("sgenctl_ArbWaveform_Name_Get", "sgenctl_ArbWaveform_Name_Get=(n=00000000)(s=" + std::string(15, 'w') + ")");
  EXPECT_EQ(sgenctl_ArbWaveform_Name_Get(1, 0, name, 16), 0);
  EXPECT_EQ(std::string(name), std::string(15, 'w'));

  // For a text argument the length does not count a terminator: five characters at length 4 are
  // refused with -4 before anything is sent, and length 5 passes. A null text is valid and travels
  // as the word NULL.
  size_t before = sim_.calls().size();
  EXPECT_EQ(sgenctl_ArbWaveform_ActiveName_Set(1, "LTE_5", 4), -4);
  EXPECT_EQ(sim_.calls().size(), before);
  EXPECT_EQ(sgenctl_ArbWaveform_ActiveName_Set(1, "LTE_5", 5), 0);
  EXPECT_EQ(lastRequest(), "sgenctl_ArbWaveform_ActiveName_Set=(n=01000000)(s=LTE_5)");
  EXPECT_EQ(sgenctl_ArbWaveform_ActiveName_Set(1, nullptr, 5), 0);
  EXPECT_EQ(lastRequest(), "sgenctl_ArbWaveform_ActiveName_Set=(n=01000000)(s=NULL)");
}

// An instrument that answers call n with n and sends one stale copy of a reply after the first
// call's: every call still returns its own value.
TEST_F(SgenTest, AStaleReplyNeverAnswersALaterCall) {
  connect();
  std::vector<t790sim::Reply> earlier;
  // Calls 1 to 4 take their replies from this list and the fifth takes the final one, so a reply
  // used for the wrong call shows as a shifted number.
  for (int n = 1; n <= 4; ++n) earlier.push_back(t790sim::Reply::result(0, {t790sim::Value::int32(n)}));
  sim_.onCallAfter("sgenctl_LevellingMode_Get", 0, earlier, t790sim::Reply::result(0, {t790sim::Value::int32(5)}));
  std::vector<int32_t> values;
  for (int call = 1; call <= 5; ++call) {
    int32_t value = 0;
    EXPECT_EQ(sgenctl_LevellingMode_Get(3, &value), 0) << "call " << call;
    values.push_back(value);
    if (call == 1) {
      // The stale copy carries 0x4d, which is 77, a value none of the five calls expects. Waiting
      // for its delivery makes sure it is there before call 2 starts.
      sim_.sendRaw("sgenctl_LevellingMode_Get=(n=00000000)(n=4d000000)");
      ASSERT_TRUE(sim_.waitUntilDelivered(5000));
    }
  }
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // The dropped reply is 50 bytes long: 26 for the name with its equals sign and 12 for each of
  // the two items.
  EXPECT_TRUE(texttest::TraceCapture::waitFor("Dropped 50 late bytes: ", 0));
}

TEST_F(SgenTest, TheCallbackServerRefusesEveryCall) {
  connect();
  LegacyCallbackServer* server = moduleCallbackServer();
  ASSERT_NE(server, nullptr);
  // The port is read only after the server has settled.
  ASSERT_TRUE(server->waitSettled(5000));
  uint16_t port = server->boundPort();
  // The refusal does not depend on the name: one with another library's prefix gets the same -8,
  // written f8ffffff.
  for (const char* name : {"sgenctl_Anything", "tddmeter_ResultsAvailable"}) {
    auto reply = t790sim::callClient(port, 1, name, {t790sim::Value::int32(1)}, 1);
    EXPECT_EQ(reply.raw, std::string(name) + "=(n=f8ffffff)");
  }
  // Shutdown leaves it answering; a new initialise keeps the one server.
  EXPECT_EQ(sgenctl_Shutdown(), 0);
  connect();
  // Besides the pointer being the same, the port read before the shutdown must still answer.
  EXPECT_EQ(moduleCallbackServer(), server);
  auto reply = t790sim::callClient(port, 1, "sgenctl_Late", {}, 1);
  EXPECT_EQ(reply.raw, "sgenctl_Late=(n=f8ffffff)");
}

TEST_F(SgenTest, EveryExportMatchesTheSimulatorsTable) {
  connect();
  std::vector<Case> cases;
// The included tables expand in place: they need both macros, one for the function and one for its
// name as text, and add to the local vector cases.
#define LEGACY_LIB(Name) sgenctl_##Name
#define LEGACY_NAME(Name) "sgenctl_" #Name
#include "texttablecases.inc"
// The table expands into the cases of its regular shapes.
#include "sgenexports.def"
// The session exports every text-protocol library shares.
#include "texttablesession.inc"
#undef LEGACY_LIB
#undef LEGACY_NAME
  // Three exports are not among the table's cases, so they are added to reach all 40. A new export
  // changes this number and the one in the staged test.
  EXPECT_EQ(cases.size() + 3, 40u);
  texttable::checkAgainstTable(sim_, cases, t790sim::text::sgenctlSignatures());
}

TEST(SgenctlStaged, ExportsExactlyItsNamesAndPlaysAWaveform) {
  std::set<std::string> expected;
  for (const auto& s : t790sim::text::sgenctlSignatures()) expected.insert(s.exportName);
  // The set drops duplicates, so 40 entries also prove the names distinct. The comparison after it
  // fails on an absent export as well as on an extra one.
  EXPECT_EQ(expected.size(), 40u);
  EXPECT_EQ(texttable::exportedNames(SGENCTL_LIBRARY), expected);

  t790sim::T790Server sim;
  texttable::speakText(sim, t790sim::text::sgenctlSignatures());
  t790sim::text::script(sim, "sgenctl_ArbWaveform_Count_Get", 0, {t790sim::Value::int32(1)});
  t790sim::text::script(sim, "sgenctl_ArbWaveform_NameLength_Get", 0, {t790sim::Value::int32(6)});
  t790sim::text::script(sim, "sgenctl_ArbWaveform_Name_Get", 0, {t790sim::Value::str("LTE_5M")});
  // The loaded library takes its port map from the environment, so the variable is set before
  // dlopen. The callback port is a definite free one here, not 0.
  testsupport::EnvScope map("TALVIR_RAPI_PORT_MAP", "6020=" + std::to_string(sim.port()) +
                                                        ",6021=" + std::to_string(texttest::freeLoopbackPort()));
  void* library = dlopen(SGENCTL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // dlsym gives untyped addresses. The casts take each signature from the header through decltype,
  // which does not evaluate its operand and so does not call the linked function.
  auto fn = [library](const char* name) { return dlsym(library, name); };
  ASSERT_EQ(reinterpret_cast<decltype(&sgenctl_Initialise)>(fn("sgenctl_Initialise"))(127, 0, 0, 1), 0);
  int32_t count = 0;
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_ArbWaveform_Count_Get)>(fn("sgenctl_ArbWaveform_Count_Get"))(1, &count),
            0);
  ASSERT_EQ(count, 1);
  int32_t length = 0;
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_ArbWaveform_NameLength_Get)>(fn("sgenctl_ArbWaveform_NameLength_Get"))(
                1, 0, &length),
            0);
  char name[16] = "";
  // The reported length 6 excludes the terminator, so the read asks for 7 bytes, seen below as
  // 07000000, while setting the active name passes 6.
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_ArbWaveform_Name_Get)>(fn("sgenctl_ArbWaveform_Name_Get"))(1, 0, name,
                                                                                                          length + 1),
            0);
  EXPECT_STREQ(name, "LTE_5M");
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_ArbWaveform_ActiveName_Set)>(fn("sgenctl_ArbWaveform_ActiveName_Set"))(
                1, name, length),
            0);
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_Frequency_Set)>(fn("sgenctl_Frequency_Set"))(1, 789507500.0), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_Level_Set)>(fn("sgenctl_Level_Set"))(1, -30.0), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_ModulationSource_Set)>(fn("sgenctl_ModulationSource_Set"))(1, 1), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_ArbWaveform_PlayingState_Set)>(
                fn("sgenctl_ArbWaveform_PlayingState_Set"))(1, -1),
            0);
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_RFState_Set)>(fn("sgenctl_RFState_Set"))(1, -1), 0);
  EXPECT_EQ(reinterpret_cast<decltype(&sgenctl_Shutdown)>(fn("sgenctl_Shutdown"))(), 0);
  std::vector<std::string> requests;
  for (const auto& call : sim.calls()) requests.push_back(call.raw);
  // Comparing the whole list fixes the order as well and shows that the library sends nothing
  // beyond these calls.
  EXPECT_EQ(requests, (std::vector<std::string>{
                          "sgenctl_RemoteConnection_Set=(n=ffffffff)",
                          "sgenctl_ArbWaveform_Count_Get=(n=01000000)",
                          "sgenctl_ArbWaveform_NameLength_Get=(n=01000000)(n=00000000)",
                          "sgenctl_ArbWaveform_Name_Get=(n=01000000)(n=00000000)(n=07000000)",
                          "sgenctl_ArbWaveform_ActiveName_Set=(n=01000000)(s=LTE_5M)",
                          "sgenctl_Frequency_Set=(n=01000000)(d=000000d67687c741)",
                          "sgenctl_Level_Set=(n=01000000)(d=0000000000003ec0)",
                          "sgenctl_ModulationSource_Set=(n=01000000)(n=01000000)",
                          "sgenctl_ArbWaveform_PlayingState_Set=(n=01000000)(n=ffffffff)",
                          "sgenctl_RFState_Set=(n=01000000)(n=ffffffff)",
                          "sgenctl_RemoteConnection_Set=(n=00000000)",
                      }));
}

TEST_F(SgenTest, ALateReplyNeverAnswersTheNextCall) {
  connect();
  answer("sgenctl_Frequency_Get", "sgenctl_Frequency_Get=(n=00000000)(d=000000000000f03f)");
  answer("sgenctl_Level_Get", "sgenctl_Level_Get=(n=00000000)(d=00000000000000c0)");
  // The first reply comes after 300 ms but the client waits 100 ms, so the call ends with -14
  // while its answer is still on the way.
  t790sim::Fault late;
  late.delayMs = 300;
  late.times = 1;
  sim_.setFault("sgenctl_Frequency_Get", late);
  LegacyTextLimits limits;
  limits.replyWaitMs = 100;
  setLegacyTextLimits(limits);
  double value = 0;
  EXPECT_EQ(sgenctl_Frequency_Get(1, &value), -14);
  // The normal wait is restored before the next call, which can then outlast the late reply and
  // must return its own -2.0, not the 1.0 meant for the call before.
  setLegacyTextLimits(LegacyTextLimits{});
  EXPECT_EQ(sgenctl_Level_Get(1, &value), 0);
  EXPECT_EQ(value, -2.0);
  // The delay applied once, so the same function now gets its 1.0 in time.
  EXPECT_EQ(sgenctl_Frequency_Get(1, &value), 0);
  EXPECT_EQ(value, 1.0);
}

}  // namespace
