// Around a CDMA call: the operator's loop-back voice check, the phone's ESN or MEID from the test
// set's mobile data, the carrier profile's choice, and the release by the phone (not done by the
// T640).
#include <cstdio>
#include <cstdlib>

#include "CdmaCommon.h"
#include "CdmaCouplingRoutines.h"
#include "CdmaIdentity.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"

namespace t640 {

std::string voiceFailureCode(const std::string& trafficBand) {
  return cdma::bandTableFailureCode(t640Profile(), "3-", trafficBand);
}

std::string esnFromParts(const std::string& makerCode, const std::string& serialNumber, bool hex) {
  if (!hex)
    return cdma::zeroPadded(cdma::lastChars(makerCode, 3), 3) + cdma::zeroPadded(cdma::lastChars(serialNumber, 8), 8);
  char maker[16], serial[16];
  std::snprintf(maker, sizeof maker, "%X", static_cast<unsigned>(std::atoi(makerCode.c_str())));
  std::snprintf(serial, sizeof serial, "%X", static_cast<unsigned>(std::atoi(serialNumber.c_str())));
  return cdma::zeroPadded(maker, 2) + cdma::zeroPadded(serial, 6);
}

}  // namespace t640

void MT640::evCdmaVoice(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaVoice", [&] {
    const bool trace = cdmaCoreWords[1] == 1;
    if (trace) SENDRESULTEVENT("CDMA Loopback Voice Check");
    const bool passed =
        DECISIONEVENT(getSpecialUserEntry("DecisionBoxes", "CDMA Loopback Voice Check",
                                          "Perform Mobile Voice Check * then press YES (PASS) or NO (FAIL)")) == 1;
    evCdmaResultsBufferAdd("CDMA_VOICE", passed ? blankText : starText, "", "", "", results);
    SENDRESULTEVENT(std::string("CDMA Voice Check,,,,,") + (passed ? "PASS" : "FAIL"));
    if (!passed) {
      ++Sv_Pfc;
      const std::string code = t640::voiceFailureCode(cdma::record(*this, cdma::kTrafficBand));
      if (!code.empty()) addFailureCode(code);
    }
    if (trace) SENDRESULTEVENT("Finished CDMA Loopback Voice Check");
    svCheckSystemError(results);
  });
}

void MT640::cdmaSetEsn(int retry) {
  MT610_WRAP(WrapForm::Full, "cdmaSetEsn", [&] {
    auto publish = [&] {
      Imei = ESN;
      SETPHONEIMEIEVENT(ESN);
    };
    if (cdmaWord[0] == 1 && sendSCPIAsk("CALL:MDAT:MEID?").find('1') != std::string::npos) {
      const bool hex = Hex_File_Name != 0;
      auto read = [&] {
        if (!hex) return cdma::unquoted(sendSCPIAsk("CALL:MDAT:MEID:DEC?"));
        const std::string meid = cdma::unquoted(sendSCPIAsk("CALL:MDAT:MEID:HEX?"));
        return meid.size() > 2 ? meid.substr(2) : std::string();
      };
      // A phone that has not told its MEID yet answers zeros: at most 25 reads, 200 ms apart (the
      // hexadecimal read only when the caller asks for retries). Whatever is read last is kept, so a
      // null identity fails the identity checks.
      std::string meid = read();
      for (int ask = 1; ask < 25 && !stopFlag; ++ask) {
        const bool zero = hex ? meid == "00000000000000" && retry != 0 : meid == "0000000000-00000000";
        if (!zero) break;
        runhooks::pauseMs(200);
        meid = read();
      }
      ESN = cdma::withoutSeparators(meid);
      publish();
      return;
    }
    // The maker code first, then the serial number (two statements: an argument list has no order).
    const std::string makerCode = sendSCPIAsk("CALL:MDAT:ESN:MCOD?");
    const std::string serialNumber = sendSCPIAsk("CALL:MDAT:ESN:SNUM?");
    ESN = t640::esnFromParts(makerCode, serialNumber, Hex_File_Name != 0);
    publish();
  });
}

void MT640::setCarr(std::string carrier) {
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  transport->connect_();
  MT610_WRAP(WrapForm::CatchOnly, "setCarr", [&] {
    if (carrier == "VAR" || carrier == "var" || carrier == "Var")
      coupling::chooseCarrier(*this);
    else
      CDMA_Curr_Carrier = upperAscii(carrier);
    if (CDMA_Curr_Carrier.empty()) {
      logMessage("No Carrier selected; StopTest");
      coupling::noCarrierSelected(*this);
      stopFlag = true;
      return;
    }
    svReadCarrierSettings(CDMA_Curr_Carrier);
    svReadMobileSettings(workTextsC[1]);
  });
}

void T640Routine<T640Op::CDMA_cdmaVoiceCheck>::run(MT640& m, const char*, std::vector<std::string>, std::string,
                                                   std::vector<std::string>& results) {
  m.evCdmaVoice(results);
}

void T640Routine<T640Op::CDMA_setCarr>::run(MT640& m, const char*, std::string carrier) { m.setCarr(carrier); }

// The T640 leaves the release to the phone's user: nothing is sent.
void T640Routine<T640Op::CDMA_cdmaRelByMs>::run(MT640&, const char*, std::vector<std::string>, std::string,
                                                std::vector<std::string>&) {}
