// The shared CDMA routines on a model of their own, built on the driver core without the T610
// family: the control-channel set-up reaches the model's network and control-channel routines, the
// parameter rejection writes through the model's results buffer, and a profile can keep the
// results buffer on whatever the run's switch holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CdmaCommon.h"
#include "DriverCore.h"
#include "event_log.h"

namespace {

using vs = std::vector<std::string>;

const char* const kTechnologies[] = {"CDMA"};
const char* const kTransports[] = {"USB/RS232"};
const CdmaBandRow kBands[] = {{"US800", 1, "US 800", "16", "RXUS800", "TXUS800"}};

ProductProfile stubProfile(bool alwaysOn) {
  ProductProfile p{"STUB", "9.9", "STUB", "S-9", kTechnologies, kTransports, kBands};
  p.cdmaResultsBufferAlwaysOn = alwaysOn;
  return p;
}
const ProductProfile kSwitched = stubProfile(false);
const ProductProfile kAlwaysOn = stubProfile(true);

// A model with CDMA routines of its own: it records what the shared routines call.
class CdmaModel : public DriverCore {
 public:
  explicit CdmaModel(const ProductProfile& p) : DriverCore(p) {}
  vs calls;
  void evCdmaNet(vs& results) override {
    calls.push_back("net");
    results.push_back("net line");
  }
  void evCdmaCcch(std::string band, std::string channel, std::string sid, std::string level, std::string mcc,
                  std::string mnc, std::string nid, vs& results) override {
    calls.push_back("ccch " + band + "|" + channel + "|" + sid + "|" + level + "|" + mcc + "|" + mnc + "|" + nid);
    results.push_back("ccch line");
  }
  void evCdmaResultsBufferAdd(std::string name, std::string b, std::string c, std::string d, std::string e,
                              vs& results) override {
    calls.push_back("buffer " + name);
    cdma::evCdmaResultsBufferAdd(*this, name, b, c, d, e, results);
  }
};

int codeOf(const std::function<void()>& call, std::string* text) {
  try {
    call();
  } catch (ProductModuleException* e) {
    const int code = e->code;
    *text = e->text;
    delete e;
    return code;
  }
  return 0;
}

TEST(CdmaCommon, ControlChannelSetUpRunsTheModelsNetworkThenControlChannel) {
  CdmaModel m(kSwitched);
  cdma::evCdmaSetupCcch(m, "PRIMARY", "384", "", "-50.0", "", "DEF", "");
  EXPECT_EQ(m.calls, (vs{"net", "ccch PRIMARY|384|SAME|-50.0|SAME|DEF|SAME"}));

  // The core alone has neither routine: the set-up stops at the network, naming it.
  DriverCore core(kSwitched);
  std::string text;
  EXPECT_EQ(codeOf([&] { cdma::evCdmaSetupCcch(core, "", "", "", "", "", "", ""); }, &text), 10101);
  EXPECT_EQ(text, "evCdmaNet has no routine in the STUB module");
  vs results;
  EXPECT_EQ(codeOf([&] { core.evCdmaCcch("US800", "384", "1", "-50", "310", "0", "1", results); }, &text), 10101);
  EXPECT_EQ(text, "evCdmaCcch has no routine in the STUB module");
}

TEST(CdmaCommon, RejectedParameterStopsTheRunThroughTheModelsResultsBuffer) {
  CdmaModel m(kSwitched);
  cdma::resultsBufferSwitch(m) = 1;
  cdma::record(m, cdma::kTrafficBand) = "US800";
  drivertest::EventLog events;
  events.hookAll(m);
  vs results;
  const int failures = m.Sv_Pfc;
  cdma::rejectCdmaParameter(m, "strSID", "99999", "ILLEGAL SID", ",,FAIL", "ILLEGAL SID", results);
  events.unhookAll(m);

  EXPECT_EQ(m.calls, (vs{"buffer BAD_PARAM"}));
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT ILLEGAL SID,,,99999,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, failures + 1);
  // The line carries the record with the rejected parameter's name and value in entries 15 and 16.
  std::string expected = "CDMA_BAD_PARAM,";
  for (int entry = 2; entry <= 42; ++entry)
    expected += std::string(entry == 3 ? "US800" : entry == 15 ? "strSID" : entry == 16 ? "99999" : "") + ",";
  expected += "*,,,";
  EXPECT_EQ(results, (vs{expected}));
}

TEST(CdmaCommon, ResultsBufferFollowsTheRunSwitchUnlessTheProfileKeepsItOn) {
  struct Case {
    const ProductProfile* profile;
    int runSwitch;
    bool added;
  };
  const Case cases[] = {
      {&kSwitched, 1, true}, {&kSwitched, 0, false}, {&kSwitched, 2, false},
      {&kAlwaysOn, 1, true}, {&kAlwaysOn, 0, true},
  };
  for (const Case& c : cases) {
    DriverCore m(*c.profile);
    cdma::resultsBufferSwitch(m) = c.runSwitch;
    vs results;
    cdma::evCdmaResultsBufferAdd(m, "CDMA_POWer", " ", "-12.50", "-20", "23", results);
    const std::string line = "CDMA_POWer," + std::string(41, ',') + " ,-20,23,-12.50";
    EXPECT_EQ(results, c.added ? vs{line} : vs{}) << c.profile->cdmaResultsBufferAlwaysOn << " " << c.runSwitch;
  }
}

}  // namespace
