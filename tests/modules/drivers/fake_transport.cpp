/*
 * Swaps the run clock and sleeper for fakes while a FakeTime exists, and turns a thrown
 * BasicException pointer into its code, deleting the exception.
 */
#include "fake_transport.h"

#include "RunHooks.h"

namespace drivertest {

FakeTime::FakeTime() {
  // The state is static, so it must be reset for each test.
  now = 100000;
  sleeps.clear();
  runhooks::setClock(&FakeTime::clock);
  runhooks::setSleeper(&FakeTime::sleep);
}

FakeTime::~FakeTime() {
  runhooks::setClock(nullptr);
  runhooks::setSleeper(nullptr);
}

int codeOf(const std::function<void()>& call, std::string* text) {
  try {
    call();
  } catch (BasicException* e) {
    int code = e->code;
    if (text != nullptr) *text = e->text;
    delete e;
    return code;
  }
  return 0;
}

}  // namespace drivertest
