// The transmitter's power and power/time template, judged against the limit table.
#include <cmath>

#include "DriverUtils.h"
#include "MT650.h"
#include "RunHooks.h"

void MT650::svMeasureTxPower(int count, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMeasureTxPower", [&] {
    if (count > 10) count = 10;
    const std::string query = "MEAsure:ARRay:RFTRansmit:POWer:MAVerage? " + doubleToString(count);
    logMessage("MeasureTxPower(" + doubleToFixedString(count, 0) + ")");
    const std::string answer = sendSCPIAsk(query);
    const std::string value = doubleToFixedString(stringToDouble(answer, 0), 2);
    results.push_back("TX_POWER," + resultPrefix + doubleToFixedString(getClock(), 2) + "," + value);
    const double pclValue = currentMsLevel();
    const double channel = currentChannel();
    const bool highBand = channel >= 512 && channel <= 954;
    // A power-control level outside the tables has no limits: the row names the missing limit.
    if (!(pclValue >= 0.0 && pclValue < 20.0)) {
      // The result line cannot carry the limit's comma: its bands are joined with '/' there.
      const std::string level = "Power Level " + doubleToString(std::trunc(pclValue));
      const std::string bands = highBand ? "GSM1800,GSM1900" : "GSM850,GSM900";
      logMessage("ERR: no limit \"" + level + " (" + bands + ")\"");
      SENDRESULTEVENT("TX-Power,,," + value + ",dBm,FAIL");
      SENDRESULTEVENT("No limit for " + level + " (" + replaceAll(bands, ",", "/") + "),,,,,FAIL");
      ++Sv_Pfc;
      addBandCode("0-");
      svCheckSystemError(results);
      return;
    }
    const int pcl = static_cast<int>(pclValue);
    const double lower = highBand ? Li_pow_1800_L[pcl] : Li_pow_900_L[pcl];
    const double upper = highBand ? Li_pow_1800_H[pcl] : Li_pow_900_H[pcl];
    const std::string verdict = svPfCheck(stringToDouble(value, 0), lower, upper, "<>");
    SENDRESULTEVENT("TX-Power," + doubleToFixedString(lower, 2) + "," + doubleToFixedString(upper, 2) + "," + value +
                    ",dBm," + verdict);
    if (verdict == "FAIL") addBandCode("0-");
    svCheckSystemError(results);
  });
}

void MT650::svMeasureTxTemplate(int count, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMeasureTxTemplate", [&] {
    if (count > 10) count = 10;
    logMessage("MeasureTxTemplate (" + doubleToFixedString(count, 0) + ")");
    for (int i = 0; i < count; ++i) {
      if (runhooks::stepStopped()) break;
      std::vector<std::string> fields;
      tokenize(sendSCPIAsk("MEAS:RFTR:TEMPLATE?"), ",", fields);
      const std::string first = fields.empty() ? std::string() : fields[0];
      results.push_back("TX_TEMPLATE," + resultPrefix + doubleToFixedString(getClock(), 0) + "," + first);
      const std::string verdict = svPfCheck(stringToDouble(first, 0), Ptt_checkL, Ptt_checkH, "<>");
      SENDRESULTEVENT("Template Check," + doubleToFixedString(Ptt_checkL, 0) + "," +
                      doubleToFixedString(Ptt_checkH, 0) + "," + first + ",stat," + verdict);
      if (verdict == "FAIL") addBandCode("0-");
    }
    svCheckSystemError(results);
  });
}
