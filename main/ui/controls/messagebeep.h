#pragma once
#include <functional>

namespace controls {

// The exclamation beep with which a control refuses input. Tests install a hook to count beeps
// (the offscreen platform has no sound); the previous hook is returned.
void exclamationBeep();
std::function<void()> setBeepHook(std::function<void()> hook);

}  // namespace controls
