#pragma once
// The simulated T790's view of bsewire's exports (see signaturetable.h for the kinds).
#include "signaturetable.h"

namespace t790sim::bsewire {

const SignatureTable& signatures();

}  // namespace t790sim::bsewire
