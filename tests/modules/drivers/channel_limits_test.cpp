// The manufacturer's channel ranges from a channel file's text: read by the models that scan test
// channels (the band-prefix family, the external device), left alone by the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "MT610.h"
#include "MT660.h"
#include "MT680.h"
#include "fake_transport.h"

namespace drivertest {
namespace {

const char* const kChannelFile =
    "[Channels]\n"
    "LOW E-Channel_900=x,1,70,e,975,1000 \r\n"
    "MID E-Channel_900=x,30,90\n"
    "HIGH Channel_1900=x,512,600\n"
    "LOW Channel_850=x,128\n";

TEST(CrossModelChannelLimits, TheScanningModelsReadTheRanges) {
  FakeTime time;
  testsupport::LogCapture log;
  std::vector<std::unique_ptr<DriverCore>> modules;
  modules.push_back(std::make_unique<MT660>());
  modules.push_back(std::make_unique<MT680>());
  for (const auto& m : modules) {
    SCOPED_TRACE(m->getModuleName());
    std::fill(std::begin(m->scanChannelLimits), std::end(m->scanChannelLimits), -1.0);
    m->COMMON_ReadChannelLimits(kChannelFile);
    const double* l = m->scanChannelLimits;
    // 900 low: primary and extended pair; 900 mid: primary only.
    EXPECT_EQ(std::vector<double>(l, l + 6), (std::vector<double>{1, 70, 975, 1000, 30, 90}));
    EXPECT_EQ(l[28], 512);
    EXPECT_EQ(l[29], 600);
    // A key with too few fields and the keys the text lacks stay 0.
    EXPECT_EQ(l[12], 0);
    EXPECT_EQ(l[18], 0);
  }
}

TEST(CrossModelChannelLimits, OtherModelsReadNothing) {
  FakeTime time;
  testsupport::LogCapture log;
  MT610 m;
  m.scanChannelLimits[0] = 7;
  m.COMMON_ReadChannelLimits(kChannelFile);
  EXPECT_EQ(m.scanChannelLimits[0], 7);
  EXPECT_EQ(m.scanChannelLimits[1], 0);
}

}  // namespace
}  // namespace drivertest
