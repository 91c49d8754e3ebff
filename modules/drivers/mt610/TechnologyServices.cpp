// Routines of the CDMA and EV-DO command sets that the family's other technologies call.
// Those whose technology is still to come report themselves as not available.
#include "MT610.h"

void MT610::evdoCloseSession(std::string, vs&) { notBuilt("evdoCloseSession"); }
