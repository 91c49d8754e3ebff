// The T650 product module's entry point.
#include <new>

#include "MT650.h"

// Every call creates a new object, kept until the process ends; null when it cannot be created.
TALVIR_PLUGIN_EXPORT ProductModule* getInstance() {
  try {
    return new MT650();
  } catch (...) {
    return nullptr;
  }
}
