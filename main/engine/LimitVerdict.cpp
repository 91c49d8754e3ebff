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
  if (fail && common != nullptr) ++rundatanames::failCount(*common);
  return fail ? "FAIL" : "PASS";
}
