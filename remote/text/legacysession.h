#pragma once
// The session exports that tddmeter and sgenctl share: connection, version check and error texts.
// Each library passes its names, ports and callback handler.
#include <cstdint>

#include "legacycallbackserver.h"

struct LegacyLibrary {
  const char* prefix;  // "tddmeter_": every export's and request's name begins with it
  int requestPort;     // the library's own ports; the port map may move them
  int callbackPort;
  LegacyMessageHandler handler;
  // When the server's error text cannot be read, GetErrorMsg returns the server's result code
  // (sgenctl) instead of the decoder's code (tddmeter).
  bool unreadableErrorTextGivesResult;
};

// -16 for an octet outside 0..255; otherwise (re)connects, starts the callback server after a
// successful connection and returns the result of RemoteConnection_Set(-1), -14 when unconnected.
int32_t legacyInitialise(const LegacyLibrary& library, int32_t a, int32_t b, int32_t c, int32_t d);
// Tells the server the client leaves, closes and releases the client; the callback server stays.
int32_t legacyShutdown(const LegacyLibrary& library);
int32_t legacyRemoteConnectionSet(const LegacyLibrary& library, int32_t connected);
// The server's version into version[0..3]: 0 equal to 1.0.0.0, 1 lower, 2 higher.
int32_t legacyGetServerVersion(const LegacyLibrary& library, int32_t* version);
// Codes with a fixed text are answered locally; others are asked of the server.
int32_t legacyGetErrorMsgLength(const LegacyLibrary& library, int32_t code, int32_t* length);
int32_t legacyGetErrorMsg(const LegacyLibrary& library, int32_t code, char* buffer, int32_t bufferLength);
