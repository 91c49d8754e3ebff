#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "cellcore.h"
#include "cellsignatures.h"
#include "cellwire.h"
#include "t790sim.h"

namespace celltest {

std::vector<std::string> logEntries();
// The entries from index `from` on that the exports write (the runtime's own entries left out).
std::vector<std::string> callEntries(size_t from);

// cellwire against a simulated T790 that answers every export with its signature's default reply. The
// test seam points cellwire's outgoing port at the simulator and lets it listen on a free port.
class CellTest : public ::testing::Test {
 protected:
  CellTest();
  ~CellTest() override;

  // cellwire_Initialise on the simulator; the test fails unless it gives 0. Returns the handle.
  int32_t connect();
  std::vector<t790sim::RecordedCall> callsFrom(size_t from) const;
  size_t callCount() const { return sim_.calls().size(); }
  uint16_t callbackPort(int32_t handle) const;
  const t790sim::SignatureTable& table() const { return t790sim::cellwire::signatures(); }

  t790sim::T790Server sim_;
  int32_t handle_ = 0;
};

}  // namespace celltest
