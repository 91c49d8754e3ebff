/*
 * Sounds the beep through one replaceable function held in a function-local static; while that
 * function is empty, the beep goes to QApplication.
 */
#include "controls/messagebeep.h"

#include <QApplication>
#include <utility>

namespace messagebeep {
std::function<void()>& hook() {
  static std::function<void()> installed;
  return installed;
}
}  // namespace messagebeep

namespace controls {

void exclamationBeep() {
  if (messagebeep::hook())
    messagebeep::hook()();
  else
    QApplication::beep();
}

std::function<void()> setBeepHook(std::function<void()> hook) {
  return std::exchange(messagebeep::hook(), std::move(hook));
}

}  // namespace controls
