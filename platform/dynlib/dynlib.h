#pragma once
#include <string>

namespace platform {

using LibraryHandle = void*;

// Loads a shared library (LoadLibrary semantics: the same file twice gives the same handle and
// stays loaded). The path is resolved like every system path; a name ending in ".dll" looks for
// ".so". Returns null on failure; libraryError() then says why.
LibraryHandle loadLibrary(const std::string& path);

// Looks up an exported symbol by its plain name; null when it is missing.
void* getProcAddress(LibraryHandle library, const char* name);

// Drops one reference to the library.
bool freeLibrary(LibraryHandle library);

// The loader's text for the last failure on this thread.
std::string libraryError();

}  // namespace platform
