// The GSM coupling losses of the coupling-factor wizard: a call at a known BS level, then per
// traffic channel the phone's power against its nominal output (TX) and its reported RX level
// against the BS level (RX); the values become the coupling-result text's lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "DriverUtils.h"
#include "MT650.h"
#include "Routines650.h"
#include "RunHooks.h"
#include "platform/text/numtext.h"

namespace {

// One band of a member: its channels in the test-channel table, the per-channel command, the
// phone's nominal output at the level set and its set of stored values (0: 900/850, 1: 1800, 2: 1900).
struct LossBand {
  int band;
  const char* channelCommand;
  double reference;
  int store;
};

struct LossMember {
  const char* name;     // in the log line
  double bsLevel;       // dBm; 0: the model's coupling-loss level
  int networkBand;      // band number of the network set-up
  int bcchBand;         // band whose BCCH and LOW channel the set-up takes
  double phoneLevel;    // power-control level of the set-up
  LossBand bands[2];    // measured in this order; band 0 ends the list
  bool waitAfterCall;   // one second before the IMEI query
  int progressSteps;    // steps added at Initialize, Establish and Terminating
  const char* keys[6];  // text lines in order; null ends the list
  // The second band's BS level goes out as a whole number ("-60") instead of with two decimals.
  bool wholeSecondLevel = false;
};

const LossMember kMembers[] = {
    {"GSM9001800",
     -70.0,
     1800,
     900,
     5.0,
     {{900, "CONF:GSM:BS:TCH:ARFC ", 33.0, 0}, {1800, "CONF:PCN:BS:TCH:ARFC ", 30.0, 1}},
     false,
     2,
     {"RXE900=", "TXE900=", "RX900=", "TX900=", "RX1800=", "TX1800="}},
    {"GSM900",
     0.0,
     900,
     900,
     5.0,
     {{900, "CONF:GSM:BS:TCH:ARFC ", 33.0, 0}, {}},
     false,
     1,
     {"RXE900=", "TXE900=", "RX900=", "TX900=", nullptr}},
    {"GSM1800",
     0.0,
     1800,
     1800,
     0.0,
     {{1800, "CONF:PCN:BS:TCH:ARFC ", 30.0, 1}, {}},
     true,
     1,
     {"RX1800=", "TX1800=", nullptr}},
    {"GSM8501900",
     0.0,
     1900,
     850,
     5.0,
     {{850, "CONF:GSM:BS:TCH:ARFC ", 33.0, 0}, {1900, "CONF:PCS:BS:TCH:ARFC ", 30.0, 2}},
     false,
     2,
     {"RX850=", "TX850=", "RX1900=", "TX1900=", nullptr},
     true},
    {"GSM850",
     0.0,
     850,
     850,
     5.0,
     {{850, "CONF:GSM:BS:TCH:ARFC ", 33.0, 0}, {}},
     false,
     1,
     {"RX850=", "TX850=", nullptr}},
    {"GSM1900",
     0.0,
     1900,
     1900,
     0.0,
     {{1900, "CONF:PCS:BS:TCH:ARFC ", 30.0, 2}, {}},
     true,
     1,
     {"RX1900=", "TX1900=", nullptr}},
};

std::string oneDecimal(double x) { return platform::formatC("%.1f", x); }

}  // namespace

void MT650::gsmCouplingLoss(const std::string& member, std::string& imei) {
  const LossMember* found = nullptr;
  for (const LossMember& candidate : kMembers)
    if (member == candidate.name) found = &candidate;
  if (found == nullptr) throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "no coupling loss of " + member);
  const LossMember& m = *found;
  const double bsLevel = m.bsLevel != 0.0 ? m.bsLevel : rows().couplingLossLevel;

  // LOW, MID, HIGH and BCCH of a band in the test-channel table.
  auto table = [&](int band) -> std::array<double, 4> {
    switch (band) {
      case 900:
        return {EGsm900LowChannel, EGsm900MidChannel, EGsm900HighChannel, EGsm900BcchChannel};
      case 850:
        return {Gsm850LowChannel, Gsm850MidChannel, Gsm850HighChannel, Gsm850BcchChannel};
      case 1800:
        return {Gsm1800LowChannel, Gsm1800MidChannel, Gsm1800HighChannel, Gsm1800BcchChannel};
      default:
        return {Gsm1900LowChannel, Gsm1900MidChannel, Gsm1900HighChannel, Gsm1900BcchChannel};
    }
  };
  auto progress = [&](int percent, const std::string& caption) {
    SETAUTOCOUPLINGPROGRESSEVENT(percent, caption, static_cast<int>(hostLevels[1]));
  };

  stopFlag = false;
  logMessage(">>Starting CPL measurement (" + member + ")<<");
  progress(5, "Initialize");
  hostLevels[1] += m.progressSteps * hostLevels[0];
  progress(25, "Initialize");
  registrationCount = 0;
  const std::array<double, 4> setup = table(m.bcchBand);
  svSetupNetwork(m.networkBand, setup[3], bsLevel, setup[0], m.phoneLevel);
  progress(0, " ");
  sendSCPICmd("SYST:SETT:PATT:LEV 0.0,0.0");
  hostLevels[1] += m.progressSteps * hostLevels[0];
  progress(0, "Establish call by BS");
  int status = 0;
  vs scratch;
  svEstablishCallByBS(status, 120, scratch);
  progress(0, " ");
  if (status != 4) return;
  if (m.waitAfterCall) runhooks::pauseMs(1000);
  logMessage("Get_MS_INFO()");
  imei = "-" + sendSCPIAsk(":CALL:MSINFO:IMEI?");
  svCheckSystemError(scratch);
  if (stopFlag) return;

  for (size_t b = 0; b < 2 && m.bands[b].band != 0; ++b) {
    const LossBand& band = m.bands[b];
    if (b == 1) {
      const std::string word = bandWord(band.band);
      sendSCPICmd("RFG:" + word + ":LEV " + (m.wholeSecondLevel ? doubleToString(bsLevel) : doubleToFixedString(bsLevel, 2)));
      sendSCPICmd("CONF:" + word + ":MS:CCH:PLEV 0");
      sendSCPICmd("CONF:" + word + ":MS:TCH:PLEV 0");
    }
    // Channel order: MID/HIGH and LOW/MID in ascending order once; in the 900 band the extended
    // channels (above 974) are moved to the front.
    std::array<double, 4> ch = table(band.band);
    if (ch[1] > ch[2]) std::swap(ch[1], ch[2]);
    if (ch[0] > ch[1]) std::swap(ch[0], ch[1]);
    if (band.band == 900) {
      if (ch[2] > 974 && ch[1] < 974) std::swap(ch[1], ch[2]);
      if (ch[1] > 974 && ch[0] < 974) std::swap(ch[0], ch[1]);
    }
    double* stored = couplingLossValues[band.store];
    for (int i = 0; i < 3; ++i) {
      hostLevels[1] += hostLevels[0];
      progress(0, "TCH " + doubleToFixedString(ch[i], 0));
      // The channel the test set takes in the band (the model's parity rule) from here on.
      const std::string channel = doubleToFixedString(parityChannel(rows(), band.band, ch[i]), 0);
      const std::string caption = "TCH " + channel;
      sendSCPICmd(band.channelCommand + channel);
      progress(33, caption);
      const double power = stringToDouble(sendSCPIAsk(":MEAS:RFTR:POWER? "), 0);
      double tx = roundToInt((band.reference - power) * 10) * 0.1;
      if (tx >= -1 && tx <= 0) tx = 0;
      progress(66, caption);
      SENDRESULTEVENT("TX,,," + oneDecimal(tx) + ",dB");
      stored[i] = tx;
      runhooks::pauseMs(200);
      sendSCPIAsk(":CALL:MSINFO:RXLevel?");
      runhooks::pauseMs(200);
      const std::string answer = sendSCPIAsk(":CALL:MSINFO:RXLevel?");
      if (answer.find("255") != std::string::npos) stopFlag = true;
      double rx = 110 - (std::fabs(bsLevel) + stringToDouble(answer, 0));
      svCheckSystemError(scratch);
      if (stopFlag) return;
      if (rx == -1) rx = 0;
      progress(100, caption);
      SENDRESULTEVENT("RX,,," + oneDecimal(rx) + ",dB");
      stored[3 + i] = rx;
    }
  }
  hostLevels[1] += m.progressSteps * hostLevels[0];
  progress(0, "Terminating");
  svTerminateCallByBs(scratch);
  progress(0, " ");

  for (size_t k = 0; k < 6 && m.keys[k] != nullptr; ++k) {
    const std::string key = m.keys[k];
    const bool rx = key.rfind("RX", 0) == 0;
    const int store = key.find("1800") != std::string::npos ? 1 : key.find("1900") != std::string::npos ? 2 : 0;
    const double* values = couplingLossValues[store] + (rx ? 3 : 0);
    // The extended-900 lines hold channel 1's value three times.
    const bool extended = key.find("E900") != std::string::npos;
    couplingText += key;
    for (int i = 0; i < 3; ++i) couplingText += (i ? "," : "") + oneDecimal(values[extended ? 0 : i]);
    couplingText += "\n";
  }
}

#define MT650_COUPLING_LOSS(op, member) \
  void Routine650<Op650::op>::run(MT650& m, const char*, std::string& imei) { m.gsmCouplingLoss(member, imei); }
MT650_COUPLING_LOSS(CPL_GSM_meas9001800, "GSM9001800")
MT650_COUPLING_LOSS(CPL_GSM_meas900, "GSM900")
MT650_COUPLING_LOSS(CPL_GSM_meas1800, "GSM1800")
MT650_COUPLING_LOSS(CPL_GSM_meas8501900, "GSM8501900")
MT650_COUPLING_LOSS(CPL_GSM_meas850, "GSM850")
MT650_COUPLING_LOSS(CPL_GSM_meas1900, "GSM1900")
#undef MT650_COUPLING_LOSS
