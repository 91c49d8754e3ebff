// The GSM reference coupling: with the reference phone on a GSM traffic channel (a call by the base
// station, or for a phone without GSM voice a WCDMA test connection handed over to GSM), the TX and
// RX loss at the three test channels of each band, appended to couplingText as key lines. The six
// operations are one routine over a table of variants.
#include <algorithm>

#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "RunHooks.h"

namespace coupling {
namespace gsmrefcpl {

enum GsmBand { kBand900, kBand850, kBand1800, kBand1900 };

// A measured band: the measuring PCL and nominal power, the splitter-loss entries and the slots of
// refCouplingLoss (TX slot; the RX slot follows it).
struct BandPlan {
  double pcl;
  double nominalPower;
  int splitterTx;
  int splitterRx;
  int lossSlot;
  const char* rxKey;
  const char* txKey;
};
const BandPlan kBandPlans[] = {
    {5, 33, 3, 2, 0, "RX900=", "TX900="},
    {5, 33, 1, 0, 0, "RX850=", "TX850="},
    {0, 30, 5, 4, 6, "RX1800=", "TX1800="},
    {0, 30, 7, 6, 12, "RX1900=", "TX1900="},
};

struct Variant {
  const char* name;
  GsmBand bands[2];
  int bandCount;
  int callBand;          // network band of the call by the base station
  const char* handover;  // band text of the handover from WCDMA
  double callPcl;
  GsmBand channelBand;  // whose BCCH and LOW channel carry the call
  const char* txLabel;  // "" when the variant logs no TX loss
};
const Variant kVariants[] = {
    {"9001800",
     {kBand900, kBand1800},
     2,
     900,
     "900",
     10.0,
     kBand900,
     "CPL_GSM_meas9001800:: Tx Loss with Splitter Loss"},
    {"900", {kBand900, kBand900}, 1, 900, "900", 10.0, kBand900, ""},
    {"1800", {kBand1800, kBand1800}, 1, 1800, "1800", 5.0, kBand1800, "CPL_GSM_meas1800:: Tx Loss with Splitter Loss"},
    {"8501900",
     {kBand850, kBand1900},
     2,
     1900,
     "1900",
     10.0,
     kBand850,
     "CPL_GSM_meas8501900:: Tx Loss with Splitter Loss"},
    {"850", {kBand850, kBand850}, 1, 850, "1900", 10.0, kBand850, "CPL_GSM_meas8500:: Tx Loss with Splitter Loss"},
    {"1900", {kBand1900, kBand1900}, 1, 1900, "1900", 10.0, kBand1900, "CPL_GSM_meas1900:: Tx Loss with Splitter Loss"},
};

// The LOW, MID, HIGH and BCCH channel of a band from the main program's channel table.
void bandChannels(MT610& m, GsmBand band, double out[4]) {
  switch (band) {
    case kBand900:
      out[0] = m.EGsm900LowChannel, out[1] = m.EGsm900MidChannel, out[2] = m.EGsm900HighChannel;
      out[3] = m.EGsm900BcchChannel;
      break;
    case kBand850:
      out[0] = m.Gsm850LowChannel, out[1] = m.Gsm850MidChannel, out[2] = m.Gsm850HighChannel;
      out[3] = m.Gsm850BcchChannel;
      break;
    case kBand1800:
      out[0] = m.Gsm1800LowChannel, out[1] = m.Gsm1800MidChannel, out[2] = m.Gsm1800HighChannel;
      out[3] = m.Gsm1800BcchChannel;
      break;
    case kBand1900:
      out[0] = m.Gsm1900LowChannel, out[1] = m.Gsm1900MidChannel, out[2] = m.Gsm1900HighChannel;
      out[3] = m.Gsm1900BcchChannel;
      break;
  }
}

// Sets up the traffic channel; false when the call by the base station did not connect.
bool trafficChannel(MT610& m, const Variant& v, int k, vs& results) {
  double channels[4] = {};
  bandChannels(m, v.channelBand, channels);
  if (m.gsmVoiceCapable == 0) {
    // No GSM voice: a WCDMA test connection handed over to GSM, its outcome reported by the handover.
    m.sendSCPICmd(":CONF:CSYS NONe");
    m.svReset();
    m.svWcdmaNetwork(results);
    const int band = m.WCDMA_Band >= 0 && m.WCDMA_Band <= 10 ? m.WCDMA_Band : 0;
    m.svConfigWChannel(-50.0, -35.0, m.WcdmaUlHighChannel[band], m.WcdmaDlHighChannel[band], results);
    const std::string handover = std::string(v.name) == "850" ? m.rows().meas850HandoverBand : v.handover;
    m.svWcdmaHandoverGsm(handover, -70.0, 0.0, channels[0], "RMC", "120", results);
    return true;
  }
  progressEvent(m, 5, "Initialize");
  m.svReset();
  m.autoCouplingProgress() += static_cast<float>(k) * m.autoCouplingStep();
  progressEvent(m, 25, "Initialize");
  m.registrationCount = 0;
  m.svSetupNetwork(v.callBand, channels[3], -40.0, channels[0], v.callPcl);
  progressEvent(m, 0, " ");
  m.sendSCPICmd(":CONF:COUP:STAT OFF");
  m.autoCouplingProgress() += static_cast<float>(k) * m.autoCouplingStep();
  progressEvent(m, 0, "Establish call by BS");
  int status = 0;
  m.svEstablishCallByBS(status, 120, results);
  progressEvent(m, 0, " ");
  return status == 4;
}

// Measures one band at its three channels; false when the measurement has to end.
bool measureBand(MT610& m, const Variant& v, GsmBand band, double slots[3], vs& results) {
  const BandPlan& plan = kBandPlans[band];
  double* losses = m.refCouplingLoss() + plan.lossSlot;  // TX slots, then the RX slots
  const double txSplitter = m.splitterLosses[plan.splitterTx];
  const double rxSplitter = m.splitterLosses[plan.splitterRx];
  const std::string rxLabel = std::string("CPL_GSM_meas") + v.name + ":: Rx Loss with Splitter Loss";
  double rxLoss = 0.0;
  for (int i = 0; i < 3; ++i) {
    const std::string caption = "TCH " + doubleToFixedString(slots[i], 0);
    progressStep(m, 0, caption);
    m.svConfigChannel(-60.0, plan.pcl, slots[i], results);
    progressEvent(m, 33, caption);
    m.sendSCPIAsk(":MEAS:ARR:RFTX:POWER? 5");
    const std::string txAnswer = m.sendSCPIAsk(":MEAS:RFTX:POWER? ");
    if (txAnswer.find("-9999") != std::string::npos) {
      // An invalid reading ends the coupling without key lines.
      m.stopFlag = true;
      return false;
    }
    double unclamped = 0.0;
    const double txLoss = gsmTxLoss(plan.nominalPower, stringToDouble(txAnswer, 0), txSplitter, &unclamped);
    if (v.txLabel[0] != '\0') m.logMessage(v.txLabel + doubleToString(unclamped));
    progressEvent(m, 66, caption);
    m.SENDRESULTEVENT("TX,,," + doubleToFixedString(txLoss, 1) + ",dB");
    losses[i] = txLoss;

    gsm::pause(200);
    m.sendSCPIAsk(":CALL:MSINFO:RXLevel?;RXQual?");
    gsm::pause(200);
    vs fields;
    tokenize(replaceAll(m.sendSCPIAsk(":CALL:MSINFO:RXLevel?;RXQual?"), ";", ","), ",", fields);
    m.svCheckSystemError(results);
    if (m.stopFlag) return false;
    if (fields.empty()) {
      // No RX level: no reading to turn into a loss, so the coupling ends as on an invalid TX reading.
      m.stopFlag = true;
      return false;
    }
    rxLoss = gsmRxLoss(stringToDouble(fields[0], 0), rxSplitter, &unclamped);
    m.logMessage(rxLabel + doubleToString(unclamped));
    progressEvent(m, 100, caption);
    m.SENDRESULTEVENT("RX,,," + doubleToFixedString(rxLoss, 1) + ",dB");
    losses[3 + i] = rxLoss;
  }
  return true;
}

}  // namespace gsmrefcpl

void gsmReferenceCoupling(MT610& m, const std::string& variantName, std::string& imei) {
  using namespace gsmrefcpl;
  const Variant* found = nullptr;
  for (const Variant& v : kVariants)
    if (variantName == v.name) found = &v;
  if (found == nullptr) return;
  const Variant& v = *found;
  const int k = v.bandCount;
  vs results;

  double slots[2][3];
  for (int b = 0; b < k; ++b) {
    double channels[4] = {};
    bandChannels(m, v.bands[b], channels);
    std::copy(channels, channels + 3, slots[b]);
  }
  if (!clearStopForCoupling(m)) return;
  m.logMessage(std::string(">>Starting CPL measurement (GSM") + v.name + ")<<");
  if (!trafficChannel(m, v, k, results)) return;

  gsm::pause(1000);
  for (int b = 0; b < k; ++b) orderGsmChannels(slots[b], v.bands[b] == kBand900);
  m.CONTINUEEVENT(
      getSpecialUserEntry("InformationBoxes", "Shield Box Closed", "Please ensure the Shield Box is closed"));
  m.logMessage("Get_MS_INFO()");
  imei = m.sendSCPIAsk(":CALL:MSINFO:IMEI?");
  m.svCheckSystemError(results);
  if (m.stopFlag) return;

  for (int b = 0; b < k; ++b)
    if (runhooks::stopRequested() || !measureBand(m, v, v.bands[b], slots[b], results)) return;

  m.autoCouplingProgress() += static_cast<float>(k) * m.autoCouplingStep();
  progressEvent(m, 0, "Terminating");
  m.svTerminateCallByBs(results);
  progressEvent(m, 0, " ");
  for (int b = 0; b < k; ++b) {
    const BandPlan& plan = kBandPlans[v.bands[b]];
    const double* losses = m.refCouplingLoss() + plan.lossSlot;
    if (v.bands[b] == kBand900) {
      // The E-GSM keys carry the loss of the lowest channel in frequency three times.
      const double rxLow[3] = {losses[3], losses[3], losses[3]};
      const double txLow[3] = {losses[0], losses[0], losses[0]};
      m.couplingText += keyLine("RXE900=", rxLow) + keyLine("TXE900=", txLow);
    }
    m.couplingText += keyLine(plan.rxKey, losses + 3) + keyLine(plan.txKey, losses);
  }
  m.sendSCPICmd(":CONFIGURE:CSYStem NONe");
}

}  // namespace coupling
