// Routines of the CDMA, EV-DO and TD-SCDMA command sets that the family's other technologies call.
// Those whose technology is still to come report themselves as not available.
#include "MT610.h"

void MT610::evCdmaRelByBS(vs&) { notBuilt("evCdmaRelByBS"); }
void MT610::evdoCloseConnect(std::string, vs&) { notBuilt("evdoCloseConnect"); }
void MT610::evdoCloseSession(std::string, vs&) { notBuilt("evdoCloseSession"); }
void MT610::svTDScdmaNetwork(vs&) { notBuilt("svTDScdmaNetwork"); }
void MT610::svTchannelAllocation() { notBuilt("svTchannelAllocation"); }
void MT610::svConfigTChannel(double, double, double, vs&) { notBuilt("svConfigTChannel"); }
