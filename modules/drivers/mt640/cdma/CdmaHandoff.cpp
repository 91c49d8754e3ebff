// The hand-off of a running CDMA call to another band, channel, radio configuration or service
// option, or to an AMPS voice channel, in the T640's "CALL:HOFF" commands; and the release of a
// call from the base station's side that a hand-off to a band the phone lacks needs.
#include <cstdlib>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "RunHooks.h"
#include "T640Routines.h"
#include "T640Text.h"

namespace t640 {

// Returns an empty text when the channel fits the band, otherwise the line to report. The band
// must already be in upper case, because it is compared with the table as it stands. A fraction is
// cut off before the range test, so "799.5" counts as 799 and is accepted.
std::string handoffChannelError(const std::string& band, const std::string& channel) {
  struct Range {
    int low, high;
  };
  struct Row {
    std::initializer_list<const char*> bands;
    std::initializer_list<Range> ranges;
    const char* line;
  };
  // The cellular row has two ranges with a gap between them: 799 and 991 are accepted, 800 and 990
  // are refused.
  static const Row kRows[] = {
      {{"USPC", "USPCS", "PCS"}, {{1, 1199}}, "ILLEGAL USPCS CHANNEL"},
      {{"US800", "AMPS", "CELL"}, {{0, 799}, {991, 1023}}, "ILLEGAL US800 CHANNEL"},
      {{"KPCS", "KOR"}, {{1, 599}}, "ILLEGAL KPCS CHANNEL"},
  };
  for (const Row& row : kRows) {
    bool listed = false;
    for (const char* b : row.bands) listed = listed || band == b;
    if (!listed) continue;
    // Only a plain number may reach the command line.
    if (!isPlainNumber(channel)) return row.line;
    const int value = std::atoi(channel.c_str());
    for (const Range& r : row.ranges)
      if (value >= r.low && value <= r.high) return "";
    return row.line;
  }
  // The caller tests for exactly this text to tell an unknown band from a bad channel.
  return "ILLEGAL BAND";
}

// Both values are compared as text, so with radio configuration 2 the option "9" suits and "09"
// does not. A configuration outside 1 to 5 suits no option.
bool serviceOptionSuits(const std::string& rc, const std::string& so) {
  if (cdma::oneOf(rc, {"1", "3", "4"})) return cdma::oneOf(so, {"1", "2", "3", "55"});
  if (cdma::oneOf(rc, {"2", "5"})) return cdma::oneOf(so, {"9", "17", "55", "32768"});
  return false;
}

// Only these four spellings have a code. Another one, such as "US800", gives an empty text, and
// the caller then adds no failure code.
std::string handoffFailureCode(const std::string& band) {
  if (band == "CELL") return "8-16,";
  if (band == "PCS") return "8-17,";
  if (band == "NMT450") return "8-18,";
  if (band == "KOR") return "8-19,";
  return "";
}

}  // namespace t640

void MT640::evCdmaPerformHandoff(std::string band, std::string channel, std::string rc, std::string so, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evCdmaPerformHandoff", [&] {
    // An argument left out becomes SAME, so the branches below need no test for an empty text.
    for (std::string* w : {&band, &channel, &rc, &so})
      if (w->empty()) *w = "SAME";
    auto ask = [&](const std::string& query) { return keepPrintable(sendSCPIAsk(query)); };
    // refuse() does not leave the routine. After the channel, radio configuration and service
    // option checks, a stopFlag test does that through dropped().
    auto refuse = [&](const std::string& name, const std::string& value, const std::string& line) {
      cdma::rejectCdmaParameter(*this, name, value, line, ",,FAIL", line, results);
    };
    auto dropped = [&](const char* text) { evCdmaResultsBufferAdd("DROPPED", starText, text, "", "", results); };
    auto entry = [&](int e) -> std::string& { return cdma::record(*this, e); };
    // The end: the error queue and the band line unless the test stops.
    auto finish = [&] {
      if (stopFlag) return;
      svCheckSystemError(results);
      SENDRESULTEVENT("Band: " + entry(cdma::kTrafficBand) + " ; Chan: " + entry(cdma::kTrafficChannel) +
                      " ; RC: " + entry(cdma::kTrafficRadioConfig) + " ; SO: " + entry(cdma::kTrafficServiceOption));
    };
    // A failed hand-off: the failure code of the band the record now holds, then the end.
    auto failed = [&] {
      // The record takes the target band only after the hand-off commands, so a failed hand-off to
      // PCS gives "8-17,". The exit for a phone without the band comes before that update.
      const std::string code = t640::handoffFailureCode(entry(cdma::kTrafficBand));
      if (!code.empty()) addFailureCode(code);
      finish();
    };

    // The current band is what the T640 answers here, not what the record holds; it decides below
    // whether the band changes at all.
    const std::string currentBand = ask("CALL:HOFF:BAND?");
    const std::string word = upperAscii(band);
    bool amps = false;
    if (cdma::oneOf(word, {"PRIMARY", "PRIME", "PRIM", "FIRST", "1", "1ST"})) {
      // A configured band is used as it is spelled, without the mapping to CELL, PCS or KOR that
      // the words below get.
      band = cdmaBand;
    } else if (cdma::oneOf(word, {"SECONDARY", "SECOND", "SEC", "2", "2ND"})) {
      band = cdmaSecondBand;
    } else if (cdma::oneOf(word, {"CELLULAR", "CELL", "US800"})) {
      band = "CELL";
    } else if (cdma::oneOf(word, {"PCS", "USPC", "USPCS", "US1900"})) {
      band = "PCS";
    } else if (cdma::oneOf(word, {"KOREAN", "KPCS", "KOR"})) {
      band = "KOR";
    } else if (word == "AMPS") {
      amps = true;
    } else if (word == "SAME" || word == "SKIP") {
      band = currentBand;
    } else if (word == "NMT450") {
      return getMissingOption("NMT_450_BAND");
    } else if (word == "AWS") {
      return getMissingOption("AWS_BAND");
    } else {
      refuse("Band$", band, "Incorrect CDMA Band");
      return finish();
    }

    bool bandChange = false;
    // While auto coupling is active, a different band does not count as a change: the phone and
    // option checks are skipped, and the hand-off goes out only if the channel differs.
    if (band != currentBand && autoCouplingActive == 0) {
      bandChange = true;
      // The phone is judged before the T640's options, so a phone without the band fails the test
      // even where an option is missing too. For AMPS the routine just ends, with no failure and
      // no release.
      if (cdmaPhoneBands.find(band) == std::string::npos) {
        if (amps) return finish();
        SENDRESULTEVENT("Mobile is not " + band + " capable,,,,,FAIL");
        logMessage("Mobile is not '" + band + "' capable; StopTest");
        SENDRESULTEVENT("Handoff to " + band + ",,,,,FAIL");
        evCdmaResultsBufferAdd("Handoff to " + band + " *", starText, "", "", "", results);
        evCdmaRelByBS(results);
        ++Sv_Pfc;
        stopFlag = true;
        return failed();
      }
      if (optionWordFlags[9] == 0) return getMissingOption("HYPER_BAND_HANDOFF");
      if (band == "KOR" && koreanPcsBand == 0) return getMissingOption("KOR_PCS");
      if (band == "PCS" && usPcsBand == 0) return getMissingOption("US_PCS");
    }

    std::string ampsChannel, ampsMacCode, ampsSatCode;
    // These values are kept until after the hand-off, when they go into the record as the AMPS
    // voice channel's data.
    if (amps) {
      ampsChannel = ask("CALL:INIT:AMPS:CHAN?");
      ampsMacCode = ask("CALL:INIT:AMPS:MAC?");
      ampsSatCode = ask("CALL:INIT:AMPS:SAT?");
    }
    sendSCPICmd(amps ? "CALL:HOFF:TYPE AMPS" : "CALL:HOFF:TYPE CDMA");
    const std::string currentChannel = ask("CALL:HOFF:CHAN?");

    // The range table knows upper-case band names only, while band keeps its own spelling for
    // commands and reports.
    const std::string bandWord = upperAscii(band);
    const std::string channelWord = upperAscii(channel);
    if (channelWord == "SKIP" || channelWord == "SAME") {
      channel = currentChannel;
    } else if (cdma::oneOf(channelWord, {"CONTROL", "CONT", "LOW", "LO", "MID", "MIDDLE", "MED", "HIGH", "HI", "TRAF",
                                         "TRAFF", "TRAFFIC", "CONFIG", "CONF"})) {
      // The channel word is replaced in place by evCdmaGetChannel; its result is not put through
      // the range table here.
      evCdmaGetChannel(1, band, channel);
    } else if (bandWord == "NMT450") {
      // The word NMT450 has already left the routine above, so this branch is reached through a
      // configured band, or through SAME when the T640 itself answers NMT450.
      stopFlag = true;
      entry(cdma::kErrorParamName) = "Chan$";
      entry(cdma::kErrorParamValue) = channel;
      evCdmaResultsBufferAdd("BAD_PARAM", starText, "", "", "", results);
      SENDRESULTEVENT("T64x does not support NMT450,,," + channel);
    } else {
      // An accepted number is rewritten from its integer value, so "+0384" becomes "384" before it
      // is compared and sent.
      const std::string error = t640::handoffChannelError(bandWord, channel);
      if (error == "ILLEGAL BAND")
        refuse("Band$", band, error);
      else if (!error.empty())
        refuse("Chan$", channel, error);
      else
        channel = std::to_string(std::atoi(channel.c_str()));
    }
    if (stopFlag) return dropped("Handoff");
    // This compares text. SAME copied the T640's own answer, so it can never count as a change.
    const bool channelChange = channel != currentChannel;

    const bool capability = optionWordFlags[12] != 0;
    const std::string currentRc = capability ? ask("CALL:RCON:FORW?") : entry(cdma::kTrafficRadioConfig);
    // rc is overwritten below; the refusal of a changed configuration reports the word as it was
    // given.
    const std::string rcArgument = rc;
    const std::string rcWord = upperAscii(rc);
    if (rcWord == "SAME" || rcWord == "SKIP") {
      rc = currentRc;
    } else if (cdma::oneOf(rcWord, {"CONFIG", "DEF", "DEFAULT"})) {
      rc = doubleToFixedString(cdmaRadioConfiguration, 0);
      // The configured number is judged before rounding: 5.4 would be written as "5" but is
      // refused.
      if (cdmaRadioConfiguration < 1 || cdmaRadioConfiguration > 5)
        refuse("RC_Value", rc, "ILLEGAL RADIO CONFIGURATION");
    } else if (!cdma::oneOf(rc, {"1", "2", "3", "4", "5"})) {
      refuse("strRcon", rc, "ILLEGAL RADIO CONFIGURATION");
    }
    if (stopFlag) return dropped("Hand off");
    // The T640 keeps a call's radio configuration.
    if (rc != currentRc) refuse("strRcon", rcArgument, "T640 can not change RADIO CONFIGURATION of call");

    const std::string soWord = upperAscii(so);
    if (cdma::oneOf(soWord, {"CONFIG", "DEF", "DEFAULT"}))
      so = doubleToString(cdmaServiceOption);
    else if (soWord == "SAME" || soWord == "SKIP")
      so = entry(cdma::kTrafficServiceOption);
    // SAME may have brought in an empty or unknown configuration, so rc is checked again whatever
    // its source. No stopFlag test comes before this, so a changed configuration and an unsuitable
    // option can both be reported.
    if (!cdma::oneOf(rc, {"1", "2", "3", "4", "5"}))
      refuse("Rcon$", rc, "ILLEGAL RADIO CONFIGURATION");
    else if (!t640::serviceOptionSuits(rc, so))
      refuse("Sopt$", so, "ILLEGAL SERVICE OPTION");
    if (stopFlag) return dropped("Hand off");
    const bool serviceOptionChange = so != entry(cdma::kTrafficServiceOption);

    // A new service option alone starts nothing; it is sent only after a CDMA hand-off has
    // succeeded.
    if (!bandChange && !channelChange) return finish();
    sendSCPICmd(amps ? std::string("CALL:HOFF:BAND CELL") : ":CALL:HOFF:BAND " + band + ";CHAN " + channel);
    sendSCPICmd(":STAT:OPER:COMP:ENAB 1");
    // The command is repeated only while the error query answers 3 or nothing, three times at
    // most: answers 3, 3, 0 mean three sends, a first answer of 0 means one. *WAI holds the query
    // back until the hand-off command is done. The code only ends the loop; the state read
    // afterwards decides the result.
    for (int attempt = 0; attempt < 3; ++attempt) {
      sendSCPICmd("CALL:HOFF:IMM;*WAI");
      const std::string answer = ask(":CALL:ERR?");
      const int code = answer.empty() ? 3 : std::atoi(answer.c_str());
      if (code != 3 || stopFlag) break;
    }
    ClearSysErrors(results);
    // State 1 is the success of a CDMA hand-off and state 2 that of an AMPS one; any other value
    // fails the test.
    const int state = evCdmaGetSignCondition(2, "Handoff", results);
    if (!amps) {
      // The record is updated before the result is judged, so it names the target after a failure
      // too, and failed() relies on that for its code.
      entry(cdma::kTrafficBand) = band;
      entry(cdma::kTrafficChannel) = channel;
      entry(cdma::kTrafficServiceOption) = so;
      entry(cdma::kTrafficRadioConfig) = rc;
      const std::string text = "Handoff to " + band + " " + channel + " ;RC " + rc + " ;SO " + so;
      if (state == 1) {
        if (serviceOptionChange) {
          sendSCPICmd("CALL:SERV:OPT:NUMB " + so);
          sendSCPICmd("CALL:SERV:OPT:IMM;*WAI");
        }
        evCdmaResultsBufferAdd("HANDOFF", blankText, "", "", "", results);
        SENDRESULTEVENT(text + ",,,,,PASS");
        return finish();
      }
      evCdmaResultsBufferAdd("HANDOFF", starText, "", "", "", results);
      SENDRESULTEVENT(text + ",,,,,FAIL");
    } else {
      // An AMPS voice channel is recorded under the cellular band, so its failure code is "8-16,".
      entry(cdma::kTrafficBand) = "CELL";
      entry(cdma::kTrafficChannel) = ampsChannel;
      entry(cdma::kAmpsMac) = ampsMacCode;
      entry(cdma::kAmpsSat) = ampsSatCode;
      std::string satFrequency;
      evAMPSGetMissingSAT(satFrequency);
      entry(cdma::kAmpsSatFrequency) = satFrequency;
      const std::string text = "Handoff to AMPS " + channel + " ;MAC " + ampsMacCode + " ;SAT " + ampsSatCode;
      if (state == 2) {
        evCdmaResultsBufferAdd("AMPS_HANDOFF", blankText, "", "", "", results);
        SENDRESULTEVENT(text + ",,,,,PASS");
        return finish();
      }
      evCdmaResultsBufferAdd("AMPS_HANDOFF", starText, "", "", "", results);
      SENDRESULTEVENT(text + ",,,,,FAIL");
    }
    // Both kinds of failure end here. With stopFlag set first, finish() inside failed() reports
    // nothing more.
    ++Sv_Pfc;
    stopFlag = true;
    failed();
  });
}

void T640Routine<T640Op::CDMA_cdmaHoffTraf>::run(MT640& m, const char*, std::string word, std::vector<std::string> a,
                                                 std::vector<std::string>& results) {
  // Too many words are an error, too few are not: the missing ones are filled with empty texts,
  // which later mean SAME. A lone "PCS" changes the band and keeps the rest.
  if (a.size() > 4) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  a.resize(4);
  m.evCdmaPerformHandoff(a[0], a[1], a[2], a[3], results);
}
