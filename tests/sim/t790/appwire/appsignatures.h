#pragma once
// The simulated T790's view of appwire's exports (see signaturetable.h for the kinds).
#include "signaturetable.h"

namespace t790sim::appwire {

const SignatureTable& signatures();

}  // namespace t790sim::appwire
