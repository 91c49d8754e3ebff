// The allocation functions of product module and transport objects. They live here, in the shared
// contract library, rather than in the plug-ins: a plug-in may be loaded from a copy that is gone by
// the time leak reports are written, and its frames could then not be named.
#include <new>

#include "ProductModule.h"
#include "TransportInterface.h"

void* ProductModule::operator new(std::size_t size) { return ::operator new(size); }
void ProductModule::operator delete(void* object) noexcept { ::operator delete(object); }

void* TransportInterface::operator new(std::size_t size) { return ::operator new(size); }
void TransportInterface::operator delete(void* object) noexcept { ::operator delete(object); }
