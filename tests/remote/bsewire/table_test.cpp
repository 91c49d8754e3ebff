// Every export against the simulator's own table: what goes out, in which kinds and order, what comes
// back into the caller's variables, and the "Executing" text; and the library's exported names.
#include <algorithm>
#include <functional>
#include <set>

#include "bsefixture.h"
#include "tests/remote/tablerows.h"

namespace bsetest {
namespace {

using t790sim::Value;

using BseOuts = rapitest::RowOuts;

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
#define BSE_EXPORT(Name, Form, Wait, Handle, ...)                                                               \
  {"bsewire_" #Name,                                                                                            \
   []([[maybe_unused]] int32_t handle, [[maybe_unused]] int32_t resultHandle, [[maybe_unused]] BseOuts& outs) { \
     return bsewire_##Name(BSE_ROW_HANDLE_##Handle RAPI_FOR_EACH(BSE_ARG, __VA_ARGS__));                        \
   },                                                                                                           \
   BSE_FORM_##Form, BSE_ROW_RESULT_##Handle},
#define BSE_INSTALL(Kind, Form)                                                                                    \
  {"bsewire_Install_" #Kind "_HandlerCallback",                                                                    \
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
    BseOuts caller;
    rapitest::expectRowCall(
        sim_, table(), row.name, [&](BseOuts& outs) { return row.call(handle, resultHandle, outs); }, caller,
        std::string(row.name) == "bsewire_FullProtocolReset" ? "timeout 180000" : "default timeout",
        [] { return logEntries().size(); }, callEntries, row.takesResult ? 77 : 7);
    // A handle-making call's int is the new result handle, not the plug-in's id.
    const bool makesHandle = std::string(row.name).find("_GetHandle") != std::string::npos;
    rapitest::expectRowOuts(caller, table().of(row.name).outs, !makesHandle);
    if (makesHandle) {
      for (int32_t value : caller.integers) EXPECT_GT(value, resultHandle);
    }
  }
}

TEST(BsewireExports, TheLibraryExportsExactlyItsNames) {
  std::set<std::string> expected;
  for (const auto& s : t790sim::bsewire::signatures().all()) expected.insert(s.exportName);
  EXPECT_EQ(expected.size(), 91u);
  EXPECT_TRUE(expected.count("bsewire_RX_CentreFrequency_Get")) << "decorated-only, under its plain name";

  std::set<std::string> exported = rapitest::exportedNames(BSEWIRE_LIBRARY);
  EXPECT_EQ(exported, expected);
}

}  // namespace
}  // namespace bsetest
