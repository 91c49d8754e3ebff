#pragma once
#include <log4cxx/logger.h>

#include <string>
#include <vector>

#include "frame/outside.h"

class CMenueDlg;

// The application object of Talvir3: it creates the module registry, configures logging and runs
// the main window modally; the program ends when the main window has closed.
class CMenueApp {
 public:
  // Configures logging, then creates the module registry (which loads every product and transport
  // module) as theEngine.
  CMenueApp();
  ~CMenueApp();
  CMenueApp(const CMenueApp&) = delete;
  CMenueApp& operator=(const CMenueApp&) = delete;

  // The start sequence, the main window until it closes, then the registry is deleted. Always
  // returns false (0). The command line is not read.
  bool InitInstance(FrameParts parts = FrameParts::thisBuild());

  // Configures log4cxx from the program folder's "logging.properties"; an appender's relative file
  // name counts from the program folder. Without the file logging stays as it is. A log file that
  // cannot be written or opened never ends the program: its records are dropped, a box tells it
  // once while it lasts (one box up at a time), and logging resumes when the file can be written
  // again.
  static void configureLogging();

  // Told in a box once the window's events run (after any box up before it has closed) and logged:
  // what the start found that the technician must know of.
  static void tellAtStart(const std::string& text);

  std::vector<std::string>* m_pProductList = nullptr;
  std::vector<std::string>* m_pTransportList = nullptr;
  log4cxx::LoggerPtr m_logger;
  // The main window while it runs; null before and after.
  CMenueDlg* m_pMainWnd = nullptr;
};
