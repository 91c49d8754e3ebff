// The T610's profile: what the driver core and the family's routines read of the model.
#include "MT610.h"

namespace {

const char* const kTechnologies[] = {"GSM", "CDMA", "GPRS", "EDGE", "WCDMA", "EVDO", "AMPS", "TDSCDMA"};
const char* const kTransports[] = {"TCP", "USB/RS232", "GPIB"};
const CdmaBandRow kCdmaBands[] = {
    {"US800", 1, "US 800", "16", "RXUS800", "TXUS800"}, {"USPC", 2, "US PCS", "17", "RXUSPCS", "TXUSPCS"},
    {"KPCS", 3, "Korean", "19", "RXKPCS", "TXKPCS"},    {"NMT450", 5, "NMT-450", "18", "RXNMT450", "TXNMT450"},
    {"AWS", 6, "AWS", "20", "RXAWS", "TXAWS"},          {"IMT2000", 7, "IMT2000", "26", "RXIMT2000", "TXIMT2000"},
};

}  // namespace

const ProductProfile& t610Profile() {
  static const ProductProfile profile{"T610", "0.1", "T610", "T610", kTechnologies, kTransports, kCdmaBands};
  return profile;
}
