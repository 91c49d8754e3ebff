// The script creator wizard's model: the description file's systems, bands and measurements, the
// selections kept as marks, and the outline it writes.
#include "scriptwizard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/tempdir.h"

namespace editing {
namespace {

const char* const kDescription =
    "[GSM]\r\nBAND = $1GSM900,$0GSM1800\r\nMEAS= $0Select all,$1TXP,$0PHASE\r\n"
    "[WCDMA]\r\nBAND=$0BAND I\r\n"
    "[LTE]\r\nMEAS=$1EVM\r\n";

std::vector<std::string> names(const std::vector<WizardItem>& items) {
  std::vector<std::string> out;
  for (const WizardItem& item : items) out.push_back(item.name + (item.selected ? "+" : "-"));
  return out;
}

using vs = std::vector<std::string>;

TEST(ScriptWizardModel, ReadsSystemsWithTheirMarksButNoSystemTakesPartAtStart) {
  ScriptWizardModel model;
  model.loadText(kDescription);
  ASSERT_EQ(model.systems.size(), 3u);
  EXPECT_EQ(model.systems[0].name, "GSM");
  EXPECT_EQ(names(model.bands(0)), (vs{"GSM900+", "GSM1800-"}));
  EXPECT_EQ(names(model.measurements(0)), (vs{"Select all-", "TXP+", "PHASE-"}));
  for (const WizardSystem& system : model.systems) EXPECT_FALSE(system.takesPart) << system.name;
  EXPECT_TRUE(model.bands(2).empty());
  EXPECT_TRUE(model.measurements(1).empty());
  EXPECT_TRUE(model.bands(7).empty());
  EXPECT_EQ(model.findSystem("LTE"), 2);
  EXPECT_EQ(model.findSystem("lte"), -1);
}

TEST(ScriptWizardModel, BandClickRebuildsTheLineAndDecidesWhetherTheSystemTakesPart) {
  ScriptWizardModel model;
  model.loadText(kDescription);
  auto rows = model.bands(0);
  rows[1].selected = true;
  model.storeBands(0, rows);
  EXPECT_TRUE(model.systems[0].takesPart);
  EXPECT_NE(model.systems[0].description.find("BAND=$1GSM900,$1GSM1800\n"), std::string::npos);
  // Unchecking every band takes the system out again.
  for (auto& row : rows) row.selected = false;
  model.storeBands(0, rows);
  EXPECT_FALSE(model.systems[0].takesPart);
  // A system without bands cannot be stored.
  model.storeBands(2, {{"X", true}});
  EXPECT_FALSE(model.systems[2].takesPart);
  EXPECT_EQ(model.systems[2].description.find("BAND="), std::string::npos);
}

TEST(ScriptWizardModel, SelectAllTogglesEveryMeasurementAndIsNeverWritten) {
  ScriptWizardModel model;
  model.loadText(kDescription);
  auto rows = model.measurements(0);
  ToggleMeasurementRow(rows, 0);
  EXPECT_EQ(names(rows), (vs{"Select all+", "TXP+", "PHASE+"}));
  EXPECT_TRUE(model.storeMeasurements(0, rows));
  ToggleMeasurementRow(rows, 0);
  EXPECT_EQ(names(rows), (vs{"Select all-", "TXP-", "PHASE-"}));
  EXPECT_FALSE(model.storeMeasurements(0, rows));
  // Another row toggles alone.
  ToggleMeasurementRow(rows, 2);
  EXPECT_EQ(names(rows), (vs{"Select all-", "TXP-", "PHASE+"}));

  // Select-all checked, wherever it stands, stays out of the outline.
  model.loadText("[GSM]\nBAND=$1B1\nMEAS=$1M1,$1Select all,$1M2\n");
  model.storeBands(0, model.bands(0));
  std::string text, failed;
  ASSERT_TRUE(model.testScriptText("TESTER", "SHORT", "", text, failed));
  EXPECT_EQ(text, "[TEST]\nCALL=TESTER\nLENGTH=SHORT\nOPT=\n[GSM]\nBAND=B1\nMEAS=M1,M2\n");
}

TEST(ScriptWizardModel, FullWalkWritesTheOutlineAndAFailingSystemWritesNothing) {
  testsupport::TempDir dir;
  std::string descriptionPath = dir.write("ScriptWizard.ini", kDescription).string();
  ScriptWizardModel model;
  ASSERT_TRUE(model.load(descriptionPath));
  model.storeBands(0, model.bands(0));  // a band click without change still makes GSM take part
  auto meas = model.measurements(0);
  ToggleMeasurementRow(meas, 2);
  model.storeMeasurements(0, meas);

  std::string out = (dir.path() / "TestScript.txt").string(), failed;
  ASSERT_TRUE(model.WriteTestScript(out, "TESTER", "SHORT", OptionalTestsText(true, true), failed));
  EXPECT_EQ(testsupport::readFile(out),
            "[TEST]\r\nCALL=TESTER\r\nLENGTH=SHORT\r\nOPT=AUDIOLOOPBACK,BLUETOOTH\r\n[GSM]\r\nBAND=GSM900\r\n"
            "MEAS=TXP,PHASE\r\n");

  // WCDMA has bands but no measurements: the outline names it and no file is written.
  std::filesystem::remove(out);
  auto bands = model.bands(1);
  bands[0].selected = true;
  model.storeBands(1, bands);
  EXPECT_FALSE(model.WriteTestScript(out, "USER", "LONG", "", failed));
  EXPECT_EQ(failed, "WCDMA");
  EXPECT_FALSE(std::filesystem::exists(out));

  EXPECT_FALSE(model.load((dir.path() / "missing.ini").string()));
  EXPECT_EQ(model.systems.size(), 3u);
}

TEST(ScriptWizardModel, OptionalTestsInListOrder) {
  EXPECT_EQ(OptionalTestsText(false, false), "");
  EXPECT_EQ(OptionalTestsText(true, false), "AUDIOLOOPBACK");
  EXPECT_EQ(OptionalTestsText(false, true), "BLUETOOTH");
  EXPECT_EQ(OptionalTestsText(true, true), "AUDIOLOOPBACK,BLUETOOTH");
}

TEST(ScriptWizardModel, TheShippedDescriptionOffersBandsAndMeasurementsForEverySystem) {
  ScriptWizardModel model;
  ASSERT_TRUE(model.load(std::string(DIST_DIR) + "/Data/Init/ScriptWizard.ini"));
  ASSERT_FALSE(model.systems.empty());
  for (size_t i = 0; i < model.systems.size(); ++i) {
    EXPECT_FALSE(model.bands(i).empty()) << model.systems[i].name;
    auto meas = model.measurements(i);
    ASSERT_FALSE(meas.empty()) << model.systems[i].name;
    EXPECT_TRUE(IsSelectAllItem(meas[0].name)) << model.systems[i].name;
  }
}

}  // namespace
}  // namespace editing
