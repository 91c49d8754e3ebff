// The box that tells a log file that cannot be written or opened, as Talvir3 sets it up: a
// failure told while it is up stacks no second box on the one the technician has not closed.
// Another log file's failure is shown once that box is closed; the same text again is not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/boxservice.h"
#include "frame/menueapp.h"
#include "logsetup.h"
#include "tests/support/tempdir.h"

namespace {

// Boxes that, like a modal box, run the window's events while they are up.
class ModalBoxes : public BoxService {
 public:
  int messageBox(QWidget*, const QString& text, const QString&, unsigned) override {
    shown.push_back(text.toStdString());
    mostUp = std::max(mostUp, ++up);
    if (whileUp) std::exchange(whileUp, nullptr)();
    QCoreApplication::processEvents();
    --up;
    return win::IDOK;
  }
  QString pickFile(QWidget*, const FilePickRequest&) override { return {}; }
  QString pickFolder(QWidget*, const QString&, const QString&) override { return {}; }

  std::vector<std::string> shown;
  int up = 0;
  int mostUp = 0;
  std::function<void()> whileUp;
};

TEST(LogFailureBox, AFailureToldWhileTheBoxIsUpWaitsForItToClose) {
  testsupport::TempDir folder;
  testsupport::ProgramFolderScope programFolder(folder.path());
  const logsetup::FailureHook before = logsetup::setFailureHook(nullptr);
  CMenueApp::configureLogging();
  const logsetup::FailureHook tell = logsetup::setFailureHook(before);
  ASSERT_TRUE(tell);
  ModalBoxes boxes;
  BoxServiceScope scope(boxes);

  const std::string first = "The log file /station/log.txt cannot be written (No space left on device).";
  const std::string second = "The log file /station/Logs/serial.txt cannot be written (No space left on device).";
  boxes.whileUp = [&] {
    tell(second);
    tell(first);
    tell(second);
  };
  tell(first);
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{first, second}));
  EXPECT_EQ(boxes.mostUp, 1);

  // With no box up, a failure told again is shown again.
  tell(first);
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{first, second, first}));
  EXPECT_EQ(boxes.mostUp, 1);
}

}  // namespace
