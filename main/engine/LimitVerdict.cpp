#include <cmath>

#include "CommonTechnology.h"
#include "RunController.h"
#include "RunDataNames.h"

std::string CheckLimit(double value, double lower, double upper, const std::string& mode, CommonTechnology* common) {
  bool fail;
  if (mode == "<>")
    fail = value < lower || value > upper;
  else if (mode == ">")
    fail = value < lower;
  else if (mode == "<")
    fail = value > upper;
  else
    return std::string();
  // A value that could not be measured (NaN) compares false with every limit: it fails instead.
  if (std::isnan(value)) fail = true;
  if (fail && common != nullptr) ++rundatanames::failCount(*common);
  return fail ? "FAIL" : "PASS";
}
