// Every export against the simulator's own table: what goes out, in which kinds and order, what comes
// back into the caller's variables, and the "Executing" text; and the library's exported names.
#include <functional>

#include "appfixture.h"
#include "tests/remote/tablerows.h"

namespace apptest {
namespace {

struct AppRow {
  const char* name;
  std::function<int32_t(int32_t handle, rapitest::RowOuts& outs)> call;
  bool decorated;
};

#define APP_ARG(kind) , APP_ARG_##kind
#define APP_ARG_In_Int(x) 7
#define APP_ARG_Out_Int(x) outs.integer()
#define APP_ARG_In_Double(x) 2.5
#define APP_ARG_Out_Double(x) outs.real()
#define APP_ARG_Out_Text(x) outs.text(), 7
#define APP_FORM_Plain false
#define APP_FORM_PlainFrontLocal false
#define APP_FORM_Decorated(n) true

const std::vector<AppRow>& appRows() {
  static const std::vector<AppRow> rows = {
#define APP_EXPORT(Name, Form, Wait, ...)                               \
  {"appwire_" #Name,                                                    \
   [](int32_t handle, [[maybe_unused]] rapitest::RowOuts& outs) {       \
     return appwire_##Name(handle RAPI_FOR_EACH(APP_ARG, __VA_ARGS__)); \
   },                                                                   \
   APP_FORM_##Form},
#define APP_CUSTOM(Name, Form, Params) {"appwire_" #Name, nullptr, APP_FORM_##Form},
#include "appexports.def"
  };
  return rows;
}

#undef APP_ARG
#undef APP_ARG_In_Int
#undef APP_ARG_Out_Int
#undef APP_ARG_In_Double
#undef APP_ARG_Out_Double
#undef APP_ARG_Out_Text
#undef APP_FORM_Plain
#undef APP_FORM_PlainFrontLocal
#undef APP_FORM_Decorated

TEST(AppwireTable, ListsEveryExportInTheInterfacesOrder) {
  std::vector<std::string> table;
  std::vector<std::string> decorated;
  for (const AppRow& row : appRows()) {
    table.push_back(row.name);
    if (row.decorated) decorated.push_back(row.name);
  }
  std::vector<std::string> simulator;
  for (const auto& s : t790sim::appwire::signatures().all()) simulator.push_back(s.exportName);
  EXPECT_EQ(table, simulator);
  EXPECT_EQ(table.size(), 30u);
  EXPECT_EQ(decorated, std::vector<std::string>{"appwire_RemoteConnection_Set"});
}

TEST_F(AppTest, EveryExportSendsAndReadsWhatTheSimulatorsTableSays) {
  int32_t handle = connect();
  for (const AppRow& row : appRows()) {
    if (!row.call) continue;
    SCOPED_TRACE(row.name);
    rapitest::RowOuts caller;
    rapitest::expectRowCall(
        sim_, table(), row.name, [&](rapitest::RowOuts& outs) { return row.call(handle, outs); }, caller,
        std::string(row.name) == "appwire_StartPlugin" ? "timeout 180000" : "default timeout",
        [] { return logEntries().size(); }, callEntries);
    rapitest::expectRowOuts(caller, table().of(row.name).outs);
  }
}

TEST(AppwireExports, TheLibraryExportsExactlyItsNames) {
  std::set<std::string> expected;
  for (const auto& s : t790sim::appwire::signatures().all()) expected.insert(s.exportName);
  EXPECT_EQ(expected.size(), 30u);
  EXPECT_EQ(rapitest::exportedNames(APPWIRE_LIBRARY), expected);
}

}  // namespace
}  // namespace apptest
