// The external device's product module entry point.
#include <new>

#include "MT680.h"

// Every call creates a new object, kept until the process ends; null when it cannot be created.
TALVIR_PLUGIN_EXPORT ProductModule* getInstance() {
  try {
    return new MT680();
  } catch (...) {
    return nullptr;
  }
}
