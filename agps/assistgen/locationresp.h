#pragma once
// The content of a Provide Location Response element from a fix, and the 5-bit uncertainty code of
// a deviation; both throw agps::BitConversionError for a value that does not fit its field.
#include <string>

#include "bitstrings.h"

namespace assistgen {

// The uncertainty code of a deviation x (m): 1 m gives 2, 1.5 m 3, 2 m 4, 12288 m 29; above
// 12288 m 31.
int uncertaintyCode(double x);

struct LocationFix {
  double time = 0;  // Generate time (s)
  double lat = 0, lon = 0, height = 0;
  double angle = 0, parallel = 0, perpendicular = 0, vertical = 0;
  bool baseStations = false;  // any base-station record took part
  bool velocityIncluded = false;
  double heading = 0, horizontalSpeed = 0, verticalSpeed = 0;
  bool clockIncluded = false;
  double clockTimeAfterSolve = 0, clockTimeAtFix = 0;  // time into scenario (s)
  bool heightIncluded = false;
};

std::string encodeLocationResponse(const LocationFix& fix);

}  // namespace assistgen
