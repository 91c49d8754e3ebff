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

// The error check after a set-up: an operating-system fault gives the fatal result, the restart
// advice and the abort result, two failures and one "9-0,"; no reboot. During a coupling
// measurement only the fatal result and one failure.
TEST_F(T630Module, AFatalErrorIsReportedWithoutReboot) {
  for (const int coupling : {0, 1}) {
    SCOPED_TRACE(coupling);
    prepare("");
    common->autoCouplingActive = coupling;
    common->Sv_Pfc = 0;
    common->failureCodes.clear();
    common->stopFlag = false;
    set.pushError("-310,\"QNX: process fault\"");
    vs results;
    gsm->GSM_gsmType("900", results);
    vs expected{"RESULT|FATAL ERROR !!!,,,,,FAIL"};
    if (coupling == 0) expected.push_back("RESULT|System Error - Test Aborted,,,,,FAIL");
    EXPECT_EQ(eventsOf("RESULT").size(), expected.size() + 1);  // the network's caption first
    for (const std::string& e : expected) EXPECT_TRUE(sawEvent(e)) << e;
    EXPECT_TRUE(sawEvent("TESTOVER"));
    EXPECT_EQ(common->Sv_Pfc, coupling == 0 ? 2 : 1);
    EXPECT_EQ(common->failureCodes, "9-0,");
    EXPECT_TRUE(common->stopFlag);
    EXPECT_EQ(results.back(), "SYST_ERROR," + common->resultPrefix + ",,! FATAL ERROR !");
    EXPECT_EQ(sentCount("REBoot") + sentCount("REStart") + sentCount("DEVIce:SYSTem:STATus?"), 0u);
    EXPECT_EQ(sentCount("*RST;*OPC?"), coupling == 0 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace couplinghost
