// The carrier settings (carrier.ini) and the phone-group settings (mobilesettings.ini) that the
// CDMA and EV-DO command sets use. Both files are scrambled line by line; keys end in a character
// that tells the kind of value ("$" text, "&" word, "\xA7" decimal number).
#include <cctype>
#include <cstdlib>

#include "DataFileReader.h"
#include "DriverCore.h"
#include "DriverUtils.h"
#include "platform/text/numtext.h"

namespace {

// Takes the leading whole number of the text: "12.7" gives 12, and a text that starts with no
// number gives 0, just as a real "0" does.
int wholeNumber(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

// Two nested loops share one reader: the outer one looks for the carrier's header line, the inner
// one goes on from there and hands each line's key to svReadCarrierSettingsSwitch. Only the file's
// line is raised to capitals before the comparison, so the carrier name must arrive in capitals.
void DriverCore::svReadCarrierSettings(std::string carrier) {
  programFolder = getModuleDirectory();
  if (!fileExists(programFolder + "Data\\init\\", "carrier.ini")) {
    errorBoxEvent("\nAn error has occurred!\n\nCarrier file does not exist ...press 'CONTINUE'");
    SENDRESULTEVENT("No Carrier File,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    SETPROGRESSEVENT(-1, "");
    TESTOVEREVENT();
    // The section cannot be found either: the not-found report below follows.
  }

  bool found = false;
  DataFileReader reader(programFolder + "Data\\init\\carrier.ini");
  std::string line;
  const std::string header = "[" + carrier + "]";
  while (!found && reader.next(line)) {
    if (line.find('[') == std::string::npos) continue;
    if (upperAscii(line).find(header) == std::string::npos) continue;
    found = true;
    while (reader.next(line)) {
      // A bracket anywhere in the line ends the section, so a value in this file cannot hold one.
      // svReadMobileSettings looks at the first character only.
      if (line.find('[') != std::string::npos) break;
      // The values travel in the member settingsLines; the switch receives just the key, so the
      // split has to come first.
      splitSettingValues(line, settingsLines);
      svReadCarrierSettingsSwitch(settingKey(line));
    }
  }
  // A section that exists but sets nothing still counts as found.
  if (found) {
    SENDRESULTEVENT("Carrier: " + carrier);
    return;
  }
  errorBoxEvent("\nNo entry for selected Carrier found ! \nThe test will be stopped...\npress 'CONTINUE'");
  SENDRESULTEVENT("Selected Carrier not found,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  SETPROGRESSEVENT(-1, "");
  CLEANINFOEVENT();
  svReset();
  TESTOVEREVENT();
}

// Keys are compared whole, with the kind character where they have one: "CDMA BAND&" matches,
// "CDMA BAND" does not. An unknown key falls through the branches and changes nothing.
void DriverCore::svReadCarrierSettingsSwitch(std::string key) {
  // A recognised key without a value changes nothing.
  if (settingsLines.empty()) return;
  const std::string& value = settingsLines[0];
  // A model with its own band rows uses them alone: a value that no row holds leaves the four band
  // members as they were. The fixed names further down serve models without rows.
  if (key == "CDMA BAND&" && !profile_->carrierBandRows.empty()) {
    for (const ProductProfile::CarrierBandRow& row : profile_->carrierBandRows) {
      if (value != row.value) continue;
      cdmaBand = row.primary;
      // A row without a second band keeps the one set before.
      if (row.secondary != nullptr) cdmaSecondBand = row.secondary;
      carrierBand = row.controlChannel;
      controlBand = row.bandText;
    }
  } else if (key == "CDMA BAND&") {
    // "USPCS" gives the band "USPC" with "US800" as second band, and "US800" the reverse. Another
    // name is stored as it stands and leaves cdmaSecondBand alone.
    if (value == "USPCS") {
      cdmaBand = "USPC";
      cdmaSecondBand = "US800";
    } else if (value == "US800") {
      cdmaBand = "US800";
      cdmaSecondBand = "USPC";
    } else {
      cdmaBand = value;
    }
    // These two keep the file's spelling: after "USPCS", cdmaBand is "USPC" while carrierBand and
    // controlBand are "USPCS".
    carrierBand = value;
    controlBand = value;
  } else if (key == "CDMA CONTROL CHANNEL") {
    cdmaControlChannel = platform::atofC(value.c_str());
  } else if (key == "CDMA SID") {
    cdmaSid = wholeNumber(value);
  } else if (key == "CDMA MCC") {
    cdmaMcc = value;
  } else if (key == "CDMA MNC") {
    cdmaMnc = value;
  } else if (key == "CDMA NID") {
    cdmaNid = value;
  } else if (key == "EVDO CONTROL CHANNEL") {
    evdoControlChannel = wholeNumber(value);
  } else if (key == "EVDO SECTOR ID$") {
    sectorId = value;
  } else if (key == "EVDO SUBNET MASK") {
    evdoSubnetMask = wholeNumber(value);
  } else if (key == "EVDO MCC") {
    evdoMcc = wholeNumber(value);
  } else if (key == "EVDO COLOR CODE") {
    evdoColorCode = wholeNumber(value);
  } else if (key == "EVDO PROTOCOL REVISION&") {
    protocolRevision = value;
  } else if (key == "EVDO CONTROL CHANNEL DATA RATE&") {
    rateText = value;
  }
}

// Same scheme as svReadCarrierSettings, with the header in parentheses, but a group that is not in
// the file is passed over without a report, and the settings keep their former values.
void DriverCore::svReadMobileSettings(std::string group) {
  programFolder = getModuleDirectory();
  if (!fileExists(programFolder + "Data\\init\\", "mobilesettings.ini")) {
    errorBoxEvent("\nAn error has occurred!\n\nMobile Settings file does not exist ...\n press 'CONTINUE' \n");
    SENDRESULTEVENT("No Mobile Settings File,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    SETPROGRESSEVENT(-1, "");
    TESTOVEREVENT();
  }

  DataFileReader reader(programFolder + "Data\\init\\mobilesettings.ini");
  std::string line;
  const std::string header = "(" + group + ")";
  while (reader.next(line)) {
    if (line.find('(') == std::string::npos) continue;
    if (upperAscii(line).find(header) == std::string::npos) continue;
    while (reader.next(line)) {
      // Only a parenthesis in the first column starts the next group; one further along belongs to
      // a value.
      if (!line.empty() && line[0] == '(') break;
      if (line.empty()) continue;
      splitSettingValues(line, settingsLines);
      svReadMobileSettingsSwitch(settingKey(line));
    }
    // The first matching group is the only one read; a second one of the same name is ignored.
    break;
  }
}

void DriverCore::svReadMobileSettingsSwitch(std::string key) {
  // An empty first value stops here too, so a key left blank in the file keeps the earlier
  // setting.
  if (settingsLines.empty() || settingsLines[0].empty()) return;
  // Keys the model excludes are dropped before anything is assigned.
  if (profileListHolds(profile_->excludedSettingsKeys, key)) return;
  const std::string& value = settingsLines[0];
  struct PowerClassKey {
    const char* key;
    double DriverCore::*member;
  };
  // The entries name members, not addresses in one object, so a single static table serves every
  // DriverCore; "this" is bound at the assignment.
  static const PowerClassKey kPowerClasses[] = {
      {"EVDO POWER CLASS US800&", &DriverCore::evdoPowerClassUs800},
      {"EVDO POWER CLASS USPCS&", &DriverCore::evdoPowerClassUspcs},
      {"EVDO POWER CLASS KPCS&", &DriverCore::evdoPowerClassKpcs},
      {"EVDO POWER CLASS NMT450&", &DriverCore::evdoPowerClassNmt450},
      {"EVDO POWER CLASS AWS&", &DriverCore::evdoPowerClassAws},
      {"EVDO POWER CLASS IMT2000&", &DriverCore::evdoPowerClassImt2000},
  };
  for (const PowerClassKey& entry : kPowerClasses) {
    if (key == entry.key) {
      this->*entry.member = wholeNumber(value);
      return;
    }
  }
  if (key == "CDMA TEXT$") {
    CM_Line = value;
  } else if (key == "CDMA RADIO CONFIGURATION&") {
    cdmaRadioConfiguration = wholeNumber(value);
  } else if (key == "CDMA SERVICE OPTION&") {
    cdmaServiceOption = wholeNumber(value);
  } else if (key == "CDMA MINIMUM BASE POWER\xA7") {
    cdmaMinimumBasePower = platform::atofC(value.c_str());
  } else if (key == "CDMA FER TEST TRAFFIC LEVEL\xA7") {
    cdmaFerTestTrafficLevel = platform::atofC(value.c_str());
  } else if (key == "EVDO TEXT$") {
    // With the model's flag set, "FAIL_POPUP=No signal" raises kEvdoFailPopup and stores "No
    // signal". Without the flag or the prefix, the whole value is the status text.
    static const std::string kFailPopup = "FAIL_POPUP=";
    if (profile_->evdoTextFailPopup && value.compare(0, kFailPopup.size(), kFailPopup) == 0) {
      runFlags[kEvdoFailPopup] = true;
      evdoStatusText = value.substr(kFailPopup.size());
    } else {
      evdoStatusText = value;
    }
  } else if (key == "EVDO MINIMUM BASE POWER\xA7") {
    evdoMinimumBasePower = wholeNumber(value);
  } else if (key == "FTAP DATA RATE&") {
    ftapDataRate = value;
  } else if (key == "RTAP DATA RATE&") {
    rtapDataRate = value;
  } else if (key == "EVDO PHONE MODE&") {
    // An exact comparison: any other spelling clears the flag. The connect type below works the
    // same way with "PAGE".
    runFlags[kEvdoOnlyMode] = value == "EVDO ONLY MODE";
  } else if (key == "EVDO CONNECT TYPE&") {
    runFlags[kEvdoConnectByPage] = value == "PAGE";
  } else if (key == "CDMA REGISTRATION POPUP$") {
    cdmaRegistrationPopup = value;
  } else if (key == "EVDO OPEN SESSION POPUP$") {
    evdoOpenSessionPopup = value;
  }
}
