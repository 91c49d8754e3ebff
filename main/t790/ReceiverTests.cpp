// The T790's receiver tests: HARQ ACK/NACK statistics over the MAC's statistics indications.
#include "ReceiverTests.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Forwarders.h"
#include "Session.h"
#include "UplinkPower.h"

namespace t790 {

FrameFigures harqFrameFigures(bool tdd, int ulDlConfig) {
  static constexpr FrameFigures kTdd[] = {{6, 4}, {4, 6}, {2, 8}, {3, 7}, {2, 8}, {1, 9}, {5, 5}};
  if (!tdd || ulDlConfig < 0 || ulDlConfig > 6) return {0, 10};
  return kTdd[ulDlConfig];
}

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

int Session::CollectHarqStatistics(int subframes, int& indications, int& acks, int& nacks, int& dtxs) {
  indications = acks = dtxs = 0;
  nacks = 100;  // the first decision fails and restarts the counting
  int config = 1, duplex = 0;
  GetUlDlConfig(&config);
  GetDuplexingScheme(&duplex);
  const HarqExpectation expected = harqExpectation(duplex == 1, config, subframes);
  static const std::string kReportsOff = "forw l2 mac SENDHARQACKNACKSTATUS 0 0 10";

  if (harqCommand("SETBYPASSMODE") != 0) {
    logStep("|**********T790_REF_SENS ***************** 2");
    return -1;
  }
  const std::string reportsOn = "forw l2 mac SENDHARQACKNACKSTATUS 1 0 " + std::to_string(subframes);
  constexpr int kMaxPasses = 71, kMaxRestarts = 11;
  int restarts = 0;
  bool done = false;
  for (int pass = 0; pass < kMaxPasses && !done; ++pass) {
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
    acks += std::min(counts.acks, expected.ackCap);
    nacks += counts.nacks;
    if (counts.dtxs >= expected.dtxs) dtxs += counts.dtxs - expected.dtxs;
    switch (passFailDecision(nacks + dtxs, nacks + dtxs + acks)) {
      case kHarqPass:
        logStep("|**********T790_REF_SENS ***************** 11");
        harqCommand(kReportsOff);
        done = true;
        break;
      case kHarqFail:
        logStep("|**********T790_REF_SENS PassRetryCount***************** 22");
        if (restarts == kMaxRestarts) {
          harqCommand(kReportsOff);
          done = true;
        } else {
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
  const int rc = harqCommand(kReportsOff);
  // Without a counted indication or sample there is nothing to judge: the caller's throughput stays 0.
  if (indications == 0 || acks + nacks + dtxs == 0) return -1;
  return rc;
}

}  // namespace t790
