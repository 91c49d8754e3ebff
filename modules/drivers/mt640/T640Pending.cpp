// Routines still to come: each reports itself as not available.
#include "MT640.h"

void MT640::evCdmaMeasCurrentPower(vs&, std::string) { notBuilt("evCdmaMeasCurrentPower"); }
void MT640::evCdmaMeasVectorErrorEmbedded(std::string, std::string, int, std::string, vs&) {
  notBuilt("evCdmaMeasVectorErrorEmbedded");
}
void MT640::evCdmaMeasVectorError(std::string, std::string, vs, vs) { notBuilt("evCdmaMeasVectorError"); }
