#pragma once
// The module routines of a text-protocol client library: its exchange wrapper and the life of its
// callback server. Each library passes its own ports and handler.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "legacycallbackserver.h"
#include "legacytextcodec.h"

// The reply to one request on the library's client: empty when the request is empty or the exchange
// failed (which every export reports as -14).
std::string sendRequest(std::string request);

// Starts the library's callback server on the port with the handler; does nothing while a server of
// the library runs. 0, or the system's error number when no thread could be started.
int startCallbackServer(int port, LegacyMessageHandler handler);
// Stops the module's server: shuts its listening socket and its peer's, waits for its thread and
// releases it. -1 without a server, else the result of LegacyCallbackServer::stop.
int stopCallbackServer();
// The module's callback server (nullptr without one), for the port it listens on.
LegacyCallbackServer* moduleCallbackServer();
// The thread routine: LegacyCallbackServer::run on the server; 1 without one.
int callbackServerThread(LegacyCallbackServer* server);

// The group of one sent value by its type (a flag is an int32).
inline std::string legacyEncode(int32_t value) { return LegacyTextCodec::encodeInt32(value); }
inline std::string legacyEncode(float value) { return LegacyTextCodec::encodeFloat(value); }
inline std::string legacyEncode(double value) { return LegacyTextCodec::encodeDouble(value); }

// One out value of a remote call: a scalar read straight into the caller's variable, or an array into
// the caller's buffer of `capacity` elements.
struct LegacyOut {
  enum Kind { Int32, Float, Double, Int32Array, FloatArray, DoubleArray, Text };
  Kind kind;
  void* target;
  int32_t capacity = 0;

  LegacyOut(int32_t* value) : kind(Int32), target(value) {}
  LegacyOut(float* value) : kind(Float), target(value) {}
  LegacyOut(double* value) : kind(Double), target(value) {}
  static LegacyOut array(int32_t* buffer, int32_t capacity) { return {Int32Array, buffer, capacity}; }
  static LegacyOut array(float* buffer, int32_t capacity) { return {FloatArray, buffer, capacity}; }
  static LegacyOut array(double* buffer, int32_t capacity) { return {DoubleArray, buffer, capacity}; }
  static LegacyOut text(char* buffer, int32_t length) { return {Text, buffer, length}; }

 private:
  LegacyOut(Kind k, void* t, int32_t c) : kind(k), target(t), capacity(c) {}
};

// One remote call: sends `name` "=" `groups`, evaluates the reply and reads the out values in order.
// Returns the result code, or the first failure (-14, -10, -11, -12, a decoder's code, -13).
int32_t legacyCall(const char* name, const std::string& groups, std::initializer_list<LegacyOut> outs = {});
