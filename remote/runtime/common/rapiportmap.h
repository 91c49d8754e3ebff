#pragma once
#include <string>

// The product's fixed instrument ports can be moved for a whole run without a rebuild: the
// environment variable TALVIR_RAPI_PORT_MAP holds "from=to" pairs separated by commas
// ("6011=41234,6001=41235") and is read once when the library loads. A port the map does not name
// stays the library's own. A map with a bad entry is not used at all (a line on standard error says
// why), so a typing error never moves only half of a port pair.

// The port to use in place of the library's own `port`.
int rapiMappedPort(int port);

// Replaces the map with the one `text` describes (null or blank: no map). Returns false and leaves the
// map empty when an entry is not "from=to" with both ports in 0..65535; `error` then names the entry.
bool setRapiPortMap(const char* text, std::string* error = nullptr);
