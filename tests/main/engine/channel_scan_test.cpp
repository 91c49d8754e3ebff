// The GSM test-channel scan as the engine runs it: the module's calls in their order with the
// events hooked around the scan, and the channels the module settled on written back without
// decimals.
#include <gtest/gtest.h>

#include <numeric>

#include "ChannelScanView.h"
#include "basicinterpreter.h"
#include "engine_fixture.h"
#include "filehelpers.h"
#include "scrambler.h"

namespace enginetest {
namespace {

struct ScanViewRecord : ChannelScanView {
  std::vector<std::string> calls;
  void SetProgress(int percent) override { calls.push_back("progress " + std::to_string(percent)); }
  void ScanFinished() override { calls.push_back("finished"); }
  void ScanFailed() override { calls.push_back("failed"); }
};

const std::vector<std::string> kScanChannelLines = {
    "LOW Channel_850=128,128,251,",    "MID Channel_850=190,128,251,",    "HIGH Channel_850=251,128,251,",
    "LOW E-Channel_900=975,975,124,",  "MID E-Channel_900=37,975,124,",   "HIGH E-Channel_900=124,975,124,",
    "LOW Channel_1800=512,512,885,",   "MID Channel_1800=698,512,885,",   "HIGH Channel_1800=885,512,885,",
    "LOW Channel_1900=512,512,810,",   "MID Channel_1900=661,512,810,",   "HIGH Channel_1900=810,512,810,",
};

class ChannelScanRun : public EngineTest {
 protected:
  ChannelScanRun() {
    writeDeviceSettings(dir, "T610", "TCP");
    common.onCall = [this](const std::string& call) {
      if (call.rfind("COMMON_ChScan|", 0) != 0) return;
      const std::vector<int> slots = recordsPerSlot(common);
      hookedDuringScan = std::accumulate(slots.begin(), slots.end(), 0) > 0;
      // What the module settled on: fractions that "%.0f" rounds.
      common.Gsm850LowChannel = 129.4, common.Gsm850MidChannel = 189.6, common.Gsm850HighChannel = 250;
      common.EGsm900LowChannel = 1.2, common.EGsm900MidChannel = 38, common.EGsm900HighChannel = 123.7;
      common.Gsm1800LowChannel = 513, common.Gsm1800MidChannel = 700.49, common.Gsm1800HighChannel = 884;
      common.Gsm1900LowChannel = 514, common.Gsm1900MidChannel = 662, common.Gsm1900HighChannel = 809.9;
    };
  }
  // A channel set as the station keeps it: scrambled line by line.
  void writeChannelSet(const std::string& relative, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += descrambleText(line, kDefaultDataFileKey) + "\r\n";
    dir.write(relative, bytes);
  }
  std::string channelSetText(const std::string& relative) const {
    std::string stored;
    EXPECT_TRUE(ReadTextFile((dir.path() / relative).string(), stored));
    return descrambleTextLines(stored);
  }
  // The scan's calls among the module's operations, in order.
  std::vector<std::string> scanCalls() const {
    std::vector<std::string> out;
    for (const std::string& call : common.calls) {
      const std::string name = call.substr(0, call.find('|'));
      if (name == "COMMON_ReadChannelLimits" || name == "COMMON_ChScan" || name == "svReset" ||
          name == "disconnectTransport")
        out.push_back(name == "COMMON_ReadChannelLimits" ? name : call);
    }
    return out;
  }

  ScanViewRecord view;
  bool hookedDuringScan = false;
};

TEST_F(ChannelScanRun, TheDefaultSetIsScannedInOrderAndSaveWritesTheTwelveChannels) {
  std::vector<std::string> config = basicConfig();
  config.insert(config.end(), kScanChannelLines.begin(), kScanChannelLines.end());
  writeConfig(dir, config);
  connect();
  ASSERT_NE(run.currentTransport, nullptr);

  run.RunChannelScan(",900,1800,DEFAULT", view);

  const std::vector<std::string> order = {"COMMON_ReadChannelLimits", "COMMON_ChScan|,900,1800,DEFAULT", "svReset",
                                          "disconnectTransport"};
  EXPECT_EQ(scanCalls(), order);
  // The limits come from config.ini, unscrambled.
  const std::vector<std::string> limits = common.callsOf("COMMON_ReadChannelLimits|");
  ASSERT_EQ(limits.size(), 1u);
  EXPECT_NE(limits[0].find("MID E-Channel_900=37,975,124,"), std::string::npos);
  EXPECT_TRUE(hookedDuringScan);
  const std::vector<int> slots = recordsPerSlot(common);
  EXPECT_EQ(std::accumulate(slots.begin(), slots.end(), 0), 0);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"progress 100", "finished"}));
  EXPECT_EQ(g_scriptRunState, 3);
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_TRUE(op.icons.empty());

  run.SaveScannedChannels("DEFAULT");
  const std::string saved = channelSetText("Data/Init/config.ini");
  const char* expected[] = {
      "LOW Channel_850=129,128,251,",   "MID Channel_850=190,128,251,",   "HIGH Channel_850=250,128,251,",
      "LOW E-Channel_900=1,975,124,",   "MID E-Channel_900=38,975,124,",  "HIGH E-Channel_900=124,975,124,",
      "LOW Channel_1800=513,512,885,",  "MID Channel_1800=700,512,885,",  "HIGH Channel_1800=884,512,885,",
      "LOW Channel_1900=514,512,810,",  "MID Channel_1900=662,512,810,",  "HIGH Channel_1900=810,512,810,",
  };
  for (const char* line : expected) EXPECT_NE(saved.find(std::string(line) + "\n"), std::string::npos) << line;
  EXPECT_NE(saved.find("Result Folder Path$=.\\Results\\\n"), std::string::npos);
}

TEST_F(ChannelScanRun, SavingIntoAChannelFileChangesOnlyTheKeysItHas) {
  std::vector<std::string> lines = {"[General]", "Comment=LOW Channel_850 is not used here"};
  lines.insert(lines.end(), kScanChannelLines.begin() + 1, kScanChannelLines.end());
  lines.push_back("TCH Level=-85,");
  writeChannelSet("Data/channels/Site A", lines);
  connect();

  run.RunChannelScan(",850,1900,Site A", view);
  const std::vector<std::string> limits = common.callsOf("COMMON_ReadChannelLimits|");
  ASSERT_EQ(limits.size(), 1u);
  EXPECT_NE(limits[0].find("TCH Level=-85,"), std::string::npos);
  run.SaveScannedChannels("Site A");

  std::string expected = "[General]\nComment=LOW Channel_850 is not used here\n";
  const char* values[] = {"190", "250", "1", "38", "124", "513", "700", "884", "514", "662", "810"};
  for (size_t k = 1; k < kScanChannelLines.size(); ++k) {
    const std::string& line = kScanChannelLines[k];
    const size_t eq = line.find('=');
    expected += line.substr(0, eq + 1) + values[k - 1] + line.substr(line.find(',', eq)) + "\n";
  }
  expected += "TCH Level=-85,\n";
  EXPECT_EQ(channelSetText("Data/channels/Site A"), expected);
}

}  // namespace
}  // namespace enginetest
