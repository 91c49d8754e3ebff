// The update's windows: the technician's update through the main window from a folder source, the
// periodic check and its Cancel, the settings dialog and the package information.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "UpdateVersions.h"
#include "ZipHelper.h"
#include "accesspointsim.h"
#include "frame/commandtable.h"
#include "frame/menuedlg.h"
#include "frame/runtimewindows.h"
#include "httpfileserver.h"
#include "namesim.h"
#include "platform/download/updateagent.h"
#include "platform/fs/removal.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/profile.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"
#include "tests/support/heldremoval.h"
#include "tests/support/netnamespace.h"
#include "tests/support/tempdir.h"
#include "update/updatedlg.h"
#include "update/updateinfo.h"
#include "update/updatesettings.h"

namespace updwin {

namespace fs = std::filesystem;

TEST(UpdateWindow, TechnicianInstallsFromTheOfflineFolder) {
  uitest::Station station;
  const fs::path source = station.folder() / "usbstick";
  station.write("pack/Data/CPL_DB/new.dat", "factors");
  fs::create_directories(source);
  CZipHelper zip;
  ASSERT_TRUE(
      zip.CompressFolder((station.folder() / "pack/Data").string() + "/", (source / "cpl.zip").string(), "morvanq"));
  const std::string sha = platform::download::sha256OfFile((source / "cpl.zip").string());
  station.write("usbstick/catalogue.ini",
                "[INFO]\nName=Info\nVersion=1.00\n[CPL]\nName=Coupling factors\n"
                "Version=7.92\nFile=cpl.zip\nSHA256=" +
                    sha + "\nNew.Changes=new bands\n");
  station.setUpdateSetting("Section1", "UpdateMethod", "2");
  station.setUpdateSetting("Section1", "UpdatePath", source.string() + "\\");
  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());

  QString caption, firstButton, row, finished;
  runtest::onModal([&](QWidget* dialog) {
    caption = dialog->windowTitle();
    firstButton = runtest::button(dialog, 1)->text();
    auto* list = dialog->findChild<QTreeWidget*>("1266");
    if (list && list->topLevelItemCount() > 0)
      row = list->topLevelItem(0)->text(0) + "|" + list->topLevelItem(0)->text(1);
    runtest::press(dialog, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runtest::button(dialog, 1)->text() == QLatin1String("Finish"); }, 10000));
    finished = runtest::button(dialog, 1)->text();
    auto* progress = dialog->findChild<QListWidget*>("1276");
    EXPECT_EQ(progress->count(), 4);
    runtest::press(dialog, 1);
  });
  window->OnCommand(CommandId::CheckForUpdate);
  EXPECT_EQ(caption, QStringLiteral("Offline Update"));
  EXPECT_EQ(firstButton, QStringLiteral(" Install "));
  EXPECT_EQ(row, QStringLiteral("Coupling factors|7.92"));
  EXPECT_EQ(finished, QStringLiteral("Finish"));
  EXPECT_EQ(station.read("Data/CPL_DB/new.dat"), "factors");
  EXPECT_EQ(ReadRecordedVersion("UpdateVersion", "CPL", (station.folder() / "Version.dat").string()), "7.92");
  EXPECT_FALSE(fs::exists(station.folder() / "Update"));
}

// The offline source's catalogue is a named pipe that nobody writes: the update window's start
// refuses it at once with a box that names the file and why, and ends as cancelled, leaving the
// pipe as it is. A window that opened the pipe would wait there until a writer came (here one comes
// two seconds on, so that such a window's test ends and fails).
TEST(UpdateWindow, ACatalogueThatIsANamedPipeIsRefusedAtOnceNamingTheFile) {
  uitest::Station station;
  const fs::path source = station.folder() / "usbstick";
  fs::create_directories(source);
  const fs::path catalogue = source / "catalogue.ini";
  ASSERT_EQ(::mkfifo(catalogue.c_str(), 0600), 0);
  station.setUpdateSetting("Section1", "UpdateMethod", "2");
  station.setUpdateSetting("Section1", "UpdatePath", source.string() + "\\");
  std::promise<void> over;
  std::thread writer([&catalogue, done = over.get_future()] {
    if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return;
    const int fd = ::open(catalogue.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  CUpdate dialog(nullptr, platform::programFolderText());
  const int ended = dialog.DoModal();
  const auto took = std::chrono::steady_clock::now() - start;
  over.set_value();
  writer.join();

  EXPECT_LT(took, std::chrono::seconds(1)) << "the window waited on the named pipe";
  EXPECT_EQ(ended, 2) << "the update went on without its catalogue";
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  const std::string text = station.boxes.boxes[0].text.toStdString();
  EXPECT_NE(text.find(catalogue.string() + ": it is a named pipe (FIFO), not a regular file"), std::string::npos)
      << text;
  EXPECT_TRUE(fs::is_fifo(catalogue));
}

TEST(UpdateWindow, CancelDuringTheDownloadReturnsToTheListAndFailureOffersRepeat) {
  uitest::Station station;
  const std::string big(400000, 'q');
  station.write("server/cpl.zip", big);
  station.write("server/bad.zip", "tampered");
  const std::string sha = platform::download::sha256OfFile((station.folder() / "server/cpl.zip").string());
  station.write("server/catalogue.ini", "[CPL]\nName=CPL\nVersion=7.92\nFile=cpl.zip\nSHA256=" + sha +
                                            "\n[BAD]\nName=Bad\nVersion=1.00\nFile=bad.zip\nSHA256=" + sha + "\n");
  sim::HttpFileServer http((station.folder() / "server").string());
  station.setUpdateSetting("UpdateServer", "Server", http.url());
  http.holdAfter(1000);
  CUpdate dialog(nullptr, platform::programFolderText());
  runtest::onModal([&](QWidget* d) {
    auto* list = d->findChild<QTreeWidget*>("1266");
    auto* progress = d->findChild<QListWidget*>("1276");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    runtest::press(d, 1);
    EXPECT_TRUE(http.waitHeld(10000));
    EXPECT_FALSE(runtest::button(d, 1)->isEnabled());
    runtest::press(d, 2);  // Cancel during the download: back to the list
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(progress->count(), 0);
    EXPECT_TRUE(runtest::button(d, 1)->isEnabled());
    EXPECT_EQ(runtest::button(d, 1)->text(), QStringLiteral("Install"));
    http.release();
    // Only the tampered package: "Failed", then "Repeat" brings the list back.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    runtest::press(d, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runtest::button(d, 1)->text() == QLatin1String("Repeat"); }, 10000));
    EXPECT_EQ(progress->item(progress->count() - 1)->text(), QStringLiteral("Failed"));
    runtest::press(d, 1);
    EXPECT_EQ(runtest::button(d, 1)->text(), QStringLiteral("Install"));
    runtest::press(d, 2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_FALSE(fs::exists(station.folder() / "Update"));
  EXPECT_EQ(ReadRecordedVersion("UpdateVersion", "CPL", (station.folder() / "Version.dat").string()), "0.00");
}

// The removal of a refused update part held as a file system holds one of gigabytes while it frees
// its blocks: until the test lets it go, three seconds at most (a removal on the window's thread,
// which nothing can reach, ends so and fails the test).
namespace heldremoval {
std::mutex lock;
std::condition_variable changed;
bool removing = false, released = false, removed = false;
void remove(const char*) {
  std::unique_lock<std::mutex> guard(lock);
  removing = true;
  changed.wait_for(guard, std::chrono::seconds(3), [] { return released; });
  removing = false;
  removed = true;
  changed.notify_all();
}
bool isRemoving() {
  std::lock_guard<std::mutex> guard(lock);
  return removing;
}
void reset() {
  std::lock_guard<std::mutex> guard(lock);
  removing = released = removed = false;
}
// Lets the removal go and waits (two seconds at most) until it has ended.
bool releaseAndWait() {
  std::unique_lock<std::mutex> guard(lock);
  released = true;
  changed.notify_all();
  return changed.wait_for(guard, std::chrono::seconds(2), [] { return removed; });
}
}  // namespace heldremoval

// The information button's message from the offline folder, whose file does not match the
// catalogue's checksum: while its refused part is being removed the window is pumped, and the
// window's close, clicked meanwhile, is taken at once (the window shows that it is closing) and
// closes the window once the fetch has ended, as every close during a command of the station does;
// the refusal names the file, and the part is gone.
TEST(UpdateWindow, TheCloseWhileARefusedPartIsRemovedIsTakenWithTheWindowPumped) {
  uitest::Station station;
  uitest::UiHooksScope hooks;
  const fs::path source = station.folder() / "share";
  station.write("share/info.txt", "New station software\r\n");
  station.write("share/catalogue.ini",
                "[INFO]\nName=Info\nVersion=1.00\nFile=info.txt\nSHA256=" + std::string(64, '0') + "\n");
  station.setUpdateSetting("Section1", "UpdateMethod", "2");
  station.setUpdateSetting("Section1", "UpdatePath", source.string());
  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
  window->show();
  heldremoval::reset();
  platform::setRemovalHoldForTest(&heldremoval::remove);

  // The close comes at the fifth pump of the window while the removal is held, and the removal is
  // let go five pumps later.
  int pumpsInTheRemoval = 0;
  bool closed = false, closingShown = false, released = false;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (released || !heldremoval::isRemoving()) return;
    ++pumpsInTheRemoval;
    if (pumpsInTheRemoval == 5) {
      closed = true;
      window->close();
      const QCursor* cursor = QApplication::overrideCursor();
      closingShown = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    } else if (pumpsInTheRemoval == 10) {
      released = heldremoval::releaseAndWait();
    }
  });
  timer.start();
  window->OnInfoButton();
  timer.stop();
  const bool removalEnded = released || heldremoval::releaseAndWait();
  platform::setRemovalHoldForTest(nullptr);
  const bool openAfterTheFetch = window->isVisible();
  QCoreApplication::processEvents();

  ASSERT_TRUE(closed) << "the window was not pumped while the part was removed";
  EXPECT_TRUE(closingShown) << "the close was not taken";
  EXPECT_TRUE(released) << "the fetch ended before the removal";
  EXPECT_TRUE(removalEnded);
  EXPECT_TRUE(openAfterTheFetch) << "the window closed under the fetch";
  EXPECT_FALSE(window->isVisible()) << "the close did not follow the fetch";
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_NE(station.boxes.boxes[0].text.toStdString().find("The checksum of info.txt does not match"),
            std::string::npos)
      << station.boxes.boxes[0].text.toStdString();
  // No part of the message is left but the source's own file.
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(station.folder(), ec)) {
    if (entry.path().parent_path() != source) {
      EXPECT_EQ(entry.path().filename().string().find("info.txt"), std::string::npos) << entry.path();
    }
  }
}

// The update folder's removal at the update window's Finish (after an install) and at its Cancel
// (what an earlier download left), each held as a file system holds a large part while it frees its
// blocks: the window is pumped throughout, and the folder is gone when the dialog has ended.
TEST(UpdateWindow, FinishAndCancelRemoveTheUpdateFolderWithTheWindowPumped) {
  struct Case {
    int button;  // 1: Finish, 2: Cancel
    const char* name;
  };
  for (const Case& c : {Case{1, "Finish"}, Case{2, "Cancel"}}) {
    SCOPED_TRACE(c.name);
    uitest::Station station;
    uitest::UiHooksScope hooks;
    const fs::path source = station.folder() / "usbstick";
    station.write("pack/Data/CPL_DB/new.dat", "factors");
    fs::create_directories(source);
    CZipHelper zip;
    ASSERT_TRUE(
        zip.CompressFolder((station.folder() / "pack/Data").string() + "/", (source / "cpl.zip").string(), "morvanq"));
    const std::string sha = platform::download::sha256OfFile((source / "cpl.zip").string());
    station.write("usbstick/catalogue.ini",
                  "[CPL]\nName=Coupling factors\nVersion=7.92\nFile=cpl.zip\nSHA256=" + sha + "\n");
    station.setUpdateSetting("Section1", "UpdateMethod", "2");
    station.setUpdateSetting("Section1", "UpdatePath", source.string() + "\\");
    auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());

    std::vector<std::string> held, unpumped;
    bool folderBefore = false, finished = false;
    QTimer pumps;
    pumps.setInterval(0);
    QObject::connect(&pumps, &QTimer::timeout, [] { removalhold::pumped(); });
    runtest::onModal([&](QWidget* dialog) {
      if (c.button == 1) {
        runtest::press(dialog, 1);
        finished =
            QTest::qWaitFor([&] { return runtest::button(dialog, 1)->text() == QLatin1String("Finish"); }, 10000);
      } else {
        // Cancel in the list: what an earlier download left in the folder goes.
        station.write("Update/cpl.zip", std::string(100000, 'p'));
        finished = true;
      }
      folderBefore = fs::exists(station.folder() / "Update");
      removalhold::Scope hold;
      pumps.start();
      runtest::press(dialog, c.button);
      pumps.stop();
      held = hold.held();
      unpumped = hold.unpumped();
    });
    window->OnCommand(CommandId::CheckForUpdate);

    ASSERT_TRUE(finished);
    EXPECT_TRUE(folderBefore) << "the install left no update folder to remove";
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(fs::path(held[0]).filename(), "Update");
    EXPECT_TRUE(unpumped.empty()) << "the update folder's removal held the window";
    EXPECT_FALSE(fs::exists(station.folder() / "Update"));
    EXPECT_EQ(station.read("Data/CPL_DB/new.dat"), c.button == 1 ? "factors" : "");
  }
}

TEST(UpdateWindow, PeriodicCheckShowsTheButtonsAndStopsItsTimer) {
  uitest::Station station;
  const fs::path source = station.folder() / "share";
  station.write("share/cpl.gz", "gz");
  const std::string sha = platform::download::sha256OfFile((source / "cpl.gz").string());
  station.write("share/catalogue.ini",
                "[INFO]\nName=Info\nVersion=1.00\n[CPL]\nName=CPL\nVersion=7.92\n"
                "File=cpl.gz\nSHA256=" +
                    sha + "\n");
  station.setUpdateSetting("Section1", "UpdateMethod", "2");
  station.setUpdateSetting("Section1", "UpdatePath", source.string());
  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
  QWidget* update = window->findChild<QWidget*>(QString::number(CMenueDlg::kUpdateButton));
  QWidget* info = window->findChild<QWidget*>(QString::number(CMenueDlg::kInfoButton));
  ASSERT_TRUE(update && info);
  update->hide();
  info->hide();
  window->SetUpdateCheckTimer(CMenueDlg::kUpdateCheckTimer, -1);
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kUpdateCheckTimer), 43200000);  // never a 0 ms timer
  window->OnTimer(CMenueDlg::kUpdateCheckTimer);
  EXPECT_FALSE(update->isHidden());
  EXPECT_FALSE(info->isHidden());
  EXPECT_EQ(window->m_strInfoVersion, QStringLiteral("1.00"));
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kUpdateCheckTimer), -1);
  EXPECT_TRUE(station.boxes.boxes.empty());

  // The information button shows the message, records its version and hides itself.
  station.write("share/info.txt", "New station software\r\nsecond line");
  const std::string infoSha = platform::download::sha256OfFile((source / "info.txt").string());
  station.write("share/catalogue.ini", "[INFO]\nName=Info\nVersion=1.00\nFile=info.txt\nSHA256=" + infoSha + "\n");
  window->OnInfoButton();
  ASSERT_EQ(station.boxes.boxes.size(), 1u);
  EXPECT_EQ(station.boxes.boxes[0].text, QStringLiteral("New station software\r\nsecond line\n"));
  EXPECT_TRUE(info->isHidden());
  EXPECT_EQ(ReadRecordedVersion("InfoVersion", "INFO", (station.folder() / "Version.dat").string()), "1.00");
}

// The periodic check against an update server that never takes the connection (its queue is
// full: the connect would wait curl's 30 s): the window is pumped all through the check, and the
// progress window's close, the check's Cancel, ends it at once without an error box; the timer
// keeps its cycle.
TEST(UpdateWindow, ACheckWhoseServerNeverAnswersKeepsTheWindowPumpedAndEndsOnCancel) {
  using Clock = std::chrono::steady_clock;
  uitest::Station station;
  uitest::UiHooksScope hooks;
  sim::UnansweredPort dead;
  station.setUpdateSetting("Section1", "UpdateMethod", "0");
  station.setUpdateSetting("UpdateServer", "Server", "http://127.0.0.1:" + std::to_string(dead.port()) + "/");
  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
  window->SetUpdateCheckTimer(CMenueDlg::kUpdateCheckTimer, 0);
  int pumps = 0;
  Clock::duration longestGap{};
  Clock::time_point lastPump, cancelledAt;
  bool cancelled = false;
  QTimer pumped;
  pumped.setInterval(0);
  QObject::connect(&pumped, &QTimer::timeout, [&] {
    CDlgProgress* progress = window->progressWindow();
    if (progress == nullptr || cancelled) return;
    const Clock::time_point now = Clock::now();
    if (pumps++ > 0) longestGap = std::max(longestGap, now - lastPump);
    lastPump = now;
    if (pumps < 20) return;
    cancelled = true;
    cancelledAt = now;
    progress->close();
  });
  pumped.start();
  window->OnTimer(CMenueDlg::kUpdateCheckTimer);
  const Clock::time_point ended = Clock::now();
  pumped.stop();

  ASSERT_TRUE(cancelled) << "the window was not pumped during the check";
  EXPECT_LT(longestGap, std::chrono::milliseconds(500));
  EXPECT_LT(ended - cancelledAt, std::chrono::milliseconds(2000)) << "the check went on after its Cancel";
  EXPECT_EQ(window->progressWindow(), nullptr);
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_EQ(window->timerPeriod(CMenueDlg::kUpdateCheckTimer), 43200000);
}

// The periodic check of an update server named by a host name, which the test's name server (in a
// network namespace of the test's own) answers. One that takes the query and never answers: the
// window is pumped in the lookup, and the progress window's close ends the check within a second
// without an error box (the lookup's clean-up would hold the window for the resolver's 10 s). One
// that answers 300 ms late: the check goes on, the window pumped, and finds the newer package.
TEST(UpdateWindow, ACheckOfAServerNamedByAHostNameEndsOnCancelInTheLookupAndGoesOnWhenAnswered) {
  if (!testsupport::inNetworkNamespace()) return;
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const char* const host = "updates.station.test";
  uitest::Station station;
  uitest::UiHooksScope hooks;
  station.write("server/cpl.zip", "factors");
  const std::string sha = platform::download::sha256OfFile((station.folder() / "server/cpl.zip").string());
  station.write("server/catalogue.ini", "[CPL]\nName=CPL\nVersion=7.92\nFile=cpl.zip\nSHA256=" + sha + "\n");
  sim::HttpFileServer http((station.folder() / "server").string());
  station.setUpdateSetting("Section1", "UpdateMethod", "0");
  station.setUpdateSetting("UpdateServer", "Server",
                           "http://" + std::string(host) + ":" + std::to_string(http.port()) + "/");
  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
  QWidget* update = window->findChild<QWidget*>(QString::number(CMenueDlg::kUpdateButton));
  ASSERT_NE(update, nullptr);
  update->hide();

  // Pumps of the window while the name server holds a query, and the longest time between two.
  struct Pumps {
    int inTheLookup = 0;
    Clock::duration longestGap{};
    Clock::time_point last{};
  };
  const auto watch = [&](QTimer& timer, Pumps& pumps, const sim::NameServer& names, std::function<void()> at) {
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&, at] {
      if (window->progressWindow() == nullptr || names.holding() == 0) return;
      const Clock::time_point now = Clock::now();
      if (pumps.inTheLookup++ > 0) pumps.longestGap = std::max(pumps.longestGap, now - pumps.last);
      pumps.last = now;
      if (at) at();
    });
    timer.start();
  };

  {
    sim::NameServer names(-1);
    Pumps pumps;
    Clock::time_point cancelledAt{};
    QTimer timer;
    watch(timer, pumps, names, [&] {
      if (pumps.inTheLookup != 5) return;
      cancelledAt = Clock::now();
      window->progressWindow()->close();
    });
    window->SetUpdateCheckTimer(CMenueDlg::kUpdateCheckTimer, 0);
    window->OnTimer(CMenueDlg::kUpdateCheckTimer);
    const Clock::time_point ended = Clock::now();
    timer.stop();
    EXPECT_GE(names.queries(), 1) << "the server's name was not looked up";
    ASSERT_NE(cancelledAt, Clock::time_point{}) << "the window was not pumped in the lookup";
    EXPECT_LT(ended - cancelledAt, milliseconds(1000)) << "the check went on after its Cancel";
    EXPECT_LT(pumps.longestGap, milliseconds(300)) << "the lookup held the window";
    EXPECT_EQ(window->progressWindow(), nullptr);
    EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(update->isHidden());
    EXPECT_TRUE(http.requests().empty());
  }

  sim::NameServer names(300);
  names.add(host, "127.0.0.1");
  Pumps pumps;
  QTimer timer;
  watch(timer, pumps, names, {});
  window->SetUpdateCheckTimer(CMenueDlg::kUpdateCheckTimer, 0);
  window->OnTimer(CMenueDlg::kUpdateCheckTimer);
  timer.stop();
  // The window is pumped every 50 ms: a lookup that holds it sees no pump.
  EXPECT_GE(pumps.inTheLookup, 3) << "the lookup held the window";
  EXPECT_LT(pumps.longestGap, milliseconds(300)) << "the lookup held the window";
  EXPECT_TRUE(station.boxes.boxes.empty()) << station.boxes.boxes[0].text.toStdString();
  EXPECT_FALSE(update->isHidden());
  EXPECT_EQ(http.requests(), std::vector<std::string>{"/catalogue.ini"});
}

TEST(UpdateWindow, SettingsDefaultsCycleAndProxyFields) {
  uitest::Station station;
  fs::remove(station.folder() / "Data/Init/updatesetting.ini");
  station.setUpdateSetting("Section1", "TimeCycle", "5");
  station.setUpdateSetting("Section1", "Proxy_Password", "plainOld");
  CUpdateSettings dialog;
  runtest::onModal([&](QWidget* d) {
    EXPECT_EQ(d->findChild<QLineEdit*>("1263")->text(), QStringLiteral("C:"));
    EXPECT_EQ(d->findChild<QComboBox*>("1260")->currentIndex(), -1);
    EXPECT_FALSE(d->findChild<QCheckBox*>("2185")->isEnabled());
    EXPECT_EQ(d->findChild<QLineEdit*>("1285")->text(), QStringLiteral("plainOld"));
    d->findChild<QLineEdit*>("1282")->setText(QStringLiteral("proxy.local"));  // kept while unticked
    EXPECT_FALSE(d->findChild<QLineEdit*>("1282")->isEnabled());
    runtest::press(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(station.updateSetting("Section1", "TimeCycle"), "-1");
  EXPECT_EQ(station.updateSetting("Section1", "UpdateMethod"), "0");
  EXPECT_EQ(station.updateSetting("Section1", "Use_Proxy"), "0");
  EXPECT_EQ(station.updateSetting("Section1", "Proxy_URL"), "proxy.local");
  const std::string stored = station.updateSetting("Section1", "Proxy_Password");
  EXPECT_NE(stored, "plainOld");
  EXPECT_EQ(UnprotectProxyPassword(stored), "plainOld");
  for (const char* key : {"ChangesOnly", "StartupCheck", "PeriodicCheck", "UpdatePath", "Proxy_Port", "Proxy_User"})
    EXPECT_EQ(platform::getProfileString("Section1", key, "<none>",
                                         (station.folder() / "Data/Init/updatesetting.ini").string()) == "<none>",
              false)
        << key;
}

// The proxy port field takes digits only as they are typed, and OK refuses a port the update check
// would refuse (a value stored before, or no port for a proxy address without one) with the check's
// own text, writing nothing; what the check takes is saved.
TEST(UpdateWindow, TheProxyPortFieldTakesOnlyWhatTheUpdateCheckTakes) {
  uitest::Station station;
  const fs::path file = station.folder() / "Data/Init/updatesetting.ini";
  station.setUpdateSetting("Section1", "Use_Proxy", "1");
  station.setUpdateSetting("Section1", "Proxy_URL", "http://proxy.local");
  {
    CUpdateSettings dialog;
    runtest::onModal([](QWidget* d) {
      auto* port = d->findChild<QLineEdit*>("1283");
      port->clear();
      QTest::keyClicks(port, QStringLiteral("+8 0-"));
      EXPECT_EQ(port->text(), QStringLiteral("80"));
      runtest::press(d, 1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(station.updateSetting("Section1", "Proxy_Port"), "80");
  }
  struct Case {
    const char* url;
    const char* port;
    bool useProxy;
    bool taken;
  } cases[] = {
      {"http://proxy.local", "+80", true, false},
      {"http://proxy.local", "-1", true, false},
      {"http://proxy.local", "8 0", true, false},
      {"http://proxy.local", "0", true, false},
      {"http://proxy.local", "65536", true, false},
      {"http://proxy.local", "99999999999999999999", true, false},
      {"http://proxy.local", "", true, false},
      {"http://proxy.local", "8080", true, true},
      {"http://proxy.local:3128/", "", true, true},
      {"http://proxy.local", "+80", false, true},  // not used, so not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.port + "\" " + c.url + (c.useProxy ? "" : " unused"));
    station.setUpdateSetting("Section1", "Use_Proxy", c.useProxy ? "1" : "0");
    station.setUpdateSetting("Section1", "Proxy_URL", c.url);
    station.setUpdateSetting("Section1", "Proxy_Port", c.port);
    const std::string before = testsupport::readFile(file);
    station.boxes.boxes.clear();
    bool stayedOpen = false;
    CUpdateSettings dialog;
    runtest::onModal([&](QWidget* d) {
      runtest::press(d, 1);
      stayedOpen = d->isVisible();
      if (stayedOpen) runtest::press(d, 2);
    });
    const int result = dialog.DoModal();
    EXPECT_EQ(result, c.taken ? 1 : 2);  // OK, or Cancel after the refusal
    EXPECT_EQ(stayedOpen, !c.taken);
    if (c.taken) {
      EXPECT_TRUE(station.boxes.boxes.empty());
      EXPECT_EQ(station.updateSetting("Section1", "Proxy_Port"), c.port);
      continue;
    }
    EXPECT_EQ(testsupport::readFile(file), before) << "nothing written";
    platform::download::ServerSettings checked;
    checked.useProxy = true;
    checked.proxyUrl = c.url;
    checked.proxyPort = c.port;
    std::string checkText;
    try {
      platform::download::proxyPortNumber(checked);
    } catch (const platform::download::AgentError& e) {
      checkText = e.what();
    }
    EXPECT_NE(checkText.find("Proxy_Port"), std::string::npos) << checkText;
    ASSERT_EQ(station.boxes.boxes.size(), 1u);
    EXPECT_EQ(station.boxes.boxes[0].text.toStdString(), checkText);
  }
}

TEST(UpdateWindow, SettingsFieldsCarryTheirCaptions) {
  uitest::Station station;
  CUpdateSettings dialog;
  runtest::onModal([](QWidget* d) {
    const std::pair<const char*, const char*> captions[] = {{"1260", "Time Cycle:"}, {"1263", "Update Path:"},
                                                            {"1282", "URL"},         {"1283", "Port"},
                                                            {"1284", "User"},        {"1285", "Password"}};
    for (const auto& [id, text] : captions) {
      QWidget* field = d->findChild<QWidget*>(QLatin1String(id));
      ASSERT_NE(field, nullptr) << id;
      QLabel* caption = nullptr;
      for (QLabel* label : d->findChildren<QLabel*>())
        if (label->buddy() == field) caption = label;
      ASSERT_NE(caption, nullptr) << id;
      EXPECT_EQ(caption->text(), QLatin1String(text));
      EXPECT_TRUE(caption->isVisible());
      // Beside the field, not over it.
      EXPECT_FALSE(caption->geometry().intersects(field->geometry())) << id;
      EXPECT_LE(caption->geometry().right(), field->geometry().left()) << id;
    }
    runtest::press(d, 2);
  });
  dialog.DoModal();
}

TEST(UpdateWindow, InfoRowsShowVersionThenLines) {
  struct Case {
    QString text;
    QStringList rows;
  };
  const Case cases[] = {
      {QStringLiteral("Changes:\n- a\n"), {QStringLiteral("Version         7.92"), "Changes:", "- a", ""}},
      {QString(), {QStringLiteral("Version         7.92")}},
  };
  for (const Case& c : cases) {
    CUpdateInfo info;
    info.packageName = QStringLiteral("CPL");
    info.packageVersion = QStringLiteral("7.92");
    info.packageText = c.text;
    QStringList rows;
    runtest::onModal([&](QWidget* d) {
      auto* list = d->findChild<QTreeWidget*>("1274");
      for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
      runtest::press(d, 1);
    });
    info.DoModal();
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace updwin
