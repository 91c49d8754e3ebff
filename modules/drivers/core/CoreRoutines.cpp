// The technology routines the driver core calls, as a model without the technology has them: each
// fails with the module's error for a routine it has none of. A model with the technology overrides
// them; the core calls them only on networks that such a model has set up.
#include "DriverCore.h"

void DriverCore::svGsmNetwork(std::string, vs&) { noRoutine("svGsmNetwork"); }
void DriverCore::svGprsNetwork(int, vs&) { noRoutine("svGprsNetwork"); }
void DriverCore::svEgprsNetwork(int, vs&) { noRoutine("svEgprsNetwork"); }
void DriverCore::svConfigBsLevel(double, vs&) { noRoutine("svConfigBsLevel"); }
void DriverCore::setBcch(std::string) { noRoutine("setBcch"); }
void DriverCore::svConfigChannel(double, double, double, vs&) { noRoutine("svConfigChannel"); }
void DriverCore::svTerminateCallByBs(vs&) { noRoutine("svTerminateCallByBs"); }
void DriverCore::svGprsDetach(vs&) { noRoutine("svGprsDetach"); }
void DriverCore::egprsDetach(vs&) { noRoutine("egprsDetach"); }
void DriverCore::svWcdmaNetwork(vs&) { noRoutine("svWcdmaNetwork"); }
void DriverCore::svTerminateLoopbackByNB() { noRoutine("svTerminateLoopbackByNB"); }
void DriverCore::unregisterUe() { noRoutine("unregisterUe"); }
void DriverCore::evCdmaNet(vs&) { noRoutine("evCdmaNet"); }
void DriverCore::evCdmaCcch(std::string, std::string, std::string, std::string, std::string, std::string, std::string,
                            vs&) {
  noRoutine("evCdmaCcch");
}
void DriverCore::CheckSetCDMALevel(std::string, vs&) { noRoutine("CheckSetCDMALevel"); }
void DriverCore::evCdmaResultsBufferAdd(std::string, std::string, std::string, std::string, std::string, vs&) {
  noRoutine("evCdmaResultsBufferAdd");
}
void DriverCore::evdoCdmaNet() { noRoutine("evdoCdmaNet"); }
void DriverCore::evdoCdmaSetBaseLvl(std::string, vs&) { noRoutine("evdoCdmaSetBaseLvl"); }
void DriverCore::evCdmaUserCplData(vs&) { noRoutine("evCdmaUserCplData"); }
void DriverCore::evCdmaMeasCurrentPower(vs&, std::string) { noRoutine("evCdmaMeasCurrentPower"); }
void DriverCore::evCdmaSetPowerControl(std::string, vs&) { noRoutine("evCdmaSetPowerControl"); }
