// Handover of a TD-SCDMA call or loopback to a GSM cell of the same test set. A firmware older than
// version 2 has no inter-system handover command: the TD-SCDMA side is released and the GSM call is
// set up from scratch instead.
#include <cstdlib>

#include "DriverUtils.h"
#include "RunHooks.h"
#include "TdscdmaRoutines.h"
#include "WcdmaCallRoutines.h"
#include "platform/text/numtext.h"

namespace {

void handoverFailed(MT610& m, int group) {
  m.logMessage("TDSCDMA_Handover_GSM failed");
  m.SENDRESULTEVENT("Handover TDSCDMA to " + m.Sv_network_type + ",,,,,FAIL");
  m.addFailureCode(tdscdma::bandCode(group, m.tdscdmaBand));
  ++m.Sv_Pfc;
}

}  // namespace

namespace tdscdma {

void svTdscdmaHandoverGsm(MT610& m, const std::string& networkType, double bsLevel, double msLevel, double tchChannel,
                          const std::string& kind, const std::string& timeOut, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svTdscdmaHandoverGsm", "TDSCDMATechnology", __LINE__, [&] {
    if (m.sv_option_gsm != 1) {
      m.getMissingOption("GSM_CALL_MODE");
      return;
    }
    m.logMessage("TDSCDMA_Handover_GSM Start");
    const int seconds = gsm::truncated(stringToDouble(timeOut, 0));
    const int kindIndex = kind == "VOICE" ? 0 : kind == "VOICE_BY_UE" ? 1 : 2;
    const int band = gsmBandOf(networkType);
    if (band == 0) {
      m.logMessage("ERR: Wrong parameter for Network selection");
      m.stopFlag = true;
      handoverFailed(m, 0);
      return;
    }
    m.bandNumber = band;
    const double bcch = m.allocatedChannels[band == 850 || band == 900 ? 0 : 1][3];
    if (platform::atofC(m.firmwareVersionText.c_str()) >= 2) {
      if (kindIndex == 0)
        svTDEstablishCallByNB(m, "120", results);
      else if (kindIndex == 1)
        svTDEstablishCallByUe(m, results);
      else
        svEstablishTDLoopbackByNB(m, "120", results);
      const bool lowerPair = band == 900 || band == 1800;
      m.sendSCPICmd(lowerPair ? ":CONFIGURE:GSM:TYPE GSM9001800" : ":CONFIGURE:GSM:TYPE GSM9001900");
      m.Sv_network_type = lowerPair ? "GSM 900/1800" : "GSM 850/900/1900";
      if (m.stopFlag) {
        handoverFailed(m, 0);
        return;
      }
      m.svCheckSystemError(results);
      m.sendSCPICmd("CONFigure:GSM:BS:BCH:ARFCn " + doubleToString(bcch));
      m.sendSCPICmd("CONFigure:GSM:BS:TCH:ARFCn " + doubleToString(tchChannel));
      m.sendSCPICmd("CONFigure:GSM:MSTAtion:PLEVel " + doubleToString(msLevel));
      m.sendSCPICmd("CONFigure:GSM:BS:NCC 0");
      m.sendSCPICmd("CONFigure:GSM:BS:BCC 0");
      m.sendSCPICmd(":CONF:GSM:BS:LEVEL " + doubleToString(bsLevel));
      m.rememberCoupling(m.allocatedChannels[0][3]);
      m.rememberCoupling(tchChannel);
      m.svCheckSystemError(results);
      if (m.stopFlag) {
        handoverFailed(m, 8);
        return;
      }
      m.sendSCPICmd("CALL:TDSCDMA:IRHO:PERF");
      m.svCheckSystemError(results);
      results.push_back(dataLine(m, "TDSCDMA_Handover_GSM,",
                                 m.Sv_network_type + "," + doubleToString(m.allocatedChannels[0][3]) + "," +
                                     doubleToString(tchChannel) + "," + doubleToString(msLevel) + "," +
                                     std::to_string(kindIndex)));
      m.SENDRESULTEVENT("Handover TDSCDMA to " + m.Sv_network_type);
      m.logMessage("TDSCDMA_Handover_GSM done");
      m.bsLevel() = bsLevel;
      m.msPowerLevel() = msLevel;
      m.tchChannel() = tchChannel;
      m.resultPrefix = doubleToFixedString(bsLevel, 1) + "," + doubleToFixedString(msLevel, 0) + "," +
                       doubleToFixedString(tchChannel, 0) + ",";
      return;
    }
    // Fallback: release the TD-SCDMA side and set the GSM call up. A failure's stop is cleared
    // here; the operator's Stop is not.
    m.svTerminateCallByNB();
    m.unregisterUe();
    m.stopFlag = runhooks::stopRequested();
    m.svSetBcch(bcch);
    if (!m.stopFlag) m.svConfigChannel(bsLevel, msLevel, tchChannel, results);
    if (!m.stopFlag) m.svGsmNetwork(std::to_string(band), results);
    if (kindIndex == 1) {
      if (!m.stopFlag) m.svEstablishCallByMS(seconds, results);
      wcdmacalls::reportDialledNumber(m, m.sendSCPIAsk(":CALL:MSINFO:NUMBer?"));
    } else if (!m.stopFlag) {
      int status = 0;
      m.svEstablishCallByBS(status, seconds, results);
    }
    if (m.callActive != 1) m.stopFlag = true;
    if (m.stopFlag) handoverFailed(m, 8);
  });
}

}  // namespace tdscdma
