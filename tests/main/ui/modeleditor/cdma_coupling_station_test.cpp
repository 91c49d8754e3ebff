// A CDMA model's coupling factors measured from the Model Editor of the main window, as a technician
// does it: the T610 plug-in and the TCP transport loaded through ModHub, the simulated test set with
// a CDMA reference phone behind the transport, the wizard walked to its measurement, every question
// of the measurement answered, the averaged values saved into the user database.
#include <gtest/gtest.h>

#include <QPushButton>
#include <cstring>
#include <filesystem>

#include "PhoneModelDatabases.h"
#include "RunController.h"
#include "RunHooks.h"
#include "cdmacouplingstation.h"
#include "cdmareferencephone.h"
#include "coupling/couplingwizard.h"
#include "coupling/couplingwizardpages.h"
#include "demostation.h"
#include "frame/menuedlg.h"
#include "gpsproxysim.h"
#include "modeleditor/tabmodeleditor.h"
#include "scpisim.h"
#include "tests/main/ui/coupling/stationtechnician.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

namespace cdmacplstationtest {

using runtest::onModal;
using runtest::press;

using cdmacplstation::gridRows;

// The T620's plug-in, staged beside the T610's (both are built into one folder).
std::filesystem::path t620Plugin() { return std::filesystem::path(MT610_PLUGIN).parent_path() / "mt620.so"; }

class CdmaCouplingStation : public ::testing::Test {
 protected:
  // The demonstration station with the T610, or the T620 as its test set.
  explicit CdmaCouplingStation(const std::string& model = "T610") : set(model) {
    if (model == "T620")
      station.stageModules({MT610_PLUGIN, t620Plugin()}, {TCPLINK_PLUGIN});
    else
      station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    if (model != "T610") {
      std::string settings = station.read("Config/Settings.xml");
      for (const char* tag : {"Device_0_Product>", "DefaultProduct>"})
        for (size_t at = settings.find(std::string(tag) + "T610"); at != std::string::npos;
             at = settings.find(std::string(tag) + "T610", at))
          settings.replace(at + std::strlen(tag), 4, model);
      station.write("Config/Settings.xml", settings);
    }
    cdmacplstation::writeModelData(station);
    cdmacplstation::useTechnician(station, technician);
    set.setAnswer("CALL:CDMA:MSINfo:CAP? US800", "YES");
    set.setAnswer("FETCh:CDMA:RFTX:POWer?", "-25.0");
    set.setObserver([this](const std::string& line) { phone.follow(line); });
    std::filesystem::current_path(station.folder());
  }
  ~CdmaCouplingStation() override {
    set.setObserver(nullptr);
    runhooks::setClock(nullptr);
    runhooks::setSleeper(nullptr);
    std::filesystem::current_path(savedFolder);
  }
  CTabModelEditor* showModel() { return cdmacplstation::showModel(station, w); }
  // The position set by hand, the US800 cable values 24 dBm and -104 dBm.
  static void walkToTheMeasurement(QWidget* dialog) { cdmacplstation::walkToTheMeasurement(dialog, 24.0, -104.0); }

  std::filesystem::path savedFolder = std::filesystem::current_path();
  sim::TestSet set;
  sim::TcpServer server{set};
  // Near its FER limit at -80.6, -82.6 and -79.6 dBm on the low, mid and high channel, with maximum
  // powers of 4.0, 3.5 and 5.1 dBm there.
  sim::CdmaReferencePhone phone{
      set, {{1013, -80.6}, {384, -82.6}, {777, -79.6}}, {{1013, 4.0}, {384, 3.5}, {777, 5.1}}, 1013};
  uitest::Station station;
  cplstation::Technician* technician = nullptr;
  std::unique_ptr<CMenueDlg> w;
};

TEST_F(CdmaCouplingStation, CalculateNewValuesMeasuresWithTheEditorsCarriersAndModelAndSavesTheAverage) {
  CTabModelEditor* page = showModel();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetSelectedBands(), "VZ,SPRINT");
  std::vector<int> runs;
  std::vector<std::string> averages;
  int stepAfterMeasurement = -1;
  onModal([&](QWidget* dialog) {
    walkToTheMeasurement(dialog);
    CCouplingWizard* wizard = CCouplingWizard::openWizard();
    ASSERT_NE(wizard, nullptr);
    stepAfterMeasurement = wizard->model().step;
    runs.push_back(wizard->averagingRunCount());
    press(CCouplingWizard::pages().child7, CCouplingWizardChild7::kContinue);
    runs.push_back(wizard->averagingRunCount());
    averages = gridRows(CCouplingWizardChild7::kAverages);
    press(dialog, CCouplingWizard::kSaveValues);
  });
  page->findChild<QPushButton*>(QString::number(CTabModelEditor::kCalculateNewValues))->click();

  ASSERT_NE(technician, nullptr);
  EXPECT_EQ(stepAfterMeasurement, 8) << ::testing::PrintToString(technician->texts);
  EXPECT_EQ(runs, (std::vector<int>{1, 2}));
  // Each run offered exactly the carriers ticked in the editor; the technician took SPRINT, whose
  // control channel the test set was given.
  ASSERT_EQ(technician->lists.size(), 2u)
      << ::testing::PrintToString(technician->lists) << ::testing::PrintToString(technician->texts);
  for (const auto& [prompt, choices] : technician->lists) {
    EXPECT_EQ(prompt, "Please choose the carrier ");
    EXPECT_EQ(choices, (std::vector<std::string>{"VZ", "SPRINT"}));
  }
  const std::vector<std::string> commands = set.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), ":CONFIGURE:CDMA:BS:CCH:ARFCN 779"), commands.end());
  // The shown model's mobile settings gave the loop-back service option (the default's 3 would have
  // ended the measurement); the page's cable values of 24 dBm and -104 dBm gave these losses, the
  // same in both runs.
  for (const std::string& text : technician->texts)
    EXPECT_EQ(text.find("Loop Back Service Option"), std::string::npos) << text;
  EXPECT_EQ(averages, (std::vector<std::string>{"RXUS800 23.4 21.4 24.4", "TXUS800 20.0 20.5 18.9"}));

  // Save Values wrote the model into its group of the user database; the other group stays.
  EXPECT_TRUE(
      cdmacplstation::savedIntoTheUserDatabase(station, "RXUS800=23.4,21.4,24.4\r\nTXUS800=20.0,20.5,18.9\r\n"));
  EXPECT_EQ(w->run().couplingWizard, nullptr);
  // The page shows the stored record again.
  EXPECT_FALSE(page->couplerBlocks().tags.empty());

  // What the module's GETMSPARAMEVENT gets for the model during a run: the saved record.
  w->run().state.scriptRunning = 1;
  const std::string record = LoadPhoneDatabase(w->run(), "MPCUSER.DAT", "[A2]", "User", "MAKER A");
  w->run().state.scriptRunning = 0;
  EXPECT_EQ(record.rfind("[A2]\n", 0), 0u) << record;
  EXPECT_NE(record.find("RXUS800=23.4,21.4,24.4\nTXUS800=20.0,20.5,18.9\n"), std::string::npos) << record;
}

// The A-GPS data mode ticked too: before the band class, the wizard's measurement calibrates the
// GPS cable loss with whole A-GPS sessions through the simulated GPS proxy, which reports a ratio
// only in the third session.
TEST_F(CdmaCouplingStation, TheAgpsSelectionCalibratesTheGpsCableLossThroughTheProxy) {
  station.write("Data/Init/calculate.ini", "#C,US800\r\n#C,USPCS\r\n#E,CDMA\r\n#E,AGPS\r\n");
  station.write("Config/Settings.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
                "    <Device_1_Product>T610</Device_1_Product>\n    <Device_1_Transport>TCP</Device_1_Transport>\n"
                "    <Device_1_Settings>\"TCPIP:addr=192.168.0.20,port=49200\"</Device_1_Settings>\n"
                "    <DefaultDevice>Device_1</DefaultDevice>\n    <DefaultProduct>T610</DefaultProduct>\n"
                "    <DefaultTransport>TCP</DefaultTransport>\n  </Devices>\n  <Add_Ext_Device>\n"
                "    <Vexor_1000_Settings>\"TCPIP:addr=192.168.0.30,port=5025\"</Vexor_1000_Settings>\n"
                "  </Add_Ext_Device>\n  <GUIConfig></GUIConfig>\n</Settings>\n");
  sim::GpsProxySim proxy;
  proxy.sessions.clear();
  for (double ratio : {0.0, 0.0, 37.0}) proxy.sessions.push_back({com::VARIANT_TRUE, 37, -122, 37, -122, ratio});

  CTabModelEditor* page = showModel();
  ASSERT_NE(page, nullptr);
  int stepAfterMeasurement = -1;
  std::vector<std::string> averages;
  onModal([&](QWidget* dialog) {
    CCouplingWizard::pages()
        .child1->findChild<ListControl*>(QString::number(CCouplingWizardChild1::kFeatures))
        ->SetCheck(1);
    walkToTheMeasurement(dialog);
    CCouplingWizard* wizard = CCouplingWizard::openWizard();
    ASSERT_NE(wizard, nullptr);
    stepAfterMeasurement = wizard->model().step;
    averages = gridRows(CCouplingWizardChild7::kAverages);
    press(dialog, CCouplingWizard::kSaveValues);
  });
  page->findChild<QPushButton*>(QString::number(CTabModelEditor::kCalculateNewValues))->click();

  ASSERT_NE(technician, nullptr);
  EXPECT_EQ(stepAfterMeasurement, 8) << ::testing::PrintToString(technician->texts);
  // Three sessions at 44, 54 and 34 dB; the third one's ratio of 37 gives 2 x 34 - 37 = 31 dB.
  std::vector<std::string> sessions;
  for (const auto& call : proxy.calls())
    if (call.member == "InitailiseAGPSSystem") sessions.push_back(call.arguments[3]);
  EXPECT_EQ(sessions, (std::vector<std::string>{"44", "54", "34"}));
  EXPECT_EQ(proxy.liveObjects(), 0);
  const std::string stored = station.read("Data/CPL_DB/MPCUSER.DAT");
  EXPECT_NE(stored.find("AGPS=31"), std::string::npos) << stored;
  // The measurement's sessions judge no position.
  for (const std::string& result : w->run().state.runResults)
    EXPECT_EQ(result.find("AGPS_POSITION"), std::string::npos) << result;
}

// The same measurement on a station whose test set is a T620: the wizard's run goes through the
// T620 module, whose prompts name it, and gives the same losses.
class T620CouplingStation : public CdmaCouplingStation {
 protected:
  T620CouplingStation() : CdmaCouplingStation("T620") {}
};

TEST_F(T620CouplingStation, CalculateNewValuesMeasuresThroughTheT620) {
  CTabModelEditor* page = showModel();
  ASSERT_NE(page, nullptr);
  std::vector<std::string> averages;
  int stepAfterMeasurement = -1;
  onModal([&](QWidget* dialog) {
    walkToTheMeasurement(dialog);
    CCouplingWizard* wizard = CCouplingWizard::openWizard();
    ASSERT_NE(wizard, nullptr);
    stepAfterMeasurement = wizard->model().step;
    press(CCouplingWizard::pages().child7, CCouplingWizardChild7::kContinue);
    averages = gridRows(CCouplingWizardChild7::kAverages);
    press(dialog, CCouplingWizard::kSaveValues);
  });
  page->findChild<QPushButton*>(QString::number(CTabModelEditor::kCalculateNewValues))->click();

  ASSERT_NE(technician, nullptr);
  EXPECT_EQ(stepAfterMeasurement, 8) << ::testing::PrintToString(technician->texts);
  ASSERT_NE(w->run().currentProduct, nullptr);
  EXPECT_EQ(w->run().currentProduct->getModuleName(), "T620");
  for (const std::string& text : technician->texts) EXPECT_EQ(text.find("T610"), std::string::npos) << text;
  EXPECT_EQ(averages, (std::vector<std::string>{"RXUS800 23.4 21.4 24.4", "TXUS800 20.0 20.5 18.9"}));
  const std::string stored = station.read("Data/CPL_DB/MPCUSER.DAT");
  EXPECT_NE(stored.find("RXUS800=23.4,21.4,24.4\r\nTXUS800=20.0,20.5,18.9\r\n"), std::string::npos) << stored;
}

}  // namespace cdmacplstationtest
