/*
 * Ties one product profile and one model record to the driver object, then answers from the
 * profile which technologies and CDMA bands the model offers.
 */
#include "MT610.h"

#include "EvdoRoutines.h"

// Only the address of rows is kept, and copies share it, so the record must outlive them all.
MT610::MT610(const ProductProfile& profile, const FamilyRows& rows) : DriverCore(profile), rows_(&rows) {
  // The CDMA and EV-DO steps add their results-buffer lines from the start.
  resultsBufferOn() = 1;
}

MT610::~MT610() = default;

void* MT610::getModuleReference() {
  const std::string& t = technologyName;
  if (t != "PRODUCTMODULE" && t != "COMMON" && !profileListHolds(profile().technologies, t)) return nullptr;
  // Each base interface sits at its own address inside the object, so the cast must precede the
  // conversion to void*; the caller must cast back to that same interface type.
  if (t == "EDGE") return static_cast<EDGETechnology*>(this);
  if (t == "GSM") return static_cast<GSMTechnology*>(this);
  if (t == "GPRS") return static_cast<GPRSTechnology*>(this);
  if (t == "CDMA") return static_cast<CDMATechnology*>(this);
  if (t == "WCDMA") return static_cast<WCDMATechnology*>(this);
  if (t == "EVDO") return static_cast<EVDOTechnology*>(this);
  if (t == "AMPS") return static_cast<AMPSTechnology*>(this);
  if (t == "TDSCDMA") return static_cast<TDSCDMATechnology*>(this);
  return DriverCore::getModuleReference();
}

bool MT610::knowsCdmaBand(const std::string& band) const {
  for (const CdmaBandRow& row : profile().cdmaBands)
    if (band == row.name) return true;
  return false;
}

std::string MT610::evdoBandFailureCode() {
  // The band as the last CDMA or EV-DO band selection recorded it.
  const std::string& band = record(evdo::kTrafficBand);
  // A row with failureCode "16" gives "5-16,".
  for (const CdmaBandRow& row : profile().cdmaBands)
    if (band == row.name) return std::string("5-") + row.failureCode + ",";
  return "";
}
