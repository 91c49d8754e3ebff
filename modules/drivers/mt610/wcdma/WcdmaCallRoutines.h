#pragma once
// The WCDMA operations that set up and release calls and loopbacks (WcdmaCalls.cpp) and hand the
// connection over to GSM (WcdmaHandover.cpp), and what their routines share.
#include <string>
#include <vector>

#include "MT610.h"
#include "TechnologyRoutines.h"

namespace wcdmacalls {

// The dialled-number check of a call by the UE: the quoted number of the answer, with "A" read as
// '*' and "B" as '#', goes to Dialed_no and is compared with expected_no; the "Dialed No." line
// reports it, a difference counts as a failure ("3-0,"). Returns "PASS" or "FAIL".
std::string reportDialledNumber(MT610& m, const std::string& answer);

}  // namespace wcdmacalls

#define MT610_WCDMA_CALL_ROUTINE(op, ...)                          \
  template <>                                                      \
  struct TechRoutine<TechOp::op> {                                 \
    static void run(MT610& m, const char* operation, __VA_ARGS__); \
  };
MT610_WCDMA_CALL_ROUTINE(WCDMA_CallByNb, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_CALL_ROUTINE(WCDMA_CallByUe, std::vector<std::string>& args, std::vector<std::string>& results)
MT610_WCDMA_CALL_ROUTINE(WCDMA_TermByNb, std::string& arg)
MT610_WCDMA_CALL_ROUTINE(WCDMA_WcdmaHandoverToGsm, std::vector<std::string>& args, std::vector<std::string>& results)
#undef MT610_WCDMA_CALL_ROUTINE
