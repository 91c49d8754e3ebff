// TD-SCDMA open-loop power: the expected UpPCH power minus the one the phone sends on its first
// uplink transmission, measured while the test loopback comes up.
#include <cstdlib>

#include "DriverUtils.h"
#include "TdscdmaRoutines.h"
#include "platform/text/numtext.h"

namespace tdscdma {

void svMeasureTDSCDmaOpenLoop(MT610& m, vs& results) {
  m.wrapped(WrapForm::CatchOnly, "svMeasureTDSCDmaOpenLoop", "TDSCDMATechnology", __LINE__, [&] {
    // The expected power is asked for before the loopback is set up.
    const std::string expected = m.sendSCPIAsk(":CALL:TDSCdma:POWer:UPPCh?");
    // The measurement has to be started before the loopback comes up, since it is the phone's
    // first uplink transmission that it captures; the reading is fetched afterwards.
    m.sendSCPICmd(":MEASure:TDSCdma:RFTX:OPENloop");
    svEstablishTDLoopbackByNB(m, "120", results);
    const std::string measured = m.sendSCPIAsk(":FETCh:TDSCdma:RFTX:OPENloop?");
    const std::string item = "OLPC (Ior = " + doubleToFixedString(m.openLoopValues[0], 0) + "dBm)";
    // A reading containing -9999 is reported as not tested, with the raw answer as data and
    // neither a verdict nor a failure code.
    if (measured.find("-9999") != std::string::npos) {
      results.push_back(dataLine(m, "TDSCDMA_OPEN_LOOP,", measured));
      m.SENDRESULTEVENT(item + ",,,not tested");
      // The answer is ignored; in SCPI this query takes one entry off the instrument's error
      // queue, ahead of the check below.
      m.sendSCPIAsk(":System:Error?");
    } else {
      // An expected -10 and a measured -12.5 give 2.5, so a positive difference means the phone
      // sent less than expected.
      const double difference = platform::atofC(expected.c_str()) - platform::atofC(measured.c_str());
      results.push_back(dataLine(m, "TDSCDMA_OPEN_LOOP,", doubleToString(difference)));
      const std::string verdict = m.svPfCheck(difference, m.Li_tdscdma_Open_Loop_L, m.Li_tdscdma_Open_Loop_H, "<>");
      m.SENDRESULTEVENT(item + "," + doubleToFixedString(m.Li_tdscdma_Open_Loop_L, 1) + "," +
                        doubleToFixedString(m.Li_tdscdma_Open_Loop_H, 1) + "," + doubleToString(difference) + ",dB," +
                        verdict);
      if (verdict == "FAIL") m.addFailureCode(bandCode(0, m.tdscdmaBand));
    }
    m.svCheckSystemError(results);
  });
}

}  // namespace tdscdma
