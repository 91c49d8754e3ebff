// Routines of the CDMA and EV-DO command sets that the family's other technologies call and whose
// technology is still to come report themselves as not available here; at present there are none.
#include "MT610.h"
