// Every export of tddmeter against the simulated T790's own table.
#include "tddfixture.h"
#include "texttable.h"

namespace {

using tddtest::TddTest;
using texttable::Case;
using texttable::Outcome;

std::vector<Case> tddCases() {
  std::vector<Case> cases;
#define LEGACY_LIB(Name) tddmeter_##Name
#define LEGACY_NAME(Name) "tddmeter_" #Name
#include "texttablecases.inc"
// The table expands into the cases of its regular shapes.
#include "tddexports.def"
// The session exports every text-protocol library shares.
#include "texttablesession.inc"
#undef LEGACY_LIB
#undef LEGACY_NAME
  auto buffers = [](auto* a, auto* b) {
    return std::vector<std::vector<double>>{{a, a + texttable::kCapacity}, {b, b + texttable::kCapacity}};
  };
  cases.push_back({"tddmeter_Install_ResultsAvailable_HandlerCallback", {}, "", [] {
                     return Outcome{tddmeter_Install_ResultsAvailable_HandlerCallback(nullptr, 0), {}, ""};
                   }});
  for (const char* name : {"Upper", "Lower"}) {
    bool upper = name[0] == 'U';
    cases.push_back({std::string("tddmeter_SpectrumFlatness_") + name + "_SetUserLimits", {3, 5, 8}, "", [upper] {
                       int32_t points[] = {5, 6};
                       float limits[] = {8, 9};
                       auto set = upper ? tddmeter_SpectrumFlatness_Upper_SetUserLimits
                                        : tddmeter_SpectrumFlatness_Lower_SetUserLimits;
                       return Outcome{set(3, points, 2, limits, 2), {}, ""};
                     }});
    cases.push_back(
        {std::string("tddmeter_SpectrumFlatness_") + name + "_GetUserLimits", {3, 4, 4}, "", [upper, buffers] {
           int32_t points[] = {-1, -1, -1, -1};
           float limits[] = {-1, -1, -1, -1};
           auto get =
               upper ? tddmeter_SpectrumFlatness_Upper_GetUserLimits : tddmeter_SpectrumFlatness_Lower_GetUserLimits;
           return Outcome{get(3, points, 4, limits, 4), buffers(points, limits), ""};
         }});
  }
  cases.push_back({"tddmeter_AclrConfig_Set", {3, 5, 8, 2}, "", [] {
                     double v1[] = {5, 6};
                     double v2[] = {8, 9};
                     float v3[] = {2, 3};
                     return Outcome{tddmeter_AclrConfig_Set(3, v1, 2, v2, 2, v3, 2), {}, ""};
                   }});
  cases.push_back({"tddmeter_AclrConfig_Get", {3, 4, 4, 4}, "", [buffers] {
                     double v1[] = {-1, -1, -1, -1};
                     double v2[] = {-1, -1, -1, -1};
                     float v3[] = {-1, -1, -1, -1};
                     int32_t result = tddmeter_AclrConfig_Get(3, v1, 4, v2, 4, v3, 4);
                     auto outs = buffers(v1, v2);
                     outs.push_back({v3, v3 + 4});
                     return Outcome{result, outs, ""};
                   }});
  cases.push_back(
      {"tddmeter_SpectrumMask_UserDefined_Set", {3, 5, 8, 2, 6, 9}, "", [] {
         double freqs[] = {5, 6};
         float levels[] = {8, 9};
         int32_t units[] = {2, 3};
         double widths[] = {6, 7};
         return Outcome{tddmeter_SpectrumMask_UserDefined_Set(3, freqs, 2, levels, 2, units, 2, widths, 2, 9), {}, ""};
       }});
  cases.push_back({"tddmeter_SpectrumMask_UserDefined_Get", {3, 4, 4, 4, 4, 9}, "", [buffers] {
                     double freqs[] = {-1, -1, -1, -1};
                     float levels[] = {-1, -1, -1, -1};
                     int32_t units[] = {-1, -1, -1, -1};
                     double widths[] = {-1, -1, -1, -1};
                     int32_t result =
                         tddmeter_SpectrumMask_UserDefined_Get(3, freqs, 4, levels, 4, units, 4, widths, 4, 9);
                     auto outs = buffers(freqs, levels);
                     auto more = buffers(units, widths);
                     outs.insert(outs.end(), more.begin(), more.end());
                     return Outcome{result, outs, ""};
                   }});
  return cases;
}

TEST_F(TddTest, EveryExportMatchesTheSimulatorsTable) {
  connect();
  std::vector<Case> cases = tddCases();
  EXPECT_EQ(cases.size() + 3, 233u);
  texttable::checkAgainstTable(sim_, cases, t790sim::text::tddmeterSignatures());
}

}  // namespace
