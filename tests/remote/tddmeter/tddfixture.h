#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "t790sim.h"
#include "tddmeter.h"
#include "textpeer.h"

namespace tddtest {

// tddmeter against a simulated T790 without handshake that answers every export from its table. The
// port map sends the requests to the simulator and puts the callback server on a free port.
class TddTest : public ::testing::Test {
 protected:
  TddTest();
  ~TddTest() override;

  // tddmeter_Initialise(127, 0, 0, 1); the test fails unless it gives 0.
  void connect();
  // The port the library's callback server listens on (0 when it has none).
  static uint16_t callbackPort();
  // The raw requests the simulator recorded from index `from` on.
  std::vector<std::string> requestsFrom(size_t from) const;
  size_t requestCount() const { return sim_.calls().size(); }
  // Scripts the reply text of one function as it stands.
  void answer(const std::string& name, const std::string& replyText);

  texttest::TraceCapture trace_;
  t790sim::T790Server sim_;
  bool connected_ = false;
};

}  // namespace tddtest
