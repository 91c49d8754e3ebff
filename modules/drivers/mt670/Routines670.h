#pragma once
// The routines behind the TETRA interface operations. Every operation has a slot,
// Routine670<Op670::name>, which its routine specialises with
// static run(MT670&, const char* operation, arguments...); the slot itself is only declared, so an
// operation without a routine does not compile.
#include <string>
#include <vector>

#include "MT670.h"

using vs = std::vector<std::string>;

enum class Op670 {
#define MT670_OP_ENUM(name, pattern) name,
  TECHNOLOGY_OPS_TETRA(MT670_OP_ENUM)
#undef MT670_OP_ENUM
};

template <Op670 op>
struct Routine670;

#define MT670_ROUTINE(op, ...)                                       \
  template <>                                                        \
  struct Routine670<Op670::op> {                                     \
    static void run(MT670& m, const char* operation, ##__VA_ARGS__); \
  };

MT670_ROUTINE(TETRA_configCh, vs& args, vs& results)
MT670_ROUTINE(TETRA_configBsLevel, vs& args, vs& results)
MT670_ROUTINE(TETRA_systemType, vs& args, vs& results)
MT670_ROUTINE(TETRA_getSystemSetup, std::string& arg)
MT670_ROUTINE(TETRA_callByBs, vs& args, vs& results)
MT670_ROUTINE(TETRA_callByMs, vs& args, vs& results)
MT670_ROUTINE(TETRA_releaseByBs, vs& results)
MT670_ROUTINE(TETRA_releaseByMs, vs& results)
MT670_ROUTINE(TETRA_CouplingAuto, std::string& arg, vs& results)
MT670_ROUTINE(TETRA_TxAll, std::string& arg, int mask, vs& results)
MT670_ROUTINE(TETRA_pagingSensitivity, vs& args, vs& results)
MT670_ROUTINE(TETRA_ber, vs& args, vs& results)
MT670_ROUTINE(TETRA_Audio, vs& args, vs& results)
#undef MT670_ROUTINE

template <>
struct Routine670<Op670::CPL_Tetra_meas> {
  static bool run(MT670& m, const char* operation, std::string& band, unsigned char positionFinder);
};
