// Routines still to come: each reports itself as not available.
#include "MT640.h"


void MT640::evMeasRefCpl(std::string, int) { notBuilt("evMeasRefCpl"); }
void MT640::crefDir(int, double, double&, double) { notBuilt("crefDir"); }
void MT640::crefFindSens(double, double, double, double&, double, int, bool) { notBuilt("crefFindSens"); }
void MT640::crefPowDir(double, double&) { notBuilt("crefPowDir"); }
