// TD-SCDMA BER and BLER at a test level: the cell level goes to the test level for the measurement
// and back to the level found; a reading above the upper limit is measured once more.
#include "DriverUtils.h"
#include "TdscdmaRoutines.h"

namespace {

using vs = std::vector<std::string>;

struct Receiver {
  const char* name;  // "BER" or "BLER"
  const char* dataTag;
  double lower, upper;
  std::string code;  // failure code
};

void measureReceiver(MT610& m, const Receiver& r, int count, double level, vs& results,
                     std::string (*measure)(MT610&, int)) {
  m.logMessage(std::string("Measure_TDSCDMA_") + r.name + "(" + doubleToString(count) + "," +
               doubleToFixedString(level, 1) + ")");
  const double found = stringToDouble(m.sendSCPIAsk("CONFigure:TDSCdma:NB:LEVel?"), 0);
  bool failed = false;
  if (m.sendSCPIAsk(":CONFigure:TDSCdma:MEASure:RFRX:SYNChronise?").find("ON") == std::string::npos) {
    m.CONTINUEEVENT(std::string("\nSynchronisation for ") + r.name +
                    " measurement failed !\nThe test will be stopped...\npress 'CONTINUE'");
    m.SENDRESULTEVENT(std::string(r.name) + " Synchronisation,,,,,FAIL");
    ++m.Sv_Pfc;
    m.stopFlag = true;
    failed = true;
  } else {
    m.sendSCPICmd(":CONFigure:TDSCdma:NB:LEVel " + doubleToFixedString(level, 2));
    std::string answer = measure(m, count);
    if (stringToDouble(answer, 0) > r.upper) answer = measure(m, count);
    m.sendSCPICmd(":CONFigure:TDSCdma:NB:LEVel " + doubleToFixedString(found, 2));
    if (m.rows().tdRxStops) m.sendSCPICmd(":MEAS:TDSCdma:RFRX:STOP");
    const size_t comma = m.resultPrefix.find(',');
    m.resultPrefix = doubleToFixedString(level, 1) + (comma == std::string::npos ? "" : m.resultPrefix.substr(comma));
    results.push_back(tdscdma::dataLine(m, r.dataTag, answer));
    const std::string verdict = m.svPfCheck(stringToDouble(answer, 0), r.lower, r.upper, "<>");
    m.SENDRESULTEVENT(std::string(r.name) + " at " + doubleToFixedString(level, 1) + "dBm," +
                      doubleToFixedString(r.lower, 2) + "," + doubleToFixedString(r.upper, 2) + "," + answer + ",%," +
                      verdict);
    failed = verdict == "FAIL";
  }
  if (failed) m.addFailureCode(r.code);
  m.resultPrefix = doubleToFixedString(found, 1) + "," + doubleToString(m.openLoopValues[1]) + "," +
                   doubleToString(m.openLoopValues[2]);
}

std::string berReading(MT610& m, int count) {
  m.sendSCPIAsk(":MEAS:TDSCdma:ARR:RFRX:BER? " + doubleToFixedString(count, 0));
  return m.sendSCPIAsk("CALC:MAV?");
}

std::string blerReading(MT610& m, int) { return m.sendSCPIAsk(":MEAS:TDSCdma:RFRX:BLER?"); }

}  // namespace

namespace tdscdma {

void svMeasureTDScdmaBer(MT610& m, int count, double level, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTDScdmaBer", "TDSCDMATechnology", __LINE__, [&] {
    measureReceiver(m, {"BER", "TDSCDMA_BER,", m.Li_tdscdma_ber_L, m.Li_tdscdma_ber_H, "2-25,"}, count, level, results,
                    berReading);
  });
}

void svMeasureTdscdmaBler(MT610& m, int count, double level, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTdscdmaBler", "TDSCDMATechnology", __LINE__, [&] {
    measureReceiver(m, {"BLER", "TDSCDMA_BLER,", m.Li_tdscdma_bler_L, m.Li_tdscdma_bler_H, blerCode(m.tdscdmaBand)},
                    count, level, results, blerReading);
    m.svCheckSystemError(results);
  });
}

}  // namespace tdscdma
