// Every export against the simulator's own table: what goes out, in which kinds and order, what comes
// back into the caller's variables, and the "Executing" text; and the library's exported names.
#include <functional>

#include "cellfixture.h"
#include "tests/remote/tablerows.h"

namespace celltest {
namespace {

struct CellRow {
  const char* name;
  std::function<int32_t(int32_t handle, rapitest::RowOuts& outs)> call;
  bool decorated;
};

#define CELL_ARG(kind) , CELL_ARG_##kind
#define CELL_ARG_In_Text(x) "abc", 3
#define CELL_ARG_In_Int(x) 7
#define CELL_ARG_Out_Int(x) outs.integer()
#define CELL_ARG_Out_Double(x) outs.real()
#define CELL_ARG_Out_Text(x) outs.text(), 7
#define CELL_FORM_Plain false
#define CELL_FORM_Decorated(n) true

const std::vector<CellRow>& cellRows() {
  static const std::vector<CellRow> rows = {
#define CELL_EXPORT(Name, Form, Wait, ...)                                \
  {"cellwire_" #Name,                                                     \
   [](int32_t handle, [[maybe_unused]] rapitest::RowOuts& outs) {         \
     return cellwire_##Name(handle RAPI_FOR_EACH(CELL_ARG, __VA_ARGS__)); \
   },                                                                     \
   CELL_FORM_##Form},
#define CELL_INSTALL(Kind, Form)                                                                                     \
  {"cellwire_Install_" #Kind "_HandlerCallback",                                                                     \
   [](int32_t handle, rapitest::RowOuts&) { return cellwire_Install_##Kind##_HandlerCallback(handle, nullptr, 5); }, \
   CELL_FORM_##Form},
#define CELL_CUSTOM(Name, Form, Params) {"cellwire_" #Name, nullptr, CELL_FORM_##Form},
#include "cellexports.def"
  };
  return rows;
}

#undef CELL_ARG
#undef CELL_ARG_In_Text
#undef CELL_ARG_In_Int
#undef CELL_ARG_Out_Int
#undef CELL_ARG_Out_Double
#undef CELL_ARG_Out_Text
#undef CELL_FORM_Plain
#undef CELL_FORM_Decorated

TEST(CellwireTable, ListsEveryExportInTheInterfacesOrder) {
  std::vector<std::string> table;
  std::vector<std::string> decorated;
  for (const CellRow& row : cellRows()) {
    table.push_back(row.name);
    if (row.decorated) decorated.push_back(row.name);
  }
  std::vector<std::string> simulator;
  for (const auto& s : t790sim::cellwire::signatures().all()) simulator.push_back(s.exportName);
  EXPECT_EQ(table, simulator);
  EXPECT_EQ(table.size(), 44u);
  EXPECT_EQ(decorated, std::vector<std::string>{"cellwire_RemoteConnection_Set"});
}

TEST_F(CellTest, EveryExportSendsAndReadsWhatTheSimulatorsTableSays) {
  int32_t handle = connect();
  for (const CellRow& row : cellRows()) {
    if (!row.call) continue;
    SCOPED_TRACE(row.name);
    rapitest::RowOuts caller;
    rapitest::expectRowCall(
        sim_, table(), row.name, [&](rapitest::RowOuts& outs) { return row.call(handle, outs); }, caller,
        std::string(row.name) == "cellwire_RunTestScript" ? "timeout 620000" : "default timeout",
        [] { return logEntries().size(); }, callEntries);
    rapitest::expectRowOuts(caller, table().of(row.name).outs);
  }
}

TEST(CellwireExports, TheLibraryExportsExactlyItsNames) {
  std::set<std::string> expected;
  for (const auto& s : t790sim::cellwire::signatures().all()) expected.insert(s.exportName);
  EXPECT_EQ(expected.size(), 44u);
  EXPECT_EQ(rapitest::exportedNames(CELLWIRE_LIBRARY), expected);
}

}  // namespace
}  // namespace celltest
