#pragma once
#include <string>

class TransportInterface;

// The registry's transport of that name (null for an unknown name); registry is the ModHub given to
// registerEngine.
TransportInterface* registryTransport(void* registry, const std::string& name);
