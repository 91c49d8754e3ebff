// What the registered phone reports over TD-SCDMA: its identity and power class, its measurement
// report (UE power, P-CCPCH RSCP, path loss), and the P-CCPCH RSCP judged against the cell level.
#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "RunHooks.h"
#include "TdscdmaRoutines.h"

namespace tdscdma {

void svGetTDUeInfo(MT610& m, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svGetTDUeInfo", "TDSCDMATechnology", __LINE__, [&] {
    m.logMessage("Get_UE_INFO()");
    const std::string answer = replaceAll(m.sendSCPIAsk("CALL:TDSCdma:UE:IMSI?;IMEIsv?;POWC?"), ";", ",");
    vs fields;
    tokenize(answer, ",", fields);
    if (fields.size() < 3)
      throw m.getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "UE information needs 3 fields: " + answer);
    m.Imei = stringMid(fields[1], 1, 15);
    const int powerClass = gsm::leadingInt(fields[2]);
    if (powerClass > 0) m.PwrClass = powerClass;
    results.push_back(dataLine(m, "UE_INFO,", answer));
    m.CalcImeiCd(m.Imei);
    m.SETPHONEIMEIEVENT(m.Imei);
    m.svCheckSystemError(results);
  });
}

void svGetTDUeReport(MT610& m, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svGetTDUeReport", "TDSCDMATechnology", __LINE__, [&] {
    m.logMessage("Get_UE_REPORT()");
    const std::string answer = m.sendSCPIAsk(":MEASure:TDSCdma:UEReport:ALL?");
    if (m.svCheckSystemError(results) != 0) return;
    vs fields;
    tokenize(answer, ",", fields);
    m.SENDRESULTEVENT("UE Power,,," + fields.at(2) + ",dBm,");
    m.SENDRESULTEVENT("P-CCPCH RSCP,,," + fields.at(0) + ",dBm,");
    m.SENDRESULTEVENT("Path Loss,,," + fields.at(1) + ",dB,");
    results.push_back(dataLine(m, "TDSCDMA_UE_REPORT,", answer));
  });
}

void svGetTDRscp(MT610& m, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svGetTDRscp", "TDSCDMATechnology", __LINE__, [&] {
    m.logMessage("RSCP(0)");
    double& level = m.openLoopValues[0];
    level = stringToDouble(m.sendSCPIAsk(":CONFigure:TDSCdma:NB:LEVel?"), 0);
    m.resultPrefix = doubleToFixedString(level, 1) + "," + doubleToString(m.openLoopValues[1]) + "," +
                     doubleToString(m.openLoopValues[2]) + ",";
    const char* const query = "MEASure:TDSCdma:ARRay:UEReport:PCCPch:RSCP? 1";
    std::string answer;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (runhooks::stepStopped()) break;
      answer = m.sendSCPIAsk(query);
      if (answer.find("-9999") == std::string::npos) break;
      m.sendSCPIAsk(":System:Error?");
      m.sendSCPIAsk(":System:Error?");
    }
    const int magnitude = levelMagnitude(level);
    const bool extreme = rscpExtreme(level);
    const double lower = (extreme ? m.Li_tdscdma_RSCP_Ext_L : m.Li_tdscdma_RSCP_Norm_L) - magnitude;
    const double upper = (extreme ? m.Li_tdscdma_RSCP_Ext_H : m.Li_tdscdma_RSCP_Norm_H) - magnitude;
    double value = rscpDbm(stringToDouble(answer, 0));
    if (m.svPfCheck(value, lower, upper, "<>") == "FAIL") {
      answer = m.sendSCPIAsk(query);
      value = rscpDbm(stringToDouble(answer, 0));
      --m.Sv_Pfc;
    }
    m.svCheckSystemError(results);
    results.push_back(dataLine(m, "TDSCDMA_RSCP,", answer));
    if (answer.find("-9999") != std::string::npos) {
      m.SENDRESULTEVENT("RSCP,,,not tested");
      return;
    }
    const std::string verdict = m.svPfCheck(value, lower, upper, "<>");
    m.SENDRESULTEVENT("RSCP," + doubleToFixedString(lower, 1) + "," + doubleToFixedString(upper, 1) + "," +
                      doubleToFixedString(value, 1) + ",dBm," + verdict);
    if (verdict == "FAIL") m.addFailureCode(bandCode(1, m.tdscdmaBand));
  });
}

}  // namespace tdscdma
