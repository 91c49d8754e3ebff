#include "MT630.h"

MT630::MT630() : MT610(t630Profile(), t630Rows()) {}

void MT630::CPL_TDSCDMA_measTdscdma(std::string& text) {
  // The coupling measurement ends its TD-SCDMA band run on this marker.
  CONTINUEEVENT("TDSCDMA CPL_Wizard not supported with this Hardware");
  text = "xT630";
}

bool MT630::CPL_TDSCDMA_positionFinder(std::string) {
  CONTINUEEVENT("TDSCDMA Position Finder not Supported with this Hardware\n");
  return false;
}

void MT630::TDSCDMA_Sem(std::string, vs&) {}
