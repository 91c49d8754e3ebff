#pragma once
// The routines behind the technology interface operations. Every operation has a slot,
// TechRoutine<TechOp::name>, which its routine specialises with
// static run(MT610&, const char* operation, arguments...); the slot itself is only declared, so an
// operation without a routine does not compile.
#include <string>
#include <vector>

#include "MT610.h"

enum class TechOp {
#define MT610_TECH_ENUM(name, pattern) name,
  TECHNOLOGY_OPS_GSM(MT610_TECH_ENUM) TECHNOLOGY_OPS_GPRS(MT610_TECH_ENUM) TECHNOLOGY_OPS_EDGE(MT610_TECH_ENUM)
      TECHNOLOGY_OPS_WCDMA(MT610_TECH_ENUM) TECHNOLOGY_OPS_CDMA(MT610_TECH_ENUM) TECHNOLOGY_OPS_EVDO(MT610_TECH_ENUM)
          TECHNOLOGY_OPS_AMPS(MT610_TECH_ENUM) TECHNOLOGY_OPS_TDSCDMA(MT610_TECH_ENUM)
#undef MT610_TECH_ENUM
};

template <TechOp op>
struct TechRoutine;

// GSM_Attach and TDSCDMA_Obw do nothing: their wrap form returns before the routine would run.
struct NoWork {
  template <class... A>
  static void run(MT610&, const char*, A&&...) {}
};
template <>
struct TechRoutine<TechOp::GSM_Attach> : NoWork {};
template <>
struct TechRoutine<TechOp::TDSCDMA_Obw> : NoWork {};

// CDMA_cdmaVzwLimits: the carrier's built-in limits are used while vzwLimits is 1.
template <>
struct TechRoutine<TechOp::CDMA_cdmaVzwLimits> {
  static void run(MT610& module, const char* operation, std::string arg);
};

// The coupling-auto and coupling-model commands of the technologies (CouplingCommands.cpp).
#define MT610_COUPLING_ROUTINE(op)                                                                                \
  template <>                                                                                                     \
  struct TechRoutine<TechOp::op> {                                                                                \
    static void run(MT610& module, const char* operation, std::string arg, std::vector<std::string>& results);    \
  };
MT610_COUPLING_ROUTINE(GSM_couplingAuto)
MT610_COUPLING_ROUTINE(GPRS_CouplingAuto)
MT610_COUPLING_ROUTINE(EDGE_CouplingAuto)
MT610_COUPLING_ROUTINE(WCDMA_CouplingAuto)
MT610_COUPLING_ROUTINE(CDMA_CouplingAuto)
MT610_COUPLING_ROUTINE(EVDO_CouplingAuto)
MT610_COUPLING_ROUTINE(TDSCDMA_CouplingAuto)
MT610_COUPLING_ROUTINE(GSM_CouplingModel)
MT610_COUPLING_ROUTINE(GPRS_CouplingModel)
MT610_COUPLING_ROUTINE(EDGE_CouplingModel)
MT610_COUPLING_ROUTINE(WCDMA_CouplingModel)
MT610_COUPLING_ROUTINE(TDSCDMA_CouplingModel)
#undef MT610_COUPLING_ROUTINE

// The GSM network, call and information operations (GsmOperations.cpp).
#include "GsmRoutines.h"

// The GSM measurement operations (GsmMeasurementOps.cpp).
#include "GsmMeasurements.h"

// The WCDMA and HSDPA measurement operations (WcdmaMeasurementOps.cpp).
#include "WcdmaMeasurements.h"

// The GPRS and EGPRS transmitter and output-spectrum operations (PacketMeasurementOps.cpp).
#include "PacketMeasurements.h"

// The other GPRS and EDGE operations: channels, identity, test mode, EGPRS set-up and attach, world
// handover (PacketOperations.cpp, EdgeWorldHandover.cpp).
#include "PacketRoutines.h"

// The GPRS and EDGE network, attach, detach, multislot channel and BLER-USF operations
// (PacketNetwork.cpp, PacketBler.cpp).
#include "PacketNetworkRoutines.h"

// The WCDMA call, loopback and handover operations (WcdmaCalls.cpp, WcdmaHandover.cpp).
#include "WcdmaCallRoutines.h"

// The WCDMA and HSDPA cell, channel, registration, attach and UE information operations
// (WcdmaOperations.cpp).
#include "WcdmaRoutines.h"

// The CDMA and AMPS operations (cdma/CdmaOperations.cpp).
#include "CdmaRoutines.h"

// The TD-SCDMA operations (TdscdmaOperations.cpp).
#include "TdscdmaRoutines.h"

// The EV-DO operations (evdo/EvdoOperations.cpp).
#include "EvdoRoutines.h"

// The coupler position finders and reference couplings (coupling/).
#include "CouplingRoutines.h"
