// The technology routines the driver core calls, as a model without the technology has them: each
// reports itself as not available. A model that builds the technology overrides them.
#include "DriverCore.h"

void DriverCore::svGsmNetwork(std::string, vs&) { notBuilt("svGsmNetwork"); }
void DriverCore::svGprsNetwork(int, vs&) { notBuilt("svGprsNetwork"); }
void DriverCore::svEgprsNetwork(int, vs&) { notBuilt("svEgprsNetwork"); }
void DriverCore::svConfigBsLevel(double, vs&) { notBuilt("svConfigBsLevel"); }
void DriverCore::setBcch(std::string) { notBuilt("setBcch"); }
void DriverCore::svConfigChannel(double, double, double, vs&) { notBuilt("svConfigChannel"); }
void DriverCore::svTerminateCallByBs(vs&) { notBuilt("svTerminateCallByBs"); }
void DriverCore::svGprsDetach(vs&) { notBuilt("svGprsDetach"); }
void DriverCore::egprsDetach(vs&) { notBuilt("egprsDetach"); }
void DriverCore::svWcdmaNetwork(vs&) { notBuilt("svWcdmaNetwork"); }
void DriverCore::svTerminateLoopbackByNB() { notBuilt("svTerminateLoopbackByNB"); }
void DriverCore::unregisterUe() { notBuilt("unregisterUe"); }
void DriverCore::evCdmaNet(vs&) { notBuilt("evCdmaNet"); }
void DriverCore::evCdmaCcch(std::string, std::string, std::string, std::string, std::string, std::string, std::string,
                            vs&) {
  notBuilt("evCdmaCcch");
}
void DriverCore::CheckSetCDMALevel(std::string, vs&) { notBuilt("CheckSetCDMALevel"); }
void DriverCore::evCdmaResultsBufferAdd(std::string, std::string, std::string, std::string, std::string, vs&) {
  notBuilt("evCdmaResultsBufferAdd");
}
void DriverCore::evdoCdmaNet() { notBuilt("evdoCdmaNet"); }
void DriverCore::evdoCdmaSetBaseLvl(std::string, vs&) { notBuilt("evdoCdmaSetBaseLvl"); }
void DriverCore::evCdmaUserCplData(vs&) { notBuilt("evCdmaUserCplData"); }
void DriverCore::evCdmaMeasCurrentPower(vs&, std::string) { notBuilt("evCdmaMeasCurrentPower"); }
void DriverCore::evCdmaSetPowerControl(std::string, vs&) { notBuilt("evCdmaSetPowerControl"); }
