// The technology-independent script steps: messages and pauses, remarks, waits, free texts and
// user inputs for the result file, the IMEI comparison, the calibration date, the storage path, the
// end-of-test preloading of the last network, and the syntax help of the CDMA commands.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"

void DriverCore::COMMON_description(std::string text) { sv_Test_description = text; }

void DriverCore::COMMON_message(std::string text) { CONTINUEEVENT(text); }

void DriverCore::COMMON_pause() { CONTINUEEVENT("Test paused,\npress 'CONTINUE'"); }

void DriverCore::COMMON_stop() {
  CONTINUEEVENT("Test stopped,\npress 'CONTINUE'");
  TESTOVEREVENT();
}

void DriverCore::COMMON_wait(std::string arg) {
  // Text that is no number waits 0 ms; a negative time does not wait either. The window stays
  // alive during the wait, and Stop ends it.
  int ms = std::atoi(arg.c_str());
  if (ms > 0) runhooks::scriptWaitMs(ms);
}

void DriverCore::COMMON_fixText(std::string text, vs& results) {
  results.push_back("FIXTEXT," + text);
  if (text.find(',') == std::string::npos) SENDRESULTEVENT(text);
}

void DriverCore::COMMON_orderNr(vs args, vs& results) {
  if (args.empty()) throw getProductModuleException(PM_ERR_STD_EXCEPTION, "COMMON_orderNr: no prompt given");
  INPUTEVENT(args[0], &orderNumber);
  orderNumberLabel = args.size() > 1 ? args[1] : std::string();
  results.push_back("USER_INPUT," + orderNumberLabel + "," + orderNumber);
}

void DriverCore::COMMON_userQuery(std::string question, std::string answer, vs& results) {
  queryText = question;
  queryAnswer = answer;
  results.push_back("USER_QUERY," + question + "," + answer);
}

void DriverCore::COMMON_StoragePath(std::string path) { sv_hardDriveResultsPath = path + "\\"; }

void DriverCore::COMMON_ChScan(std::string) {}
int DriverCore::COMMON_ScanChannel(double) { return 0; }
namespace {

// The channel file's keys of the manufacturer's channel ranges: where each pair lands in
// scanChannelLimits, and whether a second (extended-band) pair follows in fields 5 and 6.
struct ChannelLimitKey {
  const char* key;
  int start;
  bool extended;
};
const ChannelLimitKey kChannelLimitKeys[] = {
    {"LOW E-Channel_900=", 0, true},  {"MID E-Channel_900=", 4, true},  {"HIGH E-Channel_900", 8, true},
    {"LOW Channel_850=", 12, false},  {"MID Channel_850=", 14, false},  {"HIGH Channel_850=", 16, false},
    {"LOW Channel_1800=", 18, false}, {"MID Channel_1800=", 20, false}, {"HIGH Channel_1800=", 22, false},
    {"LOW Channel_1900=", 24, false}, {"MID Channel_1900=", 26, false}, {"HIGH Channel_1900=", 28, false},
};

}  // namespace

void DriverCore::COMMON_ReadChannelLimits(std::string text) {
  if (!profile_->readsChannelLimits) return;
  std::fill(std::begin(scanChannelLimits), std::end(scanChannelLimits), 0.0);
  for (const ChannelLimitKey& key : kChannelLimitKeys) {
    const size_t at = text.find(key.key);
    if (at == std::string::npos) continue;
    const size_t start = at + std::string(key.key).size();
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    vs fields;
    size_t from = 0;
    while (from <= line.size()) {
      const size_t comma = line.find(',', from);
      const std::string field = line.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      if (!field.empty()) fields.push_back(field);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    double* limits = scanChannelLimits + key.start;
    if (fields.size() > 2) {
      limits[0] = stringToDouble(fields[1], 0);
      limits[1] = stringToDouble(fields[2], 0);
    }
    if (key.extended && fields.size() > 5) {
      limits[2] = stringToDouble(fields[4], 0);
      limits[3] = stringToDouble(fields[5], 0);
    }
  }
}

SYSTEMTIME DriverCore::COMMON_CalibrationAsk() {
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  transport->connect_();
  auto field = [](const std::string& text) {
    double value = stringToDouble(text, 0);
    return value >= 0.0 && value < 65536.0 ? static_cast<uint16_t>(value) : uint16_t{0};
  };
  if (profile_->calibrationMonthName) {
    // "\"MAR 07, 2008\"": 14 characters with the quotation marks, the month by its name; any other
    // length reads as year, month and day 0.
    // A Stop in the pause ends the check unasked: nothing more of the run's preparation goes out.
    if (!runhooks::pauseMs(1000)) {
      transport->disconnect();
      return SYSTEMTIME{};
    }
    std::string answer = sendSCPIAsk(":CAL:DATE?");
    transport->disconnect();
    answer = answer.substr(0, answer.find_first_of("\r\n"));
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    SYSTEMTIME date{};
    if (answer.size() != 14) return date;
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const std::string month = answer.substr(1, 3);
    for (int m = 0; m < 12; ++m)
      if (month == kMonths[m]) date.wMonth = static_cast<uint16_t>(m + 1);
    date.wDay = field(answer.substr(5, 2));
    date.wYear = field(answer.substr(9, 4));
    return date;
  }
  if (profile_->calibrationYearMonthDay) {
    // "2009,07,15": year, month and day; missing fields read as 0.
    std::string answer = sendSCPIAsk("*CAL?");
    transport->disconnect();
    answer = answer.substr(0, answer.find_first_of("\r\n"));
    std::vector<std::string> fields;
    tokenize(answer, ",", fields);
    fields.resize(std::max<size_t>(fields.size(), 3));
    SYSTEMTIME date{};
    date.wYear = field(fields[0]);
    date.wMonth = field(fields[1]);
    date.wDay = field(fields[2]);
    return date;
  }
  std::string answer = sendSCPIAsk("DEVI:SET:CALI:DATE?");
  transport->disconnect();

  answer = answer.substr(0, answer.find_first_of("\r\n"));
  // The answer is quoted: a quote, the day, the month and the year, a quote. Its length tells how
  // many digits each field has.
  struct Layout {
    int day, dayLength, month, year, yearLength;
  };
  Layout layout{0, 0, 0, 0, 0};
  switch (answer.size()) {
    case 7:
      layout = {1, 1, 2, 4, 2};
      break;
    case 8:
      layout = {1, 2, 3, 5, 2};
      break;
    case 9:
      layout = {1, 1, 2, 4, 4};
      break;
    case 10:
      layout = {1, 2, 3, 5, 4};
      break;
    default:
      break;
  }
  std::string day = "00", month = "00", year = "0000";
  if (layout.dayLength != 0) {
    day = answer.substr(layout.day, layout.dayLength);
    month = answer.substr(layout.month, 2);
    year = answer.substr(layout.year, layout.yearLength);
  }
  SYSTEMTIME date;
  date.wYear = field(year);
  date.wMonth = field(month);
  date.wDay = field(day);
  return date;
}

void DriverCore::COMMON_imeiRdcmp(vs& results) {
  if (const CommonRefusal* r = refusalOf("COMMON_imeiRdcmp")) return refuse(*r);
  if (!(imeiCompareMode == 1 || (imeiCompareMode == 2 && x2tRun == 1))) return;
  if (barcode_imei.empty()) INPUTEVENT("Please, Enter IMEI", &barcode_imei);
  if (Imei == barcode_imei) {
    results.push_back("IMEI_CMP,PASS");
    SENDRESULTEVENT("IMEI comparison,,,,,PASS");
    return;
  }
  std::string text = getSpecialUserEntry(
      "ImeiCompare", "ImeiCompareText",
      "The IMEI which has been scanned is different from the one which has been delivered by the connected mobile "
      "phone. *Do you want to continue the test anyway?");
  int answer = IMEICOMPAREFAILSUREEVENT(Imei, barcode_imei, text);
  if (answer == 1) {  // continue as failed
    results.push_back("IMEI_CMP,FAIL  **");
    SENDRESULTEVENT("IMEI Comparison,,,,,FAIL");
    ++Sv_Pfc;
    addFailureCode("9-0,");
    return;
  }
  if (answer == 5) {  // the phone was swapped
    results.push_back("IMEI_CMP,SWAP");
    SENDRESULTEVENT("IMEI comparison,,,SWAP,,");
    return;
  }
  // Stop: the failure is recorded first, so that a release that fails cannot lose it; then the
  // phone is released from the network it is on and the test ends.
  barcode_imei.clear();
  results.push_back("IMEI_CMP,FAIL  **");
  SENDRESULTEVENT("IMEI Comparison,,,,,FAIL");
  ++Sv_Pfc;
  addFailureCode("0-9,");
  stopFlag = true;
  if (profile_->imeiStopEndsScript) runFlags[kRunContinueFlag] = false;
  vs scratch;
  const ImeiStopRelease release = profile_->imeiStopRelease;
  if (release == ImeiStopRelease::Nothing) {
    // A model without a test set has no call to release.
  } else if (Sv_network_type == "GSM 900/1800" || Sv_network_type == "GSM 850/900/1900") {
    svTerminateCallByBs(scratch);
  } else if (release == ImeiStopRelease::GsmCall) {
    // Only the GSM call is released on this model.
  } else if (Sv_network_type == "GPRS") {
    svGprsDetach(scratch);
  } else if (Sv_network_type == "EGPRS") {
    egprsDetach(scratch);
  } else if (Sv_network_type == "WCDMA") {
    svTerminateLoopbackByNB();
    unregisterUe();
  }
  SETPROGRESSEVENT(-1, "");
  runMark = static_cast<int>(getClock());
  SETPHONEIMEIEVENT(Imei);
}

// The GSM step that asks the operator to move the phone to the other band pair; it addresses no
// test set.
void DriverCore::svTriplebandInstruction(vs& results) {
  try {
    CONTINUEEVENT("Please,switch the mobile into the 850 and 1900 MHz band,\nwait for the network " + Sv_network_type +
                  "\nthen press 'CONTINUE'");
    results.push_back(measurementDataLine("TRIPLEBAND,", "1"));
    Gsm_triple = 1;
  } catch (std::exception* e) {
    LOG4CXX_ERROR(logger, e->what());
    delete e;
    throw getProductModuleException(PM_ERR_STD_EXCEPTION, "");
  } catch (...) {
    LOG4CXX_ERROR(logger, "10101");
    throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "");
  }
}

void DriverCore::COMMON_getLocal(vs) {
  SENDRESULTEVENT("Test finished");
  if (preloadTechnology.empty()) {
    svReset();
    if (profile_->localAfterPreload && transport != nullptr) sendSCPICmd("SYST:COMM:LOC");
    return;
  }
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  const std::string label = "preloading system...";
  auto progress = [&](int position) { SETCURRENTPROGRESSEVENT(position, label); };
  progress(25);
  vs scratch;
  const std::string& network = preloadTechnology;
  if (network == "GSM") {
    logMessage("preloading GSM...");
    svGsmNetwork(preloadArgument, scratch);
    progress(75);
    svConfigBsLevel(-110.0, scratch);
    progress(99);
  } else if (network == "GPRS") {
    logMessage("preloading GPRS...");
    svReset();
    progress(50);
    svGprsNetwork(std::atoi(preloadArgument.c_str()), scratch);
    progress(75);
    svConfigBsLevel(-110.0, scratch);
    progress(99);
  } else if (network == "EGPRS") {
    logMessage("preloading EGPRS...");
    svReset();
    progress(50);
    svEgprsNetwork(std::atoi(preloadArgument.c_str()), scratch);
    progress(75);
    sendSCPICmd(":CONFigure:EGPRs:BS:LEVEL -110.0");
    progress(99);
  } else if (network == "WCDMA") {
    logMessage("preloading WCDMA...");
    svWcdmaNetwork(scratch);
    progress(75);
    sendSCPICmd(":CONFigure:WCDMA:NB:LEVel -110.0");
    progress(99);
  } else if (network == "CDMA") {
    logMessage("preloading CDMA...");
    const PreloadScope preloading(*this);
    evCdmaNet(scratch);
    progress(75);
    CheckSetCDMALevel("-110.0", scratch);
    progress(99);
  } else if (network == "EVDO") {
    logMessage("preloading EVDO...");
    evdoCdmaNet();
    progress(75);
    evdoCdmaSetBaseLvl("-110.0", scratch);
    progress(99);
  }
  SETCURRENTPROGRESSEVENT(-1, "");
  if (profile_->localAfterPreload) sendSCPICmd("SYST:COMM:LOC");
}

void DriverCore::PrintParameterErrorMessage(std::string syntax, int count) {
  struct Help {
    const char* tag;
    std::vector<const char*> lines;
  };
  // The description lines keep their blanks: the values start in a fixed column.
  static const Help kHelp[] = {
      {";BAND", {"BAND:           USPC; US800; or KPCS"}},
      {";BAND", {"BAND:           SKIP; SAME; USPC; US800, or KPCS"}},
      {";CHANNEL",
       {"CHANNEL:        LOW; MID; HIGH; or a number", "CHANNEL:        SKIP; SAME; LOW; MID; HIGH; or a number"}},
      {";CHANNEL", {"COUNT           a number"}},
      {";RCON", {"RCON:           a number"}},
      {";RCON", {"RCON:           SKIP; SAME; a number"}},
      {";SOPT", {"SOPT            a number"}},
      {";SOPT", {"SOPT            SKIP; SAME; or a number"}},
      {";COUNT", {"COUNT           a number"}},
      {";COUNT", {"COUNT           SKIP; SAME; or a number"}},
      {";LEVEL", {"LEVEL           a number"}},
      {";LEVEL", {"LEVEL           SKIP; SAME; or a number"}},
      {";DATA_RATE", {"DATA_RATE       FULL; HALF; QUAR; or EIGH"}},
      {";DATA_RATE", {"DATA_RATE       SKIP; SAME; FULL; HALF; QUAR; or EIGH"}},
      {";SID", {"SID             a number"}},
      {";SID", {"SID             SKIP; SAME; or a number"}},
      {";BS_LEVEL", {"BS_LEVEL        a number", "BS_LEVEL        SKIP; SAME; or a number"}},
      {";COUNT", {"COUNT           a number"}},
      {";TCH_LEVEL", {"TCH_LEVEL       a number", "TCH_LEVEL       SKIP; SAME; or a number"}},
      {";COUNT", {"COUNT           a number"}},  // index 19 and above
  };
  constexpr int kLast = static_cast<int>(std::size(kHelp)) - 1;
  auto help = [&](int i) -> const Help& { return kHelp[i < kLast ? i : kLast]; };

  CONTINUEEVENT("\nCDMA ERROR ! \n Error - wrong number of parameters. \ncommand syntax: \n" + syntax);
  for (int i = 0; i < count; ++i) SENDRESULTEVENT(help(i).tag);
  SENDRESULTEVENT("   where:");
  for (int i = 0; i < count; ++i)
    for (const char* line : help(i).lines) SENDRESULTEVENT(line);
  runhooks::pauseMs(1000);
  stopFlag = true;
  runFlags[kCouplingMessageShown] = true;
  SENDRESULTEVENT("Parameter Error,,,,,FAIL");
  if (profile_->parameterErrorLogLine) logMessage("Parameter Error StopTest");
  addFailureCode("9-0,");
  ++Sv_Pfc;
}

void DriverCore::svSetupNetwork(int networkType, double bcch, double third, double fourth, double fifth) {
  vs scratch;
  auto progress = [&](int position) {
    if (autoCouplingActive == 1) SETAUTOCOUPLINGPROGRESSEVENT(position, "Initialize", static_cast<int>(hostLevels[1]));
  };
  svGsmNetwork(doubleToString(networkType), scratch);
  progress(50);
  setBcch(doubleToFixedString(bcch, 2));
  progress(75);
  // Base-station level, then the two values of the traffic channel's set-up.
  svConfigChannel(third, fifth, fourth, scratch);
  progress(100);
}
