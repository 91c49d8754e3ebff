// The fixture of the EV-DO routine tests: the module on a recording transport, the commands and
// queries it sent, and the events it raised.
#pragma once

#include <string>
#include <vector>

#include "event_log.h"
#include "fake_transport.h"

namespace evdotest {

class EvdoRoutineTest : public drivertest::ModuleTest {
 protected:
  using vs = std::vector<std::string>;
  vs commands() const {
    vs out;
    for (const std::string& e : fake.log)
      if (e.rfind("CMD ", 0) == 0) out.push_back(e.substr(4));
    return out;
  }
  vs asked() const {
    vs out;
    for (const std::string& e : fake.log)
      if (e.rfind("ASK ", 0) == 0) out.push_back(e.substr(4));
    return out;
  }
  drivertest::HookedEventLog events{m};
  vs results;
};

}  // namespace evdotest
