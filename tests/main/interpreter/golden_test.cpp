// Our print program runs against fixture run data and writes the expected print-out byte for byte;
// its protected copy gives the same output.
#include <gtest/gtest.h>

#include "RunDataTable.h"
#include "fixturetechnology.h"
#include "protectedscrambler.h"
#include "rundatasource.h"
#include "scriptrunner.h"
#include "tests/support/tempdir.h"

namespace {

void setText(CommonTechnology& ct, const char* name, const std::string& value) {
  const rundata::Field* f = rundata::find(name);
  ASSERT_NE(f, nullptr) << name;
  ASSERT_TRUE(rundata::setText(ct, *f, value)) << name;
}

void setNumber(CommonTechnology& ct, const char* name, double value, int i = -1) {
  const rundata::Field* f = rundata::find(name);
  ASSERT_NE(f, nullptr) << name;
  ASSERT_TRUE(rundata::setNumber(ct, *f, value, i)) << name;
}

// The finished run the print program reports.
void fillFixtureRun(FixtureTechnology& ct, PlainRunData& data) {
  setText(ct, "Imei$", "356938035643809");
  setText(ct, "PhoneType$", "Maker X100");
  setText(ct, "LimitFile$", "GSM_STD.lim");
  setText(ct, "Group$", "Maker");
  setText(ct, "Subgroup$", "X100");
  setText(ct, "reason_code$", "9-0,4-0,");
  setNumber(ct, "Sv_Pfc", 2);
  setNumber(ct, "Li_ph_rms_L", 0);
  setNumber(ct, "Li_ph_rms_H", 5);
  setNumber(ct, "TX900", 1.2, 0);
  setNumber(ct, "TX900", 1.5, 1);
  setNumber(ct, "TX900", 1.9, 2);
  setNumber(ct, "Li_rx_lev_H", -102.5, 104);
  setNumber(ct, "Li_pow_900_L", 27.5, 7);
  setNumber(ct, "Li_acpm_mod_H", -30, 600);
  setText(ct, "couplerType", "(C716SBC721)");
  setText(ct, "shieldType", "C732");
  setText(ct, "ESN$", "");
  setText(ct, "CM_Line$", "CM=ABC");
  setNumber(ct, "EGsm900MidChannel", 62);
  setNumber(ct, "WcdmaUlLowChannel", 3400, 10);
  setNumber(ct, "WcdmaUlLowChannel", 9612, 1);
  data.common = &ct;
  data.facts.runResults = {"GSM900 TX Power PASS", "GSM900 RX Level PASS", "Phase Error FAIL"};
  data.facts.runElapsedSeconds = 3725.4567;
  data.facts.headerUserName = "Operator 1";
}

std::string fixture(const std::string& name) {
  return testsupport::readFile(std::filesystem::path(INTERPRETER_FIXTURES) / name);
}

class GoldenPrintOut : public ::testing::TestWithParam<bool> {};

TEST_P(GoldenPrintOut, WritesExpectedFileAndRows) {
  FixtureTechnology ct;
  PlainRunData data;
  fillFixtureRun(ct, data);
  interptest::ScriptRunner r;
  r.useRunData(&data);
  std::string program = fixture("wa_PRT.rbs");
  if (GetParam()) program = makeProtectedFileText(program);
  r.write("Data/Utils/wa_PRT.rbs", program);

  EXPECT_EQ(r.runFile("wa_PRT.rbs"), 0);
  ASSERT_TRUE(r.host.errorBoxes.empty()) << r.host.errorBoxes[0];
  EXPECT_EQ(g_scriptRunState, 3);
  EXPECT_EQ(r.read("Results/356938035643809.txt"), fixture("wa_PRT.golden"));

  ASSERT_EQ(r.host.results.size(), 1u);
  EXPECT_EQ(r.host.results[0],
            (std::array<std::string, 6>{"Print-out", "", "", "Results\\356938035643809.txt", "", "FAIL"}));
  std::vector<std::string> expectedCalls = {"total|FAIL", "storage|Results\\356938035643809.txt",
                                            "failurecodes|9-0;4-0;1", "showfailurecodes|9-0;4-0;1"};
  EXPECT_EQ(r.host.calls, expectedCalls);
  ASSERT_EQ(r.host.htmlExports.size(), 1u);
  EXPECT_EQ(r.host.htmlExports[0].htmlPagePath, r.dir.path().string() + "/Results/356938035643809.html");
  // The empty ESN became the module's own "NoBTResult".
  std::string esn;
  rundata::getText(ct, *rundata::find("ESN$"), esn);
  EXPECT_EQ(esn, "NoBTResult");
}

INSTANTIATE_TEST_SUITE_P(PlainAndProtected, GoldenPrintOut, ::testing::Values(false, true));

}  // namespace
