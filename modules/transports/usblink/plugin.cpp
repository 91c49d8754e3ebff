#include "ProductModule.h"
#include "usblink/UsbLink.h"

TALVIR_PLUGIN_EXPORT TransportInterface* getInstance() { return new UsbLink(); }
