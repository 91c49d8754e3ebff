#pragma once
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

}  // namespace t790
