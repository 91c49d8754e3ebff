// The T640's CDMA and AMPS interface operations, generated from TechnologyOps.h: each runs its
// routine (T640Routines.h) inside the wrap form of the operation; one the profile lists as not
// available throws before its routine.
#include "T640Routines.h"
#include "TechnologyOperationArgs.h"

#define MT640_DEFINE_OP(name, pattern)                                               \
  TECH_RESULT_##pattern MT640::name TECH_PARAMS_##pattern {                          \
    return MT610_WRAP(                                                               \
        wrapFormOf(#name), #name, [&]() -> TECH_RESULT_##pattern {                   \
          return static_cast<TECH_RESULT_##pattern>(                                 \
              T640Routine<T640Op::name>::run(*this, #name TECH_CALL_ARGS(pattern))); \
        });                                                                          \
  }

TECHNOLOGY_OPS_CDMA(MT640_DEFINE_OP)
TECHNOLOGY_OPS_AMPS(MT640_DEFINE_OP)
