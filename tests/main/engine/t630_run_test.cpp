// Runs on a station whose test set is a T630: the T630 plug-in and the TCP transport loaded through
// ModHub, the simulated T630 behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ModHub.h"
#include "ProductModule.h"
#include "TechnologyInterfaces.h"
#include "station_run.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class T630Run : public StationRun {
 protected:
  T630Run() : StationRun({MT630_PLUGIN}, "T630", "T630") {}
  CommonTechnology& common() {
    run.currentProduct->selectTechnology("COMMON");
    return *static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }
  bool shown(const std::string& item) const {
    const vs items = display.rowItems();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
};

TEST_F(T630Run, TheRegistryListsTheT630AndItOffersNoCdmaEvdoOrAmps) {
  ModHub hub;
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T630"}));
  ProductModule* t630 = hub.getProductReference("T630");
  ASSERT_NE(t630, nullptr);
  EXPECT_EQ(t630->getModuleName(), "T630");
  EXPECT_EQ(t630->getModuleVersion(), "0.1");
  for (const char* name : {"COMMON", "PRODUCTMODULE", "GSM", "GPRS", "EDGE", "WCDMA", "TDSCDMA"})
    EXPECT_TRUE(t630->supportsTechnology(name)) << name;
  for (const char* name : {"CDMA", "EVDO", "AMPS", "gsm", "TETRA"}) {
    EXPECT_FALSE(t630->supportsTechnology(name)) << name;
    t630->selectTechnology(name);
    EXPECT_EQ(t630->getModuleReference(), nullptr) << name;
  }
}

// CDMA is no technology of the T630: its words get the not-supported box; OK lets the run go on.
TEST_F(T630Run, CdmaWordsAreNotSupported) {
  op.expect({"okcancel", "The command CDMA_NETWORK isn't supported by T630!", 1});
  runScript({"CDMA_NETWORK,US800", "FIXTEXT,After"});
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// An answer holding "-nan" is logged and read as the invalid reading "-9999" on the T630; the T610
// passes it on as it came.
class NanAnswer : public StationRun, public ::testing::WithParamInterface<std::array<const char*, 3>> {
 protected:
  NanAnswer()
      : StationRun({std::string(GetParam()[0]) == "T630" ? MT630_PLUGIN : MT610_PLUGIN}, GetParam()[0], GetParam()[0]) {
  }
};

TEST_P(NanAnswer, IsLoggedAsTheModelReadsIt) {
  set.setAnswer(":CALC:MAV?", "12.5,-nan");
  testsupport::LogCapture log;
  runScript({"SCPI_ASK,:CALC:MAV?"});
  const vs messages = log.messages(GetParam()[0], "INFO");
  auto logged = [&](const std::string& tail) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
      return m.size() >= tail.size() && m.compare(m.size() - tail.size(), tail.size(), tail) == 0;
    });
  };
  EXPECT_TRUE(logged(GetParam()[1]));
  EXPECT_FALSE(logged(GetParam()[2]));
}

INSTANTIATE_TEST_SUITE_P(Models, NanAnswer,
                         ::testing::Values(std::array<const char*, 3>{"T630", "|SCPI>>| -9999", "|SCPI>>| 12.5,-nan"},
                                           std::array<const char*, 3>{"T610", "|SCPI>>| 12.5,-nan", "|SCPI>>| -9999"}),
                         [](const auto& info) { return std::string(info.param[0]); });

}  // namespace
}  // namespace enginetest
