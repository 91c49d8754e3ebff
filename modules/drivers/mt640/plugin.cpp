// The T640 product module's entry point.
#include <new>

#include "MT640.h"

// Every call creates a new object, kept until the process ends; null when it cannot be created.
TALVIR_PLUGIN_EXPORT ProductModule* getInstance() {
  try {
    return new MT640();
  } catch (...) {
    return nullptr;
  }
}
