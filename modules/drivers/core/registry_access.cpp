/*
 * Turns the untyped registry pointer back into a ModHub for the transport lookup.
 */
#include "registry_access.h"

#include "ModHub.h"

TransportInterface* registryTransport(void* registry, const std::string& name) {
  return static_cast<ModHub*>(registry)->getTransportReference(name);
}
