// Talvir3, the main program of the test station.
#include <QApplication>
#include <iostream>
#include <string>
#include <system_error>

#include "agps/common/gpsproxymain.h"
#include "common/dialogunits.h"
#include "frame/menueapp.h"
#include "platform/fs/folderlock.h"
#include "platform/fs/programfolder.h"

// Module objects and their libraries live until the process ends by design.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:ProductModule::operator new\n"
         "leak:TransportInterface::operator new\n";
}

int main(int argc, char** argv) {
  // The station starts the program in its own folder, and the print program's relative paths
  // ("Results\...") count from there: do the same wherever the program was started from.
  std::error_code ignored;
  std::filesystem::current_path(platform::programFolder(), ignored);
  // Held until the process ends, so that nothing replaces the program folder's files under the
  // running program; a folder that cannot be locked does not keep the program from starting, and
  // the technician is told.
  std::string unlocked;
  const platform::FolderLock hold = platform::FolderLock::holdWhileRunning(platform::programFolder(), &unlocked);
  const std::string unheld = "Talvir3 runs without the lock of its program folder (" + unlocked +
                             "): nothing keeps the folder's programs and libraries from being replaced while it runs.";
  if (!hold.held()) std::cerr << unheld << "\n";
  // The GPS interface proxy and its protocol libraries load with the first A-GPS start.
  com::RegisterServerLibrary(agps::CLSID_GpsProxyMain, "libgpsproxy.so");
  QApplication application(argc, argv);
  useDialogFont();
  CMenueApp theApp;
  if (!hold.held()) CMenueApp::tellAtStart(unheld);
  theApp.InitInstance();
  return 0;
}
