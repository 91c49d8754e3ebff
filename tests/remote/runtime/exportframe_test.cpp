// What the frame offers every library beyond one call: the text check, the remote-mode step's
// failures, and the dispatch of the instrument's calls back over a table.
#include "callbackregistry.h"
#include "lifecycleframe.h"
#include "rapiconnection.h"
#include "runtimefixture.h"

namespace rapitest {
namespace {

// The entries from `from` on that name the call, leaving out what the incoming thread logs meanwhile.
std::vector<std::string> entriesOf(const std::vector<std::string>& entries, size_t from, const std::string& call) {
  std::vector<std::string> found;
  for (size_t i = from; i < entries.size(); ++i) {
    if (entries[i].find(call) != std::string::npos) found.push_back(entries[i]);
  }
  return found;
}

using t790sim::Reply;
using t790sim::Value;

TEST_F(RuntimeTest, TheOlderFrameKeepsASetUpsCodeUnlessTheThrownCodeWins) {
  auto failedSetUp = [](qint32& result) {
    result = -14;  // the set-up's own code, stored before the registry refuses the connection
    throwRapiCode(-15);
  };
  EXPECT_EQ(olderFrame(*logger_, "lib_Initialise", failedSetUp), -14);
  EXPECT_EQ(olderFrame(*logger_, "lib_Initialise", failedSetUp, true), -15);
  EXPECT_EQ(olderFrame(
                *logger_, "lib_Initialise", [](qint32&) { throwRapiCode(-25); }, true),
            -25);
  EXPECT_EQ(olderFrame(
                *logger_, "lib_Initialise", [](qint32&) { throw 1.5; }, true),
            -30);
  auto entries = log();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "RAPI Exception -15 Occurred in lib_Initialise"), 2);
}

TEST(RapiTextArgument, FitsWhenNoLongerThanItsStatedLength) {
  const struct {
    const char* text;
    int length;
    bool fits;
  } cases[] = {{"abc", 3, true},     {"abc", 2, false}, {"abc", 40, true}, {nullptr, 0, true},
               {nullptr, -1, false}, {"", -1, false},   {"", 0, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(rapiTextFits({c.text, c.length}), c.fits) << (c.text ? c.text : "null") << " " << c.length;
  }
}

TEST_F(RuntimeTest, TheFirstTextThatDoesNotFitEndsTheCallBeforeTheHandle) {
  sim_.onCall("Set", 4, Reply::result(0));
  int handle = connect();
  RemoteCall remote;
  remote.name = "Set";
  remote.checkedTexts = {{"ok", 2}, {"long", 3}, {"never looked at", -5}};
  remote.arguments = [](RapiStreamBase& s) { s.writeInt32(1); };
  const size_t before = log().size();
  EXPECT_EQ(runRemoteCall(registry_, *logger_, 0, remote), -4) << "-4 even for an unknown handle";
  EXPECT_EQ(runRemoteCall(registry_, *logger_, handle, remote), -4);
  EXPECT_EQ(entriesOf(log(), before, "Set"), (std::vector<std::string>{"Set -> Start", "Set -> Start"}));
  EXPECT_TRUE(sim_.calls().empty());
}

TEST_F(RuntimeTest, AStepThatPropagatesLeavesItsFailureToTheCaller) {
  RemoteCall remote;
  remote.name = "Mode";
  remote.propagateFailures = true;
  const size_t before = log().size();
  long thrown = 0;
  try {
    runRemoteCall(registry_, *logger_, 42, remote);
  } catch (long code) {
    thrown = code;
  }
  EXPECT_EQ(thrown, -15);
  EXPECT_EQ(entriesOf(log(), before, "Mode"), std::vector<std::string>{"Mode -> Start"});
}

void answerPing(RapiStreamBase& s) {
  qint32 value = 0;
  s.readInt32(&value);
  s.writeInt32(value + 1);
}

TEST_F(RuntimeTest, ADispatchTableAnswersItsNamesAndRefusesOthersWithMinus8) {
  static const CallbackDispatchEntry table[] = {{"Ping", answerPing}, {nullptr, nullptr}};
  int handle = connect();
  std::shared_ptr<RAPIConnection> connection = registry_.getConnection(handle);
  connection->setIncomingCallHandler(std::make_shared<DispatchTableHandler>(table));
  const uint16_t port = connection->listeningPort();
  EXPECT_EQ(t790sim::callClient(port, 3, "Ping", {Value::int32(4)}, 2).values,
            (std::vector<Value>{Value::str("Ping"), Value::int32(5)}));
  EXPECT_EQ(t790sim::callClient(port, 3, "ping", {Value::int32(4)}, 3).values,
            (std::vector<Value>{Value::str("ping"), Value::str(""), Value::int32(-8)}))
      << "names compare exactly";
}

}  // namespace
}  // namespace rapitest
