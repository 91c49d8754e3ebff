// The phone's information as the test set reads it during a call, the dialled-number check and the
// speech loop-back judged by the operator.
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "MT650.h"

namespace {

// An exact match: an empty answer, "0" or "+1" gives "No".
std::string yesNo(const std::string& answer) { return answer == "1" ? "Yes" : "No"; }

// The loop-back command of the band and codec ("ON"/"OFF" appended); empty for a band without one.
std::string loopbackPrefix(int band, bool fullRate) {
  const std::string word = bandWord(band);
  if (word.empty()) return std::string();
  // The trailing space separates the command from the "ON" or "OFF" that svAudioSpeechLoopback
  // appends.
  return "CONF:" + word + (fullRate ? ":AUD:LOOP " : ":AUD:EFR:LOOP ");
}

// The fourth of the text's non-empty comma-separated pieces; empty when it has fewer.
std::string fourthPiece(const std::string& text) {
  int piece = 0;
  size_t start = 0;
  // The comparison includes the end of the text, so a last piece without a comma after it is
  // handled; start then moves past the end and the loop stops.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    // The counter is raised after the length test, so empty pieces do not count: "a,,b,c,d" counts
    // a, b, c and returns "d".
    if (end > start && ++piece == 4) return text.substr(start, end - start);
    start = end + 1;
  }
  return std::string();
}

}  // namespace

void MT650::checkDialledNumber(const std::string& received) {
  // The letters A and B stand for the star and hash keys, so "A123B" becomes "*123#" before it is
  // compared with the dialled number.
  receivedNumber = replaceAll(replaceAll(received, "A", "*"), "B", "#");
  const bool same = receivedNumber == Dialed_no;
  if (!same) {
    ++Sv_Pfc;
    addFailureCode("3-0,");
  }
  SENDRESULTEVENT("Dialed No.," + Dialed_no + ",," + receivedNumber + ",," + (same ? "PASS" : "FAIL"));
}

void MT650::svGetMsInfo(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetMsInfo", [&] {
    logMessage("Get_MS_INFO()");
    const std::string imsi = sendSCPIAsk(":CALL:MSIN:IMSI?");
    Imei = sendSCPIAsk(":CALL:MSIN:IMEI?");
    const std::string powerClass = sendSCPIAsk(":CALL:MSIN:MSCL?");
    const std::string number = sendSCPIAsk(":CALL:MSIN:NUMB?");
    const std::string info = imsi + "," + Imei + "," + powerClass + "," + number;
    // The model's row decides the source. They differ when the number holds a comma: with three
    // non-empty readings before it, "12,34" gives "12" as fourth piece but stays whole when taken
    // directly.
    receivedNumber = rows().numberFromFourthPiece ? fourthPiece(info) : number;
    results.push_back(measurementDataLine("MS_INFO,", info));
    // A number with a space in it is not judged, nor is one read while the network name is "GPRS".
    // An empty number has no space and is therefore judged.
    if (receivedNumber.find(' ') == std::string::npos && Sv_network_type.find("GSM") != std::string::npos)
      checkDialledNumber(receivedNumber);
    CalcImeiCd(Imei);
    SETPHONEIMEIEVENT(Imei);
  });
}

void MT650::svGetMSInfoAll(int mask, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGetMSInfoAll", [&] {
    // 1023 has the ten lowest bits set, so a mask of 0 selects every item.
    if (mask == 0) mask = 1023;
    logMessage("Get_MS_INFO_ALL()");
    auto selected = [&](int bit) { return (mask & bit) == bit; };
    // The mask governs the result rows: all queries are still sent, and the data line at the end
    // carries the readings of unselected items too.
    auto line = [&](int bit, const std::string& prefix, const std::string& value) {
      if (selected(bit)) SENDRESULTEVENT(prefix + value);
    };
    const std::string imsi = sendSCPIAsk(":CALL:MSIN:IMSI?");
    line(1, "IMSI,,,", imsi);
    std::string imei = sendSCPIAsk(":CALL:MSIN:IMEI?");
    CalcImeiCd(imei);
    SETPHONEIMEIEVENT(imei);
    Imei = imei;
    line(2, "IMEI,,,", imei);
    const std::string powerClass = sendSCPIAsk(":CALL:MSIN:MSCL?");
    line(4, "PowerClass,,,", powerClass);
    std::string efr = sendSCPIAsk(":CALL:MSIN:EFR?");
    // The conversion depends on the mask, so the data line holds Yes or No for a selected item and
    // the raw answer otherwise.
    if (selected(8)) efr = yesNo(efr);
    line(8, "Ext.Freq.,,,", efr);
    const std::string revision = sendSCPIAsk(":CALL:MSIN:RLEV?");
    line(16, "Rev. Level,,,", revision);
    std::string sms = sendSCPIAsk(":CALL:MSIN:SMS?");
    if (selected(64)) sms = yesNo(sms);
    line(64, "SMS,,,", sms);
    const std::string a5 = sendSCPIAsk(":CALL:MSIN:A5?");
    line(128, "Encryption :  A5/,,,", a5);
    const std::string multiband = sendSCPIAsk(":CALL:MSIN:MBAN?");
    if (selected(256)) {
      const double v = stringToDouble(multiband, 0);
      // 5 and 6 give Yes, 4 and below give No, and 7 or more leaves the text of an earlier reading
      // in place.
      if (v > 4 && v < 7) dualBandText = "Yes";
      if (v < 5) dualBandText = "No";
    }
    line(256, "Dual Band,,,", dualBandText);
    const std::string number = sendSCPIAsk(":CALL:MSIN:NUMB?");
    receivedNumber = number;
    if (selected(512) && number.find(' ') == std::string::npos) checkDialledNumber(number);
    const std::string fields = "1,2," + imsi + "," + imei + "," + powerClass + "," + revision + ",8," + sms + "," +
                               efr + "," + a5 + ",12," + multiband + ",14,15";
    results.push_back("MS_INFO_ALL," + doubleToString(currentBcch) + "," +
                      measurementDataLine("", fields + "," + doubleToString(mask)));
  });
}

void MT650::svAudioSpeechLoopback(const std::string& label, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svAudioSpeechLoopback", [&] {
    // Without a band of the test set (or a GSM network) there is no loop-back to switch; the
    // operator is still asked.
    const bool gsmNetwork = Sv_network_type == "GSM 900/1800" || Sv_network_type == "GSM 850/900/1900";
    // The names must match exactly what svGsmNetwork stores; under "GPRS" the prefix is empty and
    // both loop-back commands are left out.
    const std::string prefix = gsmNetwork ? loopbackPrefix(bandNumber, fullRateCodec) : std::string();
    if (prefix.empty()) logMessage("No speech loop-back of band " + doubleToString(bandNumber) + " to switch");
    if (!prefix.empty()) commandOnWorker(prefix + "ON", "Set Audio Speech Loopback On");
    const int answer = DECISIONEVENT(getSpecialUserEntry("DecisionBoxes", "Audio Loopback",
                                                         "Please * speak into the microphone * of the tested mobile "
                                                         "phone. * Do you hear an echo at its loudspeaker? *"));
    // An answer other than 1 or 2 writes no result row and counts no fault, but the data line
    // still records it as 0.
    if (answer == 1) {
      SENDRESULTEVENT("Speech Test,0,0,0,stat,PASS");
    } else if (answer == 2) {
      SENDRESULTEVENT("Speech Test,0,0,1,stat,FAIL");
      ++Sv_Pfc;
      addBandCode("3-");
    }
    // Runs whatever the operator answered and reuses the prefix of the ON command, so the same
    // band and codec are switched back.
    if (!prefix.empty()) commandOnWorker(prefix + "OFF", "Set Audio Speech Loopback Off");
    results.push_back(measurementDataLine("AUDIO,", label + "," + (answer == 1 ? "1" : "0")));
  });
}
