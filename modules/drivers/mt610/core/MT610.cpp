#include "MT610.h"

#include <log4cxx/spi/location/locationinfo.h>

#include <cstring>
#include <string_view>

#include "DriverUtils.h"
#include "registry_access.h"

const ProductProfile& t610Profile() {
  static const ProductProfile profile{"T610", "0.1", "T610"};
  return profile;
}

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

MT610::MT610(const ProductProfile& profile)
    : logger(log4cxx::Logger::getLogger(profile.loggerName)), profile_(&profile) {
  setRunDataDefaults();
  std::string folder = getModuleDirectory();
  cplDbFolder = folder + "Data\\CPL_DB\\";
  pictureFolder = folder + "Data\\CPL_DB\\Pictures\\";
}

MT610::~MT610() = default;

std::string MT610::getModuleName() { return profile_->moduleName; }
std::string MT610::getModuleVersion() { return profile_->moduleVersion; }
void MT610::registerEngine(void* hub) { registry = hub; }

bool MT610::supportsTechnology(std::string name) {
  for (const char* t : {"COMMON", "PRODUCTMODULE", "GSM", "CDMA", "GPRS", "EDGE", "WCDMA", "EVDO", "AMPS", "TDSCDMA"})
    if (name == t) return true;
  return false;
}

bool MT610::supportsTransport(std::string name) { return name == "TCP" || name == "USB/RS232" || name == "GPIB"; }

bool MT610::selectTransport(std::string name) {
  return MT610_WRAP(WrapForm::CatchOnly, "selectTransport", [&] {
    if (registry == nullptr) throw getProductModuleException(PM_ERR_NO_REGISTRY, "");
    transport = name == "NULL" ? nullptr : registryTransport(registry, name);
    return true;
  });
}

bool MT610::selectTechnology(std::string name) {
  technologyName = name;
  return true;
}

void* MT610::getModuleReference() {
  const std::string& t = technologyName;
  if (t == "PRODUCTMODULE") return static_cast<ProductModule*>(this);
  if (t == "COMMON") return static_cast<CommonTechnology*>(this);
  if (t == "EDGE") return static_cast<EDGETechnology*>(this);
  if (t == "GSM") return static_cast<GSMTechnology*>(this);
  if (t == "GPRS") return static_cast<GPRSTechnology*>(this);
  if (t == "CDMA") return static_cast<CDMATechnology*>(this);
  if (t == "WCDMA") return static_cast<WCDMATechnology*>(this);
  if (t == "EVDO") return static_cast<EVDOTechnology*>(this);
  if (t == "AMPS") return static_cast<AMPSTechnology*>(this);
  if (t == "TDSCDMA") return static_cast<TDSCDMATechnology*>(this);
  return nullptr;
}

// The serial command channel to a second test set belongs to the EV-DO technology, still to come.
void MT610::EVDO_AtComSend(void*, bool, std::string) {
  MT610_WRAP(WrapForm::CatchOnly, "EVDO_AtComSend", [&] { notBuilt("EVDO_AtComSend"); });
}
std::string MT610::EVDO_AtComReceive(void*) { notBuilt("EVDO_AtComReceive"); }
void MT610::EVDO_AtComEnd(void* port) {
  MT610_WRAP(WrapForm::CatchOnly, "EVDO_AtComEnd", [&] {
    if (port == nullptr) return;
    notBuilt("EVDO_AtComEnd");
  });
}

ProductModuleException* MT610::getProductModuleException(int code, std::string text) {
  auto* e = new ProductModuleException();
  e->code = code;
  e->text = std::move(text);
  return e;
}

void MT610::notBuilt(const char* operation) {
  throw getProductModuleException(
      PM_ERR_UNKNOWN_EXCEPTION,
      std::string(operation) + " is not available in this version of the " + profile_->moduleName + " module");
}

std::string MT610::removeSpaces(std::string text) {
  size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

int MT610::isNumeric(std::string text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-' || c == '+')) return 0;
  return 1;
}

void MT610::logError(const char* operation, const char* file, int line, const std::string& message) {
  if (!logger->isErrorEnabled()) return;
  const char* slash = std::strrchr(file, '/');
  logger->forcedLog(log4cxx::Level::getError(), message,
                    log4cxx::spi::LocationInfo(file, slash ? slash + 1 : file, operation, line));
}
