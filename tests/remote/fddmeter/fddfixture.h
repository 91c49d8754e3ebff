#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fddcore.h"
#include "fddsignatures.h"
#include "t790sim.h"

namespace fddtest {

// The entries of the library's client log (in the process's working folder), each after its head.
std::vector<std::string> logEntries();

// fddmeter against a simulated T790 that answers every export with its signature's default reply.
// The test seam points fddmeter's outgoing port at the simulator.
class FddTest : public ::testing::Test {
 protected:
  FddTest();
  ~FddTest() override;

  // fddmeter_Initialise on the simulator; the test fails unless it gives 0.
  void connect();
  // A measurement object from fddmeter_CreateObject (remote id 7).
  FddObjectRecord* object();
  // The calls the simulator recorded from index `from` on, after waiting for them.
  std::vector<t790sim::RecordedCall> callsFrom(size_t from) const;
  size_t callCount() const { return sim_.calls().size(); }

  t790sim::T790Server sim_;
  bool connected_ = false;
  // fddmeter_Initialise calls that connected in this process: the handle of the latest.
  static int connectionsMade;
};

}  // namespace fddtest
