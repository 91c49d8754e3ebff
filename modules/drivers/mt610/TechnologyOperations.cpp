// The 213 technology interface operations, generated from TechnologyOps.h: each runs its routine
// (TechnologyRoutines.h) inside the wrap form of the operation.
#include "TechnologyOperationArgs.h"
#include "TechnologyRoutines.h"

// The name serves as the member name, the TechOp slot and the operation text, while the pattern
// picks the result type, parameters and call arguments. No comma stands before TECH_CALL_ARGS, so
// its expansion has to bring its own.
#define MT610_DEFINE_OP(name, pattern)                                               \
  TECH_RESULT_##pattern MT610::name TECH_PARAMS_##pattern {                          \
    return MT610_WRAP(                                                               \
        wrapFormOf(#name), #name, [&]() -> TECH_RESULT_##pattern {                   \
          return static_cast<TECH_RESULT_##pattern>(                                 \
              TechRoutine<TechOp::name>::run(*this, #name TECH_CALL_ARGS(pattern))); \
        });                                                                          \
  }

// An entry in one of these lists yields both an enum value and a definition here.
TECHNOLOGY_OPS_GSM(MT610_DEFINE_OP)
TECHNOLOGY_OPS_GPRS(MT610_DEFINE_OP)
TECHNOLOGY_OPS_EDGE(MT610_DEFINE_OP)
TECHNOLOGY_OPS_WCDMA(MT610_DEFINE_OP)
TECHNOLOGY_OPS_CDMA(MT610_DEFINE_OP)
TECHNOLOGY_OPS_EVDO(MT610_DEFINE_OP)
TECHNOLOGY_OPS_AMPS(MT610_DEFINE_OP)
TECHNOLOGY_OPS_TDSCDMA(MT610_DEFINE_OP)
