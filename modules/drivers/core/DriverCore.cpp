#include "DriverCore.h"

#include <log4cxx/spi/location/locationinfo.h>

#include <cstring>
#include <string_view>

#include "DriverUtils.h"
#include "registry_access.h"

WrapForm wrapFormOf(const char* operation) {
  struct Entry {
    const char* name;
    WrapForm form;
  };
  static const Entry kForms[] = {
      {"selectTransport", WrapForm::CatchOnly},
      {"disconnectTransport", WrapForm::CatchOnly},
      {"svReset", WrapForm::CatchOnly},
      {"COMMON_pushResult", WrapForm::CatchOnly},
      {"COMMON_timeStamp", WrapForm::CatchOnly},
      {"COMMON_BatteryTest", WrapForm::CatchOnly},
      {"EVDO_AtComSend", WrapForm::CatchOnly},
      {"EVDO_AtComEnd", WrapForm::CatchOnly},
      {"EVDO_cdmaMsReg_SecondTS", WrapForm::CatchOnly},
      {"CPL_GSM_positionFinderXY", WrapForm::CatchOnly},
      {"COMMON_ScpiCmd", WrapForm::CheckCatch},
      {"GSM_WorldhandoverPrepare", WrapForm::CheckCatch},
      {"GSM_Worldhandover", WrapForm::CheckCatch},
      {"WCDMA_Registration", WrapForm::CheckCatch},  // reads its mode before connect_ (WcdmaOperations.cpp)
      {"TDSCDMA_Registration", WrapForm::CheckCatch},  // the same (TdscdmaOperations.cpp)
      {"EDGE_Worldhandover", WrapForm::CheckCatch},
      {"CPL_GSM_positionFinder", WrapForm::CheckCatch},
      {"CPL_GSM_meas9001800", WrapForm::CheckConnect},
      {"CPL_GSM_meas900", WrapForm::CheckConnect},
      {"CPL_GSM_meas1800", WrapForm::CheckConnect},
      {"CPL_GSM_meas8501900", WrapForm::CheckConnect},
      {"CPL_GSM_meas850", WrapForm::CheckConnect},
      {"CPL_GSM_meas1900", WrapForm::CheckConnect},
      {"CDMA_cdmaPow", WrapForm::CheckConnect},
      {"CDMA_setCarr", WrapForm::Direct},
      {"EVDO_setCarr", WrapForm::Direct},
      {"GSM_tripleband", WrapForm::Direct},
      {"WCDMA_OpenLoop", WrapForm::Direct},  // logs before its transport check (WcdmaMeasurementOps.cpp)
      {"GSM_Attach", WrapForm::Nothing},
      {"TDSCDMA_Obw", WrapForm::Nothing},
      {"COMMON_rem", WrapForm::Nothing},
      {"svGetMobileDbEntry", WrapForm::Direct},
      {"COMMON_CalibrationAsk", WrapForm::Direct},
      {"EVDO_AtComReceive", WrapForm::Direct},
  };
  // The COMMON_* operations with the full wrapper; every other COMMON_* operation runs directly.
  static const char* const kFullCommon[] = {"COMMON_audioOption",  "COMMON_bluetooth", "COMMON_couplingLoss",
                                            "COMMON_couplingData", "COMMON_powMeas",   "COMMON_powSupply",
                                            "COMMON_powVolt",      "COMMON_ScpiAsk"};
  for (const Entry& e : kForms)
    if (std::strcmp(e.name, operation) == 0) return e.form;
  if (std::strncmp(operation, "COMMON_", 7) == 0) {
    for (const char* name : kFullCommon)
      if (std::strcmp(name, operation) == 0) return WrapForm::Full;
    return WrapForm::Direct;
  }
  return WrapForm::Full;
}

DriverCore::DriverCore(const ProductProfile& profile)
    : logger(log4cxx::Logger::getLogger(profile.loggerName)), profile_(&profile) {
  setRunDataDefaults();
  std::string folder = getModuleDirectory();
  cplDbFolder = folder + "Data\\CPL_DB\\";
  pictureFolder = folder + "Data\\CPL_DB\\Pictures\\";
}

DriverCore::~DriverCore() = default;

std::string DriverCore::getModuleName() { return profile_->moduleName; }
std::string DriverCore::getModuleVersion() { return profile_->moduleVersion; }
void DriverCore::registerEngine(void* hub) { registry = hub; }

bool DriverCore::supportsTechnology(std::string name) {
  if (name == "COMMON" || name == "PRODUCTMODULE") return true;
  for (const char* t : profile_->technologies)
    if (name == t) return true;
  return false;
}

bool profileListHolds(std::span<const char* const> list, const std::string& name) {
  for (const char* entry : list)
    if (name == entry) return true;
  return false;
}

bool DriverCore::knowsCdmaBand(const std::string& name) const {
  for (const CdmaBandRow& row : profile_->cdmaBands)
    if (name == row.name) return true;
  return false;
}

bool DriverCore::offersTechnology(const std::string& name) const {
  return profileListHolds(profile_->technologies, name);
}

bool DriverCore::supportsTransport(std::string name) {
  for (const char* t : profile_->transports)
    if (name == t) return true;
  return false;
}

bool DriverCore::selectTransport(std::string name) {
  return MT610_WRAP(WrapForm::CatchOnly, "selectTransport", [&] {
    if (registry == nullptr) throw getProductModuleException(PM_ERR_NO_REGISTRY, "");
    transport = name == "NULL" ? nullptr : registryTransport(registry, name);
    return true;
  });
}

bool DriverCore::selectTechnology(std::string name) {
  technologyName = name;
  return true;
}

void* DriverCore::getModuleReference() {
  if (technologyName == "PRODUCTMODULE") return static_cast<ProductModule*>(this);
  if (technologyName == "COMMON") return static_cast<CommonTechnology*>(this);
  return nullptr;
}

ProductModuleException* DriverCore::getProductModuleException(int code, std::string text) {
  auto* e = new ProductModuleException();
  e->code = code;
  e->text = std::move(text);
  return e;
}

void DriverCore::noRoutine(const char* operation) {
  throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION,
                                  std::string(operation) + " has no routine in the " + profile_->moduleName + " module");
}

std::string DriverCore::removeSpaces(std::string text) {
  size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

int DriverCore::isNumeric(std::string text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-' || c == '+')) return 0;
  return 1;
}

void DriverCore::logError(const char* operation, const char* file, int line, const std::string& message) {
  if (!logger->isErrorEnabled()) return;
  const char* slash = std::strrchr(file, '/');
  logger->forcedLog(log4cxx::Level::getError(), message,
                    log4cxx::spi::LocationInfo(file, slash ? slash + 1 : file, operation, line));
}
