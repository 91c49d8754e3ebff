#include "fake_transport.h"

#include "RunHooks.h"

namespace drivertest {

FakeTime::FakeTime() {
  now = 100000;
  sleeps.clear();
  runhooks::setClock(&FakeTime::clock);
  runhooks::setSleeper(&FakeTime::sleep);
}

FakeTime::~FakeTime() {
  runhooks::setClock(nullptr);
  runhooks::setSleeper(nullptr);
}

}  // namespace drivertest
