#pragma once
// tddmeter: the client library of the T790's LTE TDD uplink analyser. Every export returns a result
// code (0 success, 1 and 2 warnings, negative errors); nearly every one is one request of the text
// protocol to the test set and its reply.
#include <cstdint>

// A boolean held in 32 bits (-1 on, 0 off; any other value is on and travels as it is).
typedef int32_t LegacyFlag;
// Called on the callback server's thread when the test set announces new results.
typedef void (*ResultsAvailableHandler)(int32_t userValue);

#define LEGACY_LIB(Name) tddmeter_##Name
#include "legacyprototypes.inc"
#include "tddexports.def"
#undef LEGACY_LIB
