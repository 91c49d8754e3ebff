// The Model Editor's answers to the run: the five texts of the module's CDMA coupling parameters
// by coupling mode, and the print program's list of the editor's ticked carriers.
#include <gtest/gtest.h>

#include "ModelEditorQuery.h"
#include "PrintProgramHost.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

struct EditorPage : ModelEditorQuery {
  std::string bands = "VZW,SPRINT", subgroup = "PHONE 7";
  CdmaCalculation calculation;
  std::string GetSelectedBands() const override { return bands; }
  std::string GetSelectedSubgroup() const override { return subgroup; }
  CdmaCalculation GetCdmaCalculation() const override { return calculation; }
};

class ModelEditorAnswers : public EngineTest {
 protected:
  ModelEditorAnswers() { attachProduct(); }
  vs cdmaParameters() {
    vs list;
    run.dispatchScriptCommand("GETCDMAPARAMETEREVENT", &list);
    return list;
  }
  EditorPage page;
};

TEST_F(ModelEditorAnswers, OnlyTheModelEditorsMeasurementsGetTheCdmaParameters) {
  run.modelEditor = &page;
  page.calculation.cableAndCoupler = true;
  page.calculation.maxTxPower = {24.0, 23.5, 22.25, 21.0, 20.0, 19.96};
  page.calculation.sensitivity = {-104.0, -105.0, -106.0, -107.0, -108.0, -110.04};
  const vs filled{"VZW,SPRINT", "Cable + Coupler", "24.0,23.5,22.2,21.0,20.0,20.0;",
                  "-104.0,-105.0,-106.0,-107.0,-108.0,-110.0;", "PHONE 7"};
  for (int mode : {0, 1, 2, 3, 4, 5}) {
    run.state.couplingMode = mode;
    EXPECT_EQ(cdmaParameters(), mode == 2 || mode == 4 ? filled : vs{}) << "mode " << mode;
  }
  // An untouched wizard, no carrier ticked and no model.
  page = EditorPage();
  page.bands.clear();
  page.subgroup.clear();
  run.state.couplingMode = 2;
  EXPECT_EQ(cdmaParameters(), (vs{"", "Coupler only", "25.0,25.0,25.0,25.0,25.0,25.0;",
                                  "-109.0,-109.0,-109.0,-109.0,-109.0,-109.0;", ""}));
  // Without the page (a station without windows) the answer stays empty.
  run.modelEditor = nullptr;
  EXPECT_EQ(cdmaParameters(), vs{});
}

TEST_F(ModelEditorAnswers, ThePrintProgramSeesTheTickedCarriers) {
  EXPECT_EQ(PrintProgramHost(run).modelEditorSelectedBands(), "");
  run.modelEditor = &page;
  EXPECT_EQ(PrintProgramHost(run).modelEditorSelectedBands(), "VZW,SPRINT");
}

}  // namespace
}  // namespace enginetest
