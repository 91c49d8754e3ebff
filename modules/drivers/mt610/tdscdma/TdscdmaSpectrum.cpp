// TD-SCDMA ACLR at +-1.6 and +-3.2 MHz, and the spectrum emission mask, judged point by point here
// against a straight-line limit in three offset ranges on each side of the carrier.
#include <cstdlib>

#include "DriverUtils.h"
#include "TdscdmaRoutines.h"
#include "platform/text/numtext.h"

namespace {

using vs = std::vector<std::string>;

void logPoint(void* context, float value) {
  static_cast<MT610*>(context)->logMessage("Value of fobsrvVal = " + doubleToString(value));
}

struct SemRange {
  double innerHz, outerHz;
  const char* item;
  const char* dataTag;
};
const SemRange kSemRanges[3] = {{800000, 1800000, "SEM ( 0.8 - 1.8)", "TDSCDMA_SEM_1,"},
                                {1800000, 2400000, "SEM ( 1.8 - 2.4)", "TDSCDMA_SEM_2,"},
                                {2400000, 3500000, "SEM ( 2.4 - 4.0)", "TDSCDMA_SEM_3,"}};

}  // namespace

namespace tdscdma {

void svMeasureTDAclr(MT610& m, int count, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTDAclr", "TDSCDMATechnology", __LINE__, [&] {
    m.logMessage("Measure_ACLR(" + std::to_string(count) + ")");
    std::string answer = m.sendSCPIAsk(":MEASure:TDSCdma:ARRay:RFSP:ACLR? " + doubleToFixedString(count, 0));
    if (m.rows().tdAclrReadsMav) answer = m.sendSCPIAsk("CALC:MAV?");
    results.push_back(dataLine(m, "ACLR,", answer));
    vs fields;
    tokenize(answer, ",", fields);
    static const char* const kItems[4] = {"ACLR -1.6 MHz", "ACLR +1.6 MHz", "ACLR -3.2 MHz", "ACLR +3.2 MHz"};
    bool failed = false;
    for (size_t i = 0; i < 4; ++i) {
      const size_t pair = i < 2 ? 0 : 1;  // 1.6 MHz, 3.2 MHz
      const double lower = m.Li_tdscdma_aclr_L[pair], upper = m.Li_tdscdma_aclr_H[pair];
      const size_t n = kAclrFields[i];
      if (n >= fields.size()) {
        m.SENDRESULTEVENT(std::string(kItems[i]) + ",,,,,FAIL");
        ++m.Sv_Pfc;
        failed = true;
        continue;
      }
      const std::string verdict = m.svPfCheck(stringToDouble(fields[n], 0), lower, upper, "<>");
      m.SENDRESULTEVENT(std::string(kItems[i]) + "," + doubleToFixedString(lower, 0) + "," +
                        doubleToFixedString(upper, 0) + "," + fields[n] + ",dBc," + verdict);
      if (verdict == "FAIL") failed = true;
    }
    if (failed) m.addFailureCode(bandCode(0, m.tdscdmaBand));
    m.svCheckSystemError(results);
  });
}

void svMeasureTDSEM(MT610& m, int count, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTDSEM", "TDSCDMATechnology", __LINE__, [&] {
    m.logMessage("Measure_SEM(" + std::to_string(count) + ")");
    vs fields;
    tokenize(m.sendSCPIAsk(":MEASure:TDSCdma:RFSPectrum:SEM:AVG? " + std::to_string(count) + ";*OPC?"), ",", fields);
    std::vector<float> trace;
    for (const std::string& f : fields) trace.push_back(static_cast<float>(platform::atofC(f.c_str())));
    const double* limits[3][2] = {{&m.Li_tdscdma_SEM1_L, &m.Li_tdscdma_SEM1_H},
                                  {&m.Li_tdscdma_SEM2_L, &m.Li_tdscdma_SEM2_H},
                                  {&m.Li_tdscdma_SEM3_L, &m.Li_tdscdma_SEM3_H}};
    for (size_t r = 0; r < 3; ++r) {
      const SemRange& range = kSemRanges[r];
      const bool passes = semRangePasses(trace, range.innerHz, range.outerHz, static_cast<float>(*limits[r][0]),
                                         static_cast<float>(*limits[r][1]), logPoint, &m);
      const std::string flag = passes ? "0" : "1";
      const std::string verdict = passes ? "PASS" : "FAIL";
      results.push_back(dataLine(m, range.dataTag, flag));
      m.SENDRESULTEVENT(std::string(range.item) + "," + doubleToFixedString(m.Li_wcdma_SEM_L, 0) + "," +
                        doubleToFixedString(m.Li_wcdma_SEM_H, 0) + "," + flag + ",stat," + verdict);
      if (!passes) m.addFailureCode(bandCode(0, m.tdscdmaBand));
    }
    m.sendSCPIAsk(":CALCulate:TDSCdma:RFSPectrum:SEM:LIMit:FAIL?");
    m.svCheckSystemError(results);
  });
}

}  // namespace tdscdma
