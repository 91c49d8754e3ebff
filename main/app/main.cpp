// Talvir3, the main program of the test station.
#include <QApplication>

#include "frame/menueapp.h"

// Module objects and their libraries live until the process ends by design.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:getInstance\n"
         "leak:ModHub::loadProductModules\n"
         "leak:ModHub::loadTransportModules\n";
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  CMenueApp theApp;
  theApp.InitInstance();
  return 0;
}
