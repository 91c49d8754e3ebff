// The loaded configuration (config.ini) and the general settings that the run start, the result
// list and the report read from it.
#include <log4cxx/logger.h>

#include "ConfigIniDocument.h"
#include "RunConfigFields.h"
#include "RunController.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "settingsfiles.h"
#include "stringhelpers.h"

void RunController::LoadConfigIni() { ::LoadConfigIni(state.configSections); }

void RunController::SetConfigCoupler(const std::string& coupler) {
  ConfigIniDocument document;
  SelectConfigCoupler(document, coupler);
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
