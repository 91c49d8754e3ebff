// The T640's CDMA reference coupling measured from the Model Editor of the main window, as a
// technician does it: the T640 plug-in and the serial transport loaded through ModHub, the
// simulated T640 on a pseudo-terminal with a CDMA reference phone in its coupler, the wizard walked
// to its measurement with "Coupler only" and the cable values entered, two runs averaged and saved.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProductModule.h"
#include "RunController.h"
#include "RunHooks.h"
#include "cdmacouplingstation.h"
#include "cdmareferencephone.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "frame/menuedlg.h"
#include "modeleditor/tabmodeleditor.h"
#include "platform/waits/waits.h"
#include "scpisim.h"
#include "tests/main/ui/coupling/stationtechnician.h"
#include "tests/main/ui/frame/serialtestset.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

#if defined(MT640_PLUGIN) && defined(USBLINK_PLUGIN)
namespace t640cplstationtest {

using runtest::onModal;
using runtest::press;

class T640CouplingStation : public ::testing::Test {
 protected:
  static constexpr int kCom = 34;
  T640CouplingStation() {
    // The option word 4648 (CDMA2000, the US PCS band, radio configuration, the hand-off between
    // band families), read by the run's option check.
    set.setAnswer("DIAGnostic:OPTion:STATus?", "4648");
    station.write("Data/Limits/limit.lim", cdmacplstation::scrambledText("[CDMA]\n"));
    cdmacplstation::writeModelData(station);
    cdmacplstation::useTechnician(station, technician);
    set.setObserver([this](const std::string& line) { phone.follow(line); });
    // A reply ends after 5 ms of silence on the line instead of 100 ms: a run asks some thousand
    // queries.
    platform::setWaitScale(0.05);
    std::filesystem::current_path(station.folder());
  }
  ~T640CouplingStation() override {
    w.reset();
    set.setObserver(nullptr);
    platform::setWaitScale(1.0);
    runhooks::setClock(nullptr);
    runhooks::setSleeper(nullptr);
    std::filesystem::current_path(savedFolder);
  }

  std::filesystem::path savedFolder = std::filesystem::current_path();
  uitest::Station station;
  sim::TestSet set{"T640"};
  uitest::SerialTestSet serial{station, set, MT640_PLUGIN, USBLINK_PLUGIN, "T640", kCom};
  // In the coupler: its sensitivity (dBm) and maximum power (dBm) on the low, mid and high channel
  // of US800.
  sim::CdmaReferencePhone phone{
      set, {{1013, -92.3}, {384, -93.0}, {777, -91.5}}, {{1013, 10.1}, {384, 11.0}, {777, 9.6}}, 1013, true};
  cplstation::Technician* technician = nullptr;
  std::unique_ptr<CMenueDlg> w;
};

// "Coupler only" with the cable values 23.5 dBm and -104.5 dBm: the phone stays in the coupler, the
// T640 measures its sensitivities and powers there, and the differences to the entered values are
// the losses of both runs, their average and the saved record.
TEST_F(T640CouplingStation, CouplerOnlyMeasuresInTheCouplerAndSavesTheAverage) {
  CTabModelEditor* page = cdmacplstation::showModel(station, w);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetSelectedBands(), "VZ,SPRINT");
  std::vector<int> runs;
  std::vector<std::string> firstRun, averages;
  int stepAfterMeasurement = -1;
  bool couplerOnlyChecked = false, cableFieldsEditable = false;
  onModal([&](QWidget* dialog) {
    cdmacplstation::walkToTheMeasurement(dialog, 23.5, -104.5, CCouplingWizardChild3::kCouplerOnly);
    const CouplingWizardPages& pages = CCouplingWizard::pages();
    couplerOnlyChecked =
        pages.child3->findChild<QRadioButton*>(QString::number(CCouplingWizardChild3::kCouplerOnly))->isChecked();
    cableFieldsEditable =
        !pages.child3->findChild<QDoubleSpinBox*>(QString::number(CCouplingWizardChild3::kMaxTxPower[0]))
             ->isReadOnly() &&
        !pages.child3->findChild<QDoubleSpinBox*>(QString::number(CCouplingWizardChild3::kSensitivity[0]))
             ->isReadOnly();
    CCouplingWizard* wizard = CCouplingWizard::openWizard();
    ASSERT_NE(wizard, nullptr);
    stepAfterMeasurement = wizard->model().step;
    runs.push_back(wizard->averagingRunCount());
    firstRun = cdmacplstation::gridRows(CCouplingWizardChild7::kMeasurements);
    press(pages.child7, CCouplingWizardChild7::kContinue);
    runs.push_back(wizard->averagingRunCount());
    averages = cdmacplstation::gridRows(CCouplingWizardChild7::kAverages);
    press(dialog, CCouplingWizard::kSaveValues);
  });
  page->findChild<QPushButton*>(QString::number(CTabModelEditor::kCalculateNewValues))->click();

  ASSERT_NE(technician, nullptr);
  EXPECT_TRUE(couplerOnlyChecked);
  EXPECT_TRUE(cableFieldsEditable);
  EXPECT_EQ(stepAfterMeasurement, 8) << ::testing::PrintToString(technician->texts);
  EXPECT_EQ(runs, (std::vector<int>{1, 2}));
  // Both runs went through the T640 module, over the serial line to the simulated T640, on the
  // control channel of the carrier the technician took (SPRINT).
  ASSERT_NE(w->run().currentProduct, nullptr);
  EXPECT_EQ(w->run().currentProduct->getModuleName(), "T640");
  const std::vector<std::string> commands = set.commands();
  for (const char* sent : {":CAL:CABL:COMP OFF", ":CALL:CONT:CHAN 779", ":CALL:PAGE CDMA", ":CALL:BREL"})
    EXPECT_EQ(std::count(commands.begin(), commands.end(), sent), 2) << sent;
  // Each run offered the editor's carriers and showed nothing else: no prompt to connect the phone
  // by cable (or back into the coupler).
  for (const auto& [prompt, choices] : technician->lists)
    EXPECT_EQ(choices, (std::vector<std::string>{"VZ", "SPRINT"}));
  EXPECT_EQ(technician->texts,
            (std::vector<std::string>{"list:Please choose the carrier ", "list:Please choose the carrier "}));
  // RX: coupler sensitivity -92.3/-93.0/-91.5 against -104.5; TX: 23.5 against 10.1/11.0/9.6. The
  // run shows the module's values as it wrote them; the average of the two equal runs has one
  // decimal.
  EXPECT_EQ(firstRun, (std::vector<std::string>{"RXUS800 12.2 11.5 13", "TXUS800 13.4 12.5 13.9"}));
  EXPECT_EQ(averages, (std::vector<std::string>{"RXUS800 12.2 11.5 13.0", "TXUS800 13.4 12.5 13.9"}));
  // Save Values stored the average for A2 in the user database.
  EXPECT_TRUE(
      cdmacplstation::savedIntoTheUserDatabase(station, "RXUS800=12.2,11.5,13.0\r\nTXUS800=13.4,12.5,13.9\r\n"));
  EXPECT_EQ(w->run().couplingWizard, nullptr);
}

}  // namespace t640cplstationtest
#endif
