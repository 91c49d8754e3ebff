#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "rrccore.h"
#include "rrcsignatures.h"
#include "t790sim.h"

namespace rrctest {

// The entries of the library's client log (in the process's working folder), each after its head.
std::vector<std::string> logEntries();
// The entries from index `from` on that the exports write (the runtime's own entries left out).
std::vector<std::string> callEntries(size_t from);

// rrcwire against a simulated T790 that answers every export with its signature's default reply. The
// test seam points rrcwire's outgoing port at the simulator and lets it listen on a free port.
class RrcTest : public ::testing::Test {
 protected:
  RrcTest();
  ~RrcTest() override;

  // rrcwire_Initialise on the simulator; the test fails unless it gives 0. Returns the handle.
  int32_t connect();
  // The calls the simulator recorded from index `from` on.
  std::vector<t790sim::RecordedCall> callsFrom(size_t from) const;
  size_t callCount() const { return sim_.calls().size(); }
  void setWaitScale(double scale);
  // The port on which the handle's connection takes the instrument's calls back.
  uint16_t callbackPort(int32_t handle) const;

  t790sim::T790Server sim_;
  int32_t handle_ = 0;
  // Handles issued in this process so far (rrcwire numbers them 1, 2, ... per process).
  static int handlesIssued;
};

}  // namespace rrctest
