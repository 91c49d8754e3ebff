// The coupling-database device update from the main window at a station whose test set is a T630:
// the T630 plug-in over TCP against the simulated T630, the update source a folder catalogue.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <filesystem>

#include "DeviceSettings.h"
#include "RunController.h"
#include "demostation.h"
#include "frame/menuedlg.h"
#include "platform/download/updateagent.h"
#include "scpisim.h"
#include "settingsfiles.h"
#include "tests/main/ui/frame/station.h"
#include "update/updatelink.h"

namespace {

using uitest::Station;

class T635Update : public ::testing::Test {
 protected:
  T635Update() {
    station.stageModules({MT610_PLUGIN, MT630_PLUGIN}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), server.port());
    // The update source of the program's folder updates, holding the device database 2.00.
    const std::filesystem::path source = station.folder() / "source";
    station.write("source/Ferrimo_CPL_DB/cpldbs.tar.gz", "db");
    station.write("source/catalogue.ini",
                  "[FerrimoCPL]\nName=FerrimoCPL package\nVersion=2.00\nFile=Ferrimo_CPL_DB/cpldbs.tar.gz\nSHA256=" +
                      platform::download::sha256OfFile((source / "Ferrimo_CPL_DB/cpldbs.tar.gz").string()) + "\n");
    WriteUpdateSetting(updatesetting::kUpdateMethod, "2");
    WriteUpdateSetting(updatesetting::kUpdatePath, source.string());
  }
  void useProduct(const std::string& product) {
    DeviceSettings settings;
    settings.Set(settings.Get(devicesettings::kDefaultDevice) + "_Product", product);
  }
  std::unique_ptr<CMenueDlg> window() {
    FrameParts parts = station.parts();
    parts.registry = modHubRegistryFactory();
    parts.update = makeUpdateLink();
    auto w = std::make_unique<CMenueDlg>(std::move(parts));
    w->OnInitDialog();
    w->RefreshDeviceSettings();
    return w;
  }
  bool offered(CMenueDlg& w) {
    return w.updateMenu()->actions().contains(w.commandAction(CommandId::FerrimoCplUpdate));
  }

  sim::TestSet set{"T630"};
  sim::TcpServer server{set};
  Station station;
};

TEST_F(T635Update, TheMenuOffersTheUpdateOnlyWithAT630) {
  useProduct("T610");
  EXPECT_FALSE(offered(*window()));
  useProduct("T630");
  auto w = window();
  ASSERT_TRUE(offered(*w));
  EXPECT_EQ(w->commandAction(CommandId::FerrimoCplUpdate)->text(), QStringLiteral("Check for T635 C&PL Update"));
}

// The command reaches the simulated T630 through its module; the device's database equals the
// source's: the up-to-date box and nothing more.
TEST_F(T635Update, AnEqualVersionIsUpToDate) {
  useProduct("T630");
  auto w = window();
  set.clearCommands();
  w->commandAction(CommandId::FerrimoCplUpdate)->trigger();
  const auto sent = set.commands();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "CONFigure:COUPloss:AUTo:VERSion?"), sent.end());
  EXPECT_EQ(std::find(sent.begin(), sent.end(), "SYSTem:UPDate"), sent.end());
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text,
            QStringLiteral("The coupling factor database of your T635 Ferrimo is up to date."));
}

}  // namespace
