#pragma once
#include <string>
#include <string_view>
#include <vector>

class CommonTechnology;

// The table from the end-of-run print program's variable names to the shared run data of
// CommonTechnology, built from the same declaration as the class (RunData.def). Names with '$' keep
// it here ("Imei$", "reason_code$"); the C++ members drop it (Imei, failureCodes).
namespace rundata {

enum class Kind { Bool, Int, Int64, Float, Double, Text, TextList };

struct Field {
  const char* printName;  // as the print program writes it
  const char* member;     // the C++ member
  Kind kind;
  int rows;                             // 0: a single value; otherwise the number of elements of the first index
  int cols;                             // 0: one index; otherwise the number of elements of the second index
  int indexDivisor;                     // the print program's index divided by this is the element (10 for the
                                        // spectrum limits, indexed by the offset in kHz)
  void* (*address)(CommonTechnology&);  // the first element; null when the name has no value now
  const char* indexedAlias;             // a scalar that, read with an index, reads this array instead
                                        // (Start_measurement_time(iTest) reads testStartTimes); else null
};

// The hsdpaThroughputLimits pair (0-7) of an HSDPA category (1-2 -> 0, 3-4 -> 1, 5-6 -> 2, 7-8 -> 3,
// 9 -> 4 ... 12 -> 7); -1 for any other category.
int hsdpaThroughputPair(int category);

// Every named member in declaration order, pairs as their two members, plus the print program's
// computed names (Li_HSDPA_THROUGHPUT_L/_H: the pair of the current UeCategory).
const std::vector<Field>& fields();

// The field of a print name, compared without regard to case; null when there is none.
const Field* find(std::string_view printName);

// Element access by the print program's indexes (-1 where the name is written without one). A
// number field reads as double (bool 1.0/0.0); writing an int truncates toward zero. False when the
// field is not of that kind, an index is missing, superfluous or outside the member.
bool getNumber(CommonTechnology& data, const Field& field, double& value, int i = -1, int j = -1);
bool setNumber(CommonTechnology& data, const Field& field, double value, int i = -1, int j = -1);
bool getText(CommonTechnology& data, const Field& field, std::string& value, int i = -1);
bool setText(CommonTechnology& data, const Field& field, const std::string& value, int i = -1);

}  // namespace rundata
