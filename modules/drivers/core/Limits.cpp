// Limit files and channel files: COMMON_limit reads a limit file into the limit members,
// COMMON_channel finds a channel file (or its numbered variant) and hands its path to the main
// program, which reads it.
#include <filesystem>

#include "DataFileReader.h"
#include "DriverUtils.h"
#include "LimitCatalogue.h"
#include "DriverCore.h"

namespace {

// A path from a script step: a bare file name lies in the given folder under the program folder;
// a text with a backslash is used as it stands. Split at its last backslash into folder and name.
void splitStepPath(const std::string& argument, const std::string& defaultFolder, std::string& folder,
                   std::string& name) {
  std::string path = argument.find('\\') == std::string::npos ? defaultFolder + argument : argument;
  size_t cut = path.rfind('\\');
  folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
  name = cut == std::string::npos ? path : path.substr(cut + 1);
}

// The folder as this process reaches it: a relative folder given by a script lies under the current
// folder (as a relative path does for the file functions), not under the program folder.
std::string reachableFolder(const std::string& folder) {
  if (folder.empty() || folder[0] == '/' || folder[0] == '\\' || (folder.size() > 1 && folder[1] == ':')) return folder;
  std::error_code ec;
  std::filesystem::path current = std::filesystem::current_path(ec);
  return ec ? folder : current.string() + "/" + folder;
}

}  // namespace

void DriverCore::initLimit(std::string item) {
  // An item the model's limit table lacks keeps its bounds.
  if (profileListHolds(profile_->excludedLimitKeys, item)) return;
  if (!profile_->limitKeys.empty() && !profileListHolds(profile_->limitKeys, item)) return;
  const double band7[] = {Li_wcdma_Freq_L7, Li_wcdma_Freq_H7, Li_HSDPA_Freq_L7, Li_HSDPA_Freq_H7};
  limitcatalogue::applyItem(*this, item, settingsLines);
  if (!profile_->combinedFrequencyErrorSetsBandVII &&
      (item == "WCDMA Frequency Error" || item == "HSDPA Frequency Error")) {
    Li_wcdma_Freq_L7 = band7[0];
    Li_wcdma_Freq_H7 = band7[1];
    Li_HSDPA_Freq_L7 = band7[2];
    Li_HSDPA_Freq_H7 = band7[3];
  }
}

void DriverCore::COMMON_limit(std::string name) { loadLimitFile(name); }

bool DriverCore::loadLimitFile(const std::string& name) {
  programFolder = getModuleDirectory();
  std::string folder, file;
  splitStepPath(name, programFolder + "Data\\Limits\\", folder, file);
  LimitFile = file;
  std::string ioFolder = reachableFolder(folder);

  const bool found = fileExists(ioFolder, file);
  if (!found) {
    CONTINUEEVENT("An error has occurred!\n\nLimit file does not exist ...\npress 'CONTINUE'\n");
    SENDRESULTEVENT("No Limit File,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    SETPROGRESSEVENT(-1, "");
    TESTOVEREVENT();
  }
  // The standard file named bare is loaded at every script start and not reported.
  if (name != "limit.lim") SENDRESULTEVENT("Used limit file: " + file);

  DataFileReader reader(ioFolder + "\\" + file);
  std::string line;
  while (reader.next(line)) {
    splitSettingValues(line, settingsLines);
    initLimit(settingKey(line));
  }
  CLEANINFOEVENT();
  return found;
}

void DriverCore::COMMON_channel(std::string name) {
  if (const CommonRefusal* r = refusalOf("COMMON_channel")) return refuse(*r);
  programFolder = getModuleDirectory();
  std::string folder, file;
  splitStepPath(name, programFolder + "Data\\channels\\", folder, file);
  ChannelFile = file;
  std::string ioFolder = reachableFolder(folder);

  if (channelFileId != 0) {
    std::string stem = file.size() < 4 ? file : file.substr(0, file.size() - 4);
    std::string variant = stem + "_" + doubleToString(channelFileId) + ".tcf";
    if (fileExists(ioFolder, variant)) ChannelFile = variant;
  }
  if (!fileExists(ioFolder, ChannelFile)) {
    CONTINUEEVENT("An error has occurred!\n\nChannel file does not exist ...\npress 'CONTINUE'\n");
    SENDRESULTEVENT("No Channel File,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    SETPROGRESSEVENT(-1, "");
    TESTOVEREVENT();
  }
  SENDRESULTEVENT("Used channel file: " + ChannelFile);
  SETCHANNELEVENT(ioFolder + "\\" + ChannelFile);
  CLEANINFOEVENT();
}
