// Every export of the regular shapes (settings, states, scalar results) against the simulator's own
// signatures: what goes on the wire after the remote id, and what a getter stores.
#include <cmath>
#include <functional>

#include "fddfixture.h"

using t790sim::Value;
using t790sim::fddmeter::sample;
using t790sim::fddmeter::signature;
using namespace fddtest;

namespace {

struct Outcome {
  int32_t result;
  double stored;  // NaN: the export has no out value
};

struct Case {
  const char* name;
  std::vector<double> sent;  // the numbers passed after the record, in wire order
  std::function<Outcome(FddObjectRecord*)> run;
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = -1;  // what an out value holds before the call

std::vector<Case> regularCases() {
  std::vector<Case> cases;
#define FDD_CALL(Name) \
  cases.push_back({"fddmeter_" #Name, {}, [](FddObjectRecord* r) { return Outcome{fddmeter_##Name(r), kNone}; }});
#define FDD_SET(Name, T)                                                           \
  cases.push_back({"fddmeter_" #Name, {3}, [](FddObjectRecord* r) {                \
                     return Outcome{fddmeter_##Name(r, static_cast<T>(3)), kNone}; \
                   }});
#define FDD_GET(Name, T)                                                 \
  cases.push_back({"fddmeter_" #Name, {}, [](FddObjectRecord* r) {       \
                     T value = static_cast<T>(kUntouched);               \
                     int32_t result = fddmeter_##Name(r, &value);        \
                     return Outcome{result, static_cast<double>(value)}; \
                   }});
#define FDD_SET_AT(Name)                                                \
  cases.push_back({"fddmeter_" #Name, {1, 12}, [](FddObjectRecord* r) { \
                     return Outcome{fddmeter_##Name(r, 1, 12), kNone};  \
                   }});
#define FDD_GET_AT(Name, T)                                              \
  cases.push_back({"fddmeter_" #Name, {3}, [](FddObjectRecord* r) {      \
                     T value = static_cast<T>(kUntouched);               \
                     int32_t result = fddmeter_##Name(r, 3, &value);     \
                     return Outcome{result, static_cast<double>(value)}; \
                   }});
#define FDD_GET_THEN_INDEX(Name)                                         \
  cases.push_back({"fddmeter_" #Name, {2}, [](FddObjectRecord* r) {      \
                     int32_t value = static_cast<int32_t>(kUntouched);   \
                     int32_t result = fddmeter_##Name(r, &value, 2);     \
                     return Outcome{result, static_cast<double>(value)}; \
                   }});
#include "fddexports.def"
  return cases;
}

// A value of another kind than the one due, for the type-mismatch check.
Value wrongKind(char kind) { return kind == 'd' ? sample('f', 5) : sample('d', 5); }

}  // namespace

TEST_F(FddTest, RegularExportsSendTheirValuesAndStoreTheServersAnswer) {
  connect();
  FddObjectRecord* record = object();
  ASSERT_NE(record, nullptr);
  std::vector<Case> cases = regularCases();
  ASSERT_EQ(cases.size(), 158u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& sig = signature(c.name);
    ASSERT_EQ(sig.args.size(), c.sent.size() + 1);
    std::vector<Value> expectedArgs = {Value::int32(7)};
    for (size_t i = 0; i < c.sent.size(); ++i) expectedArgs.push_back(sample(sig.args[i + 1], c.sent[i]));

    // A server error result is returned, and the value after it is stored all the same.
    for (int32_t code : {0, -9}) {
      std::vector<Value> outs;
      for (char kind : sig.outs) outs.push_back(sample(kind, 5.5 - (kind == 'i' ? 0.5 : 0)));
      t790sim::fddmeter::script(sim_, c.name, code, outs);
      size_t from = callCount();
      Outcome outcome = c.run(record);
      EXPECT_EQ(outcome.result, code);
      auto calls = callsFrom(from);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].name, c.name);
      EXPECT_EQ(calls[0].args, expectedArgs);
      if (sig.outs.empty()) {
        EXPECT_TRUE(std::isnan(outcome.stored));
      } else {
        EXPECT_EQ(outcome.stored, sig.outs[0] == 'i' ? 5.0 : 5.5);
      }
    }
    if (sig.outs.empty()) continue;
    // A value of another type is a mismatch: -5, unless the server already reported an error;
    // the out value keeps what it held.
    for (int32_t code : {0, 2}) {
      t790sim::fddmeter::script(sim_, c.name, code, {wrongKind(sig.outs[0])});
      Outcome outcome = c.run(record);
      EXPECT_EQ(outcome.result, code == 0 ? -5 : code);
      EXPECT_EQ(outcome.stored, kUntouched);
    }
  }
}
