#include "ProductModule.h"
#include "gpiblink/GpibLink.h"

TALVIR_PLUGIN_EXPORT TransportInterface* getInstance() { return new GpibLink(); }
