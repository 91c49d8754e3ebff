// Routines of the CDMA and EV-DO command sets that the family's other technologies call.
// Those whose technology is still to come report themselves as not available.
#include "MT610.h"

void MT610::evCdmaRelByBS(vs&) { notBuilt("evCdmaRelByBS"); }
void MT610::evdoCloseConnect(std::string, vs&) { notBuilt("evdoCloseConnect"); }
void MT610::evdoCloseSession(std::string, vs&) { notBuilt("evdoCloseSession"); }

// The phone's transmit frequency in MHz of a channel, by band code; a channel outside its band's
// ranges, or another band code, gives the channel number itself.
double MT610::evFreqOfCdmaTch(double bandCode, double channel) {
  const double n = channel;
  const int band = bandCode == static_cast<int>(bandCode) ? static_cast<int>(bandCode) : -1;
  switch (band) {
    case 1:  // US cellular
      if (n >= 1 && n <= 799) return 825 + 0.03 * n;
      if (n >= 991 && n <= 1023) return 824.04 + 0.03 * (n - 991);
      break;
    case 2:  // US PCS
      if (n >= 0 && n <= 1199) return 1850 + 0.05 * n;
      break;
    case 3:  // Korean PCS
      if (n >= 0 && n <= 599) return 1750 + 0.05 * n;
      break;
    case 5:  // NMT-450
      if (n >= 1 && n <= 300) return 450 + 0.025 * (n - 1);
      if (n >= 1039 && n <= 1473) return 451 + 0.02 * (n - 1024);
      if (n >= 1792 && n <= 2016) return 479 + 0.02 * (n - 1792);
      break;
    case 6:  // AWS
      if (n >= 0 && n <= 899) return 1710 + 0.05 * n;
      break;
    case 7:  // IMT2000
      if (n >= 0 && n <= 1199) return 1920 + 0.05 * n;
      break;
    default:
      break;
  }
  return channel;
}
