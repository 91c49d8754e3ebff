#pragma once
// sgenctl: the client library of the T790's signal generator plug-in. Every export returns a result
// code; nearly every one is one request of the text protocol to the test set and its reply.
#include <cstdint>

// A boolean held in 32 bits (-1 on, 0 off; any other value is on and travels as it is).
typedef int32_t LegacyFlag;

#define LEGACY_LIB(Name) sgenctl_##Name
#include "legacyprototypes.inc"
#include "sgenexports.def"
#undef LEGACY_LIB
