// The hand-off of a call to an AMPS voice channel on the T640, and the AMPS codes kept in the
// set-up record.
#include <cstdlib>

#include "CdmaCommon.h"
#include "DriverUtils.h"
#include "MT640.h"
#include "T640Routines.h"
#include "T640Text.h"

namespace {

// The call-state expectations of the AMPS routines: a call before the measurement, an AMPS call
// after the hand-off.
constexpr int kCallExpected = 1;
constexpr int kAmpsCallExpected = 2;

}  // namespace

namespace t640 {

bool ampsChannelIsValid(const std::string& channel) {
  // Only a plain number reaches the command line.
  if (!isPlainNumber(channel)) return false;
  const double value = stringToDouble(channel, 0);
  return (value >= 0 && value <= 799) || (value >= 991 && value <= 1023);
}

}  // namespace t640

void MT640::evAMPSGetMissingMAC(std::string& mac) {
  const std::string& code = cdma::record(*this, cdma::kAmpsMac);
  if (code.size() == 1 && code[0] >= '0' && code[0] <= '7') {
    mac = code;
    ampsMac = code;
  } else {
    mac = "-9999";
  }
}

void MT640::evAMPSGetMissingSAT(std::string& sat) {
  const std::string& stored = cdma::record(*this, cdma::kAmpsSat);
  const std::string code = stored.empty() ? "0" : stored;
  sat = cdma::ampsSatFrequency(code);
  if (sat != "-9999") workTextsC[2] = code;
}

void MT640::evAmpsHandoff(std::string channel, std::string mac, std::string sat, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evAmpsHandoff", [&] {
    const bool trace = cdmaCoreWords[1] == 1;
    if (trace) {
      SENDRESULTEVENT("AMPS HOFF: Chan$; MAC$,," + channel + "," + mac);
      SENDRESULTEVENT("AMPS HOFF: SAT$,," + sat);
    }
    auto close = [&] {
      if (stopFlag) return;
      if (trace) {
        SENDRESULTEVENT("Finished AMPS HOFF: Chan$; MAC$,," + channel + "," + mac);
        SENDRESULTEVENT("Finished AMPS HOFF: SAT$,," + sat);
      }
      ClearSysErrors(results);
    };
    auto dropped = [&](const char* text) {
      evCdmaResultsBufferAdd("DROPPED", starText, text, "", "", results);
      close();
    };
    auto reject = [&](const char* name, const std::string& value, const char* line) {
      cdma::rejectCdmaParameter(*this, name, value, line, ",,FAIL", line, results);
    };
    const bool onAmps = sendSCPIAsk("CALL:TYPE?").find("AMPS") != std::string::npos;
    if (!onAmps && cdmaPhoneBands.find("AMPS") == std::string::npos) return close();
    for (std::string* w : {&channel, &mac, &sat})
      if (w->empty()) *w = "SAME";

    const std::string word = upperAscii(channel);
    if (channel == "SAME") {
      channel = cdma::record(*this, cdma::kTrafficChannel);
    } else if (word == "SKIP" || word == "SAME") {
      channel.clear();
    } else if (cdma::oneOf(word, {"CONTROL", "CONT", "CONFIG", "CONF", "LOW", "LO", "MID", "MIDDLE", "MED", "HIGH",
                                  "HI", "TRAF", "TRAFFIC"})) {
      evCdmaGetChannel(kCallExpected, "US800", channel);
    } else if (!t640::ampsChannelIsValid(channel)) {
      reject("Chan$", channel, "ILLEGAL AMPS CHANNEL");
    }
    if (stopFlag) return dropped("AMPS Hand off");

    const std::string currentMac = onAmps ? cdma::record(*this, cdma::kAmpsMac) : sendSCPIAsk("CALL:INIT:AMPS:MAC?");
    const std::string macWord = upperAscii(mac);
    if (macWord == "SAME" || macWord == "SKIP")
      mac = currentMac;
    else if (!cdma::oneOf(mac, {"0", "1", "2", "3", "4", "5", "6", "7"}))
      reject("MAC$", mac, "ILLEGAL AMPS MAC LEVEL");
    if (stopFlag) return dropped("Hand off");

    const std::string currentSat = onAmps ? cdma::record(*this, cdma::kAmpsSat) : sendSCPIAsk("CALL:INIT:AMPS:SAT?");
    const std::string satWord = upperAscii(sat);
    if (satWord == "SAME" || satWord == "SKIP")
      sat = currentSat;
    else if (sat == "5970")
      sat = "0";
    else if (sat == "6000")
      sat = "1";
    else if (sat == "6030")
      sat = "2";
    else if (!cdma::oneOf(sat, {"0", "1", "2"}))
      reject("SAT$", sat, "ILLEGAL SAT");
    if (stopFlag) return dropped("Hand off");

    sendSCPICmd((onAmps ? "CALL:HOFF:CHAN " : "CALL:HOFF:TYPE AMPS;CHAN ") + channel + ";SAT " + sat + ";MAC " + mac);
    sendSCPICmd(":STAT:OPER:COMP:ENAB 1");
    for (int attempt = 0; attempt < 3 && !stopFlag; ++attempt) {
      sendSCPICmd("CALL:HOFF:IMM;*WAI");
      const std::string answer = sendSCPIAsk(":CALL:ERR?");
      const int code = answer.empty() ? 3 : std::atoi(answer.c_str());
      if (trace) SENDRESULTEVENT("AMPS HOFF,,," + std::to_string(attempt));
      if (code != 3) break;
    }
    ClearSysErrors(results);

    const int state = evCdmaGetSignCondition(kAmpsCallExpected, "Handoff", results);
    cdma::record(*this, cdma::kTrafficBand) = "CELL";
    cdma::record(*this, cdma::kTrafficChannel) = channel;
    ampsMac = cdma::record(*this, cdma::kAmpsMac) = mac;
    workTextsC[2] = cdma::record(*this, cdma::kAmpsSat) = sat;
    std::string satFrequency;
    evAMPSGetMissingSAT(satFrequency);
    cdma::record(*this, cdma::kAmpsSatFrequency) = satFrequency;
    const std::string text = "Handoff to AMPS " + channel + " ;MAC " + mac + " ;SAT " + satFrequency;
    if (state == 2) {
      evCdmaResultsBufferAdd("AMPS_HANDOFF", blankText, "", "", "", results);
      SENDRESULTEVENT(text + ",,,,,PASS");
    } else {
      evCdmaResultsBufferAdd("AMPS_HANDOFF", starText, "", "", "", results);
      SENDRESULTEVENT(text + ",,,,,FAIL");
      ++Sv_Pfc;
      addFailureCode("8-20,");
      stopFlag = true;
    }
    close();
  });
}

void T640Routine<T640Op::AMPS_ampsHoff>::run(MT640& m, const char*, std::vector<std::string> args,
                                             std::vector<std::string>& results) {
  args.resize(std::max<size_t>(args.size(), 3));
  m.evAmpsHandoff(args[0], args[1], args[2], results);
}
