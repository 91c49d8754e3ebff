// EV-DO power control and power class: the closed-loop mode or a burst of power-control bits, the
// phone's power class per band, and the nudge of the phone's output towards 0 dBm.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace evdo {

std::string powerClassOfBand(const std::string& band, const double classes[6]) {
  static const std::vector<std::pair<std::vector<std::string>, int>> kBands = {
      {{"PCS", "US_PCS", "USPC", "USPCS", "US1900"}, 1},
      {{"CELL", "CELLULAR", "US_CELL", "US_CELLULAR", "US800"}, 0},
      {{"KOREAN_PCS", "KOR_PCS", "KOREAN", "KPCS"}, 3},
      {{"NMT450"}, 2},
      {{"AWS"}, 4},
      {{"IMT2000"}, 5},
  };
  for (const auto& [words, index] : kBands)
    for (const std::string& w : words)
      if (band == w) return doubleToFixedString(classes[index], 0);
  return "3";
}

}  // namespace evdo

void MT610::evdoSetPwrCntrl(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetPwrCntrl", [&] {
    if (debugTrace() == 1) SENDRESULTEVENT("EVDO Power Control,,," + word);
    logMessage("     Set Power Control");
    word = upperAscii(word);
    std::string& mode = record(evdo::kPowerControlMode);
    if (mode.empty()) {
      const std::string answer = sendSCPIAsk(":CONF:EVDO:BS:TCH:PCON:SEL?");
      mode = stringMid(answer, 1, static_cast<int>(answer.size()) - 2);
    }
    if (word == "ALTERNATING") word = "ALT";
    if (word == "ACTIVE") word = "ACT";
    if (word == "ALT" && !evdoFirmwareBefore(22) && evdoGetSignCond(2, "Set_Power_Control", results) == 1) {
      word = "ACT";
      if (mode != "ACT") {
        sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 1");
        sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:VAL 0");
      }
    }
    if (word == "UP" || word == "DOWN" || word == "ALT" || word == "ACT") {
      if (word != mode) {
        sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:SEL " + word);
        mode = word;
        ClearSysErrors(results);
      }
    } else if (word == "RESET") {
      if (mode != "ALT" && mode != "ACT") return;
      const bool statusWait = evdoUseStatusWait() == 1;
      if (statusWait) {
        evdoClrEvntSgnl();
        evdoSetStatusMsk("PCRESET");
      }
      sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:RES");
      if (statusWait) {
        if (stopFlag) {
          evCdmaResultsBufferAdd("EVDO_DROPPED", starText, "EVDO Power Control Reset", "", "", results);
          SENDRESULTEVENT("EVDO POWER CONTROL RESET FAILED,,,,,FAIL");
          ++Sv_Pfc;
          return;
        }
        if (debugTrace() == 1) SENDRESULTEVENT("EVDO PWR CTRL RESET Finished");
        evCdmaClearEventSignal();
        evdoClrEvntSgnl();
      } else {
        runhooks::pauseMs(500);
        ClearSysErrors(results);
      }
    } else if (mode == "ALT") {
      const double bits = stringToDouble(word, 0);
      if (bits >= 1 && bits <= 100) sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:ONCE UP," + doubleToString(bits));
      if (bits >= -100 && bits <= -1) sendSCPICmd(":CONF:EVDO:BS:TCH:PCON:ONCE DOWN," + doubleToString(-bits));
      runhooks::pauseMs(250);
      ClearSysErrors(results);
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished EVDO Power Control,,," + word);
  });
}

void MT610::evdoGetPowClass(std::string band, std::string& powerClass, vs& results) {
  evdo::catchingAsStd(*this, [&] {
    evdoCdmaGetMissingBand(evdoPowerClass, band, results);
    const double classes[6] = {evdoPowerClassUs800, evdoPowerClassUspcs, evdoPowerClassNmt450,
                               evdoPowerClassKpcs,  evdoPowerClassAws,   evdoPowerClassImt2000};
    powerClass = evdo::powerClassOfBand(upperAscii(band), classes);
  });
}

void MT610::evdoSetPowClass(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetPowClass", [&] {
    logMessage("     Set Power Class");
    if (word.empty()) word = "SAME";
    std::string band;
    evdoCdmaGetMissingBand(evdoPowerClass, band, results);
    std::string powerClass;
    if (word == "SAME" || word == "SKIP") {
      vs fields;
      tokenize(sendSCPIAsk(":CALL:EVDO:MSIN:PCL? " + band), ",", fields);
      // An answer without a field leaves nothing to re-send.
      if (fields.empty()) return;
      powerClass = fields[0];
    } else if (word == "1" || word == "2" || word == "3" || word == "4" || word == "5") {
      powerClass = word;
    } else if (word == "POWER_CLASS" || word == "CONFIG" || word == "DEF" || word == "DEFAULT") {
      evdoGetPowClass(band, powerClass, results);
    } else {
      rejectEvdoParameter("PowClass$", word, "ILLEGAL Power Class,,," + word + ",,FAIL", "ILLEGAL Power Class '" + word,
                          results);
      return;
    }
    sendSCPICmd(":CALL:EVDO:MSIN:PCL " + powerClass + "," + band);
    record(evdo::kPowerClass) = powerClass;
  });
}

void TechRoutine<TechOp::EVDO_evdoMeasPower>::run(MT610& m, const char*, std::vector<std::string>& results) {
  if (!m.evdoFirmwareBefore(23)) return;
  for (int pass = 0; pass < 21; ++pass) {
    if (runhooks::stepStopped()) break;
    if (m.evdoCheckConnect("0", results) != 1) return;
    const std::string answer = m.sendSCPIAsk(":MEAS:EVDO:ARR:RFTX:POW? 1");
    if (answer.empty() || answer == "-9999") {
      m.ClearSysErrors(results);
      return;
    }
    const double power = stringToDouble(answer, 0);
    if (power > -60) {
      runhooks::pauseMs(300);
      m.evdoSetPwrCntrl(doubleToFixedString(-power, 1), results);
    }
    runhooks::pauseMs(100);
    if (power >= -40) return;
  }
}

void TechRoutine<TechOp::EVDO_evdoPowerControl>::run(MT610& m, const char*, std::string word,
                                                     std::vector<std::string> a, std::vector<std::string>& results) {
  if (a.empty()) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  if (a.size() != 2) {
    m.evdoSetPwrCntrl(a[0], results);
    return;
  }
  if (a[0] == "RESET") std::swap(a[0], a[1]);
  if (a[1] != "RESET") {
    m.illegalLevelEvent("When using 2 parameters in " + word + " command, one must be RESET");
  } else if (a[0] == "UP" || a[0] == "DOWN") {
    m.illegalLevelEvent("Can not reset power in mode " + a[0]);
  } else {
    m.evdoSetPwrCntrl(a[0], results);
    m.evdoSetPwrCntrl("RESET", results);
    return;
  }
  m.stopFlag = true;
  m.runFlags[CommonTechnology::kCouplingMessageShown] = true;  // the abort flag
  m.evdoAbort();
}
