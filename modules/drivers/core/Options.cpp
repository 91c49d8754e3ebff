// The test set's identity, options and firmware version, the missing-option report, and the
// defined state at the start of every test script.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"
#include "platform/profile/profile.h"
#include "platform/text/numtext.h"

namespace {

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Collects the decimal digits at text[pos] (0 when there are none) and moves pos past them.
int digitsAt(const std::string& text, size_t& pos) {
  int value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    if (value < 100000000) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return value;
}

size_t countDots(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '.')); }

// The whole number after the last '.' (0 when the text has none).
int numberAfterLastDot(const std::string& text) {
  size_t dot = text.rfind('.');
  return dot == std::string::npos ? 0 : std::atoi(text.c_str() + dot + 1);
}

}  // namespace

void DriverCore::readOptionWord() {
  runhooks::pauseMs(1000);
  if (transport->getTransportName() == "USB/RS232") {
    sendSCPICmd("*CLS");
    runhooks::pauseMs(1000);
  }
  identityAnswer = sendSCPIAsk("*IDN?");
  std::vector<std::string> fields;
  tokenize(identityAnswer, ",", fields);
  fields.resize(std::max<size_t>(fields.size(), 4));
  equip = fields[0] + fields[1] + ", SN:" + fields[2] + ", FW:" + fields[3];
  rememberFirmware(fields[3]);
  std::string firmware = fields[3];
  if (!firmware.empty()) firmware.pop_back();
  firmwareVersionText = replaceAll(firmware, " ", "");
  instrumentModel = replaceAll(fields[1], " ", "");
  serialNumber = replaceAll(fields[2], " ", "");

  optionAnswer = sendSCPIAsk(profile_->optionWordQuery);
  transport->disconnect();
  const long word = std::strtol(optionAnswer.c_str(), nullptr, 10);
  for (size_t bit = 0; bit < optionWordFlags.size(); ++bit)
    if ((word & (1L << bit)) != 0) optionWordFlags[bit] = 1;
  if ((word & 0x20) != 0 || (word & 0x1000) != 0) sv_option_cdma = 1;
  if ((word & 0x8) != 0) {
    for (const ProductProfile::PcsFamilyRow& family : profile_->pcsFamilies) {
      if (instrumentModel.rfind(family.modelPrefix, 0) != 0) continue;
      if ((word & 0x400) != 0) {
        usPcsBand = koreanPcsBand = 1;
      } else if (((word & 0x800) != 0) == family.choiceMeansKorean) {
        koreanPcsBand = 1;
      } else {
        usPcsBand = 1;
      }
      break;
    }
  }
  runFlags[kOptionsRead] = true;
}

void DriverCore::svCheckOption() {
  MT610_WRAP(wrapFormOf("svCheckOption"), "svCheckOption", [&] {
    // The wrapper has connected the transport.
    if (profile_->optionWordQuery != nullptr) return readOptionWord();
    std::string identity = sendSCPIAsk("*IDN?");
    identityAnswer = identity;
    std::vector<std::string> fields;
    tokenize(identity, ",", fields);
    // An identity of fewer than four fields leaves the missing ones empty.
    fields.resize(std::max<size_t>(fields.size(), 4));
    instrumentModel = fields[1];
    serialNumber = fields[2];
    // The transport has removed the answer's line end already, so the version keeps every
    // character it was sent with.
    rememberFirmware(fields[3]);
    equip = fields[0] + fields[1] + ", SN:" + fields[2] + ", FW:" + fields[3];

    std::string options = sendSCPIAsk("*OPT?");
    optionAnswer = options;
    if (profile_->disconnectAfterOptions) transport->disconnect();

    struct Option {
      int CommonTechnology::*flag;
      const char* on;
      const char* off;       // lowers the flag when "on" is absent
      const char* fallback;  // raises it when neither is present
    };
    static const Option kOptions[] = {
        {&CommonTechnology::sv_option_gsm, "GSM_CALL_MODE", "GSM_NON_CALL_MODE", "GSM"},
        {&CommonTechnology::sv_option_gprs, "GPRS_CALL_MODE", "GPRS_NON_CALL_MODE", "GPRS"},
        {&CommonTechnology::sv_option_edge, "EDGE_CALL_MODE", "EDGE_NON_CALL_MODE", "EDGE"},
        {&CommonTechnology::sv_option_cdma, ",CDMA_CALL_MODE", ",CDMA_NON_CALL_MODE", "CDMA2000"},
        {&CommonTechnology::sv_option_hscsd, "HSCSD", nullptr, nullptr},
        {&CommonTechnology::sv_option_wcdma, "WCDMA_CALL_MODE", nullptr, nullptr},
        {&CommonTechnology::sv_option_hsdpa, "W_HSDPA_CALL_MODE", nullptr, nullptr},
        {&CommonTechnology::sv_option_evdo, "EVDO_CALL_MODE", nullptr, nullptr},
        {&CommonTechnology::sv_option_bluetooth, "BLUETOOTH", nullptr, nullptr},
        {&CommonTechnology::sv_option_acpm, ",ACPM", nullptr, nullptr},
        {&CommonTechnology::Sv_option_audio, ",AUDIO", nullptr, nullptr},
        {&CommonTechnology::sv_option_codec_basic, ",CODEC_BASIC", nullptr, nullptr},
        {&CommonTechnology::sv_option_codec_ext, ",CODEC_EXT", nullptr, nullptr},
        {&CommonTechnology::sv_option_ms_pow_supply, ",MS_POW_SUPPLY", nullptr, nullptr},
        {&CommonTechnology::sv_option_tcp_ip, ",TCP_IP", nullptr, nullptr},
        {&CommonTechnology::sv_option_tdscdma, "TDSCDMA_CALL_MODE", nullptr, nullptr},
    };
    CommonTechnology& data = *this;
    for (const Option& o : kOptions) {
      if (contains(options, o.on))
        data.*o.flag = 1;
      else if (o.off != nullptr && contains(options, o.off))
        data.*o.flag = 0;
      else if (o.fallback != nullptr && contains(options, o.fallback))
        data.*o.flag = 1;
    }
    if (profile_->readsHandoverOption && contains(options, ",HANDOVER")) handoverOption = 1;
    runFlags[kOptionsRead] = true;
  });
}

void DriverCore::rememberFirmware(const std::string& versionField) {
  firmwareVersionText = versionField;
  // The field is " major.minor.build": an optional blank, then three digit runs each ended by one
  // other character.
  size_t pos = !versionField.empty() && versionField[0] == ' ' ? 1 : 0;
  firmwareMajor = digitsAt(versionField, pos);
  ++pos;
  firmwareMinor = digitsAt(versionField, pos);
  ++pos;
  firmwareBuild = digitsAt(versionField, pos);
}

double DriverCore::firmwareVersionValue() const { return stringToDouble(firmwareVersionText, 0); }

std::vector<std::string> DriverCore::missingOptionKeys(const std::string& option) const {
  if (profile_->missingOptionTexts.empty()) return {option};
  // The model family: the model text's first three characters ("T64" for the T640 and T645).
  const bool ownFamily = instrumentModel.rfind(std::string(profile_->moduleName).substr(0, 3), 0) == 0;
  const bool dual = optionWordFlags[3] != 0;
  if (option == "US_PCS" || option == "KOR_PCS") {
    // The set without the dual-band option lacks the PCS extension on its own band only.
    if (dual) return {"DUAL_BAND"};
    if ((option == "US_PCS") == ownFamily) return {"FEX"};
    return {"FEX", "DUAL_BAND"};
  }
  if (option == "HYPER_BAND_HANDOFF") {
    if (!dual) return {"FEX", "HYPER_BAND_HANDOFF"};
    const bool otherBand = ownFamily ? usPcsBand != 0 : koreanPcsBand != 0;
    if (otherBand) return {"HYPER_BAND_HANDOFF"};
    return {"DUAL_BAND", "HYPER_BAND_HANDOFF"};
  }
  return {option};
}

void DriverCore::getMissingOption(std::string option) {
  const std::string file = getInitFilePath("MissingOption.ini");
  for (const std::string& key : missingOptionKeys(option)) {
    std::string fallback = key;
    for (const ProductProfile::MissingOptionText& row : profile_->missingOptionTexts)
      if (key == row.key) fallback = row.text;
    MISSINGOPTIONEVENT(instrumentModel, serialNumber,
                       platform::getProfileString(getModuleName(), key, fallback, file, 254));
  }
  SENDRESULTEVENT("Missing Option,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  SETPROGRESSEVENT(-1, "");
  runFlags[kRunContinueFlag] = false;
  CLEANINFOEVENT();
  TESTOVEREVENT();
  logMessage("Missing Option: " + option);
}

void DriverCore::COMMON_checkVersion(vs args) {
  if (const CommonRefusal* r = refusalOf("COMMON_checkVersion")) return refuse(*r);
  if (profile_->versionCheckThirdArgument) {
    // One required version: the third argument, or none (the check then never fails).
    const std::string requiredText = args.size() > 2 ? args[2] : std::string();
    const double required = platform::atofC(requiredText.c_str());
    const std::string firmware = replaceAll(firmwareVersionText, "a", ".");
    std::string versionPart = firmware;
    if (countDots(versionPart) >= 2) versionPart = versionPart.substr(0, versionPart.rfind('.'));
    firmwareVersionNumber = platform::atofC(versionPart.c_str());
    const bool compareBuild = countDots(requiredText) >= 2;
    std::string text;
    if (firmwareVersionNumber < required) {
      text =
          "\nThe firmware version of your tester\nis too old to run this script !\nThe test will be stopped ...\n"
          "press 'CONTINUE'\n";
    } else if (compareBuild && firmwareVersionNumber == required &&
               numberAfterLastDot(firmware) < numberAfterLastDot(requiredText)) {
      text =
          "\nThe firmware version of your tester\nis older than the required one to run this script !\n"
          "Please use firmware version " +
          requiredText + " or later\nThe test will be stopped ...\npress 'CONTINUE'\n";
    } else {
      return;
    }
    CONTINUEEVENT(text);
    SENDRESULTEVENT("Firmware Check,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    stopFlag = true;
    return;
  }
  double low = args.size() > 0 ? platform::atofC(args[0].c_str()) : 0.0;
  double high = args.size() > 1 ? platform::atofC(args[1].c_str()) : 0.0;
  std::string requiredText = args.size() > 1 ? args[1] : std::string();

  // "3.12.4" and "3.12a4" are both version 3.12, build 4.
  std::string firmware = replaceAll(firmwareVersionText, "a", ".");
  std::string versionPart = firmware;
  if (countDots(versionPart) >= 2) versionPart = versionPart.substr(0, versionPart.rfind('.'));
  firmwareVersionNumber = platform::atofC(versionPart.c_str());

  bool compareBuild = countDots(requiredText) >= 2;
  int firmwareBuildNumber = compareBuild ? numberAfterLastDot(firmware) : 0;
  int requiredBuildNumber = compareBuild ? numberAfterLastDot(requiredText) : 0;

  const double v = firmwareVersionNumber;
  std::string text;
  if ((v < 10 && v < low) || (v > 10 && v < high)) {
    text =
        "\nThe firmware version of your tester\nis too old to run this script !\nThe test will be stopped ...\n"
        "press 'CONTINUE'\n";
  } else if (compareBuild && v == high && firmwareBuildNumber < requiredBuildNumber) {
    text =
        "\nThe firmware version of your tester\nis older than the required one to run this script !\n"
        "Please use firmware version " +
        requiredText + " or later\nThe test will be stopped ...\npress 'CONTINUE'\n";
  } else {
    return;
  }
  CONTINUEEVENT(text);
  SENDRESULTEVENT("Firmware Check,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  stopFlag = true;
}

void DriverCore::InitProgram() {
  MT610_WRAP(wrapFormOf("InitProgram"), "InitProgram", [&] {
    // The wrapper has connected the transport.
    if (profile_->plainInitProgram) {
      runhooks::pauseMs(1000);
      if (transport->getTransportName() == "USB/RS232") {
        sendSCPICmd("*CLS");
        runhooks::pauseMs(1000);
      }
      sendSCPICmd("*RST");
      sendSCPIAsk(":CALL:FCC OFF;*OPC?");
      // The reset has put the cell's level back: the level recorded by the last run no longer
      // holds, and a script's first level must be sent even when it equals that one.
      resultsBuffer[11].clear();
    } else {
      if (Sv_option_audio == 1) {
        sendSCPICmd(":AFGenerator:STATe OFF");
        sendSCPICmd(":AFGenerator:AUXout:STATe OFF");
        sendSCPICmd(":AFANalyser:INPut AF");
        sendSCPICmd(":AFGenerator:OUTPut AF");
      }
      sendSCPICmd(":FORM:RES 2");
    }
    const bool limitsFound = loadLimitFile("limit.lim");

    for (int i = 1; i <= 5; ++i) testStartTimes[i] = testStopTimes[i] = 0.0;
    // Nominal power in dBm by power-control level: GSM 850/900, DCS 1800, PCS 1900.
    for (int level = 0; level <= 19; ++level) gsmLevelTables[0][level] = 43 - 2 * level;
    for (int level = 0; level <= 15; ++level) gsmLevelTables[1][level] = gsmLevelTables[2][level] = 30 - 2 * level;
    gsmLevelTables[1][29] = 36;
    gsmLevelTables[1][30] = 34;
    gsmLevelTables[1][31] = 32;
    gsmLevelTables[2][30] = 33;
    gsmLevelTables[2][31] = 32;

    UeModulation.clear();
    waitCounter = 0;
    PwrClass = UeCategory = UeCodeChannels = UeTTI = 0;
    UePeakDataRate = 0.0;
    Sv_network_type.clear();
    runFlags[kCouplingMessageShown] = false;
    stopFlag = false;
    callActive = 0;
    Imei = std::string(15, 'x');
    std::fill(std::begin(gsmLevelSettings), std::end(gsmLevelSettings), 0.0);
    resultPrefix = "0,0,0,0";
    std::fill(std::begin(openLoopValues), std::end(openLoopValues), -999.0);
    orderNumber.clear();
    orderNumberLabel.clear();
    failureCodes.clear();
    Sv_Pfc = 0;
    // A missing standard limit file stays a failure of the run that starts now.
    if (!limitsFound) {
      addFailureCode("9-0,");
      ++Sv_Pfc;
    }
    static const int kAmpsMasks[5] = {13, 1, 2, 4, 8};
    std::copy(std::begin(kAmpsMasks), std::end(kAmpsMasks), ampsTxItemMasks);
    ampsCountFactor = 2;
    evdoPowerClass = 1;
    ampsMac = "0";
    controlBand = "US800";
    cdmaPhoneBands.clear();
    // The phone's radio configuration and service option come anew from its mobile settings.
    cdmaRadioConfiguration = 0;
    cdmaServiceOption = 0;
    // The inner-loop sequence limits hold values only after a later limit file of the script.
    std::fill(std::begin(innerLoopValues), std::end(innerLoopValues), 0.0);
    std::fill(std::begin(gprsTestModeFlags), std::end(gprsTestModeFlags), false);
    if (profile_->plainInitProgram) return;
    cdmaRegistrationAnswer = "Yes";
    cdmaRegistrationResult = "No";
    r_cpl = 0;

    clearSystemError();
  });
}
