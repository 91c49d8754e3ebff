// The T650's profile: GSM and GPRS over the serial line, its limit items, refusals and error check.
#include <string>
#include <vector>

#include "MT650.h"

namespace {

// Agrees with offersGprs in t650Rows(), which also records GPRS support.
const char* const kTechnologies[] = {"GSM", "GPRS"};
const char* const kTransports[] = {"USB/RS232"};

// The 144 limit items of the T650, in the order its limit table knows them.
std::vector<std::string> limitNames() {
  // The blocks are appended in sequence, so an item's index depends on the size of everything
  // before it: these nine names take 0 to 8 and the power levels start at 9. Adding or dropping
  // one shifts all later items.
  std::vector<std::string> names = {"WiFi TX Power",
                                    "WiFi TX PER",
                                    "WiFi RX PER",
                                    "WiFi Ping",
                                    "Phase Error RMS",
                                    "Phase Error Peak",
                                    "Frequency Error (GSM850,GSM900)",
                                    "Frequency Error (GSM1800)",
                                    "Frequency Error (GSM1900)"};
  // Levels 5 to 19 give 15 items (9 to 23); the upper bands' 0 to 15 then give 16 (24 to 39). The
  // ranges overlap, so only the band suffix keeps the names distinct.
  for (int pcl = 5; pcl <= 19; ++pcl) names.push_back("Power Level " + std::to_string(pcl) + " (GSM850,GSM900)");
  for (int pcl = 0; pcl <= 15; ++pcl) names.push_back("Power Level " + std::to_string(pcl) + " (GSM1800,GSM1900)");
  for (const char* name : {"Power Time Template", "Frame Erasure Rate", "Frame Erasure Rate(>-80dBm)",
                           "Bit Error Rate Class 1b", "Bit Error Rate Class 1b(>-80dBm)", "Bit Error Rate Class 2",
                           "Bit Error Rate Class 2(>-80dBm)", "Block Error Rate USF"})
    names.push_back(name);
  // The counter is the magnitude and the minus sign is part of the text: 40 gives "RX Level
  // (-40dBm)", and 110 ends the 71 items at index 118.
  for (int level = 40; level <= 110; ++level) names.push_back("RX Level (-" + std::to_string(level) + "dBm)");
  names.push_back("RX Quality");
  for (int offset : {0, 100, 200, 250, 400, 600, 800, 1000, 1200, 1400, 1600, 1800})
    names.push_back("ACPM Modulation (" + std::to_string(offset) + "kHz)");
  // The pair is the outer loop, so all five offsets of 850/900 (132 to 136) precede those of
  // 1800/1900 (137 to 141).
  for (const char* pair : {"850/900", "1800/1900"})
    for (int offset : {0, 400, 600, 1200, 1800})
      names.push_back(std::string("ACPM Transient ") + pair + " (" + std::to_string(offset) + "kHz)");
  names.push_back("Timing Advance");
  names.push_back("Timing Advance Bits");
  return names;
}

// Both vectors are static because the returned span views keys, whose pointers lead into the
// strings of names. names must be built first and stay unaltered, or those pointers would dangle.
std::span<const char* const> limitKeys() {
  static const std::vector<std::string> names = limitNames();
  static const std::vector<const char*> keys = [] {
    std::vector<const char*> list;
    for (const std::string& name : names) list.push_back(name.c_str());
    return list;
  }();
  return keys;
}

// Each GSM or GPRS key must match its operation's name letter for letter, since the generated
// operations look up their row by that text. A row found ends the call before the routine runs and
// returns a default result; without its row, GSM_Acpm would reach RefusedOnly650 and end in
// noRoutine.
const CommonRefusal kRefusals[] = {
    {"COMMON_audioOption", RefusalKind::ContinueBox, "AUDIOOPTION isn't supported by T650.\n", WrapForm::Full},
    {"COMMON_bluetooth", RefusalKind::BluetoothBox,
     "Bluetooth test isn't supported by T650.\n\nPlease, disable it in the Config Tab.", WrapForm::CatchOnly},
    {"COMMON_couplingLoss", RefusalKind::Abort, "Script command is not supported by T650.\nTest will be aborted.",
     WrapForm::CatchOnly},
    {"COMMON_couplingData", RefusalKind::Abort,
     "COUPLING_DATA command is not supported by T650.\nTest will be aborted.", WrapForm::CatchOnly},
    {"COMMON_powMeas", RefusalKind::ContinueBox, "POW_MEAS isn't supported by T650.\n", WrapForm::Full},
    {"COMMON_powSupply", RefusalKind::ContinueBox, "POW_SUPPLY is not supported by T650.", WrapForm::Full},
    {"COMMON_powVolt", RefusalKind::ContinueBox, "POW_VOLT is not supported by T650.", WrapForm::Full},
    {"COMMON_checkVersion", RefusalKind::ContinueBox, "Check version command isn't supported by T650.",
     WrapForm::CatchOnly},
    {"GPRS_Acpm", RefusalKind::ContinueBox, "ACPM measurement isn't supported by T650.", WrapForm::Full},
    {"GSM_setTslot", RefusalKind::ContinueBox, "SET_TSLOT is not supported by T650.", WrapForm::Full},
    {"GSM_gsmSens", RefusalKind::ContinueBox, "GSM_SENSITIVITY is not supported by T650.", WrapForm::CheckCatch},
    {"GSM_Acpm", RefusalKind::ContinueBox, "ACPM_GSM is not supported by T650.", WrapForm::CheckCatch},
    {"GSM_SendSMS", RefusalKind::ContinueBox, "SMS_SEND is not supported by T650.", WrapForm::CheckCatch},
    {"GSM_WorldhandoverPrepare", RefusalKind::Silent, "", WrapForm::CheckCatch},
};

}  // namespace

const ProductProfile& t650Profile() {
  // Built once, on the first call, which also runs limitKeys() and so creates the limit names;
  // later calls return the same record.
  static const ProductProfile profile{
      .moduleName = "T650",
      .moduleVersion = "0.1",
      .loggerName = "T650",
      .instrumentName = "T650",
      .technologies = kTechnologies,
      .transports = kTransports,
      .cdmaBands = {},
      .transportRequired = true,
      .parameterErrorLogLine = false,
      .commonRefusals = kRefusals,
      .localAfterPreload = true,
      .limitKeys = limitKeys(),
      .systemErrorResetAfterRst = true,
      .healthCheckPhoneLookup = false,
      .imeiStopEndsScript = true,
      .readsChannelLimits = true,
  };
  return profile;
}
