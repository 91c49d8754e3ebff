// The T630's module operations through the coupling host: the T630 plug-in loaded through ModHub,
// the simulated T630 behind the TCP transport, the events recorded.
#include <gtest/gtest.h>

#include <algorithm>

#include "coupling_host.h"

namespace couplinghost {
namespace {

class T630Module : public CouplingHost {
 protected:
  T630Module() : CouplingHost({MT630_PLUGIN}, "T630", "T630") {}
  long at(const std::string& event) const {
    auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : static_cast<long>(it - events.begin());
  }
};

// The refused TD-SCDMA coupling operations only tell the operator, and need no transport.
TEST_F(T630Module, TdscdmaCouplingIsRefusedWithoutInstrumentTraffic) {
  ASSERT_NE(tdscdma, nullptr);
  EXPECT_EQ(cdma, nullptr);
  prepare("TDSCDMA34");
  ASSERT_TRUE(product->selectTransport("NULL"));
  std::string text = "unchanged";
  tdscdma->CPL_TDSCDMA_measTdscdma(text);
  EXPECT_EQ(text, "xT630");
  EXPECT_FALSE(tdscdma->CPL_TDSCDMA_positionFinder("TDSCDMA34"));
  vs results{"kept"};
  tdscdma->TDSCDMA_Sem("10055", results);
  EXPECT_EQ(results, vs{"kept"});
  EXPECT_EQ(events, (vs{"CONTINUE|TDSCDMA CPL_Wizard not supported with this Hardware",
                        "CONTINUE|TDSCDMA Position Finder not Supported with this Hardware\n"}));
  EXPECT_TRUE(set.commands().empty());
}

}  // namespace
}  // namespace couplinghost
