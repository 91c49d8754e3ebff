// The continue-average page's bookkeeping: averages on the power scale with their deviation
// colours, deleted and dropped runs, the header lines and the TACs assigned on Save.
#include <gtest/gtest.h>

#include "CouplingWizardModel.h"
#include "tests/support/tempdir.h"

namespace cplaveragetest {

std::vector<std::string> cellTexts(const std::vector<CouplingGridRow>& rows) {
  std::vector<std::string> texts;
  for (const CouplingGridRow& row : rows)
    for (const CouplingGridCell& cell : row.cells) texts.push_back(cell.text);
  return texts;
}

// Runs handed over as the measurement does it, each on its phone, after Continue Average.
void run(CouplingWizardModel& model, const std::string& result, const std::string& imei) {
  if (model.averager.runList.size() > 0) model.ContinueAverage();
  model.phoneIdentity = imei;
  const std::string values = model.averager.SplitResultText(result);
  model.averager.AddMeasurement(values, true, imei);
  model.averager.runTexts.push_back(values);
  model.averager.AccumulateValues(values);
  model.KeepAveragedText();
}

TEST(CouplingAverage, PowerScaleAveragesAndDeviationColours) {
  CouplingWizardModel model;
  model.mode = 1;
  run(model, "POSITION=3B\nRX900=10.0,20.0,20.0\n", "35111111000001");
  EXPECT_EQ(model.averager.headerText, "POSITION=3B\n");
  EXPECT_EQ(model.couplingText, "POSITION=3B\nRX900=10.0,20.0,20.0\n");
  // One run: nothing coloured.
  EXPECT_EQ(model.averager.averages[0].cells[0].backColour, cplcolour::kDefaultColour);

  run(model, "POSITION=5C\nRX900=20.0,20.0,25.0\n", "35111111000002");
  EXPECT_EQ(model.averager.headerText, "POSITION=3B\n");  // the first run's header stays
  EXPECT_EQ(model.averager.runCount, 2);
  EXPECT_EQ(model.averagingRunCount, 2);
  EXPECT_EQ(model.coupler.positionMode, 1);
  EXPECT_EQ(cellTexts(model.averager.averages), (std::vector<std::string>{"17.4", "20.0", "23.2"}));
  EXPECT_EQ(model.couplingText, "POSITION=3B\nRX900=17.4,20.0,23.2\n");
  const auto& average = model.averager.averages[0].cells;
  EXPECT_EQ(average[0].backColour, cplcolour::kRed);
  EXPECT_EQ(average[0].textColour, cplcolour::kBlack);
  EXPECT_EQ(average[1].backColour, cplcolour::kWhite);
  EXPECT_EQ(average[2].backColour, cplcolour::kYellow);  // 3.2 from run 1, 1.8 from run 2
  // The run shown (run 2) against the average.
  const auto& shown = model.averager.measurements[0].cells;
  EXPECT_EQ(shown[0].backColour, cplcolour::kYellow);  // 2.6
  EXPECT_EQ(shown[1].backColour, cplcolour::kWhite);
  EXPECT_EQ(shown[2].backColour, cplcolour::kWhite);  // 1.8
  EXPECT_EQ(model.averager.tacList, "35111111,");
  EXPECT_EQ(model.averager.runList, (std::vector<std::string>{"1", "2"}));

  // 20, 20, 26: 23.0, yellow in the averages grid (every run differs by 3.0).
  CouplingWizardModel three;
  three.mode = 2;
  for (const char* value : {"20.0", "20.0", "26.0"}) run(three, std::string("RXUS800=") + value + ",1,1\n", "");
  EXPECT_EQ(three.averager.averages[0].cells[0].text, "23.0");
  EXPECT_EQ(three.averager.averages[0].cells[0].backColour, cplcolour::kYellow);
  EXPECT_EQ(three.averager.tacList, "");
}

TEST(CouplingAverage, OutOfRangeDeleteAndDrop) {
  CouplingWizardModel model;
  model.mode = 4;
  run(model, "RX400=45.0,1.0,2.0\n", "");
  EXPECT_TRUE(model.averager.outOfRange);
  EXPECT_EQ(model.averager.measurements[0].cells[0].textColour, cplcolour::kOutOfRangeText);
  run(model, "RX400=10.0,1.0,2.0\n", "");
  run(model, "RX400=12.0,1.0,2.0\n", "");
  // Deleting run 2 of 1, 2, 3 keeps "1" and "3", the count 2, and shows run 1.
  EXPECT_TRUE(model.DeleteMeasurement(1));
  EXPECT_EQ(model.averager.runList, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(model.averager.runCount, 2);
  EXPECT_EQ(model.averager.selectedRun, 0);
  EXPECT_EQ(model.averager.measurements[0].cells[0].text, "45.0");
  EXPECT_EQ(model.averager.runValues.count(2), 0u);
  // 45 and 12 on the power scale.
  EXPECT_EQ(model.couplingText, "RX400=42.0,1.0,2.0\n");
  // The red cell of an average out of range has white text.
  EXPECT_EQ(model.averager.averages[0].cells[0].backColour, cplcolour::kRed);
  EXPECT_EQ(model.averager.averages[0].cells[0].textColour, cplcolour::kWhite);
  // The next run number stays unique; the run list shows any run.
  model.ContinueAverage();
  EXPECT_EQ(model.averager.nextRunNumber, 4);
  model.averager.DropLastMeasurement();  // a run without result
  EXPECT_EQ(model.averager.runCount, 2);
  EXPECT_EQ(model.averager.nextRunNumber, 3);
  EXPECT_EQ(model.averager.runList.size(), 2u);
  model.averager.SelectRun(1);
  EXPECT_EQ(model.averager.measurements[0].cells[0].text, "12.0");
  // The last run cannot be deleted.
  EXPECT_TRUE(model.DeleteMeasurement(0));
  EXPECT_FALSE(model.DeleteMeasurement(0));
  EXPECT_EQ(model.averager.runList, std::vector<std::string>{"3"});
  // A shorter run is averaged where it has values; nothing is read past its end.
  run(model, "RX400=12.0,\n", "");
  EXPECT_EQ(cellTexts(model.averager.averages), (std::vector<std::string>{"12.0", "1.0", "2.0"}));
}

TEST(CouplingAverage, CollectedTacsAreAssignedBeforeTheSixDigitBlock) {
  testsupport::TempDir dir;
  const std::string file = (dir.path() / "TAC6USER.DAT").string();
  dir.write("TAC6USER.DAT", "-7,MPUSER.DAT\r\n35222222 , old model\r\n-6,Compare 6 digits\r\n");
  CouplingWizardModel model;
  model.mode = 1;
  run(model, "RX900=1,1,1\n", "35111111000001");
  run(model, "RX900=1,1,1\n", "35222222000002");
  run(model, "RX900=1,1,1\n", "35111111000003");
  EXPECT_EQ(model.averager.tacList.size(), 18u);
  EXPECT_TRUE(model.averager.AssignCollectedTacs(file, "Phone X"));
  EXPECT_EQ(testsupport::readFile(dir.path() / "TAC6USER.DAT"),
            "-7,MPUSER.DAT\r\n35222222,PHONE X\r\n35111111,PHONE X\r\n-6,COMPARE 6 DIGITS\r\n");
  // Save Values assigns them when two or more phones were measured.
  model.tacFile = file;
  model.nameText = "Phone Y";
  struct Writer : CouplingRecordWriter {
    CouplingWriteResult SaveValues(CouplingRecord&) override { return {true, ""}; }
    CouplingWriteResult AddValues(CouplingRecord&) override { return {true, ""}; }
  } writer;
  EXPECT_TRUE(model.SaveValues(writer).endOk);
  EXPECT_EQ(testsupport::readFile(dir.path() / "TAC6USER.DAT"),
            "-7,MPUSER.DAT\r\n35222222,PHONE Y\r\n35111111,PHONE Y\r\n-6,COMPARE 6 DIGITS\r\n");
  EXPECT_EQ(model.nameText, "PHONE Y");
}

}  // namespace cplaveragetest
