// Routines still to come: each reports itself as not available.
#include "MT640.h"
