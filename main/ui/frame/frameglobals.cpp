#include "frame/frameglobals.h"

#include <log4cxx/logger.h>

#include <QPagedPaintDevice>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "frame/printers.h"
#include "platform/waits/onewait.h"
#include "reports/printsurface.h"

ModHub* theEngine = nullptr;
std::string g_storedConfigPassword;
CRunTestScript* mainRunPanel = nullptr;
CRunTestScript* compactRunPanel = nullptr;
QPagedPaintDevice* g_printer = nullptr;

namespace {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

constexpr const char* kNotAnswered = "not printed: the print system had not answered when the run was stopped";

// Whether g_printer holds the printer in use (possibly none) rather than waiting for the lookup.
bool printerTaken = false;

// The look-up of the default printer, or a job on a printer, on a thread of its own.
struct PrintErrand {
  platform::waits::Errand done;
  bool lookUp = false;
  // A look-up whose printer is no longer wanted: a printer was set or dropped meanwhile (the
  // window's thread alone uses it).
  bool superseded = false;
  // The look-up's printer (the thread's until done), or the printer the job prints on.
  QPagedPaintDevice* printer = nullptr;
  std::mutex lock;
  bool ended = false;                 // under lock
  bool deletePrinterAtEnd = false;    // under lock: the job's printer was replaced meanwhile
};

// The look-up or job that the window's thread last handed to the print system, until its end has
// been seen there (the window's thread alone uses it).
std::shared_ptr<PrintErrand> underWay;

// On the look-up's thread: the print system's client lists its printers for the default one.
void lookUpDefaultPrinter(PrintErrand& errand) {
  try {
    errand.printer = GetPrinterDC(true, nullptr);
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(logger(), "Printer: the default printer cannot be looked up: " << e.what());
  }
}

// On the job's thread: the file painted and handed to the print system.
void printJob(PrintErrand& errand, const std::string& path, const std::string& documentName) {
  try {
    PrintTextFileOn(errand.printer, path, documentName);
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(logger(), "Printer: " << documentName << " cannot be printed: " << e.what());
  }
}

// The end of an errand on its own thread: a printer replaced while its job ran goes with it.
void endErrand(PrintErrand& errand) {
  bool drop = false;
  {
    std::lock_guard<std::mutex> guard(errand.lock);
    errand.ended = true;
    drop = errand.deletePrinterAtEnd;
  }
  if (drop) delete errand.printer;
  errand.done.finish();
}

// Runs work(errand) on a thread of its own and makes it the errand under way; with no thread to be
// had it runs here.
template <typename Work>
void hand(const std::shared_ptr<PrintErrand>& errand, Work work) {
  underWay = errand;
  try {
    std::thread([errand, work] {
      work(*errand);
      endErrand(*errand);
    }).detach();
  } catch (const std::system_error&) {
    work(*errand);
    endErrand(*errand);
  }
}

// Waits (the one wait: pumped, ended by a Stop or the close) until the print system has ended the
// errand under way, and takes a look-up's printer; false when the wait ended first.
bool waitForThePrintSystem() {
  if (!underWay) return true;
  if (!underWay->done.finished()) {
    platform::waits::Wait wait;
    underWay->done.waitFor(-1, wait);
    if (!underWay->done.finished()) {
      LOG4CXX_WARN(logger(), "Printer: the wait for the print system ended before it answered; "
                                 << (underWay->lookUp ? "its look-up of the default printer" : "the print job")
                                 << " is left to it");
      return false;
    }
  }
  const std::shared_ptr<PrintErrand> ended = std::move(underWay);
  underWay.reset();
  if (ended->lookUp) {
    if (ended->superseded || g_printer != nullptr) {
      delete ended->printer;
    } else {
      g_printer = ended->printer;
      printerTaken = true;
    }
  }
  return true;
}

}  // namespace

std::string printOnPrinterInUse(const std::string& path, const std::string& documentName) {
  if (!waitForThePrintSystem()) return kNotAnswered;
  if (!printerTaken && g_printer == nullptr) {
    auto lookUp = std::make_shared<PrintErrand>();
    lookUp->lookUp = true;
    hand(lookUp, [](PrintErrand& errand) { lookUpDefaultPrinter(errand); });
    if (!waitForThePrintSystem()) return kNotAnswered;
  }
  printerTaken = true;
  if (g_printer == nullptr) return std::string();
  auto job = std::make_shared<PrintErrand>();
  job->printer = g_printer;
  hand(job, [path, documentName](PrintErrand& errand) { printJob(errand, path, documentName); });
  if (!waitForThePrintSystem()) return kNotAnswered;
  return std::string();
}

void setPrinterInUse(QPagedPaintDevice* printer) {
  QPagedPaintDevice* replaced = g_printer;
  g_printer = printer;
  printerTaken = true;
  if (underWay && underWay->lookUp) underWay->superseded = true;
  if (replaced == nullptr || replaced == printer) return;
  if (underWay && !underWay->lookUp && underWay->printer == replaced) {
    std::lock_guard<std::mutex> guard(underWay->lock);
    if (!underWay->ended) {
      underWay->deletePrinterAtEnd = true;  // the job still prints on it
      return;
    }
  }
  delete replaced;
}

void resetPrinterInUse() {
  setPrinterInUse(nullptr);
  printerTaken = false;
}
