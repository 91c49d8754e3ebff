/*
 * Brings the test set to a known state, learns its identity and options, reads its calibration
 * date and hands it back to local operation. InitProgram puts placeholders in the run's members,
 * and svCheckOption replaces some of them from the instrument's answers. The calibration query and
 * the technology choice depend on such members, so the option check has to come before them.
 * Differences between models come from the row table given to the constructor, not from branches
 * on a model name.
 */
#include "MT650.h"

#include <algorithm>
#include <cstdio>

#include "DriverUtils.h"

namespace {

// Sets the transport's single-read flag for one exchange: the serial transport then returns after
// the first chunk of a reply instead of waiting for a line end.
class SingleRead {
 public:
  explicit SingleRead(TransportInterface* transport) : transport_(transport) { transport_->stopRead = true; }
  ~SingleRead() { transport_->stopRead = false; }
  // A copy's destructor would clear the flag while the first guard is still in use.
  SingleRead(const SingleRead&) = delete;
  SingleRead& operator=(const SingleRead&) = delete;

 private:
  TransportInterface* transport_;
};

}  // namespace

// Accepts "-5" and "+12"; refuses "", a lone "-" and "1.0". The size is not checked, so a digit
// string too long for an int passes as well.
bool isWholeNumberText(const std::string& text) {
  size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Only the address of the rows is kept, so they must outlive this object and its copies.
MT650::MT650(const ProductProfile& profile, const Model650Rows& rows) : DriverCore(profile), rows_(&rows) {
  // The level set-ups use the per-channel attenuation only once a coupling has asked for it.
  autoCouplingEnabled = 0;
  Dialed_no = " ";
  defaultLimitInitialization();
}

MT650::~MT650() = default;

// The result is a bare address, and each interface base has its own inside the object. The cast
// picks that base before the type is lost, so the caller must cast back to the same interface.
void* MT650::getModuleReference() {
  const std::string& t = technologyName;
  if (t == "GSM") return static_cast<GSMTechnology*>(this);
  if (t == "GPRS" && offersTechnology("GPRS")) return static_cast<GPRSTechnology*>(this);
  return DriverCore::getModuleReference();
}

std::string MT650::callDataLine(const std::string& tag, const std::string& verdict) {
  return tag + resultPrefix + doubleToFixedString(getClock(), 2) + "," + verdict;
}

void MT650::InitProgram() {
  MT610_WRAP(WrapForm::Full, "InitProgram", [&] {
    clearSystemError();
    COMMON_limit("limit.lim");
    stopFlag = false;
    // Until svCheckOption stores the real field, a model whose row names a calibration firmware
    // other than this text gets an all-zero calibration date.
    idnFirmware = "0.0";
    Sv_Pfc = 0;
    failureCodes.clear();
    resultPrefix = "0,0,0,0";
    Imei = std::string(15, 'x');
    controlBand = "US800";
    Sv_network_type.clear();
    callActive = 0;
    registrationCount = 0;
    callLostFlag = 0;
    // The first three slots are the current BS level, MS level and channel, reached through the
    // accessors of the class.
    std::fill(std::begin(gsmLevelSettings), std::end(gsmLevelSettings), 0.0);
    currentGprsChannel = 0.0;
    static const int kAmpsMasks[5] = {13, 1, 2, 4, 8};
    std::copy(std::begin(kAmpsMasks), std::end(kAmpsMasks), ampsTxItemMasks);
    // Nominal power in dBm by power-control level: GSM 850/900, DCS 1800, PCS 1900.
    for (int level = 0; level <= 19; ++level) gsmLevelTables[0][level] = 5 + 2 * (19 - level);
    // Level 0 gives 30 dBm and level 15 gives 0 dBm. The levels set below lie outside this formula
    // and stand for powers above 30 dBm.
    for (int level = 0; level <= 15; ++level) gsmLevelTables[1][level] = gsmLevelTables[2][level] = 30 - 2 * level;
    gsmLevelTables[1][29] = 36;
    gsmLevelTables[1][30] = 34;
    gsmLevelTables[1][31] = 32;
    gsmLevelTables[2][30] = 33;
    gsmLevelTables[2][31] = 32;
  });
}

void MT650::svReset() {
  MT610_WRAP(WrapForm::Full, "svReset", [&] {
    {
      // The inner block ends the guard before "*RST", so the later commands run with the flag
      // cleared.
      SingleRead single(transport);
      sendSCPICmd("SYST:UBR");
    }
    sendSCPICmd("*RST");
    sendSCPICmd("*CLS");
  });
}

void MT650::svCheckOption() {
  MT610_WRAP(WrapForm::Full, "svCheckOption", [&] {
    const std::string identity = sendSCPIAsk("*IDN?");
    identityAnswer = identity;
    std::vector<std::string> fields;
    tokenize(identity, ",", fields);
    // An identity of fewer than four fields leaves the missing ones empty.
    fields.resize(std::max<size_t>(fields.size(), 4));
    std::string firmware = fields[3];
    // Only the remembered firmware loses its last character; idnFirmware keeps the field as
    // received, and the calibration check compares against that form.
    if (!firmware.empty()) firmware.pop_back();
    rememberFirmware(firmware);
    instrumentModel = fields[1];
    serialNumber = fields[2];
    equip = fields[0] + fields[1] + ", SN:" + fields[2] + ", FW:" + fields[3];
    idnFirmware = fields[3];
    sv_option_gsm = 1;
    runFlags[kOptionsRead] = true;
    if (rows().optionQuery == nullptr) return;

    const std::string options = sendSCPIAsk(rows().optionQuery);
    optionAnswer = options;
    // An answer that is no hexadecimal number counts as every option.
    int bits = -1;
    // The answer is read as hexadecimal with or without "0x": "50" sets bits 0x40 and 0x10, so
    // both GPRS members are set but not GSM 850. A clear bit leaves its member as it was.
    if (std::sscanf(options.c_str(), "%x", reinterpret_cast<unsigned*>(&bits)) != 1) {
      bits = -1;
      logMessage("Unreadable option answer \"" + options + "\": every option is taken as present");
    }
    sv_option_gsm = 1;
    if ((bits & 0x40) != 0) sv_option_gprs = 1;
    if ((bits & 0x10) != 0) gprsOption2 = 1;
    if ((bits & 0x08) != 0) gsm850Option = 1;
    runFlags[kOptionsRead] = true;
  });
}

SYSTEMTIME MT650::COMMON_CalibrationAsk() {
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  if (rows().calibrationFirmware != nullptr && idnFirmware != rows().calibrationFirmware) return SYSTEMTIME{};
  transport->connect_();
  std::string answer = sendSCPIAsk(rows().calibrationQuery);
  transport->disconnect();
  answer = answer.substr(0, answer.find_first_of("\r\n"));
  std::vector<std::string> fields;
  tokenize(answer, ",", fields);
  // Missing fields read as 0.
  fields.resize(std::max<size_t>(fields.size(), 3));
  auto field = [](const std::string& text) {
    const double value = stringToDouble(text, 0);
    // The range test comes before the cast because converting a double that does not fit is
    // undefined: 70000 or a negative value becomes 0.
    return value >= 0.0 && value < 65536.0 ? static_cast<uint16_t>(value) : uint16_t{0};
  };
  SYSTEMTIME date{};
  date.wYear = field(fields[0]);
  date.wMonth = field(fields[1]);
  date.wDay = field(fields[2]);
  return date;
}

void MT650::COMMON_getLocal(vs args) {
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  SENDRESULTEVENT("Test finished");
  const std::string label = "preloading system...";
  if (preloadTechnology.empty()) {
    sendSCPICmd("*RST");
  } else {
    SETCURRENTPROGRESSEVENT(25, label);
    // Any other preload name skips the set-up and the reset; only the progress events and the
    // return to local are sent.
    if (preloadTechnology == "GSM" || (preloadTechnology == "GPRS" && rows().offersGprs)) {
      if (preloadTechnology == "GSM") {
        logMessage("preloading GSM...");
        // The reset must precede the network set-up, whose settings it would otherwise wipe out.
        sendSCPICmd("*RST");
        svGsmNetwork(preloadArgument, args);
        SETCURRENTPROGRESSEVENT(75, label);
      } else {
        logMessage("preloading GPRS...");
        sendSCPICmd("*RST");
        SETCURRENTPROGRESSEVENT(50, label);
        // An argument that is no whole number selects network 0.
        svGprsNetwork(wholeNumberOf(preloadArgument).value_or(0), args);
        SETCURRENTPROGRESSEVENT(75, label);
      }
      svConfigBsLevel(-110.0, args);
      SETCURRENTPROGRESSEVENT(99, label);
    }
    SETCURRENTPROGRESSEVENT(-1, "");
  }
  sendSCPICmd("SYST:COMM:LOC");
}

void MT650::COMMON_BatteryTest(vs&) {
  const std::string text = std::string("Battery Test not implmented for ") + rows().modelName;
  SENDRESULTEVENT(text + ",,,,,FAIL");
  logMessage(text);
}
