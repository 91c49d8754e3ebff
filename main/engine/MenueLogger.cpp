/*
 * Looks the logger up on the first call and reuses it.
 */
#include "MenueLogger.h"

log4cxx::LoggerPtr menueLogger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}
