// Every export against the simulator's own table: what goes out, in which kinds and order, what comes
// back into the caller's variables, and the "Executing" text; and the library's exported names.
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "rrcfixture.h"

namespace rrctest {
namespace {

using t790sim::Value;
namespace sim = t790sim::rrcwire;

// The caller's out variables of one call, each a fresh one so that every out can be counted.
struct TableOuts {
  std::deque<int32_t> integers;
  std::deque<double> reals;
  std::deque<std::array<char, 7>> texts;
  std::deque<std::array<char, 7>> bytes;
  int32_t* integer() { return &integers.emplace_back(-1); }
  double* real() { return &reals.emplace_back(-1); }
  char* text() { return texts.emplace_back().data(); }
  char* byteArray() { return bytes.emplace_back().data(); }
};

const char kSampleBytes[] = {1, 2};

struct TableRow {
  const char* name;
  std::function<int32_t(int32_t handle, TableOuts& outs)> call;
  int decoratedBytes;  // 0: plain
  int argumentBytes;   // what the row's parameters take on a 32-bit stack, handle included
};

#define RRC_ARG(kind) , RRC_ARG_##kind
#define RRC_ARG_In_Text(x) "abc", 3
#define RRC_ARG_In_Int(x) 7
#define RRC_ARG_In_Double(x) 2.5
#define RRC_ARG_In_Bytes(x) kSampleBytes, 2
#define RRC_ARG_Out_Int(x) outs.integer()
#define RRC_ARG_Out_Double(x) outs.real()
#define RRC_ARG_Out_Text(x) outs.text(), 7
#define RRC_ARG_Out_Bytes(x) outs.byteArray(), 7
#define RRC_FORM_Plain 0
#define RRC_FORM_Decorated(n) n

const std::vector<TableRow>& tableRows() {
  static const std::vector<TableRow> rows = {
#define RRC_EXPORT(Name, Form, Wait, ...)                              \
  {"rrcwire_" #Name,                                                   \
   [](int32_t handle, [[maybe_unused]] TableOuts& outs) {              \
     return rrcwire_##Name(handle RRC_FOR_EACH(RRC_ARG, __VA_ARGS__)); \
   },                                                                  \
   RRC_FORM_##Form, 4 RRC_FOR_EACH(RRC_BYTES, __VA_ARGS__)},
#define RRC_INSTALL(Kind, Form, Group)                                                                      \
  {"rrcwire_Install_" #Kind "_HandlerCallback",                                                             \
   [](int32_t handle, TableOuts&) { return rrcwire_Install_##Kind##_HandlerCallback(handle, nullptr, 5); }, \
   RRC_FORM_##Form, 12},
#define RRC_CUSTOM(Name, Form, Params) {"rrcwire_" #Name, nullptr, RRC_FORM_##Form, 0},
#include "rrcexports.def"
  };
  return rows;
}

#undef RRC_ARG
#undef RRC_ARG_In_Text
#undef RRC_ARG_In_Int
#undef RRC_ARG_In_Double
#undef RRC_ARG_In_Bytes
#undef RRC_ARG_Out_Int
#undef RRC_ARG_Out_Double
#undef RRC_ARG_Out_Text
#undef RRC_ARG_Out_Bytes
#undef RRC_FORM_Plain
#undef RRC_FORM_Decorated

// The "Executing" texts that are not the default one, as the interface gives them.
const std::map<std::string, std::string> kTimeoutTexts = {
    {"rrcwire_SendCommand", "nTimeOut + 10000"},          {"rrcwire_SendMessage", "nTimeout + 10000"},
    {"rrcwire_ReceiveMessage_Length", "nTimeOut+10000"},  {"rrcwire_ReceiveMessage", "nTimeOut+10000"},
    {"rrcwire_WaitForMessagewithID", "nTimeout + 10000"}, {"rrcwire_ReceiveMessageWithId_Length", "nTimeout + 10000"},
    {"rrcwire_ReceiveMessageWithId", "nTimeout + 10000"}, {"rrcwire_ReceiveNASMessage", "nTimeout + 10000"},
    {"rrcwire_loadAndApplyParameterFile", "180000"},      {"rrcwire_SetSystemMode", "270000"},
};

// What the simulator should have received for a signature's arguments, given the rows' sample values:
// a text "abc" and its length 3, bytes {1, 2} and their count 2, every other int32 7, doubles 2.5.
std::vector<Value> expectedArguments(const std::string& kinds) {
  std::vector<Value> values;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const char previous = i == 0 ? ' ' : kinds[i - 1];
    switch (kinds[i]) {
      case 's':
        values.push_back(Value::str("abc"));
        break;
      case 'B':
        values.push_back(Value::integerArray(1, {1, 2}));
        break;
      case 'd':
        values.push_back(Value::float64(2.5));
        break;
      default:
        values.push_back(Value::int32(previous == 's' ? 3 : previous == 'B' ? 2 : 7));
    }
  }
  return values;
}

// The reply's outs: int32 41, double 4.5, text "out", bytes {5, 6, 7}.
std::vector<Value> sampleOuts(const std::string& kinds) {
  std::vector<Value> values;
  for (char kind : kinds) {
    values.push_back(kind == 'i'   ? Value::int32(41)
                     : kind == 'd' ? Value::float64(4.5)
                     : kind == 's' ? Value::str("out")
                                   : Value::integerArray(1, {5, 6, 7}));
  }
  return values;
}

TEST(RrcwireTable, ListsEveryExportInTheInterfacesOrder) {
  std::vector<std::string> table;
  int decorated = 0;
  for (const TableRow& row : tableRows()) {
    table.push_back(row.name);
    if (row.decoratedBytes == 0) continue;
    ++decorated;
    EXPECT_EQ(row.decoratedBytes, row.argumentBytes) << "_" << row.name << "@" << row.decoratedBytes;
  }
  std::vector<std::string> simulator;
  for (const sim::Signature& s : sim::signatures()) simulator.push_back(s.exportName);
  EXPECT_EQ(table, simulator);
  EXPECT_EQ(table.size(), 154u);
  EXPECT_EQ(decorated, 66);
}

TEST_F(RrcTest, EveryExportSendsAndReadsWhatTheSimulatorsTableSays) {
  int32_t handle = connect();
  for (const TableRow& row : tableRows()) {
    if (!row.call) continue;
    SCOPED_TRACE(row.name);
    const sim::Signature& signature = sim::signature(row.name);
    std::vector<Value> outs = sampleOuts(signature.outs);
    sim::script(sim_, row.name, 0, outs);
    const size_t from = callCount();
    const size_t logBefore = logEntries().size();
    TableOuts caller;
    ASSERT_EQ(row.call(handle, caller), 0);
    auto calls = callsFrom(from);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, signature.wireName);
    if (signature.wireName.rfind("rrcwire_Install_", 0) == 0) {
      ASSERT_EQ(calls[0].args.size(), 2u);
      EXPECT_EQ(calls[0].args[0], calls[0].args[1]) << "the callback id, twice";
    } else {
      EXPECT_EQ(calls[0].args, expectedArguments(signature.args));
    }
    // Every out of the reply reached a caller variable of its kind.
    size_t ints = 0, reals = 0, texts = 0, bytes = 0;
    for (char kind : signature.outs) (kind == 'i' ? ints : kind == 'd' ? reals : kind == 's' ? texts : bytes)++;
    EXPECT_EQ(caller.integers.size(), ints);
    EXPECT_EQ(caller.reals.size(), reals);
    EXPECT_EQ(caller.texts.size(), texts);
    EXPECT_EQ(caller.bytes.size(), bytes);
    for (int32_t value : caller.integers) EXPECT_EQ(value, 41);
    for (double value : caller.reals) EXPECT_EQ(value, 4.5);
    for (const auto& text : caller.texts) EXPECT_STREQ(text.data(), "out");
    for (const auto& array : caller.bytes) EXPECT_EQ(std::string(array.data(), 3), "\x05\x06\x07");

    auto found = kTimeoutTexts.find(row.name);
    const std::string executing =
        std::string("Executing ") + row.name +
        (found == kTimeoutTexts.end() ? " with default timeout" : " with timeout " + found->second);
    auto entries = callEntries(logBefore);
    EXPECT_NE(std::find_if(entries.begin(), entries.end(),
                           [&](const std::string& entry) { return entry.rfind(executing, 0) == 0; }),
              entries.end())
        << executing;
    const bool marshals = !signature.args.empty();
    const bool unmarshals = !signature.outs.empty();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const std::string& entry) { return entry.rfind("Marshalling ", 0) == 0; }),
              marshals ? 1 : 0);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const std::string& entry) { return entry.rfind("Unmarshalling ", 0) == 0; }),
              unmarshals ? 1 : 0);
  }
}

TEST(RrcwireExports, TheLibraryExportsExactlyItsNames) {
  std::set<std::string> expected;
  for (const auto& s : sim::signatures()) expected.insert(s.exportName);
  EXPECT_EQ(expected.size(), 154u);
  EXPECT_TRUE(expected.count("rrcwire_TestcaseStatusIndication"));
  EXPECT_TRUE(expected.count("rrcwire_testcaseStatusIndication"));

  std::set<std::string> exported;
  FILE* pipe = popen("nm -D --defined-only --format=posix '" RRCWIRE_LIBRARY "'", "r");
  ASSERT_NE(pipe, nullptr);
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    exported.insert(text.substr(0, text.find(' ')));
  }
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(exported, expected);
}

}  // namespace
}  // namespace rrctest
