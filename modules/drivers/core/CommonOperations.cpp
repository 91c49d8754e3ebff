// COMMON operations with no routine of their own in the driver core.
#include "DriverCore.h"

void DriverCore::COMMON_rem(std::string) {}
