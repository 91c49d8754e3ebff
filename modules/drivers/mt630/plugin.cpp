// The T630 product module's entry point.
#include <new>

#include "MT630.h"

// Every call creates a new object, kept until the process ends; null when it cannot be created.
TALVIR_PLUGIN_EXPORT ProductModule* getInstance() {
  try {
    return new MT630();
  } catch (...) {
    return nullptr;
  }
}
