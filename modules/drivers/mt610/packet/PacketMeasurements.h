#pragma once
// The GPRS and EGPRS transmitter measurements of one timeslot (PacketTx.cpp), the EGPRS output RF
// spectrum (PacketSpectrum.cpp), and the GPRS and EDGE operations that run them
// (PacketMeasurementOps.cpp). They read the multislot set-up: the channel in mslTchChannel, the
// power control level of slots 1 and 3 in msPowerLevel() and that of slots 2 and 4 in tchChannel().
#include <string>
#include <vector>

#include "MT610.h"
#include "TechnologyRoutines.h"

// GPRS item bits (0: all six, 63); bits 1, 2 and 4 are the same for EGPRS.
namespace gprsitem {
constexpr int kTxPower = 1;
constexpr int kTemplate = 2;
constexpr int kFrequencyError = 4;
constexpr int kPhaseErrorRms = 8;
constexpr int kPhaseErrorPeak = 16;
constexpr int kTimingAdvance = 32;
constexpr int kAll = 63;
}  // namespace gprsitem

// EGPRS item bits (0: all eleven, 2047).
namespace egprsitem {
constexpr int kTxPower = 1;
constexpr int kTemplate = 2;
constexpr int kFrequencyError = 4;
constexpr int kEvmRms = 8;
constexpr int kEvmPeak = 16;
constexpr int kEvm95 = 32;
constexpr int kOriginOffset = 64;
constexpr int kBurstLength = 128;
constexpr int kBurstLengthBits = 256;
constexpr int kPhaseErrorRms = 512;
constexpr int kPhaseErrorPeak = 1024;
constexpr int kAll = 2047;
}  // namespace egprsitem

// The averaged array measurement of one GPRS uplink slot (0 measures slot 1), judged item by item.
void svMeasureGprs(MT610& m, int arrayCount, int resultSlot, int itemMask, std::vector<std::string>& results);
// The same for EGPRS, with its eleven items.
void svMeasureEgprs(MT610& m, int arrayCount, int resultSlot, int itemMask, std::vector<std::string>& results);
// The EGPRS output RF spectrum: "AVG" the modulation spectrum, "MAX" the switching transients;
// offsetMask bits 1 (100 kHz) to 1024 (1800 kHz), 0 all.
void svMeasureAcpmEgprs(MT610& m, std::string acpmMode, int arrayCount, int offsetMask,
                        std::vector<std::string>& results);

// The operations that run these routines (PacketMeasurementOps.cpp).
#define MT610_PACKET_MEASUREMENT_ROUTINE(op)                                             \
  template <>                                                                            \
  struct TechRoutine<TechOp::op> {                                                       \
    static void run(MT610& module, const char* operation, std::vector<std::string> args, \
                    std::vector<std::string>& results);                                  \
  };
MT610_PACKET_MEASUREMENT_ROUTINE(GPRS_TxAllGprs)
MT610_PACKET_MEASUREMENT_ROUTINE(EDGE_TxAllEgprs)
MT610_PACKET_MEASUREMENT_ROUTINE(EDGE_AcpmEgprs)
#undef MT610_PACKET_MEASUREMENT_ROUTINE
