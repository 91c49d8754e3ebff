/*
 * Resolves libzip functions by name through the platform's loader of system libraries.
 */
#include "zipcalls.h"

#include "platform/dynlib/dynlib.h"

void* zipcall::symbol(const char* name) { return platform::systemLibrarySymbol(TALVIR_LIBZIP_SONAME, name); }
