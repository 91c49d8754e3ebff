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

namespace platform {

// Libraries the program loads only when one of their functions is first used, so that starting
// the program does not load them and everything they depend on. The library stays loaded; the
// lookup is thread-safe. Both throw std::runtime_error naming the library and the loader's reason
// when it cannot be loaded or lacks the symbol.
//
// One of the program's own libraries, looked for in the folder that holds this library.
void* ownLibrarySymbol(const char* library, const char* symbol);
// Loads such a library for what it does when it loads (a server library registers its classes).
void loadOwnLibrary(const char* library);
// A system library by its file name (soname), found by the loader's own search.
void* systemLibrarySymbol(const char* soname, const char* symbol);

}  // namespace platform
