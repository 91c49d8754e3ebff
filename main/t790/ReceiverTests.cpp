// The T790's receiver tests: HARQ ACK/NACK statistics over the MAC's statistics indications.
#include "ReceiverTests.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunHooks.h"
#include "Session.h"
#include "UplinkPower.h"
#include "numberhelpers.h"

namespace t790 {

// The two figures of each pair add up to 10, the subframes of one frame. FDD and a configuration
// outside 0 to 6 share the pair {0, 10}, which also keeps the table index in range.
FrameFigures harqFrameFigures(bool tdd, int ulDlConfig) {
  static constexpr FrameFigures kTdd[] = {{6, 4}, {4, 6}, {2, 8}, {3, 7}, {2, 8}, {1, 9}, {5, 5}};
  if (!tdd || ulDlConfig < 0 || ulDlConfig > 6) return {0, 10};
  return kTdd[ulDlConfig];
}

// Moves one subframe per frame from the ACK side to the DTX side, for the subframe that the wide
// grant tables leave without a grant. Only whole frames count. For FDD and 50 subframes this gives
// 5 expected DTXs and at most 45 ACKs; for TDD configuration 1 it gives 25 of each.
HarqExpectation harqExpectation(bool tdd, int ulDlConfig, int subframes) {
  const FrameFigures f = harqFrameFigures(tdd, ulDlConfig);
  const int frames = subframes / 10;
  return {frames * (f.e + 1), frames * (f.k - 1)};
}

namespace {
int harqCommand(const std::string& text) {
  return rrcfront_SendCommand(text.c_str(), static_cast<int32_t>(text.size()), 50000);
}
}  // namespace

// Asks for reports until the counts allow a pass or fail decision, or until the passes run out. It
// returns 0 only if the final command succeeds and something was counted; the output counts are
// filled in either way.
int Session::CollectHarqStatistics(int subframes, int& indications, int& acks, int& nacks, int& dtxs) {
  indications = acks = dtxs = 0;
  // The indication judged together with this 100 is discarded by the same reset, and the reset
  // uses up one of the allowed restarts.
  nacks = 100;  // the first decision fails and restarts the counting
  int config = 1, duplex = 0;
  GetUlDlConfig(&config);
  GetDuplexingScheme(&duplex);
  const HarqExpectation expected = harqExpectation(duplex == 1, config, subframes);
  static const std::string kReportsOff = "forw l2 mac SENDHARQACKNACKSTATUS 0 0 10";

  // Nothing has been switched on when this fails, so there is nothing to undo before returning.
  if (harqCommand("SETBYPASSMODE") != 0) {
    logStep("|**********T790_REF_SENS ***************** 2");
    return -1;
  }
  const std::string reportsOn = "forw l2 mac SENDHARQACKNACKSTATUS 1 0 " + std::to_string(subframes);
  constexpr int kMaxPasses = 71, kMaxRestarts = 11;
  int restarts = 0;
  bool done = false;
  // A pass without a usable indication still uses up one of the 71, so a silent link cannot keep
  // the loop running forever. Each pass sends the reports-on command again, because an undecided
  // pass switches the reports off.
  for (int pass = 0; pass < kMaxPasses && !done; ++pass) {
    // This exit leaves the method early, so it has to leave bypass mode and stop the reports
    // itself.
    if (harqCommand(reportsOn) != 0) {
      harqCommand("RESETBYPASSMODE");
      harqCommand(kReportsOff);
      return -1;
    }
    // Zeroed and one byte longer than the length passed, so the text always ends inside it.
    std::vector<char> buffer(5095, '\0');
    const int received = rrcfront_ReceiveMessage(0, buffer.data(), 5094, 120000);
    const std::string message(buffer.data());
    if (received != 0 || message.find("HARQSTATSINDICATION") == std::string::npos) continue;
    ++indications;
    HarqCounts counts;
    ParseHarqStatistics(message, counts);
    // One indication cannot add more ACKs than subframes with a grant: 48 reported for 50 FDD
    // subframes count as 45.
    acks = addCounts(acks, std::min(counts.acks, expected.ackCap));
    nacks = addCounts(nacks, counts.nacks);
    // Subframes without a grant show up as DTX, so only the surplus over the expected number is an
    // error. With 5 expected, 7 reported add 2, and 4 reported add nothing.
    if (counts.dtxs >= expected.dtxs) dtxs = addCounts(dtxs, counts.dtxs - expected.dtxs);
    // Errors are NACKs plus surplus DTXs; the decision weighs them against all samples, ACKs
    // included.
    const int errors = addCounts(nacks, dtxs);
    switch (passFailDecision(errors, addCounts(errors, acks))) {
      case kHarqPass:
        logStep("|**********T790_REF_SENS ***************** 11");
        harqCommand(kReportsOff);
        done = true;
        break;
      case kHarqFail:
        logStep("|**********T790_REF_SENS PassRetryCount***************** 22");
        // Eleven failing decisions clear everything and start over; the twelfth ends the loop and
        // keeps its counts, so the caller computes its result from that last failing run.
        if (restarts == kMaxRestarts) {
          harqCommand(kReportsOff);
          done = true;
        } else {
          // The indications are cleared along with the counts because the caller divides the ACKs
          // by them.
          acks = nacks = dtxs = indications = 0;
          ++restarts;
        }
        break;
      default:
        logStep("|**********T790_REF_SENS ***************** 12");
        harqCommand(kReportsOff);
        break;
    }
  }
  harqCommand("RESETBYPASSMODE");
  // The status of this last command becomes the result, so if it fails the caller computes
  // nothing, even with good counts.
  const int rc = harqCommand(kReportsOff);
  // Without a counted indication or sample there is nothing to judge: the caller's throughput stays 0.
  if (indications == 0 || addCounts(addCounts(acks, nacks), dtxs) == 0) return -1;
  return rc;
}

}  // namespace t790

namespace t790 {
namespace {

// The first index of level is the bandwidth index, the second the variant.
struct RefSensRow {
  int band;
  double level[6][2];
};
// Stands in for a band that has no row; the tables use the same -83 in many of their cells.
constexpr double k83[2] = {-83, -83};
// Final levels per bandwidth index (0-5), two variants each.
constexpr RefSensRow kRefSens[] = {
    {1, {{-83, -83}, {-83, -83}, {-93, -92.3}, {-90, -89.3}, {-88.2, -87.5}, {-87, -86.3}}},
    {2, {{-96.2, -95.5}, {-93.2, -92.5}, {-91, -90.3}, {-88, -87.3}, {-86.2, -85.5}, {-85, -84.3}}},
    {3, {{-95.2, -94.5}, {-92.2, -91.5}, {-90, -89.3}, {-87, -86.3}, {-85.2, -84.5}, {-84, -83.3}}},
    {4, {{-98.2, -97.5}, {-95.2, -94.5}, {-93, -92.3}, {-90, -89.3}, {-88.2, -87.5}, {-87, -86.3}}},
    {5, {{-96.2, -95.5}, {-93.2, -92.5}, {-91, -90.3}, {-88, -87.3}, {-83, -83}, {-83, -83}}},
    {6, {{-83, -83}, {-83, -83}, {-93, -92.3}, {-90, -89.3}, {-83, -83}, {-83, -83}}},
    {7, {{-83, -83}, {-83, -83}, {-91, -90.3}, {-88, -87.3}, {-86.2, -85.5}, {-85, -84.3}}},
    {8, {{-95.2, -94.5}, {-92.2, -91.5}, {-90, -89.3}, {-87, -86.3}, {-83, -83}, {-83, -83}}},
    {9, {{-83, -83}, {-83, -83}, {-92, -91.3}, {-89, -88.3}, {-87.2, -86.5}, {-86, -84.3}}},
    {10, {{-83, -83}, {-83, -83}, {-93, -92.3}, {-90, -89.3}, {-88.2, -87.5}, {-87, -86.3}}},
    {11, {{-83, -83}, {-83, -83}, {-93, -92.3}, {-90, -89.3}, {-83, -83}, {-83, -83}}},
    {12, {{-95.2, -94.5}, {-92.2, -91.5}, {-90, -89.3}, {-87, -86.3}, {-83, -83}, {-83, -83}}},
    {13, {{-83, -83}, {-83, -83}, {-90, -89.3}, {-87, -86.3}, {-83, -83}, {-83, -83}}},
    {17, {{-83, -83}, {-83, -83}, {-90, -89.3}, {-87, -86.3}, {-83, -83}, {-83, -83}}},
    {18, {{-83, -83}, {-83, -83}, {-93, -92.3}, {-90, -89.3}, {-88.2, -87.5}, {-83, -83}}},
    {19, {{-83, -83}, {-83, -83}, {-93, -92.3}, {-90, -89.3}, {-88.2, -87.5}, {-83, -83}}},
    {20, {{-83, -83}, {-83, -83}, {-90, -89.3}, {-87, -86.3}, {-85.2, -84.5}, {-84, -83.3}}},
    {21, {{-83, -83}, {-83, -83}, {-93, -92.3}, {-90, -89.3}, {-88.2, -87.5}, {-83, -83}}},
};
constexpr double kTddWide[6][2] = {{-83, -83}, {-83, -83}, {-93, -92.3}, {-90, -89.3}, {-88.2, -87.5}, {-87, -86.3}};
// Differs from kTddWide only at bandwidth indexes 0 and 1.
constexpr double kTdd3536[6][2] = {{-99.2, -98.5}, {-95.2, -94.5}, {-93, -92.3},
                                   {-90, -89.3},   {-88.2, -87.5}, {-87, -86.3}};

bool among(int band, std::initializer_list<int> bands) {
  for (int b : bands)
    if (b == band) return true;
  return false;
}
bool within(int band, int first, int last) { return band >= first && band <= last; }

}  // namespace

// Bands 33 to 40 are served by the two TDD tables, the others by a search through kRefSens. Band 3
// with index 3 and variant 1 gives -86.3; a band in none of the tables, such as 14 or 41, gives
// -83.
double refSensLevel(int band, int bandwidthIndex, int variant) {
  // Must come before the table lookups, which use the index unchecked.
  if (bandwidthIndex < 0 || bandwidthIndex > 5) return -83.0;
  // Any variant other than 0 selects the second column.
  const int column = variant == 0 ? 0 : 1;
  if (among(band, {35, 36})) return kTdd3536[bandwidthIndex][column];
  if (among(band, {33, 34, 37, 38, 39, 40})) return kTddWide[bandwidthIndex][column];
  for (const RefSensRow& row : kRefSens)
    if (row.band == band) return row.level[bandwidthIndex][column];
  return k83[column];
}

// The answer 1 doubles as the default: measureReceiver changes SIB2 only for another value and
// sets 1 again at the end.
int sib2SpectrumEmission(int band) {
  if (among(band, {2, 4, 10, 35, 36})) return 3;
  if (among(band, {12, 13, 14, 17})) return 6;
  if (band == 19) return 8;
  if (band == 21) return 9;
  return 1;
}

// Averages the bits over the subframes with a grant: five per frame in TDD and nine in FDD. For
// FDD with 15 blocks, 8 * 1320 + 872 over 9 is about 1270 bits.
float DownlinkAllocation::averageBits(bool tdd) const {
  return tdd ? (subframe0 + 2 * normal + 2 * special) / 5 : (8 * normal + subframe0) / 9;
}

DownlinkAllocation downlinkAllocation(bool tdd, int bandwidthIndex) {
  // The last column follows from the others: the bits scheduled in a frame divided by its 10 ms.
  // For 15 blocks in FDD, 8 * 1320 + 872 = 11432 bits give 1143.2 kbps; in TDD, 1064 + 2 * 1320 +
  // 2 * 968 = 5640 bits give 564. A changed size needs a new maximum, since the pass limit is
  // taken from it.
  static constexpr DownlinkAllocation kFdd[] = {{6, 152, 408, 0, 341.6f},     {15, 872, 1320, 0, 1143.2f},
                                                {25, 1800, 2216, 0, 1952.8f}, {50, 4392, 4392, 0, 3952.8f},
                                                {75, 6712, 6712, 0, 6040.8f}, {100, 8760, 8760, 0, 7884}};
  static constexpr DownlinkAllocation kTdd[] = {{6, 208, 408, 0, 102.4f},        {15, 1064, 1320, 968, 564},
                                                {25, 1800, 2216, 1544, 932},     {50, 4392, 4392, 3240, 1965.6f},
                                                {75, 6712, 6712, 4968, 3007.2f}, {100, 8760, 8760, 6712, 3970.4f}};
  const bool inside = bandwidthIndex >= 0 && bandwidthIndex <= 5;
  // An index outside the table falls back to the row with 50 blocks in FDD, while TDD has a
  // separate row below with 0 resource blocks.
  if (!tdd) return kFdd[inside ? bandwidthIndex : 3];
  if (inside) return kTdd[bandwidthIndex];
  return {0, 4392, 4392, 3240, 3952.8f};
}

// A result of 0 means that the band has no entry for this bandwidth. The count can be smaller than
// the full bandwidth: band 20 gets 25 blocks at index 4 and at index 5.
int uplinkResourceBlocks(int band, int bandwidthIndex) {
  const bool tddBand = within(band, 33, 41);
  switch (bandwidthIndex) {
    case 0:
      return 6;
    case 1:
      return 15;
    case 2:
      if (within(band, 1, 11) || within(band, 18, 21) || tddBand) return 25;
      return among(band, {12, 13, 17}) ? 20 : 0;
    case 4:
      if (among(band, {1, 4, 7, 10}) || tddBand) return 75;
      if (among(band, {2, 3, 9})) return 50;
      return within(band, 18, 21) ? 25 : 0;
    case 5:
      if (among(band, {1, 4, 10, 33}) || within(band, 35, 41)) return 100;
      if (band == 7) return 75;
      if (among(band, {2, 3, 9})) return 50;
      return band == 20 ? 25 : 0;
    default:  // 3, and any index outside the table
      if (within(band, 1, 4) || among(band, {7, 9, 10}) || tddBand) return 50;
      if (among(band, {5, 6, 8, 11}) || within(band, 18, 21)) return 25;
      return among(band, {12, 13, 17}) ? 20 : 0;
  }
}

// Picks grant and CFI texts that fit the duplex mode. The FDD grant leaves out subframe 5, which
// gives the nine granted subframes that averageBits and harqExpectation reckon with.
GrantCommands grantCommands(bool tdd, int ulDlConfig, int bandwidthIndex) {
  if (!tdd)
    return {"FORW TE CONFIGDLGRANT 0 10 {1,1,1,1,1,0,1,1,1,1}", "FORW TE CONFIGCFIVALUE 0 10 {2,2,2,2,2,2,2,2,2,2}"};
  struct Row {
    const char *narrow, *wide, *cfi;
  };
  // Indexed by the uplink-downlink configuration. The leading number must equal the count of
  // values in the braces. Each wide grant has exactly one 0, matching the one subframe that
  // harqExpectation takes off; the narrow ones leave out more.
  static constexpr Row kRows[] = {
      {"4 {1,0,0,0}", "4 {1,1,0,1}", "4 {2,2,2,2}"},
      {"6 {1,0,1,0,0,1}", "6 {1,1,1,0,1,1}", "6 {2,2,2,2,2,2}"},
      {"8 {1,0,1,1,0,0,1,1}", "8 {1,1,1,1,0,1,1,1}", "8 {2,2,2,2,2,2,2,2}"},
      {"7 {1,0,0,0,1,1,1}", "7 {1,1,0,1,1,1,1}", "7 {2,2,2,2,2,2,2}"},
      {"8 {1,0,1,0,0,1,1,1}", "8 {1,1,1,0,1,1,1,1}", "8 {2,2,2,2,2,2,2,2}"},
      {"9 {1,0,1,1,0,0,1,1,1}", "9 {1,1,1,1,0,1,1,1,1}", "9 {2,2,2,2,2,2,2,2,2}"},
      {"5 {1,0,0,0,1}", "5 {1,1,0,1,1}", "5 {2,2,2,2,2}"},
  };
  GrantCommands out{"FORW TE ConfigDLGrant 0 ", "FORW TE ConfigCFIValue 0 "};
  if (ulDlConfig < 0 || ulDlConfig > 6) return out;
  const Row& row = kRows[ulDlConfig];
  // Narrow means bandwidth index 0 here, whereas throughputSchedulerCommand uses the word for
  // index 2.
  out.grant += bandwidthIndex == 0 ? row.narrow : row.wide;
  out.cfi += row.cfi;
  return out;
}

double cellLevel(double level, int bandwidthIndex) {
  static constexpr int kBlocks[] = {6, 15, 25, 50, 75, 100};
  const int n = bandwidthIndex >= 0 && bandwidthIndex <= 5 ? kBlocks[bandwidthIndex] : 50;
  // Spreads the total power over the 12 subcarriers of each resource block, then adds a fixed 2
  // dB. For -89.3 at 50 blocks, 10 * log10(600) is 27.78, so the cell level is about -115.08.
  return level - 10.0 * std::log10(12.0 * n) + 2.0;
}

double Session::GetRefSensLevel(int band, int bandwidthIndex, int variant) {
  return refSensLevel(band, bandwidthIndex, variant);
}

void Session::ConvertToCellLevel(double level, double& out, int bandwidthIndex) {
  out = cellLevel(level, bandwidthIndex);
}

int Session::SendRrcCommand(const char* command) {
  // The command must not be null, since strlen reads it. The status is logged here and returned,
  // so callers can chain commands on it.
  const int r = rrcfront_SendCommand(command, static_cast<int32_t>(std::strlen(command)), 5000);
  if (r != 0) logStep(std::string("|rrcfront_SendCommand ") + command + "returned" + DoubleToStringPrec(r, 2));
  return r;
}

void Session::measureReceiver(std::vector<std::string>& results, bool bler, double blerLevel) {
  const std::string name = bler ? "T790_REF_BLER" : "T790_REF_SENS";
  const std::string progress = bler ? "BLER Measurement" : "Receive Reference Sensitivity";
  CommonTechnology* c = common();
  logStep("|**********" + name + " START*****************");
  // These starting values fail both checks, so a collection without a result ends as a FAIL: 0
  // kbps is not above the limit, and 99 % is not below 5 %.
  float throughput = 0.0f, blerPercent = 99.0f;
  const float blerLimit = 5.0f;
  run_.ShowStepProgress(2, progress);
  int duplex = 0, bandwidthIndex = 3, config = 1;
  GetDuplexingScheme(&duplex);
  GetUlBandwidth(&bandwidthIndex);
  GetUlDlConfig(&config);
  const bool tdd = duplex == 1;
  const double level = bler ? blerLevel : GetRefSensLevel(m_iLteBand, bandwidthIndex, 1);
  showLine(progress + " (" + DoubleToStringPrec(level, 2) + "dBm )");

  const int emission = sib2SpectrumEmission(g_iT790Band);
  if (emission != 1) {
    m_bSpectrumEmissionChanged = true;
    SetSib2SpectrumEmission(emission);
  }
  const DownlinkAllocation dl = downlinkAllocation(tdd, bandwidthIndex);
  const float averageBits = dl.averageBits(tdd);
  // The pass limit is 95 % of the maximum: 3952.8 kbps for 50 blocks in FDD gives about 3755.2.
  const float limit = dl.maximumKbps * 0.95f;
  ConfigureDlScheduler(0, 0, dl.resourceBlocks, 5);
  const int ulBlocks = uplinkResourceBlocks(g_iT790Band, bandwidthIndex);
  ConfigureUlScheduler(0, 0, ulBlocks, 5, 3);
  int rc = SendRrcCommand("FORW TE PHYCONFIGOCNG 0 1 (0 [0 0 0])");
  const GrantCommands grant = grantCommands(tdd, config, bandwidthIndex);
  // Each command is sent only if the one before it succeeded, so activation is skipped after a
  // failed configuration.
  if (rc == 0) rc = SendRrcCommand(grant.grant.c_str());
  if (rc == 0) rc = SendRrcCommand(grant.cfi.c_str());
  static const std::string kActivate = "FORW TE ACTIVATE -1";
  if (rc == 0) rc = rrcfront_SendCommand(kActivate.c_str(), static_cast<int32_t>(kActivate.size()), 50000);

  run_.ShowStepProgress(25, progress);
  logStep("|Bandwidth: " + DoubleToString(bandwidthIndex));
  logStep("|BandID: " + DoubleToString(g_iT790Band));
  logStep((bler ? "|pPowerActual: " : "|pRefSens: ") + DoubleToStringPrec(level, 2));
  protocolstackapi_sendTpcSequence(0, 1, 1, 127);
  runhooks::pauseMs(500);
  double cell = 0.0;
  ConvertToCellLevel(level, cell, bandwidthIndex);
  // Approaches the target from above in shrinking steps, so the phone is not faced with one large
  // drop. For a target of -115 the levels are -105, -110, -112.5 and -114, then -115 itself.
  for (double step : {10.0, 5.0, 2.5, 1.0}) {
    SetLteBsLevel(cell + step);
    runhooks::pauseMs(200);
  }
  if (m_bDualCardT790) runhooks::pauseMs(1000);
  SetLteBsLevel(cell);
  runhooks::pauseMs(1000);

  run_.ShowStepProgress(60, progress);
  int indications = 0, acks = 0, nacks = 0, dtxs = 0;
  // The 50 subframes requested here are built into the throughput formula below, so the two have
  // to change together.
  rc = CollectHarqStatistics(50, indications, acks, nacks, dtxs);
  // The level is restored right after the count, whatever its outcome and before anything is
  // judged.
  SetLteBsLevel(-85.0);
  logStep("|Acks: " + DoubleToString(acks));
  logStep("|Nacks: " + DoubleToString(nacks));
  logStep("|DTXs: " + DoubleToString(dtxs));
  logStep("|numOfIndications: " + DoubleToString(indications));
  logStep(bler ? "|STARTING_THROUGHPUT_BLER_CALC" : "|STARTING_THROUGHPUT_CALC");
  // CollectHarqStatistics answers -1 without an indication or a sample, so nothing divides by zero.
  if (rc == 0) {
    // One indication covers 50 ms, so kilobits per indication times 20 are kbps, written here as
    // 100 / 5. With 450 ACKs of 4392 bits in 10 indications this is 1976.4 * 100 / 10 / 5 = 3952.8
    // kbps, the FDD maximum for 50 blocks.
    throughput = static_cast<float>(acks) * averageBits / 1000.0f * 100.0f / static_cast<float>(indications) / 5.0f;
    if (bler) blerPercent = static_cast<float>(nacks + dtxs) / static_cast<float>(acks + nacks + dtxs) * 100.0f;
  }
  logStep("|Throughput: " + DoubleToStringPrec(throughput, 0) + " kbps");
  if (bler) logStep("|BLER: " + DoubleToStringPrec(blerPercent, 0) + " %");
  std::string line;
  if (bler) {
    // BLER passes below its limit and throughput above it, hence the opposite comparison signs in
    // the two branches.
    const std::string verdict = CheckLimit(blerPercent, blerLimit, blerLimit, "<", c);
    line =
        "    BLER,, " + DoubleToStringPrec(blerLimit, 2) + "," + DoubleToStringPrec(blerPercent, 2) + ",%," + verdict;
  } else {
    const std::string verdict = CheckLimit(throughput, limit, limit, ">", c);
    line = "    Throughput," + DoubleToStringPrec(limit, 2) + ", ," + DoubleToStringPrec(throughput, 2) + ",kbps," +
           verdict;
  }

  // From here on the test's settings are undone, whatever the verdict: the grant table opens all
  // ten subframes again, and the activation follows once the commands before it have succeeded.
  ConfigureUlScheduler(0, 0, ulBlocks, 5, 2);
  rc = SendRrcCommand("FORW TE PHYCONFIGOCNG 0 0 (0 [0 0 0])");
  if (rc == 0) rc = SendRrcCommand("FORW TE CONFIGDLGRANT 0 10 {1,1,1,1,1,1,1,1,1,1}");
  if (rc == 0) rc = SendRrcCommand("FORW TE CONFIGCFIVALUE 0 10 {2,2,2,2,2,2,2,2,2,2}");
  if (rc == 0) rrcfront_SendCommand(kActivate.c_str(), static_cast<int32_t>(kActivate.size()), 50000);
  // The flag is set only when this test changed the emission value, so bands that use 1 cause no
  // extra SIB2 change.
  if (m_bSpectrumEmissionChanged) {
    SetSib2SpectrumEmission(1);
    m_bSpectrumEmissionChanged = false;
  }
  run_.ShowStepProgress(99, "");
  if (bler)
    results.push_back("LTE_REF_BLER," + DoubleToStringPrec(blerPercent, 2) + "," + DoubleToStringPrec(blerLimit, 2) +
                      "," + DoubleToStringPrec(level, 2));
  else
    results.push_back("LTE_REF_SENS," + DoubleToStringPrec(throughput, 2) + "," + DoubleToStringPrec(limit, 2) + "," +
                      DoubleToStringPrec(level, 2));
  showLine(line);
  logStep("|**********" + name + " END*****************");
}

// The stored lambdas capture this, so the session must stay at the same address for as long as
// they can be called. The 0.0 passed for sensitivity is ignored, because measureReceiver looks the
// level up when bler is false.
void Session::installReceiverTests() {
  MeasureRefSensitivity = [this](std::vector<std::string>& results) { measureReceiver(results, false, 0.0); };
  MeasureBlerThroughput = [this](std::vector<std::string>& results, double level) {
    measureReceiver(results, true, level);
  };
  setCommand("T790_THROUGHPUT", [this](T790Call& call) { commandThroughput(call); });
  setCommand("T790_ADJ_CH_SELECTIVITY", [this](T790Call& call) { commandAdjacentChannelSelectivity(call); });
}

}  // namespace t790
