// The handover of a WCDMA call or loopback to a GSM cell: with test-set firmware 12.0 or later the
// connection is handed over in the call (inter-system handover); older firmware sets up a GSM
// network and call instead.
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "RunHooks.h"
#include "WcdmaCallRoutines.h"
#include "WcdmaMeasurements.h"

namespace {

using vs = std::vector<std::string>;

// The FAIL data line of a handover: two blanks, the item, blanks up to column 61, "FAIL  **".
std::string handoverFailLine(const std::string& item) {
  std::string line = "  " + item;
  if (line.size() < 61) line.append(61 - line.size(), ' ');
  return line + "FAIL  **";
}

void handoverFailed(MT610& m, const std::string& tagGroup, vs& results, bool reset = true) {
  m.logMessage("WCDMA_Handover_GSM failed");
  m.SENDRESULTEVENT("Handover WCDMA to " + m.Sv_network_type + ",,,,,FAIL");
  if (m.bandNumber == 900 || m.bandNumber == 1800)
    results.push_back(handoverFailLine("Handover WCDMA to GSM 900/1800"));
  else if (m.bandNumber == 850 || m.bandNumber == 1900)
    results.push_back(handoverFailLine("Handover WCDMA to GSM 850/900/1900"));
  if (tagGroup != "8-" || m.rows().handoverGroup8Codes) wcdmameasure::addBandTag(m, tagGroup);
  m.ClearSysErrors(results);
  if (reset) m.svReset();
  ++m.Sv_Pfc;
}

}  // namespace

void MT610::svWcdmaHandoverGsm(std::string band, double bsLevel, double msLevel, double tchChannel, std::string mode,
                               std::string timeOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svWcdmaHandoverGsm", [&] {
    if (sv_option_gsm != 1) {
      getMissingOption("GSM_CALL_MODE");
      return;
    }
    const int connectionMode = mode == "VOICE" ? 0 : mode == "VOICE_BY_UE" ? 1 : 2;
    logMessage("WCDMA_Handover_GSM Start");
    for (int named : {850, 1900, 900, 1800}) {
      if (band.find(std::to_string(named)) != std::string::npos) {
        bandNumber = named;
        break;
      }
    }
    // The BCCH follows the band: the base row for 850 and 900, the "_UP" row for 1800 and 1900. A
    // band text naming none keeps the band it had and so its BCCH.
    double bcch = 0.0;
    if (bandNumber == 850 || bandNumber == 900)
      bcch = allocatedChannels[0][3];
    else if (bandNumber == 1800 || bandNumber == 1900)
      bcch = allocatedChannels[1][3];

    const bool inCall =
        firmwareVersionValue() >= rows().handoverFirmware && (!rows().handoverNeedsOption || handoverOption != 0);
    if (!inCall && rows().handoverBlindGuarded) {
      svTerminateCallByNB();
      unregisterUe();
      stopFlag = runhooks::stopRequested();
      svSetBcch(bcch);
      if (!stopFlag) svConfigChannel(bsLevel, msLevel, tchChannel, results);
      if (!stopFlag) svGsmNetwork(std::to_string(bandNumber), results);
      // A time-out that is no whole number an int holds waits no time.
      const int seconds = wholeNumberOf(timeOut).value_or(0);
      if (!stopFlag) {
        if (connectionMode == 1) {
          svEstablishCallByMS(seconds, results);
          wcdmacalls::reportDialledNumber(*this, sendSCPIAsk(":CALL:MSINFO:NUMBer?"));
        } else {
          int status = -1;
          svEstablishCallByBS(status, seconds, results);
        }
      }
      if (callActive != 1) stopFlag = true;
      if (stopFlag) handoverFailed(*this, "8-", results);
      return;
    }
    if (!inCall) {
      svTerminateCallByNB();
      unregisterUe();
      svGsmNetwork(std::to_string(bandNumber), results);
      svSetBcch(bcch);
      svConfigChannel(bsLevel, msLevel, tchChannel, results);
      if (connectionMode == 1) {
        svEstablishCallByMS(120, results);
        wcdmacalls::reportDialledNumber(*this, sendSCPIAsk(":CALL:MSINFO:NUMBer?"));
      } else {
        int status = -1;
        svEstablishCallByBS(status, 120, results);
      }
      if (callActive != 1) stopFlag = true;
      if (stopFlag) handoverFailed(*this, "8-", results);
      return;
    }

    if (connectionMode == 0)
      svEstablishCallByNB("120", results);
    else if (connectionMode == 1)
      svEstablishCallByUe(results);
    else if (loopbackMode1)
      svEstablishLoopback1CallByNB("120", results);
    else
      svEstablishLoopbackByNB("120", results);

    if (bandNumber == 900 || bandNumber == 1800) {
      sendSCPICmd(":CONFIGURE:GSM:TYPE GSM9001800");
      Sv_network_type = "GSM 900/1800";
    } else if (bandNumber == 850 || bandNumber == 1900) {
      sendSCPICmd(":CONFIGURE:GSM:TYPE GSM9001900");
      Sv_network_type = "GSM 850/900/1900";
    } else {
      logMessage("ERR: Wrong parameter for Network selection");
      stopFlag = true;
    }
    if (stopFlag) {
      handoverFailed(*this, "0-", results);
      return;
    }

    ClearSysErrors(results);
    sendSCPICmd("CONFigure:GSM:BS:BCH:ARFCn " + doubleToString(bcch));
    sendSCPICmd("CONFigure:GSM:BS:TCH:ARFCn " + doubleToString(tchChannel));
    sendSCPICmd("CONFigure:GSM:MSTAtion:PLEVel " + doubleToString(msLevel));
    if (rows().handoverTimeSlot) sendSCPICmd("CONFigure:GSM:BS:TCH:TSLot 2");
    sendSCPICmd("CONFigure:GSM:BS:NCC 0");
    sendSCPICmd("CONFigure:GSM:BS:BCC 0");
    sendSCPICmd(":CONF:GSM:BS:LEVEL " + doubleToString(bsLevel));
    const double baseBcch = allocatedChannels[0][3];
    rememberCoupling(baseBcch);
    rememberCoupling(tchChannel);
    if (stopFlag) {
      handoverFailed(*this, "8-", results);
      return;
    }

    ClearSysErrors(results);
    sendSCPICmd("CALL:WCDMA:IRHO:PERF");
    if ((gsmCondition() & 4) == 0) {
      handoverFailed(*this, "8-", results, rows().handoverStatusFailResets);
      stopFlag = true;
      return;
    }

    results.push_back(measurementDataLine(
        "WCDMA_Handover_GSM,", Sv_network_type + "," + doubleToString(baseBcch) + "," + doubleToString(tchChannel) +
                                   "," + doubleToString(msLevel) + "," + std::to_string(connectionMode)));
    SENDRESULTEVENT("Handover WCDMA to " + Sv_network_type);
    logMessage("WCDMA_Handover_GSM done");
    this->bsLevel() = bsLevel;
    this->msPowerLevel() = msLevel;
    this->tchChannel() = tchChannel;
    resultPrefix = doubleToFixedString(bsLevel, 1) + "," + doubleToFixedString(msLevel, 0) + "," +
                   doubleToFixedString(tchChannel, 0) + ",";
  });
}

// The GSM band word, two GSM set-up values (BS level, MS power control level), the GSM channel as a
// channel word or number; then the mode ("VOICE" when absent), and for "VOICE_BY_UE" the number to
// dial before the time-out.
void TechRoutine<TechOp::WCDMA_WcdmaHandoverToGsm>::run(MT610& m, const char* operation, vs& args, vs& results) {
  if (args.size() < 4)
    throw m.getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, std::string(operation) + " needs 4 arguments");
  m.svChannelAllocation(args[0]);
  m.bandName = args[0];
  // The traffic-channel words take their allocated channel; any other text, the BCCH words among
  // them, is read as a number.
  const int word = m.getTchType(args[3]);
  const double channel = word != 99 && word % 4 != 0 ? m.channelOrNumber(args[3]) : stringToDouble(args[3], 0);
  const std::string mode = args.size() >= 5 ? args[4] : "VOICE";
  if (!m.ueCallStarted || m.rows().handoverNumberAlways) m.expected_no = args.size() >= 6 ? args[5] : "1234567890";
  const size_t timeOutIndex = mode == "VOICE_BY_UE" ? 6 : 5;
  const std::string timeOut = args.size() > timeOutIndex ? args[timeOutIndex] : "120";
  m.svWcdmaHandoverGsm(args[0], stringToDouble(args[1], 0), stringToDouble(args[2], 0), channel, mode, timeOut,
                       results);
}
