// The T670 product module's entry point.
#include <new>

#include "MT670.h"

// Every call creates a new object, kept until the process ends; null when it cannot be created.
TALVIR_PLUGIN_EXPORT ProductModule* getInstance() {
  try {
    return new MT670();
  } catch (...) {
    return nullptr;
  }
}
