#pragma once

#include <log4cxx/logger.h>

// The "Menue" logger: the engine's record of what the run and its steps did.
log4cxx::LoggerPtr menueLogger();
