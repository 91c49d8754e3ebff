// The TETRA settings files (channelsettings.ini, mobilesettings.ini) and the channel set-up sent to
// the test set.
#include <cstdlib>

#include "DataFileReader.h"
#include "DriverUtils.h"
#include "MT670.h"
#include "platform/text/numtext.h"

namespace {

// The set-up readers keep at most ten values of a line.
constexpr size_t kMaxSettingValues = 10;

bool isDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

struct Word {
  const char* stored;
  const char* sent;
};
const Word kBands[] = {{"300MHZ", "FB300"}, {"400MHZ", "FB400"}, {"800MHZ", "FB800"}, {"900MHZ", "FB900"}};
const Word kOffsets[] = {{"12.5KHZ", "FO12500"}, {"6.25KHZ", "FO6250"}, {"0KHZ", "FO0"}, {"-6.25KHZ", "FOM6250"}};
const Word kDuplex[] = {{"45MHZ", "DS45"}, {"10MHZ", "DS10"}};

// The test set's word of a stored value; the fallback (logged) for a value outside the table.
template <size_t N>
std::string wordOf(const Word (&table)[N], const std::string& value, const char* fallback, MT670& m, const char* what) {
  for (const Word& w : table)
    if (value == w.stored) return w.sent;
  m.logMessage(std::string("Unknown ") + what + " \"" + value + "\": sent as " + fallback);
  return fallback;
}

}  // namespace

void MT670::TetraReadChannelSettings(const std::string& setupName) {
  programFolder = getModuleDirectory();
  if (!fileExists(programFolder + "Data\\init\\", "channelsettings.ini")) {
    logMessage("channelsettings.ini");
    errorBoxEvent("\nAn error has occurred!\n\nChannel file does not exist ...press 'CONTINUE'");
    SENDRESULTEVENT("No Channel File,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    SETPROGRESSEVENT(-1, "");
    TESTOVEREVENT();
  }
  bool found = false;
  DataFileReader reader(programFolder + "Data\\init\\channelsettings.ini");
  std::string line;
  const std::string header = "[" + setupName + "]";
  while (!found && reader.next(line)) {
    if (line.find('[') == std::string::npos) continue;
    if (upperAscii(line).find(header) == std::string::npos) continue;
    found = true;
    while (reader.next(line) && line.find('[') == std::string::npos) {
      splitSettingValues(line, settingsLines, kMaxSettingValues);
      TetraReadChannelSettingsSwitch(settingKey(line));
    }
  }
  if (found) {
    SENDRESULTEVENT("Channel Setup: " + setupName);
    return;
  }
  errorBoxEvent("\nNo entry for selected Channel Setup found! \nThe test will be stopped...\npress 'CONTINUE'");
  SENDRESULTEVENT("Selected Channel Setup not found,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  SETPROGRESSEVENT(-1, "");
  CLEANINFOEVENT();
  svReset();
  TESTOVEREVENT();
}

void MT670::TetraReadChannelSettingsSwitch(const std::string& key) {
  if (settingsLines.empty()) return;
  const std::string& value = settingsLines[0];
  if (key == "MCC")
    mcc = value;
  else if (key == "MNC")
    mnc = value;
  else if (key == "BCC")
    bcc = value;
  else if (key == "LAREA")
    locationArea = value;
  else if (key == "MAIN CARRIER CHANNEL")
    mainCarrier() = platform::atofC(value.c_str());
  else if (key == "LOW CHANNEL")
    lowChannel() = platform::atofC(value.c_str());
  else if (key == "MID CHANNEL")
    midChannel() = platform::atofC(value.c_str());
  else if (key == "HIGH CHANNEL")
    highChannel() = platform::atofC(value.c_str());
  else if (key == "FREQUENCY BAND&")
    frequencyBand = value;
  else if (key == "CHANNEL OFFSET&")
    channelOffset = value;
  else if (key == "DUPLEX SPACING&")
    duplexSpacing = value;
}

void MT670::TetraReadMobileSettings(const std::string& model) {
  programFolder = getModuleDirectory();
  if (!fileExists(programFolder + "Data\\init\\", "mobilesettings.ini")) {
    errorBoxEvent("\nAn error has occurred!\n\nMobile Settings file does not exist ...\n press 'CONTINUE' \n");
    SENDRESULTEVENT("No Mobile Settings File,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    SETPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
    svReset();
    TESTOVEREVENT();
  }
  DataFileReader reader(programFolder + "Data\\init\\mobilesettings.ini");
  std::string line;
  const std::string header = "(" + model + ")";
  while (reader.next(line)) {
    if (line.find('(') == std::string::npos) continue;
    if (upperAscii(line).find(header) == std::string::npos) continue;
    while (reader.next(line) && line.find('(') == std::string::npos) {
      if (line.empty()) continue;
      splitSettingValues(line, settingsLines, kMaxSettingValues);
      TetraReadMobileSettingsSwitch(settingKey(line));
    }
    break;
  }
}

void MT670::TetraReadMobileSettingsSwitch(const std::string& key) {
  if (key == "POWER CLASS&" && !settingsLines.empty() && !settingsLines[0].empty()) {
    powerClass = settingsLines[0];
    Tetra_Power_Class = powerClass;
  }
}

void MT670::TetraChannelSetup(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "TetraChannelSetup", [&] {
    if (optionFlag() != 1) {
      getMissingOption("AUTOTEST_OPTION");
      return;
    }
    // The cell values go out as the test set's numbers only: a stored text that is no whole
    // number stops the set-up before anything is sent.
    const std::pair<const char*, const std::string*> numbers[] = {
        {"MCC", &mcc}, {"MNC", &mnc}, {"BCC", &bcc}, {"LAREA", &locationArea}};
    for (const auto& [name, value] : numbers) {
      if (isDigits(*value)) continue;
      logMessage(std::string("Illegal channel set-up value ") + name + " \"" + *value + "\"");
      SENDRESULTEVENT(std::string("ILLEGAL Channel Setup,,,") + name + ",,FAIL");
      addFailureCode("9-0,");
      ++Sv_Pfc;
      stopFlag = true;
      return;
    }
    logMessage("TETRA_Channel_Setup(" + frequencyBand + "," + channelOffset + "," + duplexSpacing + "," + bcc + "," +
               locationArea + "," + doubleToString(mainCarrier()) + ")");
    sendSCPICmd(":CONFigure:TETRa:FBANd " + wordOf(kBands, frequencyBand, "FB300", *this, "frequency band"));
    sendSCPICmd(":CONFigure:TETRa:FOFFset " + wordOf(kOffsets, channelOffset, "FO12500", *this, "channel offset"));
    sendSCPICmd(":CONFigure:TETRa:DUPLex " + wordOf(kDuplex, duplexSpacing, "DS10", *this, "duplex spacing"));
    sendSCPICmd(":CONFigure:TETRa:MCC " + mcc);
    sendSCPICmd(":CONFigure:TETRa:MNC " + mnc);
    sendSCPICmd(":CONFigure:TETRa:BCC " + bcc);
    sendSCPICmd(":CONFigure:TETRa:LARea " + locationArea);
    sendSCPICmd(":CONFigure:TETRa:MCCH " + doubleToString(mainCarrier()));
    svCheckSystemError(results);
  });
}
