// CDMA and AMPS hand-offs: the traffic hand-off to another band class, channel, radio configuration
// and service option (or to AMPS), and the hand-off to an AMPS voice channel with its MAC and SAT.
#include <cstdlib>

#include "CdmaRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace cdma {

// Returns an empty string when the band accepts the channel, otherwise the text to report. Band
// names are compared exactly and in upper case, so the caller converts the band first. A band that
// no entry names gives "ILLEGAL BAND", a text evCdmaPerformHandoff compares against to decide
// which parameter to blame.
std::string handoffChannelError(const std::string& band, const std::string& channel) {
  struct Range {
    int low, high;
  };
  // One entry serves every spelling of a band. The ranges are inclusive at both ends, and a
  // channel needs to lie in just one of them.
  struct Entry {
    std::initializer_list<const char*> bands;
    std::vector<Range> ranges;
    const char* item;
  };
  static const Entry kEntries[] = {
      {{"USPC", "USPCS"}, {{1, 1199}}, "ILLEGAL USPCS CHANNEL"},
      {{"US800", "AMPS"}, {{0, 799}, {991, 1023}}, "ILLEGAL US800 CHANNEL"},
      {{"KPCS"}, {{1, 599}}, "ILLEGAL KPCS CHANNEL"},
      {{"NMT450"}, {{1, 300}, {539, 871}, {1039, 1473}, {1792, 2016}}, "ILLEGAL NMT450 CHANNEL"},
      {{"AWS"}, {{0, 899}}, "ILLEGAL AWS CHANNEL"},
      {{"IMT2000"}, {{0, 1199}}, "ILLEGAL IMT2000 CHANNEL"},
  };
  const int n = std::atoi(channel.c_str());
  for (const Entry& e : kEntries) {
    bool named = false;
    for (const char* b : e.bands) named = named || band == b;
    if (!named) continue;
    // The range test below sees only the leading number that atoi read, so the text as a whole,
    // which is what gets sent, is screened first.
    if (!sendableWord(channel)) return e.item;
    // For US800, channel 1000 fails 0 to 799 but lies in 991 to 1023 and is accepted; 850 falls in
    // the gap between the two and is refused.
    for (const Range& r : e.ranges)
      if (n >= r.low && n <= r.high) return "";
    return e.item;
  }
  return "ILLEGAL BAND";
}

// Holds the same ranges as the US800 and AMPS entry in handoffChannelError, so a change to one has
// to be made in the other too.
bool ampsChannelIsValid(const std::string& channel) {
  const double n = stringToDouble(channel, 0);
  return sendableWord(channel) && ((n >= 0 && n <= 799) || (n >= 991 && n <= 1023));
}

// Accepts the SAT either as its frequency or as its code and returns the code, so "6000" and "1"
// both give "1". An empty result means the word is unknown, and evAmpsHandoff rejects the SAT on
// that.
std::string ampsSatCodeOf(const std::string& word) {
  if (word == "5970" || word == "0") return "0";
  if (word == "6000" || word == "1") return "1";
  if (word == "6030" || word == "2") return "2";
  return "";
}

}  // namespace cdma

namespace {

// The channel words the hand-offs resolve through the band's channel tables.
bool cdmaHandoffChannelWord(const std::string& w, bool withTraff) {
  // evCdmaPerformHandoff passes true and evAmpsHandoff false, so in the AMPS hand-off "TRAFF" is
  // not looked up but goes on to the channel number check.
  if (w == "TRAFF") return withTraff;
  return cdma::oneOf(
      w, {"CONTROL", "CONT", "LOW", "LO", "MID", "MIDDLE", "MED", "HIGH", "HI", "TRAF", "TRAFFIC", "CONFIG", "CONF"});
}

}  // namespace

// The four words are taken by value because each is overwritten with its resolved value. The order
// matters: the channel is looked up and checked against the resolved band, and the service option
// against the resolved radio configuration. Commands that change the hand-off go out only after
// all four are settled.
void MT610::evCdmaPerformHandoff(std::string band, std::string channel, std::string rc, std::string so, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaPerformHandoff", [&] {
    auto trace = [&](const std::string& text) {
      if (debugTrace() == 1) SENDRESULTEVENT(text);
    };
    trace("CdmaPerformHandoff: Band$; Chan$,," + band + "," + channel);
    trace("CdmaPerformHandoff: Rcon$; Sopt$,," + rc + "," + so);
    // An empty word counts as "SAME", so the steps below need no separate case for it.
    for (std::string* w : {&band, &channel, &rc, &so})
      if (w->empty()) *w = "SAME";
    // Used when stopFlag is found set after a parameter step. It adds the result line, sends the
    // failure event and raises Sv_Pfc, but leaves the return to the caller.
    auto dropped = [&](const std::string& word) {
      evCdmaResultsBufferAdd("DROPPED", starText, word, "", "", results);
      SENDRESULTEVENT("Dropped Call during Handoff,,,,,FAIL");
      ++Sv_Pfc;
    };
    // Band.
    const std::string currentBand = cdma::unquoted(sendSCPIAsk(":CALL:CDMA:HAND:BAND?"));
    const std::string bandWord = upperAscii(band);
    const bool toAmps = bandWord == "AMPS";
    if (bandWord == "SAME" || bandWord == "SKIP") {
      band = currentBand;
    } else if (toAmps) {
      band = "AMPS";
    } else {
      std::string mapped = cdma::setupBandWord(bandWord);
      // PRIMARY and SECONDARY are exempt from the model's band check because they are
      // placeholders, replaced below by cdmaBand and cdmaSecondBand. Clearing the word sends an
      // unknown band and an unsupported one through the same rejection.
      if (mapped != "PRIMARY" && mapped != "SECONDARY" && !knowsCdmaBand(mapped)) mapped.clear();
      if (mapped.empty()) {
        cdma::rejectCdmaParameter(*this, "Band$", band, "Incorrect CDMA Band", ",,FAIL", "Incorrect CDMA Band",
                                  results);
        return;
      }
      if (mapped == "PRIMARY") mapped = cdmaBand;
      if (mapped == "SECONDARY") mapped = cdmaSecondBand;
      band = mapped;
    }
    // While autoCouplingActive is not 0, a different band does not by itself start a hand-off; a
    // changed channel, radio configuration or service option still does, and the command then
    // carries the new band.
    const bool bandChanged = band != currentBand && autoCouplingActive == 0;
    if (toAmps) {
      // Read before the hand-off because the channel serves as the current one for "SAME", and all
      // three values go into the records once the hand-off has been tried.
      ampsVoiceChannel = sendSCPIAsk(":CALL:AMPS:HAND:VCH?");
      ampsMac = sendSCPIAsk(":CALL:AMPS:HAND:MAC?");
      ampsSatCode() = sendSCPIAsk(":CALL:AMPS:HAND:SAT?");
    }
    // Channel.
    const std::string currentChannel = toAmps ? ampsVoiceChannel : sendSCPIAsk(":CALL:CDMA:HAND:TCH?");
    const std::string channelWord = upperAscii(channel);
    if (channelWord == "SAME" || channelWord == "SKIP") {
      channel = currentChannel;
    } else if (cdmaHandoffChannelWord(channelWord, true)) {
      evCdmaGetChannel(cdma::kCheckCallUp, band, channel);
    } else {
      const std::string item = cdma::handoffChannelError(upperAscii(band), channel);
      // The texts are told apart by comparison: a band without a table entry is reported against
      // Band$, while a number outside the ranges is reported against Chan$.
      if (item == "ILLEGAL BAND")
        cdma::rejectCdmaParameter(*this, "Band$", band, item, ",,FAIL", item, results);
      else if (!item.empty())
        cdma::rejectCdmaParameter(*this, "Chan$", channel, item, ",,FAIL", item, results);
    }
    // One exit covers the table lookup and both rejections above, so nothing has been sent to
    // change the hand-off when the run stops here.
    if (stopFlag) {
      dropped("Handoff");
      return;
    }
    const bool channelChanged = channel != currentChannel;
    // Radio configuration.
    const std::string currentRc = record(cdma::kTrafficRadioConfig);
    const std::string rcWord = upperAscii(rc);
    if (rcWord == "SAME" || rcWord == "SKIP") {
      rc = currentRc;
    } else if (cdma::oneOf(rcWord, {"CONFIG", "DEF", "DEFAULT"})) {
      rc = std::to_string(cdmaRadioConfiguration);
      if (cdmaRadioConfiguration < 1 || cdmaRadioConfiguration > 5)
        cdma::rejectCdmaParameter(*this, "RC_Value", rc, "ILLEGAL RADIO CONFIGURATION", ",,FAIL",
                                  "ILLEGAL RADIO CONFIGURATION", results);
    } else if (!cdma::oneOf(rcWord, {"1", "2", "3", "4", "5"})) {
      cdma::rejectCdmaParameter(*this, "strRcon", rc, "ILLEGAL RADIO CONFIGURATION", ",,FAIL",
                                "ILLEGAL RADIO CONFIGURATION", results);
    }
    if (stopFlag) {
      dropped("Hand off");
      return;
    }
    const bool rcChanged = rc != currentRc;
    // Service option.
    const std::string currentSo = record(cdma::kTrafficServiceOption);
    const std::string soWord = upperAscii(so);
    if (cdma::oneOf(soWord, {"CONFIG", "DEF", "DEFAULT"}))
      so = doubleToString(cdmaServiceOption);
    else if (soWord == "SAME" || soWord == "SKIP")
      so = currentSo;
    // Checked again because "SAME" takes whatever the record holds, which the earlier tests do not
    // cover. It also has to come before the service option, whose legal values depend on it:
    // configuration 3 with option 9 is refused, configuration 2 with option 9 is accepted.
    if (!cdma::oneOf(rc, {"1", "2", "3", "4", "5"}))
      cdma::rejectCdmaParameter(*this, "Rcon$", rc, "ILLEGAL RADIO CONFIGURATION", ",,FAIL",
                                "ILLEGAL RADIO CONFIGURATION", results);
    else if (!cdma::serviceOptionFits(std::atoi(rc.c_str()), so))
      cdma::rejectCdmaParameter(*this, "Sopt$", so, "ILLEGAL SERVICE OPTION", ",,FAIL", "ILLEGAL SERVICE OPTION",
                                results);
    if (stopFlag) {
      dropped("Hand off");
      return;
    }
    const bool soChanged = so != currentSo;

    bool failed = false;
    // When every resolved value equals the current one, no hand-off is sent and no HANDOFF result
    // is added; control goes straight to the closing trace and the band line.
    if (bandChanged || channelChanged || rcChanged || soChanged) {
      if (toAmps)
        sendSCPICmd(":CALL:CDMA:HAND:BAND " + band);
      else
        sendSCPICmd(":CALL:CDMA:HAND:BAND " + band + ";TCH " + channel + ";RCON " + rc + ";SOPT " + so);
      sendSCPICmd(":STAT:OPER:COMP:ENAB 1");
      int state = cdma::kCallUp;
      if (toAmps) {
        // Before leaving CDMA for AMPS, the call is checked first; without a call the method
        // returns before any hand-off attempt.
        state = evCdmaGetSignCondition(cdma::kCheckCallUp, "Handoff", results);
        if (stopFlag || state == cdma::kNoCall) return;
      }
      // At most three attempts. The loop ends early when the call is gone, when the test set
      // answers "0" for the error, or when an AMPS hand-off has already reached the voice channel.
      for (int attempts = 0; attempts < 3;) {
        // The *WAI makes the test set finish the hand-off before it handles the next command, so
        // the error query below speaks for this attempt.
        sendSCPICmd(":CALL:CDMA:HAND:IMM;*WAI");
        const std::string error = sendSCPIAsk(":STAT:OPER:COMP:ERR?");
        trace("CDMA HOFF,,," + std::to_string(attempts));
        ++attempts;
        state = evCdmaGetSignCondition(cdma::kCheckAny, "Handoff", results);
        if (stopFlag) return;
        if (state == cdma::kNoCall || error == "0" || (toAmps && state == cdma::kOnAmpsVoiceChannel)) break;
      }
      ClearSysErrors(results);
      if (!toAmps) {
        // The records are written before the verdict, so after a failed hand-off they hold the
        // requested values. The verdict comes from the last call state read in the loop, not from
        // the error answer.
        record(cdma::kTrafficBand) = band;
        record(cdma::kTrafficChannel) = channel;
        record(cdma::kTrafficServiceOption) = so;
        record(cdma::kTrafficRadioConfig) = rc;
        const std::string line = "Handoff to " + band + " " + channel + " ;RC " + rc + " ;SO " + so;
        failed = state != cdma::kCallUp;
        evCdmaResultsBufferAdd("HANDOFF", failed ? starText : blankText, "", "", "", results);
        SENDRESULTEVENT(line + (failed ? ",,,,,FAIL" : ",,,,,PASS"));
      } else {
        // Stored as US800 rather than AMPS, the same name evAmpsHandoff stores and uses to look up
        // channel words.
        record(cdma::kTrafficBand) = "US800";
        record(cdma::kTrafficChannel) = ampsVoiceChannel;
        record(cdma::kAmpsMac) = ampsMac;
        record(cdma::kAmpsSat) = ampsSatCode();
        std::string frequency;
        evAMPSGetMissingSAT(frequency);
        record(cdma::kAmpsSatFrequency) = frequency;
        failed = state != cdma::kOnAmpsVoiceChannel;
        if (!failed) {
          trace("MAC HOFF:,,," + record(cdma::kAmpsMac));
          trace("SAT:,,," + record(cdma::kAmpsSat));
          trace("SAT FREQ:,,," + frequency);
        }
        evCdmaResultsBufferAdd("AMPS_HANDOFF", failed ? starText : blankText, "", "", "", results);
        SENDRESULTEVENT("Handoff to AMPS " + channel + " ;MAC " + record(cdma::kAmpsMac) + " ;SAT " + frequency +
                        (failed ? ",,,,,FAIL" : ",,,,,PASS"));
      }
      if (failed) {
        ++Sv_Pfc;
        stopFlag = true;
      }
      // Up to ten power readings, cut short when the step is stopped. The query is built as the
      // argument of trace, so it is sent to the test set even when tracing is off.
      if (powerAfterHandoff == 1)
        for (int k = 0; k < 10 && !runhooks::stepStopped(); ++k)
          trace("Power after HOFF :,,," + sendSCPIAsk("MEAS:CDMA:ARR:RFTX:POW? 1"));
    }
    // Has to stay ahead of the stopFlag test: a failed hand-off has just set stopFlag, and the
    // return below would otherwise skip the failure code.
    if (failed) addCdmaBandFailureCode("8-");
    if (stopFlag) return;
    if (toAmps) {
      trace("Finished AMPS HOFF: Band$; Chan$,," + band + "," + channel);
      trace("Finished AMPS HOFF: AmpsMac$; Sopt$,," + ampsMac + "," + ampsSatCode());
    } else {
      trace("Finished CDMA HOFF: Band$; Chan$,," + band + "," + channel);
      trace("Finished CDMA HOFF: Rcon$, Sopt$,," + rc + "," + so);
    }
    SENDRESULTEVENT(cdmaBandLine());
  });
}

// Works from an AMPS call as well as from a CDMA call. The flag onAmps decides where "SAME" finds
// the MAC and SAT, which commands prepare the hand-off and which one triggers it.
void MT610::evAmpsHandoff(std::string channel, std::string mac, std::string sat, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evAmpsHandoff", [&] {
    auto trace = [&](const std::string& text) {
      if (debugTrace() == 1) SENDRESULTEVENT(text);
    };
    // Closes both the skipped and the completed hand-off. With stopFlag set it does nothing, so a
    // failed hand-off gets neither the closing trace nor the ClearSysErrors call.
    auto finish = [&] {
      if (stopFlag) return;
      trace("Finished AMPS HOFF: Chan$; MAC$,," + channel + "," + mac);
      trace("Finished AMPS HOFF: SAT$,," + sat);
      ClearSysErrors(results);
    };
    trace("AMPS HOFF: Chan$; MAC$,," + channel + "," + mac);
    trace("AMPS HOFF: SAT$,," + sat);
    carrierBand = sendSCPIAsk(":CALL:CDMA:HAND:BAND?");
    // A search rather than an equality test, because the answer is not unquoted here as it is in
    // evCdmaPerformHandoff.
    const bool onAmps = carrierBand.find("AMPS") != std::string::npos;
    // A phone whose band list lacks AMPS skips the hand-off without a result line or a failure,
    // unless the test set is already on AMPS.
    if (!onAmps && cdmaPhoneBands.find("AMPS") == std::string::npos) {
      finish();
      return;
    }
    for (std::string* w : {&channel, &mac, &sat})
      if (w->empty()) *w = "SAME";
    auto dropped = [&](const std::string& word) {
      evCdmaResultsBufferAdd("DROPPED", starText, word, "", "", results);
      SENDRESULTEVENT("Dropped Call during AMPS Hand off,,,,,FAIL");
      logMessage("Dropped Call during AMPS Hand off StopTest");
      ++Sv_Pfc;
    };
    // Channel.
    const std::string channelWord = upperAscii(channel);
    if (channelWord == "SAME" || channelWord == "SKIP")
      channel = record(cdma::kTrafficChannel);
    else if (cdmaHandoffChannelWord(channelWord, false))
      evCdmaGetChannel(cdma::kCheckCallUp, "US800", channel);
    else if (!cdma::ampsChannelIsValid(channel))
      cdma::rejectCdmaParameter(*this, "Chan$", channel, "ILLEGAL AMPS CHANNEL", ",,FAIL", "ILLEGAL AMPS CHANNEL",
                                results);
    if (stopFlag) {
      dropped("AMPS Hand off");
      return;
    }
    // MAC.
    const std::string macWord = upperAscii(mac);
    if (macWord == "SAME" || macWord == "SKIP") {
      // The recorded MAC is used only when already on AMPS; coming from CDMA, the level configured
      // for the AMPS base station is read instead. The SAT below follows the same rule.
      mac = onAmps ? record(cdma::kAmpsMac) : sendSCPIAsk(":CONF:AMPS:BS:MAC?");
    } else if (!cdma::oneOf(macWord, {"0", "1", "2", "3", "4", "5", "6", "7"})) {
      cdma::rejectCdmaParameter(*this, "MAC$", mac, "ILLEGAL AMPS MAC LEVEL", ",,FAIL", "ILLEGAL AMPS MAC LEVEL",
                                results);
      // A bad MAC or SAT returns directly, whereas the channel step tests stopFlag because its
      // table lookup can stop the run too.
      dropped("Hand off");
      return;
    }
    // SAT.
    const std::string satWord = upperAscii(sat);
    if (satWord == "SAME" || satWord == "SKIP") {
      sat = onAmps ? record(cdma::kAmpsSat) : sendSCPIAsk(":CONF:AMPS:BS:SAT?");
    } else if (!cdma::ampsSatCodeOf(satWord).empty()) {
      // From here on the SAT is a code, so "6030" is sent and recorded as "2"; the frequency for
      // the result line is obtained separately below.
      sat = cdma::ampsSatCodeOf(satWord);
    } else {
      cdma::rejectCdmaParameter(*this, "SAT$", sat, "ILLEGAL SAT", ",,FAIL", "ILLEGAL SAT", results);
      dropped("Hand off");
      return;
    }
    if (onAmps) {
      sendSCPICmd(":CALL:AMPS:HAND:VCH " + channel + ";SAT " + sat + ";MAC " + mac);
    } else {
      // From CDMA, the target band and channel are set first, then the MAC and SAT both for the
      // base station and for the AMPS hand-off. All of this must precede the IMM command that
      // carries it out.
      sendSCPICmd(":CALL:CDMA:HAND:BAND AMPS;TCH " + channel);
      sendSCPICmd(":CONF:AMPS:BS:MAC " + mac + ";SAT " + sat);
      sendSCPICmd(":CALL:AMPS:HAND:VCH " + channel + ";MAC " + mac + ";SAT " + sat);
    }
    sendSCPICmd(":STAT:OPER:COMP:ENAB 1");
    int state = evCdmaGetSignCondition(cdma::kCheckAny, "Handoff", results);
    if (stopFlag) return;
    // Without a call the attempts and the last state reading are skipped, and the state just read
    // leads to the FAIL report below.
    bool finalCheck = state != cdma::kNoCall;
    for (int attempts = 0; finalCheck && attempts < 3;) {
      sendSCPICmd(onAmps ? ":CALL:AMPS:HAND:IMM;*WAI" : ":CALL:CDMA:HAND:IMM;*WAI");
      const std::string error = sendSCPIAsk(":STAT:OPER:COMP:ERR?");
      trace("AMPS HOFF:,,," + std::to_string(attempts));
      ++attempts;
      // An empty answer, or one containing a 0, ends the attempts with finalCheck still true, so
      // the call state is read once more before the verdict.
      if (error.empty() || error.find('0') != std::string::npos) break;
      state = evCdmaGetSignCondition(cdma::kCheckAny, "Handoff", results);
      if (stopFlag) return;
      // When an error was reported and the call is not on an AMPS voice channel, there is no
      // further attempt and this state stands. If the call is there, the loop tries again, up to
      // three attempts in all.
      if (state != cdma::kOnAmpsVoiceChannel) finalCheck = false;
    }
    if (finalCheck) {
      state = evCdmaGetSignCondition(cdma::kCheckAny, "Handoff", results);
      if (stopFlag) return;
    }
    // Written whatever the outcome, so later steps that ask for "SAME" see the requested channel,
    // MAC and SAT even after a failure.
    record(cdma::kTrafficBand) = "US800";
    record(cdma::kTrafficChannel) = channel;
    ampsMac = mac;
    record(cdma::kAmpsMac) = mac;
    ampsSatCode() = sat;
    record(cdma::kAmpsSat) = sat;
    std::string frequency;
    evAMPSGetMissingSAT(frequency);
    record(cdma::kAmpsSatFrequency) = frequency;
    const bool passed = state == cdma::kOnAmpsVoiceChannel;
    evCdmaResultsBufferAdd("AMPS_HANDOFF", passed ? blankText : starText, "", "", "", results);
    SENDRESULTEVENT("Handoff to AMPS " + channel + " ;MAC " + mac + " ;SAT " + frequency +
                    (passed ? ",,,,,PASS" : ",,,,,FAIL"));
    if (!passed) {
      ++Sv_Pfc;
      addFailureCode("8-20,");
      stopFlag = true;
    }
    finish();
  });
}
