// EV-DO test applications: FTAP or RTAP on the traffic channel, their data rates (kbit/s mapped to
// the test set's rate names, with a printable form), and the FTAP ACK-bit mode, data-packet
// percentage and limited TAP. A setter sends only what differs from its record entry.
#include "DriverUtils.h"
#include "EvdoRoutines.h"
#include "RunHooks.h"

namespace evdo {

namespace {

struct RateRow {
  double upper;  // exclusive upper bound in kbit/s; the lower bound is the row before
  const char* name;
  const char* printable;
};

const RateRow kRtapRates[] = {{15, "BPSK9", "9.6 k"},     {30, "BPSK19", "19.2 k"},     {60, "BPSK38", "38.4 k"},
                              {100, "BPSK76", "76.8 k"},  {200, "BPSK153", "153.6 k"},  {300, "QPSK230", "230 k"},
                              {400, "QPSK307", "307 k"},  {500, "QPSK460", "460 k"},    {800, "QPSK614", "614 k"},
                              {1000, "QPSK921", "921 k"}, {1500, "QPSK1228", "1228 k"}, {2000, "EPSK1843", "1843 k"}};
const RateRow kFtapRates[] = {{50, "QPSK38", "38.4 k"},       {100, "QPSK76", "76.8 k"},
                              {200, "QPSK153", "153.6 k"},    {500, "QPSK307", "307.2 k"},
                              {700, "QPSK614", "614.2 k"},    {1000, "EPSK921", "921.6 k"},
                              {1500, "QPSK1228", "1228.8 k"}, {2000, "EPSK1843", "1843.2 k"},
                              {2700, "QAM2457", "2457.6 k"},  {3300, "QAM3072", "3072 k"}};

template <size_t N>
std::string nameIn(const RateRow (&rows)[N], double rate) {
  double lower = 0;
  for (const RateRow& row : rows) {
    if (rate > lower && rate < row.upper) return row.name;
    lower = row.upper;
  }
  return "";
}

template <size_t N>
std::string printableIn(const RateRow (&rows)[N], const std::string& name) {
  for (const RateRow& row : rows)
    if (name == row.name) return row.printable;
  return "";
}

}  // namespace

std::string rtapRateName(double rate) { return nameIn(kRtapRates, rate); }
std::string ftapRateName(double rate) { return nameIn(kFtapRates, rate); }
std::string rtapRatePrintable(const std::string& name) { return printableIn(kRtapRates, name); }
std::string ftapRatePrintable(const std::string& name) { return printableIn(kFtapRates, name); }

}  // namespace evdo

namespace evdotap {

// "SAME" or "SKIP": true when the setter has nothing to send; an empty entry is read from the test
// set first.
bool keepsSetting(MT610& m, const std::string& word, int entry, const std::string& query, int cut = 0) {
  if (word != "SAME" && word != "SKIP") return false;
  std::string& stored = m.record(entry);
  if (stored.empty()) {
    const std::string answer = m.sendSCPIAsk(query);
    stored = cut > 0 ? stringMid(answer, cut, static_cast<int>(answer.size()) - cut) : answer;
  }
  return true;
}

// An on/off setter: "1"/"ON" or "0"/"OFF", sent when it differs from the entry.
void setSwitch(MT610& m, std::string word, int entry, const char* info, const char* command, const char* errorName,
               const char* itemText, std::vector<std::string>& results) {
  m.logMessage(info);
  if (word.empty()) word = "SAME";
  if (keepsSetting(m, word, entry, std::string(command) + "?")) return;
  std::string value;
  if (word == "1" || word == "ON") value = "1";
  if (word == "0" || word == "OFF") value = "0";
  if (value.empty()) {
    m.rejectEvdoParameter(errorName, word, std::string(itemText) + ",,," + word + ",,FAIL",
                          std::string(itemText) + " '" + word, results);
    return;
  }
  if (value == m.record(entry)) return;
  m.sendSCPICmd(std::string(command) + " " + value);
  m.record(entry) = value;
}

}  // namespace evdotap

void MT610::evdoSetTapApp(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetTapApp", [&] {
    logMessage("          Set Test Application");
    if (word.empty()) word = "SAME";
    if (evdotap::keepsSetting(*this, word, evdo::kTestApp, ":CONF:EVDO:BS:TCH:APPL?")) return;
    std::string app;
    if (word == "FTAP" || word == "RX") app = "FTAP";
    if (word == "RTAP" || word == "TX") app = "RTAP";
    if (app.empty()) {
      rejectEvdoParameter("Tap$", word, "ILLEGAL TAP App,,," + word + ",,FAIL", "ILLEGAL TAP App '" + word, results);
      return;
    }
    if (app == record(evdo::kTestApp)) return;
    sendSCPICmd(":CONF:EVDO:BS:TCH:APPL " + app);
    record(evdo::kTestApp) = app;
  });
}

void MT610::evdoSetAckBitFixMode(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetAckBitFixMode", [&] {
    evdotap::setSwitch(*this, word, evdo::kAckBitFixMode, "     Set Ack Bit Fixed Mode",
                       ":CONF:EVDO:BS:TCH:APPL:FTAP:ABFM", "AckBitFixMode$", "ILLEGAL FTAP Ack Bit Fixed Mode",
                       results);
  });
}

void MT610::evdoSetLimitedTAP(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetLimitedTAP", [&] {
    evdotap::setSwitch(*this, word, evdo::kLimitedTap, "     Set Limited TAP", ":CONF:EVDO:BS:TCH:APPL:LTAP",
                       "LimitedTAP$", "ILLEGAL Limited TAP", results);
  });
}

void MT610::evdoSetPacketPercent(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetPacketPercent", [&] {
    logMessage("     Set Packet Percentage");
    if (word.empty()) word = "SAME";
    if (evdotap::keepsSetting(*this, word, evdo::kPacketPercent, ":CONF:EVDO:BS:TCH:APPL:DPAC?")) return;
    const int percent = roundToInt(stringToDouble(word, 0));
    if (isNumeric(word) != 1 || percent < 0 || percent > 100) {
      rejectEvdoParameter("Packet_Percent$", word, "ILLEGAL FTAP Data Packet,,," + word + ",%,FAIL",
                          "ILLEGAL FTAP Data Packet '" + word, results);
      return;
    }
    sendSCPICmd(":CONF:EVDO:BS:TCH:APPL:DPAC " + std::to_string(percent));
    record(evdo::kPacketPercent) = std::to_string(percent);
  });
}

void MT610::evdoGetVaidRtapDratStr(double rate, std::string& name, vs& results) {
  name = evdo::rtapRateName(rate);
  if (name.empty())
    rejectEvdoParameter("Rate_Num", doubleToString(rate), "ILLEGAL RTAP Data Rate,,," + doubleToString(rate) + ",,FAIL",
                        "ILLEGAL RTAP Data Rate '" + doubleToString(rate), results);
}

void MT610::evdoGetVaidFtapDratStr(double rate, std::string& name, vs& results) {
  name = evdo::ftapRateName(rate);
  if (name.empty())
    rejectEvdoParameter("Rate_Num", doubleToString(rate), "ILLEGAL FTAP Data Rate,,," + doubleToString(rate) + ",,FAIL",
                        "ILLEGAL FTAP Data Rate '" + doubleToString(rate), results);
}

void MT610::evdoSetPrintRtapDratStr() {
  const std::string printable = evdo::rtapRatePrintable(record(evdo::kRtapRate));
  if (!printable.empty()) record(evdo::kRtapRateText) = printable;
}

void MT610::evdoSetPrintFtapDratStr() {
  const std::string printable = evdo::ftapRatePrintable(record(evdo::kFtapRate));
  if (!printable.empty()) record(evdo::kFtapRateText) = printable;
}

void MT610::evdoSetRtapDRat(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetRtapDRat", [&] {
    logMessage("     Set RTAP Data Rate");
    if (word.empty()) word = "SAME";
    if (evdotap::keepsSetting(*this, word, evdo::kRtapRate, ":CONF:EVDO:BS:TCH:APPL:RTAP:DRAT?", 2)) return;
    std::string name;
    if (word == "CONFIG" || word == "DEF" || word == "DEFAULT") {
      name = rtapDataRate;
    } else {
      evdoGetVaidRtapDratStr(stringToDouble(word, 0), name, results);
    }
    if (stopFlag || name.empty() || name == record(evdo::kRtapRate)) return;
    sendSCPICmd(":CONF:EVDO:BS:TCH:APPL:RTAP:DRAT " + name);
    record(evdo::kRtapRate) = name;
    evdoSetPrintRtapDratStr();
  });
}

void MT610::evdoSetFtapDRat(std::string word, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "evdoSetFtapDRat", [&] {
    logMessage("     Set FTAP Data Rate");
    if (word.empty()) word = "SAME";
    if (evdotap::keepsSetting(*this, word, evdo::kFtapRate, ":CONF:EVDO:BS:TCH:APPL:FTAP:DRAT?", 2)) return;
    std::string name;
    if (word == "CONFIG" || word == "DEF" || word == "DEFAULT") {
      name = ftapDataRate;
    } else {
      evdoGetVaidFtapDratStr(stringToDouble(word, 0), name, results);
    }
    if (stopFlag || name.empty() || name == record(evdo::kFtapRate)) return;
    if (record(evdo::kProtocolRev) == "REV0" && name == "QAM3072") {
      rejectEvdoParameter("FTAP Data Rate", name, "ILLEGAL REV 0 FTAP Data Rate,,," + name + ",,FAIL",
                          "ILLEGAL REV 0 FTAP Data Rate '" + name, results);
      return;
    }
    if (evdoCheckConnect("0", results) == 1) {
      double power = 0.0;
      evdoCheckMobilePower(1, "Data Rate Change", power, results);
      if (stopFlag) return;
      sendSCPICmd(":CONF:EVDO:BS:TCH:APPL:FTAP:DRAT " + name);
      runhooks::pauseMs(425);
      sendSCPIAsk("*OPC?");
    } else {
      sendSCPIAsk(":CONF:EVDO:BS:TCH:APPL:FTAP:DRAT " + name + ";*OPC?");
    }
    record(evdo::kFtapRate) = name;
    evdoSetPrintFtapDratStr();
  });
}

void MT610::EvdoSetFTAP(std::string rate, std::string ackBit, std::string percent, std::string limitedTap,
                        vs& results) {
  logMessage("     Set FTAP");
  for (std::string* word : {&rate, &ackBit, &percent, &limitedTap})
    if (word->empty()) *word = "SAME";
  evdoSetFtapDRat(rate, results);
  if (!stopFlag) evdoSetAckBitFixMode(ackBit, results);
  if (!stopFlag) evdoSetPacketPercent(percent, results);
  if (!stopFlag) evdoSetLimitedTAP(limitedTap, results);
}
