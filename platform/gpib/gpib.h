#pragma once
#include <string>

// The GPIB driver's C interface, bound by name at run time from the driver library: by default
// libgpib.so.0, else the library set with setLibrary or named by the environment variable
// TALVIR_GPIB_LIBRARY. Without the library or one of its entry points every call fails with the
// ERR bit in the status word.
namespace platform::gpib {

constexpr int ERR = 0x8000;
constexpr int TIMO = 0x4000;
constexpr int END = 0x2000;
constexpr int CMPL = 0x100;

// Process-wide; the next call binds the new library. An empty name restores the default.
void setLibrary(const std::string& path);
std::string libraryName();
// Whether the library and all its entry points are bound (binds on first use).
bool available();

int ibdev(int board, int pad, int sad, int timeout, int sendEoi, int eos);
int ibonl(int device, int online);
int ibwrt(int device, const void* data, long count);
int ibrd(int device, void* buffer, long count);
// The status word after the last call: the library's ibsta, or ERR when it is not bound.
int ibsta();

}  // namespace platform::gpib
