#include "rapierrortext.h"

namespace {
// Index = code + 30, for the codes -30 .. 2.
const char* const kTexts[] = {
    "Remote Message Error - Unknown exception in client",
    "Remote Message Error - Exception in server library",
    "Remote Message Error - Not enough data",
    "Remote Message Error - Requested function is not available on client. only on server",
    "Remote Message Error - Requested function is not available on server, only on client",
    "Remote Message Error - Function timed out waiting for data",
    "Remote Message Error - Length identifier not found",
    "Remote Message Error - Not connected",
    "Remote Message Error - Could not find end of string",
    "Remote Message Error - Another client is connected on this port",
    "Remote Message Error - Parameter type was not expected",
    "Remote Message Error - Server DLL could not be loaded",
    "Remote Message Error - Internal Object Error",
    "Remote Message Error - Function not valid in Remote mode",
    "Remote Message Error - Parameter value out of range",
    "Remote Message Error - Invalid client handle",
    "Remote Message Error - No response received from server",
    "Remote Message Error - Buffer supplied is too small",
    "Remote Message Error - Server did not return an error code",
    "Remote Message Error - Server returned incorrect number of parameters",
    "Remote Message Error - Function return value received out of order",
    "Remote Message Error - Incorrect parameter count received",
    "Remote Message Error - API function not found on Server",
    "Remote Message Error - Unknown transmission error",
    "Remote Message Error - Parameter contents mismatch",
    "Remote Message Error - Parameter type mismatch",
    "Remote Message Error - Array length Mismatch",
    "Remote Message Error - Cannot convert parameter as expected",
    "Remote Message Error - Parameter format incorrect",
    "An unknown error has occurred",
    "No Error",
    "Remote Message Warning - Client library version is greater than server version; not all functionality will "
    "be available",
    "Remote Message Warning - Server library version is greater than client version; not all functionality will "
    "be available",
};
}  // namespace

const char* rapiErrorText(long code) {
  if (code < -30 || code > 2) return "";
  return kTexts[code + 30];
}
