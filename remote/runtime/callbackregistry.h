#pragma once
// What a library that answers the instrument's calls back needs: the handlers registered under the
// callers' keys, the table of the calls it answers, and the callback ids of the keys.
#include <QString>
#include <functional>
#include <map>
#include <mutex>

#include "rapistream.h"

// The handlers of one handler signature by the caller's key. Installations write it on the callers'
// threads while dispatches read it on the incoming threads, so every access is guarded.
template <class Handler>
class CallbackRegistry {
 public:
  // Stores the handler under the key, replacing the one stored there.
  void set(int key, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[key] = handler;
  }
  // The handler stored under the key; null when there is none.
  Handler find(int key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = handlers_.find(key);
    return found == handlers_.end() ? nullptr : found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, Handler> handlers_;
};

// One call the instrument makes into the library: its name and the dispatcher that reads the call's
// values, calls the handler and writes the reply.
struct CallbackDispatchEntry {
  const char* name;
  void (*dispatch)(RapiStreamBase& stream);
};

// Runs the dispatcher of the first entry whose name equals `name` exactly; the table ends with an
// entry whose name is null. A name that matches none throws -8.
void dispatchIncomingCall(const CallbackDispatchEntry* table, const QString& name, RapiStreamBase& stream);

// The incoming-call handler of a connection whose calls are answered from a dispatch table.
class DispatchTableHandler : public IncomingCallHandler {
 public:
  explicit DispatchTableHandler(const CallbackDispatchEntry* table) : table_(table) {}
  void handleCall(const QString& functionName, RapiStreamPtr stream) override;

 private:
  const CallbackDispatchEntry* table_;
};

// The library's callback id of a caller's key (the key in the low 32 bits, 0 above): 1001, 1002, ... in
// the order keys are first seen, process-wide.
int callbackIdOf(int key);
// The key of an id; an id that was never given out throws -15.
int callbackKeyOf(int id);

// The marshalling of an installation export: the key's id, then `store` registers the handler, then
// the id once more. The function pointer and the key never leave the process.
std::function<void(RapiStreamBase&)> installationArguments(int key, std::function<void()> store);
