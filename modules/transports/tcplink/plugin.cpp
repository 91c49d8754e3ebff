#include "ProductModule.h"
#include "tcplink/TcpLink.h"

TALVIR_PLUGIN_EXPORT TransportInterface* getInstance() { return new TcpLink(); }
