// The GSM test-channel scan: inside a call by the base station each low, middle and high test
// channel of the selected bands is measured at -110 dBm; a channel whose RX level shows a
// disturbance is replaced by the nearest free neighbour inside the band. Readings go to ScanLog.Log
// in the program folder, the operator's notices to CONTINUE events.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "MT650.h"
#include "RunHooks.h"
#include "platform/fs/paths.h"
#include "platform/profile/inplacefile.h"

namespace {

using vs = std::vector<std::string>;

// A scanned band: its name in the selection text, the phone's power-control level of its call, its
// channels in the table, the channel ranges it accepts and where its manufacturer limits start.
struct ScanBand {
  int band;
  const char* name;
  double powerLevel;
  double CommonTechnology::*low;
  double CommonTechnology::*mid;
  double CommonTechnology::*high;
  double CommonTechnology::*bcch;
  int ranges[2][2];  // inclusive; an unused second range is {1, 0}
  int limitStart;
  int pairsPerChannel;
};

#define SCAN_CT(name) &CommonTechnology::name
const ScanBand kScanBands[] = {
    {900,
     "900",
     5.0,
     SCAN_CT(EGsm900LowChannel),
     SCAN_CT(EGsm900MidChannel),
     SCAN_CT(EGsm900HighChannel),
     SCAN_CT(EGsm900BcchChannel),
     {{1, 124}, {975, 1023}},
     0,
     2},
    {850,
     "850",
     5.0,
     SCAN_CT(Gsm850LowChannel),
     SCAN_CT(Gsm850MidChannel),
     SCAN_CT(Gsm850HighChannel),
     SCAN_CT(Gsm850BcchChannel),
     {{128, 251}, {1, 0}},
     12,
     1},
    {1800,
     "1800",
     0.0,
     SCAN_CT(Gsm1800LowChannel),
     SCAN_CT(Gsm1800MidChannel),
     SCAN_CT(Gsm1800HighChannel),
     SCAN_CT(Gsm1800BcchChannel),
     {{512, 884}, {1, 0}},
     18,
     1},
    {1900,
     "1900",
     0.0,
     SCAN_CT(Gsm1900LowChannel),
     SCAN_CT(Gsm1900MidChannel),
     SCAN_CT(Gsm1900HighChannel),
     SCAN_CT(Gsm1900BcchChannel),
     {{513, 809}, {1, 0}},
     24,
     1},
};
#undef SCAN_CT

const ScanBand* scanBand(int band) {
  for (const ScanBand& b : kScanBands)
    if (b.band == band) return &b;
  return nullptr;
}

bool insideBand(const ScanBand& band, double channel) {
  for (const auto& range : band.ranges)
    if (channel >= range[0] && channel <= range[1]) return true;
  return false;
}

// The keys of the manufacturer limits in the channel file and the first limit each fills. The
// high 900 key has no "=": its first field carries it.
const char* const kLogName = "ScanLog.Log";

// ScanLog.Log: lines closed by CR LF; numbers are written by doubleToString (C locale).
void appendLog(const std::string& line) {
  platform::FileWriteStream out(platform::resolvePath(kLogName), std::ios::binary | std::ios::app);
  out << line << "\r\n";
}

const std::string kLimitNotice =
    "The manufacturer limit for the channels\nis not available due to interferences \nwith the public network. "
    "\nIf you press CONTINUE \nanother channel will be used which is not according the manufacturer limits.\n";

class ChannelScan {
 public:
  explicit ChannelScan(MT650& m, const std::string& bands) : m_(m), bands_(bands) {}

  void run() {
    m_.channelScanProgress = 1;
    progress();
    m_.imsiText = "001010123456789";
    m_.autoCouplingEnabled = 1;
    m_.InitProgram();
    m_.svCheckOption();
    {
      platform::FileWriteStream out(platform::resolvePath(kLogName), std::ios::binary | std::ios::trunc);
      out << "CHANNEL SCAN\t(GSM test channels)\r\n";
    }
    for (const ScanBandPair& pair : m_.rows().scanBandPairs)
      if (!scanPair(pair)) return;
    progress();
    m_.CONTINUEEVENT(changed_ ? "All used channels for the selected bands have been scanned.\n Please press 'Save' "
                                "to store the new channels \n or press 'Cancel' to use the current onces."
                              : "No interferences with the used channels have been found.");
  }

 private:
  bool named(const ScanBand& band) const { return bands_.find(band.name) != std::string::npos; }
  void progress() { m_.SETCHANNELSCANPROGRESSEVENT(m_.channelScanProgress); }

  // One call for the pair's bands; false when the scan ends.
  bool scanPair(const ScanBandPair& pair) {
    const ScanBand* first = scanBand(pair.first);
    const ScanBand* second = scanBand(pair.second);
    if (first == nullptr || second == nullptr || (!named(*first) && !named(*second))) return true;
    if (m_.stopFlag) return false;
    const ScanBand& network = named(*first) ? *first : *second;
    const double bcch = m_.*network.bcch;
    m_.svSetupNetwork(network.band, bcch, -50.0, bcch, network.powerLevel);
    progress();
    m_.callActive = 0;
    m_.sendSCPICmd("SYST:SETT:PATT:LEV 0.0,0.0");
    progress();
    if (m_.stopFlag) return false;
    int status = 0;
    vs scratch;
    m_.svEstablishCallByBS(status, 120, scratch);
    progress();
    if (status != 4) {
      m_.CONTINUEEVENT("Call by BS failed! \n Scan will be aborted!");
      return false;
    }
    m_.sendSCPIAsk(":CALL:MSINFO:IMEI?");
    for (const ScanBand* band : {first, second}) {
      if (!named(*band)) continue;
      if (m_.stopFlag) return false;
      for (double CommonTechnology::*channel : {band->low, band->mid, band->high})
        if (!searchChannel(*band, m_.*channel)) return false;
      checkLimits(*band);
      progress();
    }
    m_.svTerminateCallByBs(scratch);
    return true;
  }

  // The channel itself or its nearest free neighbour c+1, c-1 ... c+5, c-5 inside the band; false
  // when the scan ends (call lost, stopped).
  bool searchChannel(const ScanBand& band, double& channel) {
    const double original = channel;
    progress();
    bool found = false;
    for (int j = 0; j <= 5 && !found; ++j) {
      if (m_.stopFlag) return false;
      progress();
      for (int side = 0; side < (j == 0 ? 1 : 2); ++side) {
        const double candidate = side == 0 ? original + j : original - j;
        if (!insideBand(band, candidate)) continue;
        const int verdict = m_.COMMON_ScanChannel(candidate);
        if (verdict == 0) {
          channel = candidate;
          found = true;
          break;
        }
        if (verdict == 2) {
          m_.stopFlag = true;
          m_.CONTINUEEVENT("Call was lost on channel: " + doubleToString(candidate) + "\n\n Scan will be aborted!");
          return false;
        }
      }
    }
    if (channel != original) changed_ = true;
    if (!found)
      m_.CONTINUEEVENT("No replacement found for channel: " + doubleToString(original) + "\nToo many interferences!\n");
    return true;
  }

  // Every channel of the band must lie in one of its manufacturer ranges.
  void checkLimits(const ScanBand& band) {
    const double* limits = m_.scanChannelLimits + band.limitStart;
    const int stride = 2 * band.pairsPerChannel;
    bool outside = false;
    int index = 0;
    for (double CommonTechnology::*member : {band.low, band.mid, band.high}) {
      const double channel = m_.*member;
      const double* pairs = limits + stride * index++;
      bool inside = false;
      for (int p = 0; p < band.pairsPerChannel; ++p)
        inside = inside || (channel >= pairs[2 * p] && channel <= pairs[2 * p + 1]);
      outside = outside || !inside;
    }
    if (outside) m_.CONTINUEEVENT(kLimitNotice);
  }

  MT650& m_;
  const std::string bands_;
  bool changed_ = false;
};

}  // namespace

void MT650::COMMON_ChScan(std::string bands) {
  MT610_WRAP(WrapForm::Full, "COMMON_ChScan", [&] { ChannelScan(*this, bands).run(); });
}

int MT650::COMMON_ScanChannel(double channel) {
  const std::string name = doubleToString(channel);
  auto progress = [&] { SETCHANNELSCANPROGRESSEVENT(channelScanProgress); };
  progress();
  if (stopFlag) return 3;
  vs scratch;
  svConfigTchMsLevel(5.0, channel, scratch);
  runhooks::pauseMs(1000);
  progress();
  if (stopFlag) return 3;
  svConfigBsLevel(-110.0, scratch);
  progress();
  runhooks::pauseMs(2000);
  progress();
  const std::string answer = sendSCPIAsk(":CALL:MSINFO:RXLevel?");
  appendLog("Channel:" + name + " ; RX-Level: " + answer);
  const double level = stringToDouble(answer, 0);
  progress();
  if (stopFlag) return 3;
  svConfigBsLevel(-50.0, scratch);
  if (level == 255) {
    appendLog("Call was lost on channel:" + name);
    return 2;
  }
  if (level > 20) {
    appendLog("Interference on channel:" + name);
    return 1;
  }
  progress();
  return 0;
}
