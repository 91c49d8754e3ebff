#include "frame/frameglobals.h"

ModHub* theEngine = nullptr;
ProductModule* g_pProductModule = nullptr;
TransportInterface* g_pTransport = nullptr;
CommonTechnology* g_pCommonTechnology = nullptr;
int scriptRunning = 0;
std::string g_storedConfigPassword;
CRunTestScript* mainRunPanel = nullptr;
CRunTestScript* compactRunPanel = nullptr;
QPrinter* g_printer = nullptr;
std::atomic<bool> g_shutdownConnectBusy{true};
