// The loaded configuration (config.ini) and the general settings that the run start, the result
// list and the report read from it.
#include <log4cxx/logger.h>

#include "RunConfigFields.h"
#include "RunController.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "settingsfiles.h"
#include "stringhelpers.h"

void RunController::LoadConfigIni() { ::LoadConfigIni(state.configSections); }

void RunController::SetConfigCoupler(const std::string& coupler) {
  const std::string path = GetInitDataPath("config.ini");
  std::string scrambled;
  if (!ReadTextFile(path, scrambled)) return;
  std::string text = descrambleTextLines(scrambled);
  const std::string marker = "Coupler&=";
  size_t at = text.find(marker);
  if (at == std::string::npos) return;
  size_t valueStart = at + marker.size();
  size_t lineEnd = text.find('\n', valueStart);
  std::string current =
      text.substr(valueStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - valueStart);
  std::vector<std::string> entries;
  int count = 0;
  SplitString(current, entries, ',', count);
  std::string value = marker + coupler;
  for (const std::string& entry : entries)
    if (entry != coupler) value += "," + entry;
  text.replace(at, (lineEnd == std::string::npos ? text.size() : lineEnd) - at, value);
  WriteTextFile(path, descrambleTextLines(text));
  LoadConfigIni();
}

void RunController::LoadConfigurationFile(const std::string& path) {
  std::string general = state.configSections.empty() ? std::string() : state.configSections.front();
  if (!::LoadConfigurationFile(path, state.configSections, general)) return;
  ApplyGeneralConfiguration();
  ApplyLteChannelConfiguration(*this);
}

std::string RunController::GetConfigField(bool secondOccurrence, const std::string& key) const {
  std::string value;
  try {
    value = state.configTable.refreshed(state.configSections).lookup(key, secondOccurrence);
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), e.what());
  } catch (...) {
    LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), "Unknown exception");
  }
  return value;
}
