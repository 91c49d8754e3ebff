#include "MT670.h"

#include <algorithm>

#include "DriverUtils.h"

MT670::MT670(const ProductProfile& profile) : DriverCore(profile) {
  tetraLimitInitialization();
  ESN = "12345678";
  Dialed_no = " ";
  resultPrefix = "0,0,0,0";
  mainCarrier() = lowChannel() = midChannel() = highChannel() = 3600.0;
  currentBsLevel() = currentMsLevel() = currentChannel() = 0.0;
  bsLevelStep() = 0;
  optionFlag() = 0;
}

MT670::~MT670() = default;

void* MT670::getModuleReference() {
  const std::string& t = technologyName;
  if (t == "PRODUCTMODULE" || t == "COMMON") return DriverCore::getModuleReference();
  if (t == "COMMON2") return &record;
  if (t == "TETRA") return static_cast<TETRATechnology*>(this);
  return nullptr;
}

void MT670::tetraLimitInitialization() {
  defaultLimitInitialization();
  record = TetraCommon2Record{};
  for (auto& row : record.coupling) std::fill(std::begin(row), std::end(row), 99.0);
}
