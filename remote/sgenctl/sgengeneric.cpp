// The exports of the table's regular shapes: each one remote call under its own name.
#include <string>

#include "legacymodule.h"
#include "sgenctl.h"

#define LEGACY_LIB(Name) sgenctl_##Name
#define LEGACY_WIRE(Name) "sgenctl_" #Name
#include "legacybodies.inc"
#include "sgenexports.def"
#undef LEGACY_LIB
#undef LEGACY_WIRE
