// The operations this version of the module does not have yet.
#include "MT610.h"

// Each of them throws ProductModuleException 10101 "<operation> is not available in this version
// of the T610 module" (notBuilt) once its wrap form has run. Building one of them means taking it
// off this table; the driver tests hold the table to exactly the operations that report themselves.
const std::vector<std::string>& notAvailableOperations() {
  static const std::vector<std::string> names = {
      // AMPS
      // routines of those technologies that the driver core calls
  };
  return names;
}
