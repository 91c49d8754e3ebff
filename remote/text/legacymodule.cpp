#include "legacymodule.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "legacytextclient.h"
#include "legacytextcodec.h"
#include "legacytrace.h"

namespace {

// The library's callback server and its thread. At unload the server is stopped and its thread
// waited for, so no thread outlives the library's code.
struct CallbackModule {
  std::mutex mutex;
  std::unique_ptr<LegacyCallbackServer> server;
  std::thread thread;

  ~CallbackModule() { stopLocked(); }
  int stopLocked() {
    if (!server) return -1;
    int result = server->stop();
    if (thread.joinable()) thread.join();
    server.reset();
    return result;
  }
};

CallbackModule& callbackModule() {
  static CallbackModule module;
  return module;
}

// The request and reply texts of the calls on one thread: emptied after each call, they keep their
// room, so a call like an earlier one allocates nothing for them.
struct CallTexts {
  std::string request;
  std::string reply;

  void release() {
    // A bulk reply's megabytes are not kept for the small calls after it.
    constexpr size_t kKeptRoom = 64 * 1024;
    request.clear();
    reply.clear();
    if (request.capacity() > kKeptRoom) std::string().swap(request);
    if (reply.capacity() > kKeptRoom) std::string().swap(reply);
  }
};
thread_local CallTexts t_callTexts;
// Looked up once per call.
CallTexts& callTexts() { return t_callTexts; }

// The reply to the request in `texts` (sendRequest's rules) left in texts.reply.
void exchangeTexts(CallTexts& texts, LegacyThreadTrace& trace) {
  if (LegacyTextClient::instance()->exchangeText(texts.request, texts.reply, trace) != 0) {
    texts.reply.clear();
    return;
  }
  size_t nul = texts.reply.find('\0');
  if (nul != std::string::npos) texts.reply.resize(nul);
}

// Reads the out values in order from a readable reply: 0, or the first one's failure.
int32_t readOuts(LegacyReply& reply, std::initializer_list<LegacyOut> outs) {
  for (const LegacyOut& out : outs) {
    int32_t status = 0;
    switch (out.kind) {
      case LegacyOut::Int32:
        status = reply.next(static_cast<int32_t*>(out.target));
        break;
      case LegacyOut::Float:
        status = reply.next(static_cast<float*>(out.target));
        break;
      case LegacyOut::Double:
        status = reply.next(static_cast<double*>(out.target));
        break;
      case LegacyOut::Int32Array:
        status = reply.nextArray(static_cast<int32_t*>(out.target), out.capacity);
        break;
      case LegacyOut::FloatArray:
        status = reply.nextArray(static_cast<float*>(out.target), out.capacity);
        break;
      case LegacyOut::DoubleArray:
        status = reply.nextArray(static_cast<double*>(out.target), out.capacity);
        break;
      case LegacyOut::Text:
        status = reply.nextText(static_cast<char*>(out.target), out.capacity);
        break;
    }
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

std::string sendRequest(std::string request) {
  if (request.empty()) return {};
  std::string reply;
  if (LegacyTextClient::instance()->exchange(std::move(request), reply) != 0) return {};
  size_t nul = reply.find('\0');
  if (nul != std::string::npos) reply.resize(nul);
  return reply;
}

int callbackServerThread(LegacyCallbackServer* server) { return server ? server->run() : 1; }

int startCallbackServer(int port, LegacyMessageHandler handler) {
  CallbackModule& module = callbackModule();
  std::lock_guard<std::mutex> lock(module.mutex);
  if (LegacyCallbackServer::running()) return 0;
  // A server whose loop has ended (its port was taken) is replaced.
  module.stopLocked();
  auto server = std::make_unique<LegacyCallbackServer>(port);
  // The handler is in place before the first peer can be accepted.
  LegacyCallbackServer::setHandler(handler);
  try {
    module.thread = std::thread(callbackServerThread, server.get());
  } catch (const std::system_error& error) {
    LegacyCallbackServer::setHandler(nullptr);
    return error.code().value();
  }
  module.server = std::move(server);
  return 0;
}

int stopCallbackServer() {
  CallbackModule& module = callbackModule();
  std::lock_guard<std::mutex> lock(module.mutex);
  return module.stopLocked();
}

LegacyCallbackServer* moduleCallbackServer() {
  CallbackModule& module = callbackModule();
  std::lock_guard<std::mutex> lock(module.mutex);
  return module.server.get();
}

int32_t legacyCall(const char* name, const std::string& groups, std::initializer_list<LegacyOut> outs) {
  // The call's trace lines, from the request to the last out value, go to the console together.
  LegacyTraceBatch trace;
  CallTexts& texts = callTexts();
  const std::string_view wireName(name);
  texts.request.append(wireName).append(1, '=').append(groups);
  exchangeTexts(texts, trace.lines());
  int32_t result = 0;
  {
    LegacyReply reply(LegacyReply::Borrowed{}, texts.reply, wireName, trace.lines());
    result = reply.readable() ? readOuts(reply, outs) : 0;
    if (result == 0) result = reply.result();
  }
  texts.release();
  return result;
}
