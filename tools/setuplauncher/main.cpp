#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cstdlib>
#include <fstream>

#include "platform/fs/programfolder.h"
#include "platform/profile/inplacefile.h"
#include "services/appmessages.h"
#include "services/settingsfiles.h"
#include "tools/setuplauncher/launcher.h"

namespace {

// The password the update archives are made with: the update's own setting.
const UpdateSettingKey kArchivePassword{"UpdateServer", "ArchivePassword", "morvanq", 200};

// Every box and question of an unattended run (TALVIR_INSTALL_BOX_FILE names a file) is appended
// to that file instead of being shown, and a question is answered Yes: nobody is there to close a
// box, and the run must still end and start the main program.
std::string unattendedBoxFile() {
  const char* file = std::getenv("TALVIR_INSTALL_BOX_FILE");
  return file ? file : "";
}

class Dialog : public QDialog, public setuplauncher::LauncherUi {
 public:
  Dialog() : boxFile_(unattendedBoxFile()) {
    setWindowTitle("Installing...");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    resize(390, 50);
  }
  void stopBox(const std::string& text) override {
    if (record(text)) return;
    QMessageBox::critical(this, "Installing...", QString::fromStdString(text));
  }
  bool askYesNo(const std::string& text) override {
    if (record(text)) return true;
    return QMessageBox::critical(this, "Installing...", QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  void showDialog() override { show(); }
  void caption(const std::string& text) override { setWindowTitle(QString::fromStdString(text)); }
  void progress(int done, int total) override {
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(std::min(done, std::max(total, 1)));
  }
  void pump() override { QCoreApplication::processEvents(); }

 private:
  // True when the run is unattended and the text went to the box file.
  bool record(const std::string& text) const {
    if (boxFile_.empty()) return false;
    platform::FileWriteStream(boxFile_, std::ios::app | std::ios::binary) << text << '\n';
    return true;
  }

  std::string boxFile_;
  QProgressBar* bar_;
};

}  // namespace

// setuplauncher UPDATEFILE (staged as "Install.exe"): installs the update and ends.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Dialog dialog;
  setAppMessageHook([&dialog](const std::string& text, AppMessageKind) { dialog.stopBox(text); });
  std::vector<std::string> arguments(argv + 1, argv + argc);
  setuplauncher::Launcher launcher(dialog, platform::programFolderText(), GetUpdateSetting(kArchivePassword));
  launcher.run(setuplauncher::updateFileArgument(arguments));
  return 0;
}
