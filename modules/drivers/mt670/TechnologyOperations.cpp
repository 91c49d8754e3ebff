// The TETRA interface operations, generated from TechnologyOps.h: each runs its routine
// (Routines670.h) inside its wrap form (transport check, connect_, error records).
#include <cstring>

#include "Routines670.h"

namespace {

// The system step and the paging and BER measurements convert their arguments before they check
// the transport (their routines check and connect); automatic coupling checks the transport but
// connects only for the TETRA network; every other operation checks and connects first.
WrapForm wrapForm670(const char* operation) {
  for (const char* name : {"TETRA_systemType", "TETRA_pagingSensitivity", "TETRA_ber"})
    if (std::strcmp(operation, name) == 0) return WrapForm::CatchOnly;
  if (std::strcmp(operation, "TETRA_CouplingAuto") == 0) return WrapForm::CheckCatch;
  return WrapForm::Full;
}

}  // namespace

#define M670_ARGS_A args, results
#define M670_ARGS_B arg, results
#define M670_ARGS_C results
#define M670_ARGS_D arg
#define M670_ARGS_J arg, value, results
#define M670_ARGS_N args, results
#define M670_ARGS_Q arg, value

#define MT670_CALL_ARGS(pattern) MT670_CALL_ARGS_I(M670_ARGS_##pattern)
#define MT670_CALL_ARGS_I(...) __VA_OPT__(, ) __VA_ARGS__
#define MT670_DEFINE_OP(name, pattern)                                              \
  TECH_RESULT_##pattern MT670::name TECH_PARAMS_##pattern {                         \
    return MT610_WRAP(                                                              \
        wrapForm670(#name), #name, [&]() -> TECH_RESULT_##pattern {                 \
          return static_cast<TECH_RESULT_##pattern>(                                \
              Routine670<Op670::name>::run(*this, #name MT670_CALL_ARGS(pattern))); \
        });                                                                         \
  }

TECHNOLOGY_OPS_TETRA(MT670_DEFINE_OP)
