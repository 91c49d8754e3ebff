// The family's GSM and GPRS interface operations, generated from TechnologyOps.h: a refused one runs
// its refusal row; every other runs its routine (Routines650.h) inside its wrap form.
#include <cstring>

#include "Routines650.h"

#define M650_ARGS_A args, results
#define M650_ARGS_B arg, results
#define M650_ARGS_C results
#define M650_ARGS_D arg
#define M650_ARGS_F text
#define M650_ARGS_G arg
#define M650_ARGS_H value, results
#define M650_ARGS_J arg, value, results
#define M650_ARGS_K args, results, more, handle
#define M650_ARGS_L args, value, results
#define M650_ARGS_N args, results
#define M650_ARGS_O value
#define M650_ARGS_P a, b, c, results

namespace {

// The wrap forms of the family's operations: the transport check and connect_ for every operation,
// except the world handover (no connect_) and the two that do nothing.
WrapForm wrapForm650(const char* operation) {
  if (std::strcmp(operation, "GSM_Worldhandover") == 0) return WrapForm::CheckCatch;
  if (std::strcmp(operation, "GSM_Attach") == 0 || std::strcmp(operation, "GSM_SendSmsAfterTest") == 0)
    return WrapForm::Nothing;
  return WrapForm::Full;
}

}  // namespace

#define MT650_CALL_ARGS(pattern) MT650_CALL_ARGS_I(M650_ARGS_##pattern)
#define MT650_CALL_ARGS_I(...) __VA_OPT__(, ) __VA_ARGS__
#define MT650_DEFINE_OP(name, pattern)                                              \
  TECH_RESULT_##pattern MT650::name TECH_PARAMS_##pattern {                         \
    if (const CommonRefusal* refusal = refusalOf(#name)) {                          \
      refuse(*refusal);                                                             \
      return TECH_RESULT_##pattern();                                               \
    }                                                                               \
    return MT610_WRAP(                                                              \
        wrapForm650(#name), #name, [&]() -> TECH_RESULT_##pattern {                 \
          return static_cast<TECH_RESULT_##pattern>(                                \
              Routine650<Op650::name>::run(*this, #name MT650_CALL_ARGS(pattern))); \
        });                                                                         \
  }

TECHNOLOGY_OPS_GSM(MT650_DEFINE_OP)
TECHNOLOGY_OPS_GPRS(MT650_DEFINE_OP)
