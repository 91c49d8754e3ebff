// The COMMON operations whose routines belong to the script commands, limits, settings, power
// supply, audio and phone-database parts of the driver, which are still to come. Each keeps the
// wrap form of its operation, so the transport check and the failure handling already hold, and
// then reports that the routine is not available.
#include "MT610.h"

#define MT610_NOT_BUILT(op) MT610_WRAP(wrapFormOf(op), op, [&] { notBuilt(op); })

void MT610::COMMON_audioOption(std::string, std::string, std::string, vs&) { MT610_NOT_BUILT("COMMON_audioOption"); }
void MT610::COMMON_bluetooth(vs&) { MT610_NOT_BUILT("COMMON_bluetooth"); }
void MT610::COMMON_checkVersion(vs) { MT610_NOT_BUILT("COMMON_checkVersion"); }
void MT610::COMMON_getLocal(vs) { MT610_NOT_BUILT("COMMON_getLocal"); }
void MT610::COMMON_limit(std::string) { MT610_NOT_BUILT("COMMON_limit"); }
void MT610::COMMON_channel(std::string) { MT610_NOT_BUILT("COMMON_channel"); }
void MT610::COMMON_couplingData(vs, vs&) { MT610_NOT_BUILT("COMMON_couplingData"); }
void MT610::COMMON_couplingLoss(std::string, vs&) { MT610_NOT_BUILT("COMMON_couplingLoss"); }
void MT610::COMMON_description(std::string) { MT610_NOT_BUILT("COMMON_description"); }
void MT610::COMMON_fixText(std::string, vs&) { MT610_NOT_BUILT("COMMON_fixText"); }
void MT610::COMMON_imeiRdcmp(vs&) { MT610_NOT_BUILT("COMMON_imeiRdcmp"); }
void MT610::COMMON_message(std::string) { MT610_NOT_BUILT("COMMON_message"); }
void MT610::COMMON_orderNr(vs, vs&) { MT610_NOT_BUILT("COMMON_orderNr"); }
void MT610::COMMON_userQuery(std::string, std::string, vs&) { MT610_NOT_BUILT("COMMON_userQuery"); }
void MT610::COMMON_pause() { MT610_NOT_BUILT("COMMON_pause"); }
void MT610::COMMON_powMeas(std::string, vs&) { MT610_NOT_BUILT("COMMON_powMeas"); }
void MT610::COMMON_powSupply(std::string) { MT610_NOT_BUILT("COMMON_powSupply"); }
void MT610::COMMON_powVolt(std::string) { MT610_NOT_BUILT("COMMON_powVolt"); }
void MT610::COMMON_rem(std::string) {}
void MT610::COMMON_stop() { MT610_NOT_BUILT("COMMON_stop"); }
void MT610::COMMON_wait(std::string) { MT610_NOT_BUILT("COMMON_wait"); }
void MT610::COMMON_BatteryTest(vs&) { MT610_NOT_BUILT("COMMON_BatteryTest"); }
void MT610::InitProgram() { MT610_NOT_BUILT("InitProgram"); }
void MT610::svCheckOption() { MT610_NOT_BUILT("svCheckOption"); }
std::bitset<86> MT610::svGetMobileDbEntry(std::string) { notBuilt("svGetMobileDbEntry"); }
void MT610::COMMON_ChScan(std::string) { MT610_NOT_BUILT("COMMON_ChScan"); }
int MT610::COMMON_ScanChannel(double) { notBuilt("COMMON_ScanChannel"); }
void MT610::COMMON_ReadChannelLimits(std::string) { MT610_NOT_BUILT("COMMON_ReadChannelLimits"); }
void MT610::COMMON_StoragePath(std::string) { MT610_NOT_BUILT("COMMON_StoragePath"); }
SYSTEMTIME MT610::COMMON_CalibrationAsk() { notBuilt("COMMON_CalibrationAsk"); }
