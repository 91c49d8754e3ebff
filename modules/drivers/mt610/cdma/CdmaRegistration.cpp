// CDMA registration and the phone's identity: the registration wait with its second channel and
// "Null Call" retry, the MEID/ESN reading, the signalling-condition check that the other CDMA
// routines make, the null and all-ones identity checks and the area-code check.
#include <cstdlib>

#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace cdma {

int conditionValue(const std::string& answer) { return std::atoi(answer.c_str()); }

int callStateOf(int condition) {
  int state = kCallUp;
  if (condition & 16) state = kNoCall;
  if (condition & 64) state = kOnAmpsVoiceChannel;
  if (condition & 2) state = kNoCall;
  if (condition & 1) state = kNoCall;
  return state;
}

}  // namespace cdma

namespace {

// The state of one registration wait.
struct CdmaRegWait {
  int cycle = 0;          // poll cycles on the current channel
  int timeout = 0;        // cycles allowed on the current channel
  int progress = 0;       // progress counter, 0 to 100
  bool onSecond = false;  // the cell is on the second channel
  bool nullCallShown = false;
  bool appsShown = false;
};

}  // namespace

void MT610::askSwitchPhoneOn() {
  const std::string plain =
      "\n" + getSpecialUserEntry("InformationBoxes", "Switch Phone on", "Please * switch the phone (off and) on.");
  const std::string shielded =
      "\n" +
      getSpecialUserEntry("InformationBoxes", "Switch Phone on w C733",
                          "Please, * switch the phone (off and) on. ** Please* close the RF Shield *afterwards.");
  query2SBC733Event("LOCK:STATus?", "locked", shielded, plain);
}

void MT610::evCdmaRegisterMobile(int timeoutSeconds, int nullCallRetry, std::string secondBand,
                                 std::string secondChannel, std::string secondSid, int secondTimeoutSeconds,
                                 vs& results) {
  try {
    sendSCPICmd(":CONF:CDMA:BS:ACC:PNOM 3");
    sendSCPICmd(":CONF:CDMA:BS:ACC:PIN 3");
    sendSCPICmd(":CONF:CDMA:BS:ACC:PST 3");
    runhooks::pauseMs(200);
    sendSCPICmd(":CONF:CDMA:BS:ACC:PNOM 0");
    sendSCPICmd(":CONF:CDMA:BS:ACC:PIN 0");
    sendSCPICmd(":CONF:CDMA:BS:ACC:PST 0");
    runhooks::pauseMs(200);
    sendSCPICmd(":CALL:CDMA:REGistration:CLEAr");
    if (debugTrace() == 1) SENDRESULTEVENT("Registering CDMA Mobile");
    std::string& status = record(cdma::kRegistrationStatus);
    if (cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?")) & 256) {
      // Already registered: no prompt and no line; the identity is read where the model does so.
      // The status record says so either way, or a caller checking it (the reference coupling's
      // second phase, after the first one registered the phone) would take the phone for lost.
      status = cdmaRegistrationAnswer;
      if (rows().cdmaRegisteredReadsIdentity) cdmaSetEsn(0);
      return;
    }
    askSwitchPhoneOn();
    logMessage("Registering the mobile");
    cdmaCallProgress = 0;
    CdmaRegWait w;
    w.timeout = timeoutSeconds;
    // Models without the second channel and the "Null Call" retry fail at the first time-out.
    const bool secondChannelRow = rows().cdmaRegistrationSecondChannel;
    if (!secondChannelRow) nullCallRetry = 0;
    const bool secondMode = secondChannelRow && (!secondBand.empty() || !secondChannel.empty() || !secondSid.empty());
    std::string firstBand, firstChannel, firstSid;
    if (secondMode) {
      firstBand = record(cdma::kControlBand);
      firstChannel = record(cdma::kControlChannel);
      firstSid = sendSCPIAsk(":CONFIGURE:CDMA:BS:SYNC:SID?");
    }
    // Moves the cell to band, channel and SID (each only when given); false when that stopped the run.
    auto apply = [&](const std::string& band, const std::string& channel, const std::string& sid) {
      if (!band.empty()) {
        evCdmaCcch(band, "", "", "", "", "", "", results);
        evCdmaSetTrafBand(band, results);
        if (stopFlag) return false;
        w.cycle = 0;
      }
      if (!channel.empty()) {
        evCdmaCcch("", channel, "", "", "", "", "", results);
        evCdmaSetTrafChan(channel, results);
        if (stopFlag) return false;
        w.cycle = 0;
      }
      if (!sid.empty()) {
        evCdmaCcch("", "", sid, "", "", "", "", results);
        if (stopFlag) return false;
        w.cycle = 0;
      }
      return true;
    };
    // Announces and makes the move to the first or the second channel; false when that stopped the run.
    auto moveCell = [&](const char* label, bool second, int timeout, const std::string& band,
                        const std::string& channel, const std::string& sid) {
      SENDRESULTEVENT(label + std::string(",,,") + band + "; " + channel + "; " + sid + ",,");
      w.onSecond = second;
      w.cycle = 0;
      w.timeout = timeout;
      return apply(band, channel, sid);
    };
    auto progress = [&] {
      if (w.progress >= 101) w.progress = 0;
      gsmProgress(w.progress++, "Register mobile", "Register mobile");
    };
    sendSCPICmd(":STAT:OPER:COMP:ENAB 1");
    sendSCPIAsk(":STAT:OPER:SIGN:CDMA:EVENT?");
    sendSCPICmd(":CALL:CDMA:REGistration");
    bool registered = false;
    for (;;) {
      progress();
      if (w.cycle > w.timeout) {
        const bool retryLeft = nullCallRetry == 1 && !w.nullCallShown;
        if (!secondMode || w.onSecond) {
          if (!retryLeft) {
            // Models with the second channel count the time-out besides the FAIL line.
            if (secondChannelRow) ++Sv_Pfc;
            break;
          }
          w.nullCallShown = true;
          CONTINUEEVENT(getSpecialUserEntry("Null Call", "Null Call", cdmaRegistrationPopup));
          if (secondMode &&
              !moveCell("Register on first Channel: ", false, timeoutSeconds, firstBand, firstChannel, firstSid))
            return;
          w.cycle = 0;
        } else if (!moveCell("Register on Second Channel: ", true, secondTimeoutSeconds, secondBand, secondChannel,
                             secondSid)) {
          return;
        }
      }
      ++w.cycle;
      if (w.cycle % 11 == 0) sendSCPICmd(":CALL:CDMA:REGistration");
      const int event = cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:EVENT?"));
      if ((event & 1024) && !w.appsShown) {
        CLEANINFOEVENT();
        PRINTINFOEVENT("\n" + getSpecialUserEntry("InformationBoxes", "Phone Registering Apps",
                                                  "The phone is Registering Applications * * Please wait ..."));
        w.appsShown = true;
        w.cycle = 0;
      }
      bool callUp = false;
      if (event & 8) {
        runhooks::pauseMs(1000);
        sendSCPICmd(":CALL:CDMA:BSR");
        runhooks::pauseMs(500);
        callUp = true;
      }
      runhooks::pauseMs(1000);
      if ((event & 256) || callUp) {
        registered = true;
        break;
      }
      if (stopFlag) break;
    }
    if (registered) {
      for (int ask = 0; ask < 25; ++ask) {
        if (runhooks::stepStopped()) break;
        runhooks::pauseMs(250);
        const std::string complete = sendSCPIAsk(":STAT:OPER:COMP:COND?");
        progress();
        if (complete == "0") break;
      }
    } else {
      stopFlag = true;
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
    const std::string line = "Mobile Registration on channel: ,,," + record(cdma::kControlChannel);
    if (registered) {
      status = cdmaRegistrationAnswer;
      evCdmaResultsBufferAdd("MS_REGISTRATION", blankText, "", "", "", results);
      SENDRESULTEVENT(line + ",,PASS");
      cdmaSetEsn(0);
    } else {
      status = cdmaRegistrationResult;
      evCdmaResultsBufferAdd("MS_REGISTRATION", starText, "", "", "", results);
      SENDRESULTEVENT(line + ",,FAIL");
      ++Sv_Pfc;
      stopFlag = true;
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished Registering CDMA Mobile");
    const bool stopBefore = stopFlag;
    ClearSysErrors(results);
    stopFlag = stopBefore;
  } catch (std::exception* e) {
    // Every failure inside, the transport's included, reaches the caller as 10100.
    LOG4CXX_ERROR(logger, "evCdmaRegisterMobile: " << e->what());
    delete e;
    throw getProductModuleException(PM_ERR_STD_EXCEPTION, "");
  } catch (...) {
    LOG4CXX_ERROR(logger, "evCdmaRegisterMobile: 10101");
    throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "");
  }
}

void MT610::publishCdmaIdentity() {
  SETPHONEIMEIEVENT(ESN);
  Imei = ESN;
}

void MT610::cdmaSetEsn(int retryZeroId) {
  MT610_WRAP(WrapForm::Full, "cdmaSetEsn", [&] {
    if (meidSupported() == 1 && sendSCPIAsk(":CALL:CDMA:MSIN:MEID:SUPP?").find("YES") != std::string::npos) {
      const bool hex = Hex_File_Name == 1;
      const char* query = hex ? ":CALL:CDMA:MSIN:MEID:HEX?" : ":CALL:CDMA:MSIN:MEID:DEC?";
      const char* zero = hex ? "00000000000000" : "0000000000-00000000";
      auto read = [&] {
        std::string meid = cdma::unquoted(sendSCPIAsk(query));
        return hex ? (meid.size() > 2 ? meid.substr(2) : std::string()) : meid;
      };
      std::string meid = read();
      for (int ask = 1; ask < 20 && meid == zero && retryZeroId != 0; ++ask) {
        runhooks::pauseMs(200);
        meid = read();
      }
      if (ESN == "12345678" || (retryZeroId != 0 && (ESN == "000000000000000000" || ESN == "00000000000000"))) {
        ESN = cdma::withoutSeparators(meid);
        publishCdmaIdentity();
        return;
      }
    }
    if (Hex_File_Name == 1) {
      const std::string esn = cdma::unquoted(sendSCPIAsk(":call:cdma:msinfo:esn?"));
      if (ESN == "12345678") ESN = removeAllSpaces(esn);
    } else {
      const std::string esn = cdma::esnFromInfoAnswer(sendSCPIAsk(":call:cdma:msin:all?"));
      if (ESN == "12345678") ESN = esn;
    }
    Imei = ESN;
    SETPHONEIMEIEVENT(ESN);
  });
}

int MT610::evCdmaGetSignCondition(int mode, std::string context, vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "evCdmaGetSignCondition", [&] {
    const int state = cdma::callStateOf(cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?")));
    if (mode == cdma::kCheckNoCall && state != cdma::kNoCall) {
      SENDRESULTEVENT("Unexpectedly on call " + context);
      logMessage("Unexpectedly on call '" + context + "' StopTest");
      evCdmaResultsBufferAdd("UNEXPECTED", starText, context, "", "", results);
      ++Sv_Pfc;
      stopFlag = true;
    } else if (mode == cdma::kCheckCallUp && state == cdma::kNoCall) {
      SENDRESULTEVENT("Dropped Call during " + context + ",,,,,FAIL");
      logMessage("Dropped Call during '" + context + "' StopTest");
      ++Sv_Pfc;
      evCdmaResultsBufferAdd("DROPPED", starText, context, "", "", results);
      stopFlag = true;
      addFailureCode("1-0,");
    }
    return state;
  });
}

void MT610::evCdmaCheckAreaCode(std::string areaCode, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaCheckAreaCode", [&] {
    const double expected = stringToDouble(areaCode, 0);
    if (!finiteInRange(expected, 0, 999))
      cdma::rejectCdmaParameter(*this, "strAreaCode", areaCode, "Incorrect Area Code", ",,FAIL", "Incorrect Area Code",
                                results);
    const std::string phoneCode = cdma::areaCodeOfImsi(sendSCPIAsk(":CALL:CDMA:MSIN:IMSI?"));
    if (stringToDouble(phoneCode, 0) > expected) {
      evCdmaResultsBufferAdd("MIN_CHECK", starText, phoneCode, "", doubleToString(expected), results);
      SENDRESULTEVENT("Mobile Area Code,," + areaCode + "," + phoneCode + ",,FAIL");
      logMessage("Mobile Area Code '" + areaCode + ", '" + phoneCode + "' StopTest");
      ++Sv_Pfc;
      stopFlag = true;
    }
  });
}

std::string MT610::evCdmaFormatMIN(std::string answer) {
  return MT610_WRAP(WrapForm::CatchOnly, "evCdmaFormatMIN", [&] {
    std::string field;
    std::string out = cdma::formattedMin(answer, &field);
    if (!field.empty()) logMessage("New MIN:" + field);
    return out;
  });
}
