#include "platform/com/callcancel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace com {
namespace {

struct CallState {
  bool cancelled = false;
  std::vector<const std::function<void()>*> hooks;
};

std::mutex g_lock;
std::condition_variable g_cancelled;
std::unordered_map<std::thread::id, CallState*> g_calls;
thread_local CallState* t_call = nullptr;

}  // namespace

CancellableCall::CancellableCall() {
  std::lock_guard<std::mutex> guard(g_lock);
  t_call = new CallState;
  g_calls[std::this_thread::get_id()] = t_call;
}

CancellableCall::~CancellableCall() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_calls.erase(std::this_thread::get_id());
  delete t_call;
  t_call = nullptr;
}

bool cancelCall(std::thread::id thread) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    const auto found = g_calls.find(thread);
    if (found == g_calls.end()) return false;
    CallState& call = *found->second;
    call.cancelled = true;
    for (const std::function<void()>* hook : call.hooks) (*hook)();
  }
  g_cancelled.notify_all();
  return true;
}

bool callCancelled() {
  if (t_call == nullptr) return false;
  std::lock_guard<std::mutex> guard(g_lock);
  return t_call->cancelled;
}

void cancellablePause(int milliseconds) {
  if (milliseconds <= 0) return;
  if (t_call == nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  std::unique_lock<std::mutex> guard(g_lock);
  g_cancelled.wait_for(guard, std::chrono::milliseconds(milliseconds), [] { return t_call->cancelled; });
}

CancelHook::CancelHook(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {
  if (t_call == nullptr) return;
  std::lock_guard<std::mutex> guard(g_lock);
  if (t_call->cancelled) {
    onCancel_();
    return;
  }
  t_call->hooks.push_back(&onCancel_);
  registered_ = true;
}

CancelHook::~CancelHook() {
  if (!registered_) return;
  std::lock_guard<std::mutex> guard(g_lock);
  auto& hooks = t_call->hooks;
  hooks.erase(std::remove(hooks.begin(), hooks.end(), &onCancel_), hooks.end());
}

}  // namespace com
