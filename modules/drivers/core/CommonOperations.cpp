// The COMMON operations whose routines belong to the script commands, limits, settings, power
// supply, audio and phone-database parts of the driver, which are still to come. Each keeps the
// wrap form of its operation, so the transport check and the failure handling already hold, and
// then reports that the routine is not available.
#include "DriverCore.h"

#define MT610_NOT_BUILT(op) MT610_WRAP(wrapFormOf(op), op, [&] { notBuilt(op); })

void DriverCore::COMMON_rem(std::string) {}
