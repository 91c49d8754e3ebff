#pragma once
#include <cstddef>
#include <type_traits>

// The TETRA record a TETRA module hands out as "COMMON2": the coupling table of the radio under test
// followed by the TETRA limit block. The main program reads it at fixed byte offsets, so the layout
// is part of the contract (checked below).
struct TetraCommon2Record {
  // Coupling loss in dB by row (RX900, TX900, RX800, TX800, RX400, TX400, RX300, TX300) and test
  // channel (low, mid, high); 99.0 when no value is known.
  double coupling[8][3];
  // Lower and upper TX power limit by power class (1..9) and BS-level step (1..8).
  double txPowerLower[9][8];
  double txPowerUpper[9][8];
  // The eleven "MAX TX Power" and "TX Power" items, each lower then upper.
  double txItems[11][2];
  // "Tetra Paging Sensitivity", the eight "TT" items, "T1 BER", "T1 BER (>-80dBm)", "T1 MER".
  double rxItems[12][2];
};

static_assert(std::is_standard_layout_v<TetraCommon2Record>);
static_assert(offsetof(TetraCommon2Record, coupling) == 0);
static_assert(offsetof(TetraCommon2Record, txPowerLower) == 192);
static_assert(offsetof(TetraCommon2Record, txPowerUpper) == 768);
static_assert(offsetof(TetraCommon2Record, txItems) == 1344);
static_assert(offsetof(TetraCommon2Record, rxItems) == 1520);
static_assert(sizeof(TetraCommon2Record) == 1712);

// Rows of the receiver items in rxItems.
enum TetraRxItem {
  kTetraPagingSensitivity,
  kTetraBer0,
  kTetraBer1,
  kTetraBer2,
  kTetraMer,
  kTetraBer0Above80,
  kTetraBer1Above80,
  kTetraBer2Above80,
  kTetraMerAbove80,
  kTetraT1Ber,
  kTetraT1BerAbove80,
  kTetraT1Mer,
};
