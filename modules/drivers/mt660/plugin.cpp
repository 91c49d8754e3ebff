// The T660 product module's entry point.
#include <new>

#include "MT660.h"

// Every call creates a new object, kept until the process ends; null when it cannot be created.
TALVIR_PLUGIN_EXPORT ProductModule* getInstance() {
  try {
    return new MT660();
  } catch (...) {
    return nullptr;
  }
}
