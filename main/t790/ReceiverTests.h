#pragma once
#include <string>
// The fixed figures of the T790's receiver tests that need no session.

namespace t790 {

// Uplink subframes (e) and downlink plus special subframes (k) per 10-subframe frame: FDD, or TDD
// with uplink-downlink configuration 0-6 (any other configuration counts as FDD).
struct FrameFigures {
  int e = 0, k = 10;
};
FrameFigures harqFrameFigures(bool tdd, int ulDlConfig);

// Per HARQ indication of n subframes: the DTXs expected on the uplink subframes and the most ACKs
// the scheduled downlink subframes can give.
struct HarqExpectation {
  int dtxs = 0, ackCap = 0;
};
HarqExpectation harqExpectation(bool tdd, int ulDlConfig, int subframes);

// The reference-sensitivity level in dBm of a band and bandwidth index (0-5); variant 0 the first,
// any other the second column. -83.0 for a band or index outside the table.
double refSensLevel(int band, int bandwidthIndex, int variant);
// The SIB2 additionalSpectrumEmission value of a band (1: the default, nothing to change).
int sib2SpectrumEmission(int band);

// The downlink allocation of a bandwidth index: resource blocks, bits per scheduled subframe and
// the maximum throughput in kbps.
struct DownlinkAllocation {
  int resourceBlocks = 50;
  float subframe0 = 4392, normal = 4392, special = 0;
  float maximumKbps = 3952.8f;
  // The average bits per scheduled subframe.
  float averageBits(bool tdd) const;
};
DownlinkAllocation downlinkAllocation(bool tdd, int bandwidthIndex);
// The uplink resource blocks of a bandwidth index in a band (0 for a band not listed).
int uplinkResourceBlocks(int band, int bandwidthIndex);
// The downlink-grant and CFI commands of the cell's subframe pattern.
struct GrantCommands {
  std::string grant, cfi;
};
GrantCommands grantCommands(bool tdd, int ulDlConfig, int bandwidthIndex);
// The cell level of a reference level over the allocation of a bandwidth index (dBm).
double cellLevel(double level, int bandwidthIndex);

}  // namespace t790

namespace t790 {

// One fixed downlink case of the throughput test, chosen by its downlink level.
struct ThroughputCase {
  int level;                  // dBm
  const char* progress;       // the progress text
  int narrowBlocks;           // resource blocks per scheduler entry for bandwidth index 2
  int wideBlocks;             // for any other index
  int mcs;                    // MCS index of every entry
  const char* cfiCommand;     // the control-format command; nullptr: none
  int transportBlockBits;     // bits per acknowledged transport block
  int scale;                  // the throughput formula's factor
  bool strictlyAbove;         // PASS only above the limit (else at least the limit)
  bool repeats;               // attempts up to the step's count until PASS
  double defaultLimit;        // kbps
  const char* item;           // the shown line's item
  const char* tag;            // the record's leading fields
  const char* throughputLog;  // followed by the throughput and " kbps"
  const char* retryLog;       // repeating cases: before each attempt, followed by the counter
  const char* retriesLog;     // repeating cases: after the attempts, followed by the counter
};
// The case of a downlink level; nullptr when no case has it.
const ThroughputCase* throughputCase(int level);
// The downlink scheduler table command of a case for the cell's uplink bandwidth index.
std::string throughputSchedulerCommand(const ThroughputCase& c, int bandwidthIndex);
// ((acks x bits) / 1000 in whole numbers, x scale) / indications, in kbps.
float harqThroughputKbps(int acks, int transportBlockBits, int scale, int indications);

}  // namespace t790
