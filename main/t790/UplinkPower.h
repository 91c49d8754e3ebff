#pragma once
// The pieces of the T790's uplink power control and HARQ feedback that need no session: the TPC
// sequence text, the split of a step count into 128-command blocks, the HARQ statistics parser and
// the statistical pass/fail/continue decision.
#include <optional>
#include <string>

namespace t790 {

// The longest TPC sequence the protocol stack takes in one command.
inline constexpr int kTpcBlock = 128;

// The command value of a TPC step in dB (-1 -> 0, 0 -> 1, +1 -> 2, +3 -> 3); -1 for any other step.
int tpcCommandValue(int stepDb);

// head + first + " " + second + " " + count + "{" + count values joined by ", " + "}".
std::string tpcSequenceText(const std::string& head, int first, int second, int count, int value);

// A number of TPC commands as whole blocks of kTpcBlock and the rest (the sign is dropped).
struct TpcBlocks {
  int full = 0;
  int rest = 0;
};
TpcBlocks splitTpcBlocks(long commands);
// The blocks of a power difference in dB, truncated to whole commands; nothing when no int holds the
// difference (a reading of NaN, an infinity or 9.91E+37), so that such a reading steers nowhere.
std::optional<TpcBlocks> tpcBlocksOf(double differenceDb);

// The uplink resource blocks of the narrow allocation the transmitter and selectivity measurements
// schedule, by bandwidth index 0-5 (1.4 to 20 MHz); 0 for any other index.
int narrowUplinkBlocks(int bandwidthIndex);

// The ACK, NACK and DTX counts of one statistics indication, summed over its HARQ processes.
struct HarqCounts {
  int acks = 0, nacks = 0, dtxs = 0;
};
// Adds the counts of at most eight "HARQ Process" entries of the text to out (which it clears first);
// a text with fewer entries adds what is there. Each number is read up to 999,999,999; a negative
// one counts as 0. Returns 0.
int ParseHarqStatistics(const std::string& text, HarqCounts& out);
// The sum of two counts (neither negative) held at the largest int, so that totals over processes
// and indications never wrap: from 2470 samples on, a larger count decides no differently.
int addCounts(int a, int b);

// The verdict on a number of errors among a number of samples: 0 pass, -1 fail, 2 continue.
inline constexpr int kHarqPass = 0, kHarqFail = -1, kHarqContinue = 2;
int passFailDecision(int errors, int samples);

}  // namespace t790
