// The limit, channel, option, firmware and program-start commands as the main program runs them:
// the T610 plug-in loaded through ModHub from a staged program folder, over TCP to the simulated
// test set, whose record of received lines is compared with the expected commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "CommonTechnology.h"
#include "ModHub.h"
#include "RunHooks.h"
#include "fixture_files.h"
#include "scpisim.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

struct CommandsPage {
  vs shown;
  void onResult(std::string line) { shown.push_back("RESULT " + line); }
  void onContinue(std::string text) { shown.push_back("CONTINUE " + text); }
  void onChannel(std::string path) { shown.push_back("CHANNEL " + path); }
};

struct NoSleep {
  static void sleep(int) {}
};

struct StagedCommands : ::testing::Test {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ProgramFolderScope> scope;
  std::unique_ptr<ModHub> hub;
  CommonTechnology* common = nullptr;
  CommandsPage page;

  StagedCommands() {
    fixtures::stageSimulatorFolder(dir, server.port(), {MT610_PLUGIN}, {TCPLINK_PLUGIN});
    scope = std::make_unique<testsupport::ProgramFolderScope>(dir.path());
    runhooks::setSleeper(&NoSleep::sleep);
    hub = std::make_unique<ModHub>();
    ProductModule* product = hub->getProductReference("T610");
    if (product == nullptr || !product->selectTransport("TCP") || !product->selectTechnology("COMMON")) return;
    common = static_cast<CommonTechnology*>(product->getModuleReference());
    common->hook_SENDRESULTEVENT(&page, &CommandsPage::onResult);
    common->hook_CONTINUEEVENT(&page, &CommandsPage::onContinue);
    common->hook_SETCHANNELEVENT(&page, &CommandsPage::onChannel);
  }
  ~StagedCommands() override {
    if (common != nullptr) {
      common->unhook_SENDRESULTEVENT(&page, &CommandsPage::onResult);
      common->unhook_CONTINUEEVENT(&page, &CommandsPage::onContinue);
      common->unhook_SETCHANNELEVENT(&page, &CommandsPage::onChannel);
    }
    runhooks::setSleeper(nullptr);
  }
};

TEST_F(StagedCommands, OptionCheckAndFirmwareVersion) {
  ASSERT_NE(common, nullptr);
  common->svCheckOption();
  EXPECT_EQ(set.commands(), (vs{"*IDN?", "*OPT?"}));
  EXPECT_EQ(common->instrumentModel, " T610");
  EXPECT_EQ(common->firmwareVersionText, " 10.2.1");
  EXPECT_EQ(common->equip, "DORNWEL T610, SN: 100123, FW: 10.2.1");
  EXPECT_TRUE(common->runFlags[CommonTechnology::kOptionsRead]);
  for (int flag : {common->sv_option_gsm, common->sv_option_gprs, common->sv_option_edge, common->sv_option_cdma,
                   common->sv_option_hscsd, common->sv_option_wcdma, common->sv_option_hsdpa, common->sv_option_evdo,
                   common->sv_option_bluetooth, common->sv_option_acpm, common->Sv_option_audio,
                   common->sv_option_codec_basic, common->sv_option_codec_ext, common->sv_option_ms_pow_supply,
                   common->sv_option_tcp_ip, common->sv_option_tdscdma})
    EXPECT_EQ(flag, 1);

  // The test set's own version passes; a later build does not.
  common->COMMON_checkVersion({"9.5", "10.2.1"});
  EXPECT_TRUE(page.shown.empty());
  EXPECT_FALSE(common->stopFlag);
  common->COMMON_checkVersion({"9.5", "10.2.5"});
  ASSERT_EQ(page.shown.size(), 2u);
  EXPECT_EQ(page.shown[1], "RESULT Firmware Check,,,,,FAIL");
  EXPECT_TRUE(common->stopFlag);
  EXPECT_EQ(set.commands().size(), 2u);  // the version check asks nothing
}

TEST_F(StagedCommands, ProgramStartClearsTheErrorQueue) {
  ASSERT_NE(common, nullptr);
  fixtures::writeLimitFile(dir.path(), "limit.lim", {"[GSM]", "Phase Error RMS=-5,5,deg"});
  common->Sv_option_audio = 1;
  set.pushError("-222,\"Data out of range\"");
  set.pushError("-113,\"Undefined header\"");
  common->InitProgram();
  EXPECT_EQ(set.commands(), (vs{":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF",
                                ":AFGenerator:OUTPut AF", ":FORM:RES 2", "SYSTem:ERRor:COUNt?", "SYSTem:ERRor:NEXt?",
                                "SYSTem:ERRor:NEXt?"}));
  EXPECT_EQ(set.receive("SYSTem:ERRor:COUNt?"), std::optional<std::string>("0"));
  EXPECT_DOUBLE_EQ(common->Li_ph_rms_L, -5.0);
  EXPECT_DOUBLE_EQ(common->Li_ph_rms_H, 5.0);
  EXPECT_EQ(common->Imei, "xxxxxxxxxxxxxxx");
  EXPECT_TRUE(page.shown.empty());

  // Without the audio option only the result format is set.
  set.clearCommands();
  common->Sv_option_audio = 0;
  common->InitProgram();
  EXPECT_EQ(set.commands(), (vs{":FORM:RES 2", "SYSTem:ERRor:COUNt?"}));
}

TEST_F(StagedCommands, LimitAndChannelStepsSendNothing) {
  ASSERT_NE(common, nullptr);
  fixtures::writeLimitFile(dir.path(), "gsm.lim", {"Phase Error Peak=-20,20,deg"});
  fixtures::writeChannelFile(dir.path(), "std.tcf", {"[GSM]"});
  common->COMMON_limit("gsm.lim");
  common->COMMON_channel("std.tcf");
  EXPECT_DOUBLE_EQ(common->Li_ph_peak_H, 20.0);
  EXPECT_EQ(page.shown, (vs{"RESULT Used limit file: gsm.lim", "RESULT Used channel file: std.tcf",
                            "CHANNEL " + dir.path().string() + "/Data\\channels\\std.tcf"}));
  EXPECT_TRUE(set.commands().empty());
}

TEST_F(StagedCommands, CalibrationDate) {
  ASSERT_NE(common, nullptr);
  set.setAnswer("DEVI:SET:CALI:DATE?", "\"15032009\"");
  SYSTEMTIME date = common->COMMON_CalibrationAsk();
  EXPECT_EQ(set.commands(), vs{"DEVI:SET:CALI:DATE?"});
  EXPECT_EQ(date.wYear, 2009);
  EXPECT_EQ(date.wMonth, 3);
  EXPECT_EQ(date.wDay, 15);
}

}  // namespace
