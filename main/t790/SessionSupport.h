#pragma once
// Helpers the session's source files share.
#include <log4cxx/logger.h>

#include <cstdint>
#include <exception>

#include "BasicException.h"

namespace t790::support {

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
