// The phone's audio path (tone level through the test set's audio generator and analyser, the
// speech loop-back with the operator's judgement, optionally driven over the AT-command line) and
// its Bluetooth radio (the test set's Bluetooth module searches for the phone).
#include <cmath>
#include <cstdlib>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace {

constexpr int kVolumeAttempts = 5;
// Reads made for the phone's answer to a SEND_CMD line, with a pause after each empty one.
constexpr int kLoopbackReadAttempts = 10;

const char kThreeButtonQuestion[] =
    "Audio Loopback - Please speak into the microphone of the tested mobile phone.Do you hear an echo at its "
    "loudspeaker?";

// A limit in A as whole mA; the small epsilon keeps "0.29" at 290 despite binary fractions.
int milliAmps(const std::string& amps) {
  double value = stringToDouble(amps, 0) * 1000.0;
  // The nudge goes away from zero on both sides, so negative limits are treated like positive
  // ones. A value that yields no whole number counts as 0.
  value += value >= 0 ? 1e-9 : -1e-9;
  return wholeNumber<int>(value).value_or(0);
}

// An index past the end gives an empty string, so Query_CMD can pick digits from an answer that is
// too short without reading beyond it.
std::string charAt(const std::string& text, size_t index) {
  return index < text.size() ? std::string(1, text[index]) : std::string();
}

// The operator's speech verdict as a result line; a failure counts and adds the band's failure code.
void reportSpeechVerdict(DriverCore& m, bool passed) {
  // With RPT_FLG_HLTH_CHCK set the three middle columns stay empty; otherwise they hold 0,0,0 for
  // a pass and 0,0,1 for a failure.
  if (passed) {
    m.SENDRESULTEVENT(m.RPT_FLG_HLTH_CHCK ? "Speech Test,,,,stat,PASS" : "Speech Test,0,0,0,stat,PASS");
    return;
  }
  m.SENDRESULTEVENT(m.RPT_FLG_HLTH_CHCK ? "Speech Test,,,,stat,FAIL" : "Speech Test,0,0,1,stat,FAIL");
  ++m.Sv_Pfc;
  m.addAudioBandFailureCode();
}

// The end of a speech loop-back: the operator closes the shield box again, the information box is
// cleared and the data line records the verdict (1 passed, 0 not).
void finishSpeechTest(DriverCore& m, std::vector<std::string>& results, const std::string& name, bool passed) {
  // Both loop-back variants end here whatever the operator answered, so the data line is written
  // even when no verdict was reported; it then records 0.
  std::string shieldText = getSpecialUserEntry("InformationBoxes", "Close C733 Box",
                                               "**Please, ** close the RF Shield **to continue testing.");
  m.query2SBC733Event("LOCK:STATus?", "locked", shieldText, "");
  m.CLEANINFOEVENT();
  results.push_back("AUDIO," + m.resultPrefix + doubleToFixedString(m.getClock(), 2) + "," + name + "," +
                    doubleToString(passed ? 1 : 0));
}

}  // namespace

// A bandNumber outside these four adds no code, so the failure shows only in the result lines and
// counters.
void DriverCore::addAudioBandFailureCode() {
  switch (bandNumber) {
    case 850:
      addFailureCode("3-2,");
      break;
    case 900:
      addFailureCode("3-3,");
      break;
    case 1800:
      addFailureCode("3-4,");
      break;
    case 1900:
      addFailureCode("3-5,");
      break;
    default:
      break;
  }
}

void DriverCore::COMMON_audioOption(std::string name, std::string frequency, std::string volume, vs& results) {
  if (const CommonRefusal* r = refusalOf("COMMON_audioOption")) return refuse(*r);
  MT610_WRAP(wrapFormOf("COMMON_audioOption"), "COMMON_audioOption",
             [&] { svAudioVolume(name, frequency, volume, results); });
}

void DriverCore::svAudioVolume(std::string name, std::string frequency, std::string volume, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svAudioVolume", [&] {
    // This level is what gets reported if no reading is taken, for example because a Stop came
    // first.
    double level = -110.0;
    if (Sv_option_audio != 0) {
      for (const std::string& command :
           {std::string(":AFGenerator:STATe ON"), std::string(":AFGenerator:LEVel:AF 0"),
            std::string(":AFG:AUXout:SOURce AFOUt"), ":AFGenerator:SINGle:FREQuency " + frequency,
            ":AFGenerator:AUXout:Volume " + volume, std::string(":AFGenerator:AUXout:STATe ON"),
            std::string(":AFANalyser:INPut AF"), std::string(":AFANalyser:BALanced ON")}) {
        // The Stop is checked before each command here and in the loops below. It skips the
        // remaining commands but not the report, which uses the level reached so far.
        if (runhooks::stepStopped()) break;
        sendSCPICmd(command);
      }
      // The generator is left on for this pause; the next loop switches it off before the spectrum
      // is read.
      runhooks::pauseMs(800);
      for (const char* command : {":AFGenerator:STATe OFF", ":AFGenerator:OUTPut AF", ":AFGenerator:AUXout:STATe OFF",
                                  ":AFANalyser:SPECtrum:RLEVel 0.775"}) {
        if (runhooks::stepStopped()) break;
        sendSCPICmd(command);
      }
      // Repeats until a level lies above the lower limit. With a lower limit of -20, readings of
      // -35, -22 and -18 end the loop at the third. The upper limit plays no part here, so a level
      // that is too high also ends it and is left to svPfCheck. If all attempts stay low, the last
      // one is judged.
      for (int attempt = 0; attempt < kVolumeAttempts; ++attempt) {
        if (runhooks::stepStopped()) break;
        sendSCPIAsk(":MEASure:CONT:BLOCkdata:AFSPectrum:AVG? 1");
        // An answer that is no number becomes NaN, which is never above the limit and so leads to
        // another attempt.
        level = numberOrNaN(sendSCPIAsk(":CALCulate:AFSPectrum:VALue? " + frequency));
        if (level > Li_Audio_volume_L) break;
      }
      for (const char* command : {":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF",
                                  ":AFGenerator:OUTPut AF"}) {
        if (runhooks::stepStopped()) break;
        sendSCPICmd(command);
      }
    }
    std::string verdict;
    const std::string elapsed = doubleToFixedString(getClock(), 2);
    if (Sv_option_audio == 1) {
      results.push_back("AUDIO," + resultPrefix + elapsed + "," + name + "," + doubleToFixedString(level, 2));
      verdict = svPfCheck(level, Li_Audio_volume_L, Li_Audio_volume_H, "<>");
      SENDRESULTEVENT("Audio Volume," + doubleToFixedString(Li_Audio_volume_L, 2) + "," +
                      doubleToFixedString(Li_Audio_volume_H, 2) + "," + doubleToFixedString(level, 2) + ",dB," +
                      verdict);
    } else {
      // The 0 stands where the level would be, so the data line keeps its number of columns
      // without the option.
      results.push_back("AUDIO," + resultPrefix + elapsed + "," + name + ",0");
      SENDRESULTEVENT("Audio Volume,,,No Option,,FAIL");
      verdict = "FAIL";
    }
    if (verdict == "FAIL") addAudioBandFailureCode();
  });
}

// An empty command list means the operator works the phone by hand and gets the two-button
// question. Otherwise commands[1] chooses how the phone is driven, and the values are kept in
// audioLoopValues because Retry sends them again.
void DriverCore::svAudioSpeechLoopback(std::string name, vs& results, std::vector<std::string> commands, void* port) {
  if (commands.empty()) {
    AudioSpeechLoopback_2Btn(results, name);
    return;
  }
  atPort = port;
  audioLoopValues.clear();
  // A malformed list ends the test as an unknown failure (logged "10101").
  MT610_WRAP(WrapForm::CatchOnly, "svAudioSpeechLoopback", [&] {
    if (commands.size() < 2) return;  // no mode given: the mode of the last test holds
    if (commands[1] == "SEND_CMD") {
      audioLoopFlag = true;
      audioLoopValues.push_back(commands.at(2));
    } else if (commands[1] == "QUERY_CMD") {
      audioLoopFlag = false;
      // Everything after the mode word is passed on, and Query_CMD needs four values: command,
      // label, expected text and timeout. A shorter list makes it throw before anything is sent.
      audioLoopValues.assign(commands.begin() + 2, commands.end());
    }
  });
  // This part is outside the wrapper above, so an exception from the port goes to the caller and
  // the operator is not asked.
  if (audioLoopFlag) {
    AtComSend(audioLoopValues);
    runhooks::pauseMs(3000);
    // AtComReceive throws when the phone stays silent, so an empty string means that a bare line
    // end arrived. The loop reads past such blank lines, up to ten of them with 2 seconds after
    // each.
    for (int attempt = 0; attempt < kLoopbackReadAttempts; ++attempt) {
      if (!AtComReceive().empty()) break;
      runhooks::pauseMs(2000);
    }
  } else {
    Query_CMD(audioLoopValues);
  }
  AudioSpeechLoopback_3Btn(results, name);
}

void DriverCore::AudioSpeechLoopback_2Btn(vs& results, std::string name) {
  int answer = DECISIONEVENT(getSpecialUserEntry(
      "DecisionBoxes", "Audio Loopback",
      "Please * speak into the microphone * of the tested mobile phone. * Do you hear an echo at its loudspeaker? *"));
  bool passed = false;
  // Only 1 (yes) and 2 (no) report a verdict. With any other answer there is no result line and no
  // counted failure, just the 0 in the data line.
  if (answer == 1 || answer == 2) {
    passed = answer == 1;
    reportSpeechVerdict(*this, passed);
  }
  finishSpeechTest(*this, results, name, passed);
}

void DriverCore::AudioSpeechLoopback_3Btn(vs& results, std::string name) {
  runhooks::pauseMs(1000);
  // The shield box is released before the question so that the operator can speak into the phone;
  // finishSpeechTest has it closed again.
  send2SBC733Event("LOCK:RELease");
  int answer = DECISIONEVENT3BTN(kThreeButtonQuestion, "Yes", "No", "Retry");
  bool passed = false;
  // The answers are 1 for Yes, 3 for No and 2 for Retry. Retry may be repeated without limit.
  for (;;) {
    logMessage("WHILELOOP");
    if (answer == 1) {
      logMessage("WHILELOOP YES");
      passed = true;
      reportSpeechVerdict(*this, passed);
      break;
    }
    if (answer == 3) {
      logMessage("WHILELOOP NO");
      reportSpeechVerdict(*this, false);
      break;
    }
    // Any other answer ends the test without a result line or a counted failure; passed is still
    // false, so the data line gets 0.
    if (answer != 2) break;
    // Retry: drive the phone again with the stored values and ask again.
    if (audioLoopFlag) {
      AtComSend(audioLoopValues);
      // The text is not used, but a phone that does not answer ends the retry here, through the
      // exception AtComReceive throws.
      AtComReceive();
    } else {
      Query_CMD(audioLoopValues);
    }
    logMessage(kThreeButtonQuestion);
    SENDRESULTEVENT(RPT_FLG_HLTH_CHCK ? "Speech Test,,,,stat,RETRY" : "Speech Test,0,0,1,stat,RETRY");
    send2SBC733Event("LOCK:RELease");
    answer = DECISIONEVENT3BTN(kThreeButtonQuestion, "Yes", "No", "Retry");
  }
  finishSpeechTest(*this, results, name, passed);
}

// The outcome goes to the log, plus one result event on success; nothing is returned and Sv_Pfc
// does not change, so a FAIL here does not fail the test by itself. The timeout value is not used
// as a waiting time: for a GETD command it is the upper current limit, otherwise it only has to be
// non-empty for the success event.
void DriverCore::Query_CMD(std::vector<std::string> values) {
  const std::string& timeout = values.at(3);  // fewer than four values: out-of-range, nothing sent
  const std::string& command = values[0];
  const std::string& label = values[1];
  const std::string& expected = values[2];
  logMessage(" Start - Query_CMD,COMMAND:" + command + ",PRINTOUT:" + label + ",RESPONSE:" + expected +
             ",Timeout:" + timeout);
  // With an empty command nothing is sent and the next answer on the line is read.
  if (!command.empty()) AtComSend({command});
  std::string answer = AtComReceive();
  const bool currentReading = stringLeft(command, 4) == "GETD";
  // The expected text may stand anywhere in the answer, and upper and lower case must match.
  const bool hasExpected = !expected.empty() && answer.find(expected) != std::string::npos;
  if (!currentReading && !timeout.empty() && !expected.empty() && hasExpected) {
    logMessage("QUERY COMMAND SUCCESSFUL");
    SENDRESULTEVENT("QUERY COMMAND,,,,,SUCCESS");
  }
  // The label switches on the check line only; the success event above has already gone out
  // without it.
  if (label.empty()) return;
  std::string check = label + ",";
  if (!currentReading) {
    check += expected + ",," + answer;
    // Nothing was expected, so the line carries the answer with neither PASS nor FAIL.
    if (expected.empty()) {
      check += ",,";
    } else if (hasExpected) {
      check += ",,PASS";
      logMessage("QUERY COMMAND SUCCESSFUL");
    } else {
      check += ",,FAIL";
    }
  } else {
    // The phone answers the current with its digits at positions five to eight, leading zeros
    // dropped, in units of 10 mA.
    int lower = milliAmps(expected);
    int upper = timeout.empty() ? 0 : milliAmps(timeout);
    check += expected.empty() ? std::string(",") : std::to_string(lower) + ",";
    check += timeout.empty() ? std::string(",") : std::to_string(upper) + ",";
    std::string current;
    for (size_t i = 4; i < 7; ++i)
      if (charAt(answer, i) != "0") current += charAt(answer, i);
    // The last digit is kept even when it is 0, and the added "0" turns units of 10 mA into mA.
    // "GETD0025" drops the two zeros, keeps 2 and 5 and gives "250", which passes limits of 50 and
    // 290.
    current += charAt(answer, 7) + "0";
    check += current;
    int value = std::atoi(current.c_str());
    if (expected.empty())
      check += ",mA,";
    else
      check += lower <= value && value <= upper ? ",mA,PASS" : ",mA,FAIL";
  }
  logMessage("QUERY COMMAND::");
  logMessage(check);
}

void DriverCore::COMMON_bluetooth(vs& results) {
  if (const CommonRefusal* r = refusalOf("COMMON_bluetooth")) return refuse(*r);
  // Switched off: nothing at all, not even a connection.
  MT610_WRAP(WrapForm::CheckCatch, "COMMON_bluetooth", [&] {
    if (bluetoothTestMode == 0) return;
    // The connection must stand before svBluetooth, which starts sending commands without making
    // one itself.
    transport->connect_();
    svBluetooth(results);
  });
}

void DriverCore::svBluetooth(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svBluetooth", [&] {
    auto progress = [&](int position) { SETCURRENTPROGRESSEVENT(position, "Bluetooth"); };
    // Without the module the step still sets REM ON and clears the progress display, as at the
    // normal end.
    if (sv_option_bluetooth != 1) {
      getMissingOption("BLUETOOTH");
      sendSCPICmd(":SYST:COMM:SERA:REM ON");
      SETCURRENTPROGRESSEVENT(-1, "");
      return;
    }
    std::string question =
        getSpecialUserEntry("DecisionBoxes", "Bluetooth Test", "Do you want to perform a BLUETOOTH test ?");
    // Mode 1 asks the operator first; the other modes that reach this point run as if the answer
    // were yes.
    int answer = bluetoothTestMode == 1 ? DECISIONEVENT(question) : 1;
    // A No leaves before any command is sent and reports nothing.
    if (answer == 2) return;
    if (answer == 1) {
      if (bluetoothTestMode == 1)
        CONTINUEEVENT(!bluetoothPromptText.empty() ? bluetoothPromptText
                                                   : std::string("Please enable the Bluetooth feature\n"
                                                                 "the visibility of the device.\n"
                                                                 "Press 'CONTINUE' when completed.\n"));
      PRINTINFOEVENT(getSpecialUserEntry("InformationBoxes", "BLUETOOTH test", "BLUETOOTH test is running ..."));
      progress(0);
      // Paired with the REM ON at the end of the method; a new early return below this point would
      // have to send that too.
      sendSCPICmd(":SYST:COMM:SERA:REM OFF");
      sendSCPIAsk(":SYST:COMM:SERA:REM?");
      svCheckSystemError(results);
    }
    // The profile gives the five progress positions. The last is reached only when the module
    // answers, so the variable last remembers where the display stands for the final step.
    const std::array<int, 5>& stage = profile().bluetoothProgress;
    progress(stage[0]);
    sendSCPICmd(std::string(":BLUetooth:CONFig:BAUD ") + profile().bluetoothBaud);
    progress(stage[1]);
    sendSCPICmd(":BLUetooth:CONFig:DEFault");
    svCheckSystemError(results);
    sendSCPICmd(":BLUetooth:CONFig:INQuiry:TIMeout 15");
    svCheckSystemError(results);
    runhooks::pauseMs(1000);
    progress(stage[2]);
    std::string status = sendSCPIAsk(":BLUetooth:STATus?");
    progress(stage[3]);
    int last = stage[3];
    std::string device;
    std::string address;
    // The test looks for "ok" in lower case anywhere in the status.
    if (status.find("ok") == std::string::npos) {
      CLEANINFOEVENT();
      std::string text =
          getSpecialUserEntry("InformationBoxes", "BLUETOOTH not responce", "Bluetooth module is not responding !");
      PRINTINFOEVENT(text);
      // Keeps the message on the screen for 5 seconds before CLEANINFOEVENT below removes it.
      runhooks::pauseMs(5000);
      logMessage(text);
      device = "not responding";
      addFailureCode("7-1,");
      sendSCPIAsk(":System:Error?");
    } else {
      progress(stage[4]);
      last = stage[4];
      std::vector<std::string> fields;
      tokenize(sendSCPIAsk(":BLUetooth:CONTrol:INQuiry?"), ",", fields);
      svCheckSystemError(results);
      // Only a field's first quote counts: leading, it is dropped; further on, it cuts the field.
      for (std::string& field : fields) {
        // An answer that is one quoted string, "Name,Address", is split into "Name with a leading
        // quote and Address" with a trailing one; this leaves Name and Address.
        size_t quote = field.find('"');
        if (quote == 0)
          field.erase(0, 1);
        else if (quote != std::string::npos)
          field.erase(quote);
      }
      // A device needs a name of more than two characters and an address; anything less (no
      // field, an error text) counts as no device found.
      if (fields.size() >= 2 && fields[0].size() > 2 && fields[0].find("ERROR") == std::string::npos) {
        device = fields[0] + " : " + fields[1];
        address = fields[1];
      } else {
        device = "------------";
        addFailureCode("0-1,");
      }
    }
    CLEANINFOEVENT();
    results.push_back("BLUETOOTH," + doubleToFixedString(getClock(), 2) + "," + device);
    // The two texts set above double as failure marks. Changing one there without changing it here
    // would report a failed search as PASS.
    if (device == "------------" || device == "not responding") {
      SENDRESULTEVENT("Bluetooth,,," + device + ",,FAIL");
      ++Sv_Pfc;
    } else {
      // The result line shows the address alone, while the data line above has name and address.
      SENDRESULTEVENT("Bluetooth,,," + address + ",,PASS");
    }
    progress(last + 5);
    sendSCPICmd(":SYST:COMM:SERA:REM ON");
    SETCURRENTPROGRESSEVENT(-1, "");
  });
}
