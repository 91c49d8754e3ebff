// Stations whose disk is full, run as a technician does: the demonstration station with a T620 whose
// Results folder has no room left, run from the Run button; and a station started on a full disk,
// then with room again, that makes its coupling user databases from the delivered files.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "RunController.h"
#include "demostation.h"
#include "frame/frameglobals.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/tabrunning.h"
#include "scpisim.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/station.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using uitest::Station;

// The folder names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The CDMA user database as the start groups the delivered one: upper-cased, its remarks under
// their group.
std::string grouped(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "{REMARKS}\r\n" + text;
}

using uitest::CurrentFolder;

// The demonstration station with a T620 as its test set (its plug-in staged beside the T610's) and
// its Results folder, which also holds the report summary, on a small disk of its own.
class T620FullResults : public ::testing::Test {
 protected:
  T620FullResults() {
    station.stageModules({MT610_PLUGIN, fs::path(MT610_PLUGIN).parent_path() / "mt620.so"}, {TCPLINK_PLUGIN});
    demo::writeStation(station.folder(), demo::Setup{"T620", demo::Link::Tcp, server.port()});
    fs::create_directories(station.folder() / "Results");
  }
  // Runs the demonstration phone from the Run button of a new main window; the technician answers
  // the prompt and the picture and then, when given, expects the message box with that text.
  void run(const std::string& message = {}) {
    station.runOperator = [this, message](CMenueDlg&) {
      auto op = std::make_unique<enginetest::ScriptedOperator>();
      op->expectDecision("Place the phone in the test fixture", 1);
      op->expect({"picture", "DEMO.BMP"});
      if (!message.empty()) op->expectMessage(message);
      technician = op.get();
      return op;
    };
    window.reset();
    window = station.moduleWindow();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    ASSERT_NE(technician, nullptr);
    technician->verify();
  }

  sim::TestSet set{"T620"};
  sim::TcpServer server{set};
  Station station;
  CurrentFolder current{station.folder()};
  std::unique_ptr<CMenueDlg> window;
  enginetest::ScriptedOperator* technician = nullptr;
};

// The result file cannot be written: the technician's box is an error that names the file and says
// that no space is left on the device (not the print program's runtime error). The run's end is
// that of a print program that ended in an error: the verdict shows, no summary row is added, the
// run panel is ready again. What the station stored before stays whole, and nothing of the lost
// file is left. With room again the next run stores its file and its row.
TEST_F(T620FullResults, AResultFileThatCannotBeWrittenIsNamedInAnErrorBoxAndWhatWasStoredStays) {
  if (!testsupport::inMountNamespace()) return;
  testsupport::SmallDisk disk(station.folder() / "Results", 64 * 1024);
  const std::string header =
      "Date, TestScript, Serial Number,Phone Manufacturer, Phone Model, Group, Subgroup, Result, Failure Codes, "
      "Comment\r\n";
  const std::string summary =
      header + "12/17/26 09:05:30,DEMO.RBT,,,,DEMO,DEMO PHONE,PASS,,,Results\\351000000000001.txt\r\n";
  const std::string earlier = "TEST REPORT 351000000000001\r\nResult: PASS (0 failed) \r\n";
  station.write("Results/report summary.csv", summary);
  station.write("Results/351000000000001.txt", earlier);
  disk.fill();

  const std::string resultFile = (station.folder() / "Results/xxxxxxxxxxxxxxx.txt").string();
  run("The result file " + resultFile + " cannot be written: no space left on the device.");
  ASSERT_EQ(technician->icons.size(), 1u);
  EXPECT_EQ(technician->icons[0], RunOperator::Icon::Error);
  EXPECT_EQ(technician->shown.back().text,
            "The result file " + resultFile + " cannot be written: no space left on the device.");
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_EQ(window->runningTab()->resultText().trimmed(), QStringLiteral("PASS"));
  EXPECT_EQ(mainRunPanel->GetRunButtonText(), QStringLiteral("Run Test Script"));
  EXPECT_EQ(window->run().state.scriptRunning, 0);
  EXPECT_EQ(station.read("Results/report summary.csv"), summary);
  EXPECT_EQ(station.read("Results/351000000000001.txt"), earlier);
  EXPECT_EQ(namesIn(station.folder() / "Results"),
            (std::vector<std::string>{".fill0", "351000000000001.txt", "report summary.csv"}));

  disk.free();
  run();
  EXPECT_NE(station.read("Results/xxxxxxxxxxxxxxx.txt").find("Result: PASS (0 failed)"), std::string::npos);
  const std::string after = station.read("Results/report summary.csv");
  EXPECT_EQ(after.substr(0, summary.size()), summary);
  EXPECT_EQ(std::count(after.begin() + static_cast<long>(summary.size()), after.end(), '\n'), 1) << after;
  EXPECT_NE(after.find(",Results\\xxxxxxxxxxxxxxx.txt\r\n", summary.size()), std::string::npos) << after;
  EXPECT_EQ(station.read("Results/351000000000001.txt"), earlier);
  window.reset();  // before the small disk goes
}

// The start makes the CDMA and TETRA user databases from the delivered files. On a full disk the
// copies cannot be made: no empty or cut-off database is left under their names, and the next start
// with room makes them whole (the CDMA one grouped, its delivered text kept beside it).
TEST(FullCouplingDatabaseDisk, TheStartMakesTheUserDatabasesWholeOrNotAtAll) {
  if (!testsupport::inMountNamespace()) return;
  Station station;
  fs::create_directories(station.folder() / "Data/CPL_DB");
  testsupport::SmallDisk disk(station.folder() / "Data/CPL_DB", 64 * 1024);
  const std::string cdma = testsupport::readFile(fs::path(DIST_DIR) / "Data/CPL_DB/mpcuser.org");
  const std::string tetra = testsupport::readFile(fs::path(DIST_DIR) / "Data/CPL_DB/MPTUSER.ORG");
  ASSERT_FALSE(cdma.empty());
  ASSERT_FALSE(tetra.empty());
  station.write("Data/CPL_DB/mpcuser.org", cdma);
  station.write("Data/CPL_DB/MPTUSER.ORG", tetra);
  disk.fill();
  station.window()->OnInitDialog();
  EXPECT_EQ(namesIn(station.folder() / "Data/CPL_DB"),
            (std::vector<std::string>{".fill0", "MPTUSER.ORG", "mpcuser.org"}));

  disk.free();
  station.window()->OnInitDialog();
  EXPECT_EQ(station.read("Data/CPL_DB/MPCUSER.DAT.bak"), cdma);
  EXPECT_EQ(station.read("Data/CPL_DB/MPCUSER.DAT"), grouped(cdma));
  EXPECT_EQ(station.read("Data/CPL_DB/MPTUSER.DAT"), tetra);
}

// What a start on a full disk left before the copies were made whole: empty databases under their
// names. The next start takes them for the cut copies they are and makes them again; a database that
// holds the station's own entries is kept as it is.
TEST(FullCouplingDatabaseDisk, EmptyDatabasesAnEarlierStartLeftAreMadeAgain) {
  Station station;
  const std::string cdma = testsupport::readFile(fs::path(DIST_DIR) / "Data/CPL_DB/mpcuser.org");
  station.write("Data/CPL_DB/mpcuser.org", cdma);
  station.write("Data/CPL_DB/MPTUSER.ORG", "delivered tetra");
  station.write("Data/CPL_DB/MPCUSER.DAT", "");
  station.write("Data/CPL_DB/MPCUSER.DAT.bak", "");
  station.write("Data/CPL_DB/MPTUSER.DAT", "");
  station.window()->OnInitDialog();
  EXPECT_EQ(station.read("Data/CPL_DB/MPCUSER.DAT.bak"), cdma);
  EXPECT_EQ(station.read("Data/CPL_DB/MPCUSER.DAT"), grouped(cdma));
  EXPECT_EQ(station.read("Data/CPL_DB/MPTUSER.DAT"), "delivered tetra");

  station.write("Data/CPL_DB/MPTUSER.DAT", "[OWN]\r\n");
  station.window()->OnInitDialog();
  EXPECT_EQ(station.read("Data/CPL_DB/MPTUSER.DAT"), "[OWN]\r\n");
  EXPECT_EQ(station.read("Data/CPL_DB/MPCUSER.DAT"), grouped(cdma));
}

}  // namespace
