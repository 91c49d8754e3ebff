#pragma once
// Helpers the session's source files share.
#include <log4cxx/logger.h>

#include <cstdint>
#include <exception>
#include <optional>

#include "BasicException.h"
#include "RunController.h"
#include "platform/waits/onewait.h"

namespace t790::support {

// While one lives, the T790 is reset (the phone's detach, the cell's delete): its calls wait for
// their answers at their own time-outs, which a Stop neither ends nor shortens, or the phone stays
// attached and the cell up. After a Stop the run panel says that the reset waits, and a second
// Stop or the window's close ends it.
class T790Reset {
 public:
  explicit T790Reset(RunController& run) {
    if (run.state.userBreakRequested == 1) afterStop_.emplace(run);
  }

 private:
  platform::waits::ResetScope waits_;
  std::optional<RunController::ResetUnderWay> afterStop_;
};

// The main window's logger.
inline log4cxx::LoggerPtr menueLogger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

// A value length the T790 reports is used only within these bounds (a buffer of the length and its
// terminator is made for it).
inline bool usableLength(int32_t length) { return length >= 0 && length < 65536; }

// Inside a catch block: throws the product-module exception (by pointer) for what was caught,
// code 10100 for a standard exception and 10101 for anything else.
[[noreturn]] inline void rethrowAsProductModuleError() {
  auto* error = new ProductModuleException;
  try {
    throw;
  } catch (const std::exception& e) {
    error->code = PM_ERR_STD_EXCEPTION;
    error->text = e.what();
  } catch (...) {
    error->code = PM_ERR_UNKNOWN_EXCEPTION;
  }
  throw error;
}

}  // namespace t790::support
