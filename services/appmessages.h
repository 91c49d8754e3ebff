#pragma once
#include <functional>
#include <string>

// Message boxes of the application services (archive helper, result folder moves) go through one
// hook that the window layer installs; without it the texts are only logged (logger "Menue").
enum class AppMessageKind { Plain, Information, Warning, Error };

using AppMessageHook = std::function<void(const std::string& text, AppMessageKind kind)>;

// Installs the hook (an empty function removes it) and returns the previous one.
AppMessageHook setAppMessageHook(AppMessageHook hook);

// Shows text as a box of the given kind (through the hook) and logs it.
void ShowAppMessage(const std::string& text, AppMessageKind kind);
