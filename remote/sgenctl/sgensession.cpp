// sgenctl's session exports. The test set's calls on its callback server are all refused with -8:
// sgenctl offers no callbacks.
#include <string>

#include "legacymodule.h"
#include "legacysession.h"
#include "sgenctl.h"

namespace sgensession {

std::string rejectServerCall(const std::string& request) { return legacyRejectedAnswer(request); }

const LegacyLibrary kSgenctl{"sgenctl_", 6020, 6021, rejectServerCall, true};

}  // namespace sgensession

#define LEGACY_LIB(Name) sgenctl_##Name
#define LEGACY_LIBRARY sgensession::kSgenctl
#include "legacysessionexports.inc"
#undef LEGACY_LIB
#undef LEGACY_LIBRARY
