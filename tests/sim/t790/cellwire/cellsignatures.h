#pragma once
// The simulated T790's view of cellwire's exports (see signaturetable.h for the kinds).
#include "signaturetable.h"

namespace t790sim::cellwire {

const SignatureTable& signatures();

}  // namespace t790sim::cellwire
