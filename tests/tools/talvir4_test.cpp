#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <filesystem>

#include "platform/process/process.h"
#include "tests/support/envscope.h"
#include "tests/support/tempdir.h"
#include "tools/talvir4/splash.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EnvScope;
using testsupport::TempDir;

QApplication& application() {
  static int argc = 1;
  static char name[] = "talvir4_tests";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display needed
  static QApplication app(argc, argv);
  return app;
}

// Runs the splash until it closes or limitMs pass; the elapsed milliseconds, -1 when it stayed open.
qint64 runUntilClosed(talvir4::Splash& splash, int limitMs) {
  QEventLoop loop;
  bool closed = false;
  splash.onClosed = [&] {
    closed = true;
    loop.quit();
  };
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  splash.show();
  loop.exec();
  return closed ? clock.elapsed() : -1;
}

TEST(Talvir4, RegionCutsAwayTheKeyColourRuns) {
  QImage image(6, 3, QImage::Format_RGB32);
  image.fill(qRgb(10, 20, 30));
  image.setPixel(0, 0, qRgb(245, 20, 30));  // key: red inverted -> (10, 20, 30)
  QPainter(&image).fillRect(QRect(2, 1, 4, 1), qRgb(200, 0, 0));
  image.setPixel(1, 2, qRgb(1, 2, 3));
  image.setPixel(4, 2, qRgb(1, 2, 3));
  const QRegion region = talvir4::makeRegion(image);
  QRegion expected(0, 0, 1, 1);
  expected += QRect(2, 1, 4, 1);  // a run touching the right edge ends there
  expected += QRect(1, 2, 1, 1);
  expected += QRect(4, 2, 1, 1);
  EXPECT_EQ(region, expected);

  // Without any pixel of the key colour the window is the whole picture.
  QImage plain(5, 4, QImage::Format_RGB32);
  plain.fill(qRgb(0, 0, 0));
  EXPECT_EQ(talvir4::makeRegion(plain), QRegion(0, 0, 5, 4));
}

TEST(Talvir4, StartsTheMainProgramOfItsOwnFolderAndClosesWhenItRuns) {
  application();
  TempDir dir;
  const fs::path folder = dir.path() / "prog";
  fs::create_directories(folder);
  fs::copy_file(STUB_PATH, folder / "Talvir3");
  fs::permissions(folder / "Talvir3", fs::perms::owner_all);
  // A program of the same name in the current folder must not be the one started.
  fs::copy_file(STUB_PATH, dir.path() / "Talvir3");
  ASSERT_EQ(::mkfifo((folder / "started.fifo").c_str(), 0600), 0);
  const int fifo = ::open((folder / "started.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  EnvScope stay("TALVIR_STUB_STAY", "1");
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());

  talvir4::Splash splash(talvir4::splashPicture(), folder.string(), "Talvir3", 20000, 20000);
  const qint64 elapsed = runUntilClosed(splash, 30000);
  fs::current_path(previous);
  EXPECT_TRUE(splash.started());
  EXPECT_GE(elapsed, 0) << "the splash stayed open";
  EXPECT_LT(elapsed, 20000) << "closed by the limit, not by the running program";
  pollfd p{fifo, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 20000), 1);
  char buffer[512];
  const ssize_t n = ::read(fifo, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), (folder / "Talvir3").string() + "\n");
  ::close(fifo);
  for (const auto& process : platform::process::listProcesses())
    if (process.path == (folder / "Talvir3").string()) {
      EXPECT_EQ(platform::process::terminate(process.pid), platform::process::TerminateResult::Ended);
    }
}

TEST(Talvir4, ClosesAtTheLimitWhenTheProgramIsMissing) {
  application();
  TempDir dir;
  talvir4::Splash splash(talvir4::splashPicture(), dir.path().string(), "TalvirNoSuchProgram", 60000, 600);
  const qint64 elapsed = runUntilClosed(splash, 30000);
  EXPECT_FALSE(splash.started());
  EXPECT_GE(elapsed, 600);
  EXPECT_LT(elapsed, 30000);
}

}  // namespace
