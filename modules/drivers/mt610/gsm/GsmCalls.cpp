// GSM call set-up and release, the BER test loop, SMS to the phone and
// the phone's information. The waits poll the test set's GSM signalling condition: bit 1 idle,
// bit 4 call connected, 288 the phone ringing.
#include <cmath>
#include <cstdlib>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "RunHooks.h"

namespace {

// Upper bound of the wait for the phone to hang up.
constexpr int64_t kReleaseWaitMs = 120000;

using gsm::infoBox;

void endProgress(MT610& m) { m.SETCURRENTPROGRESSEVENT(-1, ""); }

// Attaches the phone to the cell: the attach command, the operator's box and up to `polls` polls
// of the attach state one second apart. True when the phone attached or the operator stopped the
// wait; false when every poll answered 0.
bool locationUpdate(MT610& m, int polls) {
  // The loop body runs before its condition is tested, so even a polls value of 0 asks once. With
  // 3 polls that all answer 0, polls ends at 0 and the result is false; an attach on the last poll
  // still counts through the attached flag.
  m.sendSCPICmd("CONFigure:GSM:BS:ATTach ON");
  const std::string plain =
      "\n" + infoBox("Please wait network", "Please * switch the phone (off and) on * Wait for the network *") +
      m.Sv_network_type + "\n";
  const std::string shield =
      "\n" + infoBox("Please wait network w C733",
                     "Please, * switch the phone (off and) on * Wait for the network ** Please* close the RF Shield "
                     "*afterwards.");
  m.query2SBC733Event("LOCK:STATus?", "locked", shield, plain);
  int counter = 0;
  bool attached = false;
  do {
    m.SETCURRENTPROGRESSEVENT(counter, "Waiting for Network");
    ++counter;
    gsm::pause(1000);
    const double value = stringToDouble(m.sendSCPIAsk("CALL:GSM:MSINFo:ATT?"), 0);
    // NaN is unequal to 0 and would pass as attached, hence the test for a finite value first.
    attached = std::isfinite(value) && value != 0;
    --polls;
  } while (!attached && polls > 0 && !m.stopFlag);
  m.CLEANINFOEVENT();
  return attached || polls > 0;
}

// The dialled-number check: "A" stands for '*' and "B" for '#' in the reported number.
std::string checkDialledNumber(MT610& m) {
  // The member itself is rewritten, so a report line built after this call shows the translated
  // number: A100B becomes *100#. Callers therefore run the check before they put Dialed_no into a
  // line.
  m.Dialed_no = replaceAll(replaceAll(m.Dialed_no, "A", "*"), "B", "#");
  if (m.Dialed_no == m.expected_no) return "PASS";
  ++m.Sv_Pfc;
  m.addFailureCode("3-0,");
  return "FAIL";
}

// The field at a position of a split answer, empty when the answer has fewer fields.
std::string field(const std::vector<std::string>& fields, size_t index) {
  // Test sets may answer with fewer fields than expected; the bound check turns a missing field
  // into an empty text instead of a read past the end.
  return index < fields.size() ? fields[index] : std::string();
}

// A quoted field without its first and last character.
std::string unquoted(const std::string& text) { return text.size() >= 2 ? text.substr(1, text.size() - 2) : ""; }

}  // namespace

// Each call sends a query to the test set, so the wait loops read the condition once per round and
// test the stored value.
int MT610::gsmCondition() {
  return gsm::truncated(stringToDouble(sendSCPIAsk(":STATus:OPERation:SIGNalling:GSM:CONDition?"), 0));
}

// During auto coupling the progress goes out together with the level in hostLevels[1], cut to a
// whole number, and with its own text; otherwise the plain progress event is used.
void MT610::gsmProgress(int counter, const std::string& text, const std::string& autoCouplingText) {
  if (autoCouplingActive == 1) {
    const float overall = hostLevels[1];
    SETAUTOCOUPLINGPROGRESSEVENT(counter, autoCouplingText, gsm::truncated(overall));
  } else {
    SETCURRENTPROGRESSEVENT(counter, text);
  }
}

// lastStatus is handed back to the caller: it is the last condition read, or -1 when timeOut was
// negative and no poll took place.
void MT610::svEstablishCallByBS(int& lastStatus, int timeOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svEstablishCallByBS", [&] {
    gsm::announceAlerting(*this);
    sendSCPICmd(":CALL:GSM:BSOriginate");
    lastStatus = -1;
    int counter = 0;
    bool ringingShown = false;
    bool connected = false;
    for (;;) {
      if (counter == 101) counter = 0;
      gsmProgress(counter, "Establish call by BS", "Establish call by BS");
      ++counter;
      // The test comes before the decrement, so a timeOut of 2 gives three polls, one second
      // apart, and a timeOut of 0 still gives one.
      if (timeOut < 0) break;
      --timeOut;
      gsm::pause(1000);
      lastStatus = gsmCondition();
      // An exact 1 means idle with no other bit set, so the call attempt has ended and is started
      // again.
      if (lastStatus == 1) sendSCPICmd(":CALL:GSM:BSOriginate");
      // The condition can stay at 288 over many polls; ringingShown keeps the box and the lock
      // release to the first of them.
      if (lastStatus == 288 && !ringingShown) {
        CLEANINFOEVENT();
        PRINTINFOEVENT("\n" + infoBox("Phone is ringing", "Phone * is * ringing!"));
        send2SBC733Event("LOCK:RELease");
        ringingShown = true;
      }
      if ((lastStatus & 4) != 0 || stopFlag) {
        connected = true;
        break;
      }
    }
    if (connected) {
      CLEANINFOEVENT();
      query2SBC733Event("LOCK:STATus?", "locked",
                        infoBox("Close C733 Box", "**Please, ** close the RF Shield **to continue testing."), "");
      CLEANINFOEVENT();
      endProgress(*this);
      svCheckSystemError(results);
      callActive = 1;
      results.push_back(measurementDataLine("BS_CALL,", "PASS"));
      return;
    }
    // A call that was not set up stops the whole sequence: the flag is set, the failure counted
    // and coded, the operator's box and progress are taken down, and the test set is reset last.
    stopFlag = true;
    SENDRESULTEVENT("Call by BS failed!,,,,,FAIL");
    ++Sv_Pfc;
    addFailureCode("2-0,");
    callActive = 0;
    CLEANINFOEVENT();
    endProgress(*this);
    results.push_back(measurementDataLine("BS_CALL,", "FAIL"));
    svReset();
  });
}

// timeOut limits the wait for the network, in polls of about a second. It has no effect on the
// wait for the operator to dial.
void MT610::svEstablishCallByMS(int timeOut, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svEstablishCallByMS", [&] {
    logMessage("EstablishCallByMS()");
    // The phone has to be attached before it can place a call. The attach is skipped when
    // registrationCount shows that it was done before.
    if (registrationCount == 0) {
      if (!locationUpdate(*this, timeOut)) {
        SENDRESULTEVENT("Call by MS failed!,,,,,FAIL");
        ++Sv_Pfc;
        stopFlag = true;
        addFailureCode("2-0,");
        results.push_back(measurementDataLine("LOCATION_UPDATE,", "FAIL"));
        endProgress(*this);
        CLEANINFOEVENT();
        svReset();
        return;
      }
      ++registrationCount;
    }
    // The lock is released before the dial box is shown, because the operator has to reach the
    // phone's keys.
    send2SBC733Event("LOCK:RELease");
    const std::string plain = infoBox("Dial number", "Please, * dial number below * and press the Send key ! * ");
    const std::string shield =
        infoBox("Dial number  w C733",
                "Dial the number below * and press the Send key ! * * Please* close the RF Shield *afterwards. *");
    query2SBC733Event("LOCK:STATus?", "locked", shield + expected_no, plain + expected_no);
    // The operator dials: no time limit, the Stop button ends the wait.
    int counter = 0;
    for (;;) {
      if (counter == 101) counter = 0;
      SETCURRENTPROGRESSEVENT(counter, "Establish call by MS");
      ++counter;
      const int condition = gsmCondition();
      gsm::pause(1000);
      // The call bit is tested with a mask, so it is found even when other condition bits are set
      // beside it.
      if ((condition & 4) != 0 || stopFlag) break;
    }
    callActive = 1;
    svCheckSystemError(results);
    endProgress(*this);
    CLEANINFOEVENT();
  });
}

// The operator ends the call at the phone, so the routine can do no more than ask and poll for the
// idle bit. The result line is PASS when idle was seen and nobody pressed stop.
void MT610::svTerminateCallByMs(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svTerminateCallByMs", [&] {
    logMessage("Terminate_call_by_MS()");
    // When the phone is idle already, the operator is not asked for anything. The loop below still
    // runs, and if the phone is still idle it ends in its first round with PASS.
    if ((gsmCondition() & 1) != 0) {
      gsmCallReleased = 1;
    } else {
      send2SBC733Event("LOCK:RELease");
      query2SBC733Event("LOCK:STATus?", "locked",
                        infoBox("Disconnect call  w C733",
                                "Please, disconnect the call ! * * Please* close the RF Shield *afterwards."),
                        infoBox("Disconnect call", "Please, disconnect the call !"));
    }
    // A phone that never hangs up (or a link that no longer answers) ends the wait after two
    // minutes with the FAIL line.
    const int64_t start = runhooks::msSinceStart();
    int counter = 0;
    bool idle = false;
    for (;;) {
      if (counter == 101) counter = 0;
      gsmProgress(counter, "Terminating Call", "Terminating");
      ++counter;
      const int condition = gsmCondition();
      gsm::pause(800);
      if ((condition & 1) != 0) {
        idle = true;
        break;
      }
      // The idle bit is tested before the time limit, so a phone that hangs up in the last round
      // still counts as released.
      if (stopFlag || runhooks::msSinceStart() - start >= kReleaseWaitMs) break;
    }
    endProgress(*this);
    results.push_back(measurementDataLine("MS_RELEASE,", idle && !stopFlag ? "PASS" : "FAIL"));
    CLEANINFOEVENT();
    svCheckSystemError(results);
    callActive = 0;
  });
}

void MT610::svTerminateCallByBs(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svTerminateCallByBs", [&] {
    logMessage("TerminateCallByBs()");
    // The query text comes from the model's row, as the models differ in where this condition is
    // read.
    auto releaseCondition = [&] {
      return gsm::truncated(stringToDouble(sendSCPIAsk(rows().releaseConditionQuery), 0));
    };
    int condition = releaseCondition();
    // With neither bit 4 nor bit 8 set there is no call to release. That is recorded as a FAIL
    // data line, without raising the failure counter or setting stopFlag.
    if ((condition & 4) == 0 && (condition & 8) == 0) {
      gsmCallReleased = 1;
      logMessage("ERR:WARNING:Call already terminated");
      callActive = 0;
      results.push_back(measurementDataLine("BS_RELEASE,", "FAIL"));
      return;
    }
    sendSCPICmd(":CALL:GSM:BSR");
    int k = 0;
    bool idle = false;
    for (;;) {
      gsmProgress(k, "Terminating Call", "Terminating");
      // The counter is both the progress figure and the time limit. It passes 100 in the 21st
      // round, at 105, which is a little over ten seconds with half a second per round.
      k += 5;
      condition = releaseCondition();
      gsm::pause(500);
      if ((condition & 1) != 0) {
        idle = true;
        break;
      }
      if (k > 100 || stopFlag) break;
    }
    results.push_back(measurementDataLine("BS_RELEASE,", idle ? "PASS" : "FAIL"));
    endProgress(*this);
    ClearSysErrors(results);
  });
}

// The order matters: loop type, frame count and delay are sent first, then the loop is closed and
// checked, and the measurement is started at the end on the closed loop.
void MT610::svSwitchBerLoop(int loopType, int frames, double roundTripDelay, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSwitchBerLoop", [&] {
    const int condition = gsm::truncated(stringToDouble(sendSCPIAsk(rows().berLoopConditionQuery), 0));
    // The loop runs over an existing call. With neither bit 4 nor bit 8 set the call counts as
    // dropped, which stops the test for any loop type, 0 included.
    if ((condition & 4) == 0 && (condition & 8) == 0) {
      stopFlag = true;
      logMessage("ERR:WARNING:Call already terminated");
      addFailureCode("1-0,");
      SENDRESULTEVENT("CALL_DROPPED,,,,,FAIL");
      results.push_back(gsm::failReportLine("Call Dropped"));
      ClearSysErrors(results);
      svReset();
      ++Sv_Pfc;
      // Set once more after the clean-up calls, so that the stop is certain to be in force when
      // the routine returns.
      stopFlag = true;
      return;
    }
    if (loopType == 0) {
      logMessage("SwitchBerLoop (Off_State)");
      sendSCPICmd(":CALL:BERLOOP OFF");
      // *OPC? answers when the pending commands are done, so the error check that follows sees the
      // outcome of opening the loop.
      sendSCPIAsk("*OPC?");
      svCheckSystemError(results);
      if (!stopFlag) logMessage("BER loop open");
      return;
    }
    logMessage("SwitchBerLoop (On_State)");
    // Both pointers stay null for a loop type outside 1 to 3. Then neither the loop type nor a
    // measurement start is sent, while count, delay and loop closing still are.
    const char* loopCommand = nullptr;
    const char* measurementStart = nullptr;
    double factor = 2.706;
    switch (loopType) {
      case 1:
        // A model without the residual type treats loop type 1 like type 2 by falling through.
        if (rows().berLoopResidualType1) {
          loopCommand = ":CONFIGURE:GSM:BER:LOOP RESidual";
          measurementStart = ":MEAS:RFRX:RBER:ALL";
          break;
        }
        [[fallthrough]];
      case 2:
        loopCommand = ":CONFIGURE:GSM:BER:LOOP NONResidual";
        measurementStart = ":MEAS:RFRX:BER:ALL";
        break;
      case 3:
        loopCommand = ":CONFIGURE:GSM:BER:LOOP FAST";
        measurementStart = ":MEAS:RFRX:FBER";
        // The fast loop takes the frame count as it is. For 100 frames the count sent is 100 here
        // and 100 times 2.706, or 270.6, for the other types.
        factor = 1.0;
        break;
      default:
        break;
    }
    if (loopCommand != nullptr) sendSCPICmd(loopCommand);
    sendSCPICmd(":CONFIGURE:GSM:BER:COUNT " + doubleToString(frames * factor));
    sendSCPICmd(":CONFIGURE:GSM:BER:RTDelay " + doubleToString(roundTripDelay));
    sendSCPICmd(":CALL:BERLOOP ON");
    auto queueHolds = [&](const char* text) {
      // The count is asked first so that an empty queue is not read. Reading the next entry also
      // removes it from the queue, and one call looks at that single entry.
      if (sendSCPIAsk(":SYSTem:ERRor:COUNt?") == "0") return false;
      return sendSCPIAsk(":SYSTem:ERRor:NEXT?").find(text) != std::string::npos;
    };
    auto loopFailed = [&](bool reset) {
      logMessage("Close BER Loop failed");
      SENDRESULTEVENT("Close BER Loop,,,,,FAIL");
      results.push_back(gsm::failReportLine("Close BER Loop"));
      // The band may have no code; the empty text is filtered out so that no blank failure code is
      // added.
      const std::string code = gsmBandFailureCode("0-");
      if (!code.empty()) addFailureCode(code);
      ClearSysErrors(results);
      if (reset) svReset();
      ++Sv_Pfc;
      stopFlag = true;
    };
    // A protocol error in the queue right after the close command means that the phone did not
    // follow it, so nothing is measured and the test set is reset.
    if (queueHolds("L2L3")) {
      loopFailed(true);
      return;
    }
    if (rows().berLoopWaitsForClose) {
      // Up to ten polls a second apart for the loop-closed bit.
      for (int attempt = 1;; ++attempt) {
        // atoi gives 0 for a text that is not a number, so an unreadable answer counts as a loop
        // that is not closed yet.
        const int state = std::atoi(sendSCPIAsk(":STAT:OPER:SIGN:COND?").c_str());
        gsm::pause(1000);
        if (attempt == 10 && (state & 8) == 0) {
          stopFlag = true;
          logMessage("ERR:WARNING:BER Loop not closed");
          addFailureCode("1-0,");
          SENDRESULTEVENT("BER_LOOP,,,,,FAIL");
          ++Sv_Pfc;
        }
        // Bit 8 reports the closed loop. On the tenth poll without it stopFlag has just been set
        // above, which is what ends this otherwise endless loop.
        if ((state & 8) != 0 || stopFlag) break;
      }
      if (stopFlag) return;
    }
    if (measurementStart != nullptr) sendSCPICmd(measurementStart);
    logMessage("BER loop closed");
    // This error concerns the measurement start and not the loop command, so the model's row
    // decides whether the test set is reset as well.
    if (queueHolds("RX Meas")) loopFailed(rows().berLoopRxMeasResets);
  });
}

// The test set sends the message but the verdict comes from the operator, who is asked whether it
// arrived. An answer of 1 is PASS and anything else FAIL.
void MT610::svSendSMS(std::string messageClass, std::string first, std::string second, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSendSMS", [&] {
    if (registrationCount == 0) {
      logMessage("SendSMS()");
      // The phone has to be on the network to receive a message. The wait takes up to 120 polls,
      // about two minutes, and a failure here ends the routine before anything is sent.
      if (!locationUpdate(*this, 120)) {
        SENDRESULTEVENT("Location update failed!,,,,,FAIL");
        ++Sv_Pfc;
        stopFlag = true;
        addFailureCode("5-0,");
        endProgress(*this);
        CLEANINFOEVENT();
        svReset();
        return;
      }
    }
    sendSCPICmd(":CONFigure:GSM:SMS:MCLass " + messageClass);
    sendSCPICmd(":CALL:GSM:SMS:BSOR " + gsm::scpiString(first) + "," + gsm::scpiString(second));
    const int answer = DECISIONEVENT(
        "\n" + getSpecialUserEntry("DecisionBoxes", "SMS Question",
                                   "Please wait a few moments, the SMS transmitting may take a few moments.**Did the "
                                   "SMS arrive at the mobile under test?*"));
    const std::string verdict = answer == 1 ? "PASS" : "FAIL";
    logMessage("Send_SMS(" + verdict + ")");
    SENDRESULTEVENT("SMS,,,,," + verdict);
    endProgress(*this);
    results.push_back(measurementDataLine("GSM_SEND_SMS,", verdict));
    svCheckSystemError(results);
    if (verdict == "FAIL") {
      addFailureCode("5-0,");
      ++Sv_Pfc;
    }
  });
}

void MT610::svGetMsInfo(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetMsInfo", [&] {
    logMessage("Get_MS_INFO()");
    // The four queries are answered in one string, separated by semicolons. Turned into commas
    // they split into IMSI, IMEI, class and number at positions 0 to 3.
    const std::string answer = replaceAll(sendSCPIAsk(":CALL:MSINFO:IMSI?;IMEI?;MSCLass?;NUMBer?"), ";", ",");
    std::vector<std::string> fields;
    tokenize(answer, ",", fields);
    Imei = stringMid(field(fields, 1), 1, 15);
    Dialed_no = unquoted(field(fields, 3));
    // Two spaces in a row in the reported number skip the comparison, its report line and the data
    // line. The same goes for a network type without GSM in its name.
    if (Dialed_no.find("  ") == std::string::npos && Sv_network_type.find("GSM") != std::string::npos) {
      // The check has to come before the report line, because it rewrites Dialed_no to the form
      // that is shown.
      const std::string verdict = checkDialledNumber(*this);
      SENDRESULTEVENT(rows().dialedNumberItem + expected_no + ",," + Dialed_no + ",," + verdict);
      results.push_back(measurementDataLine("MS_INFO,", answer));
    }
    CalcImeiCd(Imei);
    SETPHONEIMEIEVENT(Imei);
  });
}

void MT610::svGetMSInfoAll(int itemMask, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetMSInfoAll", [&] {
    // A mask of 0 asks for everything: 1023 has all ten item bits set.
    if (itemMask == 0) itemMask = 1023;
    logMessage("Get_MS_INFO_ALL()");
    const std::string answer = replaceAll(sendSCPIAsk(":CALL:MSINFO:ALL?"), ";", ",");
    std::vector<std::string> fields;
    tokenize(answer, ",", fields);
    // The fields are ordered differently here than in svGetMsInfo: the number is at position 2,
    // the IMSI at 3 and the IMEI at 4.
    Imei = stringMid(field(fields, 4), 1, 15);
    Dialed_no = unquoted(field(fields, 2));
    results.push_back(measurementDataLine("MS_INFO_ALL," + doubleToString(bcchChannel) + ",",
                                          answer + "," + doubleToString(itemMask)));
    auto yesNo = [&](size_t index) { return field(fields, index) == "1" ? std::string("Yes") : std::string("No"); };
    auto wanted = [&](int bit) { return (itemMask & bit) == bit; };
    // Where the model says so, a line whose field the answer lacks fails with an empty value.
    auto missing = [&](const char* item, size_t index) {
      // A true return means that the FAIL line has been sent and counted, so the normal line must
      // be left out. Models without this rule get false and report an empty field, or No for a
      // yes/no item.
      if (!rows().infoMissingFieldFails || index < fields.size()) return false;
      SENDRESULTEVENT(std::string(item) + ",,,,,FAIL");
      ++Sv_Pfc;
      return true;
    };
    // The order of the two tests matters: missing reports and counts a failure, so it may run for
    // wanted items alone. The && takes care of that for each line below.
    if (wanted(1) && !missing("IMSI", 3)) SENDRESULTEVENT("IMSI,,," + field(fields, 3));
    if (wanted(2) && !missing("IMEI", 4)) SENDRESULTEVENT("IMEI,,," + field(fields, 4));
    if (wanted(4) && !missing("PowerClass", 5)) SENDRESULTEVENT("PowerClass,,," + field(fields, 5));
    if (wanted(8) && !missing("Ext.Freq.", 9)) SENDRESULTEVENT("Ext.Freq.,,," + yesNo(9));
    if (wanted(16) && !missing("Rev. Level", 6)) SENDRESULTEVENT("Rev. Level,,," + field(fields, 6));
    if (wanted(32) && !missing("Enhanced FR", 14)) SENDRESULTEVENT("Enhanced FR,,," + yesNo(14));
    if (wanted(64) && !missing("SMS", 8)) SENDRESULTEVENT("SMS,,," + yesNo(8));
    if (wanted(128) && !missing("Encryption :  A5/", 10)) SENDRESULTEVENT("Encryption :  A5/,,," + field(fields, 10));
    if (wanted(256) && !missing("Dual Band", 12)) {
      const double dualBand = stringToDouble(field(fields, 12), 0);
      // The figure is read as a threshold: 4 gives No, 5 and 6 give Yes.
      if (dualBand < 5)
        dualBandText = "No";
      else if (dualBand < 7)
        dualBandText = "Yes";
      SENDRESULTEVENT("Dual Band,,," + dualBandText);
    }
    if (wanted(512) && Dialed_no.find("  ") == std::string::npos) {
      // The number is the third field, so more than two fields are needed for it to be there. When
      // it is absent Dialed_no is empty, which holds no double space, so this branch is still
      // reached.
      const bool reported = !rows().infoMissingFieldFails || fields.size() > 2;
      std::string verdict = "FAIL";
      if (reported) {
        verdict = checkDialledNumber(*this);
      } else {
        // No reported number: the check fails as a wrong number does.
        ++Sv_Pfc;
        addFailureCode("3-0,");
      }
      SENDRESULTEVENT(rows().msInfoAllDialedItem + expected_no + ",," + Dialed_no + ",," + verdict);
    }
    CalcImeiCd(Imei);
    SETPHONEIMEIEVENT(Imei);
  });
}
