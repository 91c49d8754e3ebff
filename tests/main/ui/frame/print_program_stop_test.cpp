// The demonstration station (the T610 plug-in over TCP against the simulated test set) whose print
// program ends with a list for the technician, shown by the run's own dialog: Stop, clicked on the
// run panel while the list is up, reaches the window, and the test set gets one reset, to the
// test set of the legacy connection record, when the program has ended.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "platform/registry/registry.h"
#include "run/qtrunoperator.h"
#include "scpisim.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

namespace printprogramstop {

constexpr const char* kLegacyKey = "Software\\Kestrova GmbH\\Talvir3\\VELMORA_SETTINGS";

using uitest::CurrentFolder;

TEST(PrintProgramStop, StopWhileThePrintProgramsListIsUpResetsTheTestSetOnce) {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  uitest::Station station;
  CurrentFolder current{station.folder()};
  station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
  demo::writeStation(station.folder(), server.port());
  station.write("Data/Scripts/DEMO.RBT", "FIXTEXT,Demonstration station\nTIME_STAMP,Test finished\n");
  std::string program = station.read("Data/Utils/wa_PRT.rbs");
  const size_t end = program.rfind("END");
  ASSERT_NE(end, std::string::npos);
  program.replace(end, std::string::npos, "choice = LISTBOX \"Pick one\", \"A~B\"\n");
  station.write("Data/Utils/wa_PRT.rbs", program);
  platform::regSetDword(kLegacyKey, "ConnectionActive", 1);
  platform::regSetString(kLegacyKey, "VIF2", "\"tcpip:addr=127.0.0.1,port=" + std::to_string(server.port()) + "&\"");
  station.runOperator = [](CMenueDlg& window) -> std::unique_ptr<RunOperator> {
    RunDialogHost host;
    host.mainWindow = &window;
    return std::make_unique<QtRunOperator>(std::move(host));
  };
  std::unique_ptr<CMenueDlg> w = station.moduleWindow();
  w->show();

  QString listTitle;
  bool stopShown = false;
  runtest::onModal([&](QWidget* list) {
    listTitle = list->objectName();
    QPushButton* stop = mainRunPanel->runButton();
    stopShown = stop->isVisible() && stop->text() == QStringLiteral("Stop Test Script");
    // The technician's click comes through the window system, where a modal block would hold it.
    QWidget* top = stop->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, stop->mapTo(top, stop->rect().center()));
    qobject_cast<QDialog*>(list)->reject();
  });
  QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  platform::regDeleteKey(kLegacyKey);

  EXPECT_EQ(listTitle, QStringLiteral("152"));
  EXPECT_TRUE(stopShown);
  EXPECT_EQ(mainRunPanel->runButton()->text(), QStringLiteral("Run Test Script"));
  auto count = [&](const std::string& line) {
    const std::vector<std::string> commands = set.commands();
    return std::count(commands.begin(), commands.end(), line);
  };
  for (int i = 0; i < 2000 && count("*RST") == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(count("*RST"), 1) << ::testing::PrintToString(set.commands());
  EXPECT_EQ(count("*RST;*OPC?"), 0) << "the run reset the test set for the Stop besides";
}

}  // namespace printprogramstop
