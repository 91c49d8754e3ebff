// Every export against the simulator's own table: what goes out, in which kinds and order, what comes
// back into the caller's variables, and the "Executing" text; and the library's exported names.
#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <set>

#include "bsefixture.h"

namespace bsetest {
namespace {

using t790sim::Value;

// The caller's out variables of one call, each a fresh one so that every out can be counted.
struct BseOuts {
  std::deque<int32_t> integers;
  std::deque<float> floats;
  std::deque<double> reals;
  std::deque<std::array<char, 7>> texts;
  std::deque<std::array<double, 7>> arrays;
  int32_t* integer() { return &integers.emplace_back(-1); }
  float* single() { return &floats.emplace_back(-1); }
  double* real() { return &reals.emplace_back(-1); }
  char* text() { return texts.emplace_back().data(); }
  double* array() { return arrays.emplace_back().data(); }
};

struct BseRow {
  const char* name;
  // Called with the connection handle and a result handle; the row passes the one it takes.
  std::function<int32_t(int32_t handle, int32_t resultHandle, BseOuts& outs)> call;
  bool decorated;
  bool takesResult;
};

#define BSE_ARG(kind) , BSE_ARG_##kind
#define BSE_ARG_In_Text(x) "abc", 3
#define BSE_ARG_In_Int(x) 7
#define BSE_ARG_In_Float(x) 2.5f
#define BSE_ARG_In_Double(x) 2.5
#define BSE_ARG_Out_Int(x) outs.integer()
#define BSE_ARG_Out_Float(x) outs.single()
#define BSE_ARG_Out_Double(x) outs.real()
#define BSE_ARG_Out_Text(x) outs.text(), 7
#define BSE_ARG_Out_Trace(n) outs.array(), outs.array(), 7
#define BSE_ARG_Out_ResultHandle(x) outs.integer()
#define BSE_ROW_HANDLE_Connection handle
#define BSE_ROW_HANDLE_Result resultHandle
#define BSE_ROW_RESULT_Connection false
#define BSE_ROW_RESULT_Result true
#define BSE_FORM_Plain false
#define BSE_FORM_Decorated(n) true

const std::vector<BseRow>& bseRows() {
  static const std::vector<BseRow> rows = {
#define BSE_EXPORT(Name, Form, Wait, Handle, ...)                                                   \
  {"bsewire_" #Name,                                                                                \
   []([[maybe_unused]] int32_t handle, [[maybe_unused]] int32_t resultHandle,                       \
      [[maybe_unused]] BseOuts& outs) {                                                             \
     return bsewire_##Name(BSE_ROW_HANDLE_##Handle RAPI_FOR_EACH(BSE_ARG, __VA_ARGS__));            \
   },                                                                                               \
   BSE_FORM_##Form, BSE_ROW_RESULT_##Handle},
#define BSE_INSTALL(Kind, Form)                                                                        \
  {"bsewire_Install_" #Kind "_HandlerCallback",                                                        \
   [](int32_t handle, int32_t, BseOuts&) { return bsewire_Install_##Kind##_HandlerCallback(handle, nullptr, 5); }, \
   BSE_FORM_##Form, false},
#define BSE_CUSTOM(Name, Form, Params) {"bsewire_" #Name, nullptr, BSE_FORM_##Form, false},
#include "bseexports.def"
  };
  return rows;
}

#undef BSE_ARG
#undef BSE_ARG_In_Text
#undef BSE_ARG_In_Int
#undef BSE_ARG_In_Float
#undef BSE_ARG_In_Double
#undef BSE_ARG_Out_Int
#undef BSE_ARG_Out_Float
#undef BSE_ARG_Out_Double
#undef BSE_ARG_Out_Text
#undef BSE_ARG_Out_Trace
#undef BSE_ARG_Out_ResultHandle
#undef BSE_ROW_HANDLE_Connection
#undef BSE_ROW_HANDLE_Result
#undef BSE_ROW_RESULT_Connection
#undef BSE_ROW_RESULT_Result
#undef BSE_FORM_Plain
#undef BSE_FORM_Decorated

// What the simulator should have received for a signature's arguments, given the rows' sample values:
// a text "abc" and its length 3, every other int32 7 (a result call's first one is the remote id 77),
// reals 2.5.
std::vector<Value> expectedArguments(const std::string& kinds, bool takesResult) {
  std::vector<Value> values;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const char previous = i == 0 ? ' ' : kinds[i - 1];
    switch (kinds[i]) {
      case 's':
        values.push_back(Value::str("abc"));
        break;
      case 'f':
        values.push_back(Value::float32(2.5f));
        break;
      case 'd':
        values.push_back(Value::float64(2.5));
        break;
      default:
        values.push_back(Value::int32(i == 0 && takesResult ? 77 : previous == 's' ? 3 : 7));
    }
  }
  return values;
}

// The reply's outs: int32 41, reals 4.5, text "out", arrays {1.5, 2.5}.
std::vector<Value> sampleOuts(const std::string& kinds) {
  std::vector<Value> values;
  for (char kind : kinds) {
    values.push_back(kind == 'i'   ? Value::int32(41)
                     : kind == 'f' ? Value::float32(4.5f)
                     : kind == 'd' ? Value::float64(4.5)
                     : kind == 's' ? Value::str("out")
                                   : Value::doubleArray({1.5, 2.5}));
  }
  return values;
}

TEST(BsewireTable, ListsEveryExportInTheInterfacesOrder) {
  std::vector<std::string> table;
  std::vector<std::string> decorated;
  for (const BseRow& row : bseRows()) {
    table.push_back(row.name);
    if (row.decorated) decorated.push_back(row.name);
  }
  std::vector<std::string> simulator;
  for (const auto& s : t790sim::bsewire::signatures().all()) simulator.push_back(s.exportName);
  EXPECT_EQ(table, simulator);
  EXPECT_EQ(table.size(), 91u);
  EXPECT_EQ(decorated, (std::vector<std::string>{"bsewire_RemoteConnection_Set", "bsewire_RX_CentreFrequency_Get"}));
}

TEST_F(BseTest, EveryExportSendsAndReadsWhatTheSimulatorsTableSays) {
  int32_t handle = connect();
  table().script(sim_, "bsewire_Protocol_Results_GetHandle", 0, {Value::int32(77)});
  int32_t resultHandle = 0;
  ASSERT_EQ(bsewire_Protocol_Results_GetHandle(handle, &resultHandle), 0);
  setWaitScale(0.001);  // the protocol reset's settling wait
  for (const BseRow& row : bseRows()) {
    if (!row.call) continue;
    SCOPED_TRACE(row.name);
    const t790sim::ExportSignature& signature = table().of(row.name);
    table().script(sim_, row.name, 0, sampleOuts(signature.outs));
    const size_t from = callCount();
    const size_t logBefore = logEntries().size();
    BseOuts caller;
    ASSERT_EQ(row.call(handle, resultHandle, caller), 0);
    auto calls = callsFrom(from);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, signature.wireName);
    if (signature.wireName.rfind("bsewire_Install_", 0) == 0) {
      ASSERT_EQ(calls[0].args.size(), 2u);
      EXPECT_EQ(calls[0].args[0], calls[0].args[1]) << "the callback id, twice";
    } else {
      EXPECT_EQ(calls[0].args, expectedArguments(signature.args, row.takesResult));
    }
    // Every out of the reply reached a caller variable of its kind; a handle-making call's int is the
    // new result handle, not the plug-in's id.
    const bool makesHandle = std::string(row.name).find("_GetHandle") != std::string::npos;
    size_t ints = 0, floats = 0, reals = 0, texts = 0, arrays = 0;
    for (char kind : signature.outs) {
      (kind == 'i' ? ints : kind == 'f' ? floats : kind == 'd' ? reals : kind == 's' ? texts : arrays)++;
    }
    EXPECT_EQ(caller.integers.size(), ints);
    EXPECT_EQ(caller.floats.size(), floats);
    EXPECT_EQ(caller.reals.size(), reals);
    EXPECT_EQ(caller.texts.size(), texts);
    EXPECT_EQ(caller.arrays.size(), arrays);
    for (int32_t value : caller.integers) {
      if (makesHandle) {
        EXPECT_GT(value, resultHandle);
      } else {
        EXPECT_EQ(value, 41);
      }
    }
    for (float value : caller.floats) EXPECT_EQ(value, 4.5f);
    for (double value : caller.reals) EXPECT_EQ(value, 4.5);
    for (const auto& text : caller.texts) EXPECT_STREQ(text.data(), "out");
    for (const auto& array : caller.arrays) {
      EXPECT_EQ(array[0], 1.5);
      EXPECT_EQ(array[1], 2.5);
      EXPECT_EQ(array[2], 0.0) << "behind the values received";
    }

    const std::string executing = std::string("Executing ") + row.name +
                                  (std::string(row.name) == "bsewire_FullProtocolReset" ? " with timeout 180000"
                                                                                        : " with default timeout");
    auto entries = callEntries(logBefore);
    EXPECT_NE(std::find(entries.begin(), entries.end(), executing), entries.end()) << executing;
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const std::string& entry) { return entry.rfind("Marshalling ", 0) == 0; }),
              signature.args.empty() ? 0 : 1);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const std::string& entry) { return entry.rfind("Unmarshalling ", 0) == 0; }),
              signature.outs.empty() ? 0 : 1);
  }
}

TEST(BsewireExports, TheLibraryExportsExactlyItsNames) {
  std::set<std::string> expected;
  for (const auto& s : t790sim::bsewire::signatures().all()) expected.insert(s.exportName);
  EXPECT_EQ(expected.size(), 91u);
  EXPECT_TRUE(expected.count("bsewire_RX_CentreFrequency_Get")) << "decorated-only, under its plain name";

  std::set<std::string> exported;
  FILE* pipe = popen("nm -D --defined-only --format=posix '" BSEWIRE_LIBRARY "'", "r");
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
}  // namespace bsetest
