// The 213 technology interface operations, generated from TechnologyOps.h: each runs its routine
// (TechnologyRoutines.h) inside the wrap form of the operation.
#include "TechnologyRoutines.h"

#define TECH_ARGS_A args, results
#define TECH_ARGS_B arg, results
#define TECH_ARGS_C results
#define TECH_ARGS_D arg
#define TECH_ARGS_E arg, args, results
#define TECH_ARGS_F text
#define TECH_ARGS_G arg
#define TECH_ARGS_H value, results
#define TECH_ARGS_I args, arg, results
#define TECH_ARGS_J arg, value, results
#define TECH_ARGS_K args, results, more, handle
#define TECH_ARGS_L args, value, results
#define TECH_ARGS_M
#define TECH_ARGS_N args, results
#define TECH_ARGS_O value
#define TECH_ARGS_P a, b, c, results
#define TECH_ARGS_Q arg, value
#define TECH_ARGS_R port, flag, args, results
#define TECH_ARGS_S port, flag

// An operation with no arguments passes none to its routine.
#define MT610_CALL_ARGS(pattern) MT610_CALL_ARGS_I(TECH_ARGS_##pattern)
#define MT610_CALL_ARGS_I(...) __VA_OPT__(, ) __VA_ARGS__
#define MT610_DEFINE_OP(name, pattern)                                                \
  TECH_RESULT_##pattern MT610::name TECH_PARAMS_##pattern {                           \
    return MT610_WRAP(                                                                \
        wrapFormOf(#name), #name, [&]() -> TECH_RESULT_##pattern {                    \
          if (isNotAvailable(#name)) notBuilt(#name);                                 \
          return static_cast<TECH_RESULT_##pattern>(                                  \
              TechRoutine<TechOp::name>::run(*this, #name MT610_CALL_ARGS(pattern))); \
        });                                                                           \
  }

TECHNOLOGY_OPS_GSM(MT610_DEFINE_OP)
TECHNOLOGY_OPS_GPRS(MT610_DEFINE_OP)
TECHNOLOGY_OPS_EDGE(MT610_DEFINE_OP)
TECHNOLOGY_OPS_WCDMA(MT610_DEFINE_OP)
TECHNOLOGY_OPS_CDMA(MT610_DEFINE_OP)
TECHNOLOGY_OPS_EVDO(MT610_DEFINE_OP)
TECHNOLOGY_OPS_AMPS(MT610_DEFINE_OP)
TECHNOLOGY_OPS_TDSCDMA(MT610_DEFINE_OP)
