#include "legacysession.h"

#include <cstring>
#include <string>
#include <vector>

#include "legacymodule.h"
#include "legacytextclient.h"
#include "legacytextcodec.h"
#include "rapierrortext.h"
#include "rapiportmap.h"

namespace {

std::string requestName(const LegacyLibrary& library, const char* function) {
  return std::string(library.prefix) + function;
}

const int32_t kClientVersion[4] = {1, 0, 0, 0};

}  // namespace

int32_t legacyRemoteConnectionSet(const LegacyLibrary& library, int32_t connected) {
  return legacyCall(requestName(library, "RemoteConnection_Set").c_str(), LegacyTextCodec::encodeBool32(connected));
}

int32_t legacyInitialise(const LegacyLibrary& library, int32_t a, int32_t b, int32_t c, int32_t d) {
  for (int32_t octet : {a, b, c, d}) {
    if (octet < 0 || octet > 255) return -16;
  }
  LegacyTextClient* client = LegacyTextClient::instance();
  if (client->connected()) {
    client->disconnect();
    stopCallbackServer();
  }
  client->setHost(a, b, c, d);
  if (client->connectToServer(rapiMappedPort(library.requestPort)) == 0) {
    startCallbackServer(rapiMappedPort(library.callbackPort), library.handler);
  }
  return legacyRemoteConnectionSet(library, -1);
}

int32_t legacyShutdown(const LegacyLibrary& library) {
  legacyRemoteConnectionSet(library, 0);
  int32_t result = LegacyTextClient::instance()->disconnect();
  LegacyTextClient::release();
  return result;
}

int32_t legacyGetServerVersion(const LegacyLibrary& library, int32_t* version) {
  std::string name = requestName(library, "GetServerVersion");
  std::string reply = sendRequest(name + "=");
  if (reply.empty()) return -14;
  std::string replyName;
  std::vector<std::string> groups;
  LegacyTextCodec::splitReply(reply, &replyName, &groups);
  if (replyName != name) return -10;
  if (groups.size() != 5) return -11;
  int32_t result = 0;
  if (LegacyTextCodec::decodeInt32(groups[0], &result) != 0) return -12;
  if (result < 0) return result;
  for (size_t i = 0; i < 4; ++i) {
    if (int32_t status = LegacyTextCodec::decodeInt32(groups[i + 1], &version[i])) return status;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (version[i] != kClientVersion[i]) return version[i] < kClientVersion[i] ? 1 : 2;
  }
  return 0;
}

int32_t legacyGetErrorMsgLength(const LegacyLibrary& library, int32_t code, int32_t* length) {
  const char* text = rapiErrorText(code);
  if (*text != '\0') {
    *length = static_cast<int32_t>(std::strlen(text)) + 1;
    return 0;
  }
  return legacyCall(requestName(library, "GetErrorMsgLength").c_str(), LegacyTextCodec::encodeInt32(code), {length});
}

int32_t legacyGetErrorMsg(const LegacyLibrary& library, int32_t code, char* buffer, int32_t bufferLength) {
  const char* text = rapiErrorText(code);
  if (*text != '\0') {
    size_t size = std::strlen(text) + 1;
    if (bufferLength < 0 || static_cast<size_t>(bufferLength) < size) return -13;
    std::memcpy(buffer, text, size);
    return 0;
  }
  std::string name = requestName(library, "GetErrorMsg");
  LegacyReply reply(
      sendRequest(name + "=" + LegacyTextCodec::encodeInt32(code) + LegacyTextCodec::encodeInt32(bufferLength)), name);
  if (!reply.readable()) return reply.result();
  int32_t status = reply.nextText(buffer, bufferLength);
  if (status == -5 || status == -2) return library.unreadableErrorTextGivesResult ? reply.result() : status;
  return status != 0 ? status : reply.result();
}
