// CDMA calls: set-up by the base station (paging) and by the phone (with the keypad check), release
// by the base station and by the phone, and the operator's voice checks with two and three buttons.
#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace cdma {

// Joins the group, which carries its own dash, to the number of the band and a closing comma:
// group "3-" with USPC gives "3-17,". A band outside the table gives an empty string, which
// addCdmaBandFailureCode takes as nothing to add.
std::string bandFailureCode(const std::string& group, const std::string& band) {
  struct Entry {
    const char* band;
    const char* number;
  };
  static const Entry kNumbers[] = {{"US800", "16"}, {"USPC", "17"}, {"NMT450", "18"},
                                   {"KPCS", "19"},  {"AWS", "20"},  {"IMT2000", "26"}};
  // AWS has its own number in group "0-", so this test must come before the table, which would
  // give "0-20,". In other groups AWS keeps 20.
  if (group == "0-" && band == "AWS") return "0-21,";
  for (const Entry& e : kNumbers)
    if (band == e.band) return group + e.number + ",";
  return "";
}

// Picks the dialled keys out of the test set's answer. The first character is skipped and
// everything but digits, star and hash is dropped, so the answer "12*#" in quotes yields 12*#. An
// empty answer or one of a single character yields an empty string.
std::string keypadDigits(const std::string& numberAnswer) {
  std::string digits;
  for (size_t i = 1; i < numberAnswer.size(); ++i) {
    const char c = numberAnswer[i];
    if ((c >= '0' && c <= '9') || c == '*' || c == '#') digits += c;
  }
  return digits;
}

// Order and repeats play no part: 123456789*0# passes, and so does the same set dialled with some
// keys twice. One absent key is enough to fail.
bool keypadComplete(const std::string& digits) {
  for (const char* key : {"*", "#", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
    if (digits.find(key) == std::string::npos) return false;
  return true;
}

}  // namespace cdma

namespace {

// The phone is back on the control channel: no traffic or voice channel, idle on the control channel.
bool cdmaIdleOnControlChannel(int condition) { return !(condition & 8) && (condition & 2) && !(condition & 64); }

// A waiting counter of a call routine: 0 to 100, then from 0 again.
int nextCdmaProgress(int& counter) {
  // The counter holds the next value to show. After 100 has been returned it stands at 101, and
  // the next call resets it here before use.
  if (counter >= 101) counter = 0;
  return counter++;
}

}  // namespace

// Puts the traffic records as they stand at this moment into one line. The call routines use it
// only after the signalling check has found a call.
std::string MT610::cdmaBandLine() {
  return "Band: " + record(cdma::kTrafficBand) + " ; Chan: " + record(cdma::kTrafficChannel) +
         " ; RC: " + record(cdma::kTrafficRadioConfig) + " ; SO: " + record(cdma::kTrafficServiceOption);
}

namespace cdmacalls {

// A call time-out that is no whole number of seconds (out of range, infinite, not a number) stops
// the test as an illegal parameter.
void rejectTimeOut(MT610& m, const std::string& timeOut, std::vector<std::string>& results) {
  cdma::rejectCdmaParameter(m, "strTimeOut", timeOut, "ILLEGAL CALL TIMEOUT", ",s,FAIL", "ILLEGAL CALL TIMEOUT",
                            results);
}

}  // namespace cdmacalls

std::string MT610::cdmaBandFailureCode(const std::string& group, const std::string& band) {
  // A band class the model lacks has no code.
  return knowsCdmaBand(band) ? cdma::bandFailureCode(group, band) : std::string();
}

// Builds the code from the band now in the traffic record. Nothing is added when the model lacks
// the band or the table has no number for it.
void MT610::addCdmaBandFailureCode(const std::string& group) {
  const std::string code = cdmaBandFailureCode(group, record(cdma::kTrafficBand));
  if (!code.empty()) addFailureCode(code);
}

// Pages the phone in three stages: the origination is sent until the test set accepts it, a
// polling loop follows the call as it comes up, and evCdmaGetSignCondition then gives the verdict.
// The loop only decides when to stop waiting; leaving it early is not a failure in itself unless
// stopFlag is set.
void MT610::evCdmaCallByBS(std::string printFlag, std::string callingNumber, std::string timeOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaCallByBS", [&] {
    auto trace = [&](const std::string& text) {
      if (debugTrace() == 1) SENDRESULTEVENT(text);
    };
    // Checked before the first command, so a bad time-out leaves the test set's call state as it
    // was.
    const std::optional<int> checkedTimeout = wholeNumberOf(timeOut);
    if (!checkedTimeout) return cdmacalls::rejectTimeOut(*this, timeOut, results);
    const int timeout = *checkedTimeout;
    int pass = 0, progress = 0;
    bool ringShown = false, missedConfirmed = false;
    trace("CDMA BS Origination");
    if (!callingNumber.empty() && cdma::sendableWord(callingNumber)) {
      sendSCPICmd(":CALL:CDMA:ALER:CLGP:NUMB \"" + callingNumber + "\"");
      sendSCPICmd(":CALL:CDMA:ALER:CLGP:ENAB 1");
    } else {
      // A number with a quote, ';' or a control character would break the command: none is shown.
      if (!callingNumber.empty()) logMessage("Calling-party number not sent: '" + callingNumber + "'");
      // Sent even when no number was asked for, because a number enabled by an earlier call would
      // otherwise still be shown.
      sendSCPICmd(":CALL:CDMA:ALER:CLGP:ENAB 0");
    }
    // The retry loop below judges each origination by the error queue, so old errors must be gone
    // first or they would be taken for a refused page.
    ClearSysErrors(results);
    // Up to four attempts. A refused origination is aborted, waited out with *OPC? and its errors
    // are cleared before the next one. After a fourth refusal the code still goes on to the
    // polling loop, and the signalling check settles the result.
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (runhooks::stepStopped()) break;
      sendSCPICmd(":CALL:CDMA:BSORiginate");
      runhooks::pauseMs(1000);
      if (sendSCPIAsk(":SYSTEM:ERROR?").find("No error") != std::string::npos) break;
      sendSCPICmd(":CALL:CDMA:ABORT");
      sendSCPIAsk("*OPC?");
      runhooks::pauseMs(1000);
      ClearSysErrors(results);
    }
    // Reading a SCPI event register clears it. The answer is dropped on purpose: events from
    // before this page must not end the loop below.
    sendSCPIAsk(":STAT:OPER:SIGN:CDMA:EVENT?");
    // Only these service options go through the ringing and answering steps. With any other option
    // the loop needs no operator and instead originates again at intervals.
    const bool voice = cdma::oneOf(record(cdma::kTrafficServiceOption), {"1", "3", "17", "32768"});
    const FamilyRows& r = rows();
    bool appsRestarted = false;
    for (;;) {
      gsmProgress(nextCdmaProgress(progress), "Establish call by BS", "Establish call by BS");
      // Every service option waits at most the model's bound of time-outs.
      if (pass >= timeout * r.callByBsBound) {
        // The bound counts passes, not seconds, and each pass lasts at least 800 ms. With a
        // time-out of 120 and a model bound of 2 the wait ends after 240 passes. A time-out of 0
        // ends it before the first poll. Setting stopFlag makes the result below a failure.
        stopFlag = true;
        break;
      }
      ++pass;
      if (voice) {
        // An answer of "0" leads to the model's repage command on this pass. Once the voice bound
        // is reached the loop ends instead, without stopFlag, so a call that is up by then can
        // still pass.
        if (sendSCPIAsk(r.callByBsCompletionQuery) == "0") {
          if (pass >= timeout * r.callByBsVoiceBound) break;
          sendSCPICmd(r.callByBsRepage);
        }
      } else if (pass % 40 == 0) {
        // The pass count was raised just above, so this first happens on pass 40, then on 80 and
        // so on, never at once. The abort and the cleared errors come first so that the new
        // origination starts from an idle state.
        sendSCPICmd(":CALL:CDMA:ABORT");
        sendSCPIAsk("*OPC?");
        runhooks::pauseMs(500);
        ClearSysErrors(results);
        sendSCPICmd(":CALL:CDMA:BSORiginate");
      }
      runhooks::pauseMs(800);
      // The condition register gives the present state: bit 4 is set while the phone rings and bit
      // 8 once the traffic channel is up.
      const int condition = cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?"));
      if (voice) {
        // ringShown keeps the prompt to one showing per ringing spell, although the loop polls
        // about once a second. The lock is released first so that the operator can reach the
        // phone.
        if ((condition & 4) && !ringShown) {
          CLEANINFOEVENT();
          send2SBC733Event("LOCK:RELease");
          const std::string plain = "\n" + getSpecialUserEntry("InformationBoxes", "CDMA Phone is ringing",
                                                               "The Phone is ringing * * Please answer the phone");
          const std::string shielded =
              "\n" +
              getSpecialUserEntry(
                  "InformationBoxes", "CDMA Phone is ringing  w C733",
                  "The Phone is ringing * * Please answer the phone * * Please* close the RF Shield *afterwards.");
          query2SBC733Event("LOCK:STATus?", "locked", shielded, plain);
          ringShown = true;
        } else if (!(condition & 4) && ringShown && !missedConfirmed && !(condition & 8)) {
          // The ringing has stopped and no traffic channel came up, so the call was missed. The
          // operator is asked only once: YES pages again and clears ringShown so that the next
          // ringing shows its prompt, while any other answer ends the wait.
          CLEANINFOEVENT();
          const std::string question = getSpecialUserEntry(
              "DecisionBoxes", "Missed Voice Call",
              "Please click 'YES' * if you are ready to answer the phone. * * Please click 'NO' * to abort the Call.");
          if (DECISIONEVENT(question) != 1) break;
          missedConfirmed = true;
          ringShown = false;
          sendSCPICmd(":CALL:CDMA:BSORiginate");
        } else if (!(condition & 4) && ringShown && missedConfirmed) {
          // When the ringing stops after the second page, the wait ends whether the call was
          // answered or missed. The signalling check after the loop tells the two apart.
          break;
        }
      }
      // Events are latched until they are read, so a traffic channel or a registration that came
      // and went between two polls is still seen here, once.
      const int event = cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:EVENT?"));
      if (event & 1024) {
        CLEANINFOEVENT();
        PRINTINFOEVENT(getSpecialUserEntry("InformationBoxes", "Phone Registering Apps",
                                           "The phone is Registering Applications * * Please wait ..."));
        // The wait starts again (once on models that bound it).
        if (r.callByBsAppsRestartEveryTime || !appsRestarted) pass = 0;
        appsRestarted = true;
      }
      if ((event & 8) || stopFlag) break;
    }
    CLEANINFOEVENT();
    SETCURRENTPROGRESSEVENT(-1, "");
    // The verdict comes from the state at this point and not from the way the loop ended. A set
    // stopFlag overrides it, even with a call up.
    const int state = evCdmaGetSignCondition(cdma::kCheckAny, "Call from base station", results);
    const bool failed = state == cdma::kNoCall || stopFlag;
    const std::string line = "Mobile page to channel: ,,," + record(cdma::kTrafficChannel);
    if (failed) {
      evCdmaResultsBufferAdd("CDMA_PAGE", starText, "", "", "", results);
      SENDRESULTEVENT(line + ",,FAIL");
      addFailureCode("2-0,");
    } else {
      evCdmaResultsBufferAdd("CDMA_PAGE", blankText, "", "", "", results);
      SENDRESULTEVENT(line + ",,PASS");
      cdmaSetEsn(state);
    }
    // The query is an argument of trace, so it is sent on every pass and only the printing depends
    // on the debug setting.
    if (powerAfterBsOrig == 1)
      for (int k = 0; k < 10 && !runhooks::stepStopped(); ++k)
        trace("Power after BSOR,,," + sendSCPIAsk("MEAS:CDMA:ARR:RFTX:POW? 1"));
    evPrintCdmaMobileInfo(printFlag == "1" ? "Print_NOT" : "REGISTRATION_NOT", results);
    trace("Finished CDMA BS Origination");
    ClearSysErrors(results);
    if (failed) {
      // Every FAIL line counts, also one after a wait that ran out with the call coming up late.
      ++Sv_Pfc;
      stopFlag = true;
    } else {
      const std::string band = cdmaBandLine();
      SENDRESULTEVENT(band);
      evCdmaResultsBufferAdd(band, "", "", "", "", results);
    }
  });
}

// The phone starts this call: the operator dials all twelve keys, the test set waits for the
// traffic channel, and the number it received serves as the keypad check. The arguments stand in
// another order than in evCdmaCallByBS: keypad flag, time-out, print flag.
void MT610::evCdmaCallByMS(std::string keypadFlag, std::string timeOut, std::string printFlag, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaCallByMS", [&] {
    auto trace = [&](const std::string& text) {
      if (debugTrace() == 1) SENDRESULTEVENT(text);
    };
    const std::optional<int> checkedTimeout = wholeNumberOf(timeOut);
    if (!checkedTimeout) return cdmacalls::rejectTimeOut(*this, timeOut, results);
    int remaining = *checkedTimeout;
    // This counter is a member, so it must be reset for each call or the display would start where
    // the last one ended.
    cdmaCallProgress = 0;
    trace("CDMA MS Origination, KeyTest" + keypadFlag);
    send2SBC733Event("LOCK:RELease");
    const std::string plain = getSpecialUserEntry("InformationBoxes", "CDMA MS Call",
                                                  "Please press all 12 keys on the phone and originate a call. * ");
    const std::string shielded =
        getSpecialUserEntry("InformationBoxes", "CDMA MS Call",
                            "Please press all 12 keys on the phone and originate a call;* then close the RF Shield.");
    query2SBC733Event("LOCK:STATus?", "locked", shielded, plain);
    sendSCPICmd(":CALL:CDMA:MSOR");
    int condition = 0;
    do {
      SETCURRENTPROGRESSEVENT(nextCdmaProgress(cdmaCallProgress), "Establish call by MS");
      condition = cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?"));
      runhooks::pauseMs(1000);
      // Each pass takes at least a second, so the time-out is roughly in seconds. The condition is
      // tested at the end, so even a time-out of 0 polls once.
      --remaining;
    } while (!(condition & 8) && remaining > 0 && !stopFlag);
    CLEANINFOEVENT();
    query2SBC733Event("LOCK:STATus?", "locked", plain, "");
    CLEANINFOEVENT();
    SETCURRENTPROGRESSEVENT(-1, "");
    const int state = evCdmaGetSignCondition(cdma::kCheckAny, "Call from mobile station", results);
    if (stopFlag) return;
    // Both parts are needed: a call that comes up on the very last pass also leaves remaining at
    // 0, but it is no time-out.
    if (remaining <= 0 && !(condition & 8)) svReset();
    if (state == cdma::kNoCall) {
      // Twelve blanks take the place of the dialled digits.
      evCdmaResultsBufferAdd("CDMA_ORIGINATION", starText, std::string(12, ' '), "", "", results);
      SENDRESULTEVENT("Mobile Origination on channel:,,," + record(cdma::kTrafficChannel) + ",,FAIL");
      addFailureCode("2-0,");
    } else {
      const std::string digits = cdma::keypadDigits(sendSCPIAsk(":CALL:CDMA:MSINFO:NUMBER?"));
      evCdmaResultsBufferAdd("CDMA_ORIGINATION", blankText, digits, "", "", results);
      SENDRESULTEVENT("Mobile Origination on channel,,," + record(cdma::kTrafficChannel) + ",,PASS");
      cdmaSetEsn(state);
      evPrintCdmaMobileInfo(printFlag == "1" ? "Print_NOT" : "REGISTRATION_NOT", results);
      // The keypad result is separate from the call result. A missing key adds a failure and the
      // code "3-0,", but does not set stopFlag, so the call stays usable for the steps that
      // follow.
      if (keypadFlag == "1") {
        if (digits.find('*') != std::string::npos && digits.find('#') != std::string::npos) trace("Keys: # and *");
        if (cdma::keypadComplete(digits)) {
          evCdmaResultsBufferAdd("CDMA_KEYPAD", blankText, "", "", "", results);
          SENDRESULTEVENT("Keypad Check,,," + digits + ",,PASS");
        } else {
          evCdmaResultsBufferAdd("CDMA_KEYPAD", starText, "", "", "", results);
          SENDRESULTEVENT("Keypad Check,,," + digits + ",,FAIL");
          ++Sv_Pfc;
          addFailureCode("3-0,");
        }
      }
    }
    trace("Finished CDMA MS Origination, KeyTest");
    ClearSysErrors(results);
    if (state != cdma::kNoCall) {
      const std::string band = cdmaBandLine();
      evCdmaResultsBufferAdd(band, "", "", "", "", results);
      SENDRESULTEVENT(band);
    } else {
      ++Sv_Pfc;
      stopFlag = true;
    }
  });
}

// Releases the call from the test set and waits until the phone is idle on the control channel
// again. The PASS or FAIL comes from the signalling check that follows, not from the polling.
void MT610::evCdmaRelByBS(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaRelByBS", [&] {
    logMessage("Terminate_Call_by_BS(CDMA)");
    if (debugTrace() == 1) SENDRESULTEVENT("CDMA BS Release");
    int condition = cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?"));
    // With neither a traffic channel (8) nor a voice channel (64) there is nothing to release, and
    // the routine ends without a result line.
    if (!(condition & 8) && !(condition & 64)) return;
    sendSCPICmd(":CALL:CDMA:BSR");
    // At most 20 polls: a call that stays up is then reported by the signalling check below.
    int progress = 0;
    // Twenty polls with 500 ms each give the phone at least ten seconds, less if it goes idle
    // sooner.
    for (int poll = 0; poll < 20; ++poll) {
      gsmProgress(nextCdmaProgress(progress), "Base Release", "Base Release");
      condition = cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?"));
      runhooks::pauseMs(500);
      if (cdmaIdleOnControlChannel(condition) || stopFlag) break;
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    // Here the wanted state is no call, so kNoCall is the pass, the reverse of the call set-up
    // routines.
    const int state = evCdmaGetSignCondition(cdma::kCheckNoCall, "Base Release", results);
    if (stopFlag) return;
    // The line names the control channel, since that is where a released phone returns.
    const std::string line = "Base Release: ,,," + doubleToString(cdmaControlChannel);
    if (state == cdma::kNoCall) {
      evCdmaResultsBufferAdd("CDMA_BASE_RELEASE", blankText, "", "", "", results);
      SENDRESULTEVENT(line + ",,PASS");
    } else {
      evCdmaResultsBufferAdd("CDMA_BASE_RELEASE", starText, "", "", "", results);
      SENDRESULTEVENT(line + ",,FAIL");
    }
    if (debugTrace() == 1) SENDRESULTEVENT("Finished CDMA BS Release");
    ClearSysErrors(results);
  });
}

// Asks the operator to press END and polls until the phone is idle on the control channel, the run
// is stopped or the time-out is over. The first argument is not used.
void MT610::evCdmaRelByMS(int, std::string timeOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaRelByMS", [&] {
    logMessage("Terminate_Call_by_MS(CDMA)");
    if (debugTrace() == 1) SENDRESULTEVENT("CDMA MS Release");
    int condition = cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?"));
    if (!(condition & 8) && !(condition & 64)) return;
    const std::optional<int> checkedTimeout = wholeNumberOf(timeOut);
    if (!checkedTimeout) return cdmacalls::rejectTimeOut(*this, timeOut, results);
    const int timeout = *checkedTimeout;
    CLEANINFOEVENT();
    PRINTINFOEVENT("\n" + getSpecialUserEntry("InformationBoxes", "CDMA Mobile Release",
                                              "Please hang up the call by pressing the * * END key on the phone."));
    int counter = 0, elapsed = 0;
    for (;;) {
      // The pass that finds 101 only resets the counter and draws nothing. The display therefore
      // runs from 0 to 100 the first time and from 1 to 100 after that.
      if (counter >= 101)
        counter = 0;
      else
        SETCURRENTPROGRESSEVENT(counter, "MS Release");
      ++counter;
      ++elapsed;
      condition = cdma::conditionValue(sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?"));
      runhooks::pauseMs(1000);
      // The comparison is strict, so a time-out of 60 allows 61 polls of at least a second each,
      // and a time-out of 0 still allows one.
      if (cdmaIdleOnControlChannel(condition) || stopFlag || elapsed > timeout) break;
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
    if (stopFlag) return;
    if (debugTrace() == 1) SENDRESULTEVENT("Finished CDMA MS Release");
    ClearSysErrors(results);
  });
}

// The operator judges the loopback by ear. Without a call the question is not asked and the check
// fails at once.
void MT610::evCdmaVoice(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaVoice", [&] {
    if (debugTrace() == 1) SENDRESULTEVENT("CDMA Loopback Voice Check");
    const int state = evCdmaGetSignCondition(cdma::kCheckAny, "Call from base station", results);
    if (stopFlag) return;
    bool passed = false;
    if (state != cdma::kNoCall) {
      send2SBC733Event("LOCK:RELease");
      passed =
          DECISIONEVENT(getSpecialUserEntry("DecisionBoxes", "CDMA Loopback Voice Check",
                                            "Perform Mobile Voice Check * then press YES (PASS) or NO (FAIL)")) == 1;
    }
    evCdmaResultsBufferAdd("CDMA_VOICE", passed ? blankText : starText, "", "", "", results);
    SENDRESULTEVENT(std::string("CDMA Voice Check,,,,,") + (passed ? "PASS" : "FAIL"));
    if (!passed) ++Sv_Pfc;
    // Runs under the same condition as the LOCK:RELease above, because the box was opened only
    // when there was a call to listen to.
    if (state != cdma::kNoCall) cdma::closeShieldBox(*this);
    // Group "3-" with the band of the call, for example "3-16," on US800.
    if (!passed) addCdmaBandFailureCode("3-");
    if (debugTrace() == 1) SENDRESULTEVENT("Finished CDMA Loopback Voice Check");
    svCheckSystemError(results);
  });
}
