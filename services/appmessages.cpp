#include "appmessages.h"

#include <log4cxx/logger.h>

#include <mutex>

namespace {
std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
AppMessageHook& hookStorage() {
  static AppMessageHook hook;
  return hook;
}
}  // namespace

AppMessageHook setAppMessageHook(AppMessageHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex());
  AppMessageHook previous = std::move(hookStorage());
  hookStorage() = std::move(hook);
  return previous;
}

void ShowAppMessage(const std::string& text, AppMessageKind kind) {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  if (kind == AppMessageKind::Error)
    LOG4CXX_ERROR(logger, "Message box: " << text);
  else
    LOG4CXX_INFO(logger, "Message box: " << text);
  AppMessageHook hook;
  {
    std::lock_guard<std::mutex> lock(hookMutex());
    hook = hookStorage();
  }
  if (hook) hook(text, kind);
}
