// The event callbacks: installation ids, registries shared by a group, dispatch of the instrument's
// calls back and their replies.
#include <atomic>
#include <mutex>

#include "callbackidtable.h"
#include "rrcfixture.h"

namespace rrctest {
namespace {

using t790sim::Value;

// What the handlers saw; the instrument's calls run them on the connection's incoming thread.
struct Seen {
  // Guards calls: handlers append on the incoming thread while the test reads from its own.
  std::mutex mutex;
  std::vector<std::string> calls;
  void add(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
  }
  // Returns a copy made under the lock, so a comparison cannot race with a handler that is still
  // appending.
  std::vector<std::string> all() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
};
// Shared by the whole process, because the handlers are plain functions with no argument that
// could carry a test's own object.
Seen seen;

// Differs from secondStatus only in its prefix, which shows which of two handlers installed for
// one key has run.
void firstStatus(int32_t key, const char* text, int32_t value) {
  seen.add("first " + std::to_string(key) + " " + text + " " + std::to_string(value));
}
void secondStatus(int32_t key, const char* text, int32_t value) {
  seen.add("second " + std::to_string(key) + " " + text + " " + std::to_string(value));
}
// The two outs differ in value and sign, so a reply that swapped them would be noticed.
void modeInfo(int32_t key, int32_t* out1, int32_t* out2) {
  seen.add("mode " + std::to_string(key));
  *out1 = 12;
  *out2 = -3;
}
// std::to_string writes a double with six decimals, so 1950e6 is recorded as "1950000000.000000".
void frequency(int32_t key, int32_t value, double hz) {
  seen.add("freq " + std::to_string(key) + " " + std::to_string(value) + " " + std::to_string(hz));
}
void prompt(int32_t key, const char* text1, int32_t value1, int32_t* answer, const char* text2, int32_t value2) {
  seen.add("prompt " + std::to_string(key) + " " + text1 + " " + std::to_string(value1) + " " + text2 + " " +
           std::to_string(value2));
  (void)answer;  // left unset: goes back as 0
}
void reset(int32_t key) { seen.add("reset " + std::to_string(key)); }

class RrcCallbacks : public RrcTest {
 protected:
  // The tests hard-code 1001 as the id of their first key, which holds only if the id table starts
  // empty. The recorded calls are dropped too, under the lock that the handlers take.
  RrcCallbacks() {
    CallbackIdTable::instance().clear();
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.calls.clear();
  }
  // The instrument calls `name` on the handle's connection; returns the reply values after the echo.
  std::vector<Value> callBack(int32_t handle, const std::string& name, std::vector<Value> values, size_t expectValues) {
    // expectValues counts the echoed name as well: 1 for a handler without outs, 3 for one with
    // two outs.
    t790sim::ClientReply reply = t790sim::callClient(callbackPort(handle), 3, name, values, expectValues);
    EXPECT_TRUE(reply.connected);
    // EXPECT_TRUE does not end the function, so this return keeps the next line from indexing an
    // empty vector.
    if (reply.values.empty()) return {};
    EXPECT_EQ(reply.values[0], Value::str(name));
    return {reply.values.begin() + 1, reply.values.end()};
  }
};

TEST_F(RrcCallbacks, AKeyGetsOneIdThatTheInstallationSendsTwice) {
  int32_t handle = connect();
  // connect() has already caused a recorded call of its own; counting from here leaves it out.
  const size_t from = callCount();
  EXPECT_EQ(rrcwire_Install_RRCEventLoggingStatus_HandlerCallback(handle, firstStatus, 7), 0);
  EXPECT_EQ(rrcwire_Install_GetModeinfo_HandlerCallback(handle, modeInfo, 7), 0);
  EXPECT_EQ(rrcwire_Install_IntimateReset_HandlerCallback(handle, reset, 8), 0);
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "rrcwire_Install_RRCEventLoggingStatus_HandlerCallback");
  // What travels is the id, not the key. Key 7 gets 1001 at its first installation and keeps it
  // for the second kind of event, while key 8 gets the next id, 1002.
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::int32(1001), Value::int32(1001)}));
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::int32(1001), Value::int32(1001)}));
  EXPECT_EQ(calls[2].args, (std::vector<Value>{Value::int32(1002), Value::int32(1002)}));
}

TEST_F(RrcCallbacks, KindsOfOneGroupShareTheHandlerOfAKey) {
  int32_t handle = connect();
  EXPECT_EQ(rrcwire_Install_RRCEventLoggingStatus_HandlerCallback(handle, firstStatus, 7), 0);
  // The same key within one group: this replaces firstStatus for both kinds, so the two calls
  // below are both recorded as "second".
  EXPECT_EQ(rrcwire_Install_RRCCommandResponseLogging_HandlerCallback(handle, secondStatus, 7), 0);
  const size_t logBefore = logEntries().size();
  EXPECT_TRUE(callBack(handle, "rrcwire_RRCEventLoggingStatus_Handler_t",
                       {Value::int32(1001), Value::str("logging on"), Value::int32(1)}, 1)
                  .empty());
  callBack(handle, "rrcwire_RRCCommandResponseLogging_Handler_t",
           {Value::int32(1001), Value::str("OK"), Value::int32(2)}, 1);
  EXPECT_EQ(seen.all(), (std::vector<std::string>{"second 7 logging on 1", "second 7 OK 2"}));
  auto entries = callEntries(logBefore);
  // Only the first event's three entries are compared, as those of the second follow them. The min
  // keeps the range valid when fewer were logged.
  std::vector<std::string> first(entries.begin(), entries.begin() + std::min<size_t>(3, entries.size()));
  EXPECT_EQ(first, (std::vector<std::string>{"Unmarshalling rrcwire_RRCEventLoggingStatus_Handler_t",
                                             "Executing rrcwire_RRCEventLoggingStatus_Handler_t",
                                             "Completed rrcwire_RRCEventLoggingStatus_Handler_t"}));
}

TEST_F(RrcCallbacks, HandlersGetTheValuesInOrderAndTheirOutsGoBack) {
  int32_t handle = connect();
  rrcwire_Install_GetModeinfo_HandlerCallback(handle, modeInfo, 3);
  rrcwire_Install_UpdateFreqForRFMeas_HandlerCallback(handle, frequency, 4);
  rrcwire_Install_RRCEventLoggingUserPrompt_HandlerCallback(handle, prompt, 5);
  // Key 3 again, so no new id: keys 3, 4 and 5 have 1001, 1002 and 1003. The handler is looked up
  // by event name and id together, so 1001 leads to modeInfo for GetModeinfo and to reset for
  // ListApply.
  rrcwire_Install_ListApply_HandlerCallback(handle, reset, 3);
  EXPECT_EQ(callBack(handle, "rrcwire_GetModeinfo_Handler_t", {Value::int32(1001)}, 3),
            (std::vector<Value>{Value::int32(12), Value::int32(-3)}));
  EXPECT_TRUE(callBack(handle, "rrcwire_UpdateFreqForRFMeas_Handler_t",
                       {Value::int32(1002), Value::int32(6), Value::float64(1950e6)}, 1)
                  .empty());
  // Four values follow the id although prompt takes five after its key: the answer is an out, so
  // it appears only in the reply. With the echo that makes the 2 expected values.
  EXPECT_EQ(
      callBack(handle, "rrcwire_RRCEventLoggingUserPrompt_Handler_t",
               {Value::int32(1003), Value::str("Switch on"), Value::int32(1), Value::str("UE"), Value::int32(2)}, 2),
      std::vector<Value>{Value::int32(0)});
  callBack(handle, "rrcwire_ListApply_Handler_t", {Value::int32(1001)}, 1);
  EXPECT_EQ(seen.all(),
            (std::vector<std::string>{"mode 3", "freq 4 6 1950000000.000000", "prompt 5 Switch on 1 UE 2", "reset 3"}));
}

TEST_F(RrcCallbacks, UnknownNamesIdsAndMissingHandlersReachNoHandler) {
  int32_t handle = connect();
  // Keys no other test installs: the registries live as long as the process.
  rrcwire_Install_RRCEventLoggingStatus_HandlerCallback(handle, firstStatus, 71);
  // A null handler still uses up an id: key 71 has 1001, so key 91 gets 1002.
  rrcwire_Install_GetModeinfo_HandlerCallback(handle, nullptr, 91);
  // An error reply carries an empty text and the code after the echoed name.
  auto error = [](int32_t code) { return std::vector<Value>{Value::str(""), Value::int32(code)}; };
  EXPECT_EQ(callBack(handle, "rrcwire_NoSuchEvent_Handler_t", {Value::int32(1001)}, 3), error(-8));
  // 999 was never handed out, as ids start at 1001. The event name is known, hence -15 and not the
  // -8 of an unknown name.
  EXPECT_EQ(callBack(handle, "rrcwire_RRCEventLoggingStatus_Handler_t",
                     {Value::int32(999), Value::str("x"), Value::int32(1)}, 3),
            error(-15));
  // Key 71 has an id but no handler in group K; key 91 has a null one there.
  EXPECT_EQ(callBack(handle, "rrcwire_GetModeinfo_Handler_t", {Value::int32(1001)}, 3), error(-15));
  EXPECT_EQ(callBack(handle, "rrcwire_GetModeinfo_Handler_t", {Value::int32(1002)}, 3), error(-15));
  EXPECT_TRUE(seen.all().empty());
}

TEST_F(RrcCallbacks, AFailedInstallationStillRegisters) {
  int32_t handle = connect();
  t790sim::rrcwire::script(sim_, "rrcwire_Install_SetSFCRegisterIndication_HandlerCallback", -25, {});
  // Without captures the lambda converts to a plain function pointer; it can still reach seen,
  // which is a namespace-scope object.
  auto sfc = [](int32_t key, int32_t a, int32_t b) {
    seen.add("sfc " + std::to_string(key) + " " + std::to_string(a) + " " + std::to_string(b));
  };
  EXPECT_EQ(rrcwire_Install_SetSFCRegisterIndication_HandlerCallback(handle, sfc, 11), -25);
  // The installation returned -25, yet id 1001 leads back to key 11 and its handler runs.
  callBack(handle, "rrcwire_SetSFCRegisterIndication_Handler_t", {Value::int32(1001), Value::int32(1), Value::int32(2)},
           1);
  EXPECT_EQ(seen.all(), std::vector<std::string>{"sfc 11 1 2"});
  // An unknown handle fails before anything is registered.
  EXPECT_EQ(rrcwire_Install_TestcaseStatusIndication_HandlerCallback(0, nullptr, 12), -15);
  // Only key 11 has an id; key 12 was refused before it could get one.
  EXPECT_EQ(CallbackIdTable::instance().size(), 1u);
}

}  // namespace
}  // namespace rrctest
