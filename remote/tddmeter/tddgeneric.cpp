// The exports of the table's regular shapes: each one remote call under its own name.
#include <string>

#include "legacymodule.h"
#include "tddmeter.h"

#define LEGACY_LIB(Name) tddmeter_##Name
#define LEGACY_WIRE(Name) "tddmeter_" #Name
#include "legacybodies.inc"
#include "tddexports.def"
#undef LEGACY_LIB
#undef LEGACY_WIRE
