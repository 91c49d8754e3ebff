#include <QApplication>

#include "platform/fs/programfolder.h"
#include "tools/talvir4/splash.h"

// Talvir4: shows the splash, starts the main program of its own folder and ends when it runs.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  talvir4::Splash splash(talvir4::splashPicture(), platform::programFolderText());
  QGuiApplication::restoreOverrideCursor();
  splash.show();
  splash.activateWindow();
  return app.exec();
}
