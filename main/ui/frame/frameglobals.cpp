#include "frame/frameglobals.h"

ModHub* theEngine = nullptr;
std::string g_storedConfigPassword;
CRunTestScript* mainRunPanel = nullptr;
CRunTestScript* compactRunPanel = nullptr;
QPrinter* g_printer = nullptr;
