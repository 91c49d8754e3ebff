// The run configuration: the field lookup, the general fields, the splitter losses and the LTE test
// channels, read from scrambled files in a temporary program folder.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "ConfigLookup.h"
#include "RunConfigFields.h"
#include "engine_fixture.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

const std::string kSign = "\xA7";

// Writes lines (each stored through the line scrambler) as a file of Data\Init.
void writeScrambled(const testsupport::TempDir& dir, const std::string& name, const std::string& text) {
  std::string bytes;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    bytes += descrambleText(text.substr(from, end - from), kDefaultDataFileKey) + "\r\n";
    from = end + 1;
  }
  dir.write("Data/Init/" + name, bytes);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class ConfigTest : public EngineTest {
 protected:
  ConfigTest() { attachProduct(); }
  void load(const std::string& text) {
    writeScrambled(dir, "config.ini", text);
    run.LoadConfigIni();
  }
  void apply(const std::vector<std::string>& lines) {
    load(joined({"[General]"}) + joined(lines));
    run.ApplyGeneralConfiguration();
  }
};

TEST(ConfigLookupTest, MatchesTheWholeFieldNameInFileOrder) {
  ConfigTable table;
  const std::vector<std::string> bodies = {
      "\nLTE LOW Channel Uplink_Bd1%=1922.5\nLOW Channel Uplink_Bd10%=10\nNo equals sign LOW Channel Uplink_Bd1\n",
      "\nLOW Channel Uplink_Bd1%=9612,1,2\nCoupler&=Cable,User Connection\nDup=first\nDup=second\nIMSI = 001\n"
      "Plain$= 7 \t\xE4x\nPassword$=a\t\xE4 b,rest\n",
      "\nOnlyLater=x\nDup=third\n"};
  struct Case {
    const char* key;
    bool second;
    std::string expected;
  } cases[] = {
      {"LOW Channel Uplink_Bd1", false, "9612"},
      {"LOW Channel Uplink_Bd1%", false, "9612"},
      {"LOW Channel Uplink_Bd1$", false, ""},  // another marker is another name
      {"LOW Channel Uplink_Bd10", false, "10"},
      {"LTE LOW Channel Uplink_Bd1", false, "1922.5"},
      {"Channel Uplink_Bd1", false, ""},
      {"Coupler", false, "Cable"},
      {"Coupler&", false, "Cable"},
      {"Dup", false, "first"},
      {"Dup", true, "second"},
      {"OnlyLater", false, "x"},
      {"OnlyLater", true, ""},
      {"IMSI", false, " 001"},           // written with a blank before "=": still the field
      {"Plain", false, " 7 x"},          // tab and umlaut dropped, blanks kept
      {"Password", false, "a\t\xE4 b"},  // every character kept, cut at the comma
      {"Missing", false, ""},
  };
  table.refreshed(bodies);
  for (const Case& c : cases) EXPECT_EQ(table.lookup(c.key, c.second), c.expected) << c.key;
  EXPECT_EQ(ConfigTable().refreshed({}).lookup("Coupler", false), "");

  // The parsed form follows the bodies when they change.
  EXPECT_EQ(table.refreshed({"\nCoupler&=User Connection\n"}).lookup("Coupler", false), "User Connection");
}

TEST(ConfigLookupTest, ParsesNameMarkerValueAndChoices) {
  ConfigTable table;
  table.refreshed({"\nStop Test After Fail&=Never,After 1st Fail\nCoupling Offset TDS33" + kSign + "=0.5\n"});
  ASSERT_EQ(table.fields().size(), 2u);
  const ConfigField& choice = table.fields()[0];
  EXPECT_EQ(choice.name, "Stop Test After Fail");
  EXPECT_EQ(choice.marker, '&');
  EXPECT_EQ(choice.value, "Never");
  EXPECT_EQ(choice.choices, "After 1st Fail");
  EXPECT_EQ(table.fields()[1].name, "Coupling Offset TDS33");
  EXPECT_EQ(table.fields()[1].marker, '\xA7');
}

TEST(ConfigLookupTest, NumberConversions) {
  struct Case {
    const char* text;
    double number;
    int integer;
  } cases[] = {
      {" 12.5dB", 12.5, 12}, {"-3e2x", -300, -3}, {"1e", 1, 1}, {"abc", 0, 0}, {"", 0, 0},
      {".5", 0.5, 0},        {"0x10", 0, 0},      {"+7", 7, 7}, {"- 4", 0, 0}, {"99999999999", 99999999999.0, INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.number) << c.text;
    EXPECT_EQ(leadingInteger(c.text), c.integer) << c.text;
  }
}

TEST_F(ConfigTest, EveryGeneralFieldOfTheFixtureReachesItsSetting) {
  const std::vector<std::string> keys = runconfig::generalConfigKeys();
  EXPECT_EQ(keys.size(), 173u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());

  load(testsupport::readFile(std::string(ENGINE_FIXTURES) + "/config/general.cfg"));
  for (const std::string& key : keys) EXPECT_NE(run.GetConfigField(false, key), "") << "fixture lacks " << key;

  common.Sv_Result_destination = 0x12345678;
  run.ApplyGeneralConfiguration();

  EXPECT_EQ(common.Sv_Result_destination, 0x5653);  // print 3, save 5, bits 8-15 kept, 16-31 cleared
  std::string program;
  GetAppDirectory(program);
  EXPECT_EQ(common.sv_hardDriveResultsPath, program + "Results\\");
  EXPECT_EQ(common.couplerType, "(C718SBC721XY)");
  EXPECT_EQ(common.shieldType, "C731");
  EXPECT_EQ(runconfig::readImeiMode(common), 2);
  EXPECT_EQ(common.couplingFactorSource, 1);
  EXPECT_EQ(common.bluetoothTestMode, 2);
  EXPECT_EQ(runconfig::wifiConnectivityTestEnabled(common), 1);
  EXPECT_EQ(runconfig::agpsTestEnabled(common), 1);
  EXPECT_EQ(run.state.akaMilenage, 1);
  EXPECT_EQ(run.state.lteAuthentication, 1);
  EXPECT_EQ(common.displayPhoneRecognition, 2);
  EXPECT_EQ(common.show_err, 3);
  EXPECT_EQ(run.state.stopOnFailMode, 2);
  EXPECT_EQ(common.MultiResult, 2);
  EXPECT_EQ(common.imeiCompareMode, 2);
  EXPECT_EQ(common.adminPassword, "pa\tss\xE4");

  const double gsm[4][6] = {{128, 190, 251, 160, 0.5, 0.25},
                            {975, 37, 124, 20, 1.5, 1.25},
                            {512, 698, 885, 700, 2.5, 2.25},
                            {513, 661, 810, 600, 3.5, 3.25}};
  const double* channels[4][4] = {
      {&common.Gsm850LowChannel, &common.Gsm850MidChannel, &common.Gsm850HighChannel, &common.Gsm850BcchChannel},
      {&common.EGsm900LowChannel, &common.EGsm900MidChannel, &common.EGsm900HighChannel, &common.EGsm900BcchChannel},
      {&common.Gsm1800LowChannel, &common.Gsm1800MidChannel, &common.Gsm1800HighChannel, &common.Gsm1800BcchChannel},
      {&common.Gsm1900LowChannel, &common.Gsm1900MidChannel, &common.Gsm1900HighChannel, &common.Gsm1900BcchChannel}};
  for (int b = 0; b < 4; ++b) {
    for (int level = 0; level < 4; ++level) EXPECT_EQ(*channels[b][level], gsm[b][level]) << b << "/" << level;
    EXPECT_EQ(common.couplingOffsets[2 * b], gsm[b][4]);  // RX
    EXPECT_EQ(common.couplingOffsets[2 * b + 1], gsm[b][5]);
  }

  const int separation[] = {950, 400, 225, 225, 225, 225, 225, 225, 475, 225};
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(common.WcdmaUlLowChannel[n], 1000 * n + 1) << n;
    EXPECT_EQ(common.WcdmaUlMidChannel[n], 1000 * n + 2) << n;
    EXPECT_EQ(common.WcdmaUlHighChannel[n], 1000 * n + 3) << n;
    EXPECT_EQ(common.WcdmaDlLowChannel[n], 1000 * n + 1 + separation[n - 1]) << n;
    EXPECT_EQ(common.WcdmaDlMidChannel[n], 1000 * n + 2 + separation[n - 1]) << n;
    EXPECT_EQ(common.WcdmaDlHighChannel[n], 1000 * n + 3 + separation[n - 1]) << n;
    EXPECT_EQ(common.couplingOffsets[8 + 2 * (n - 1)], n + 0.25) << n;  // uplink
    EXPECT_EQ(common.couplingOffsets[9 + 2 * (n - 1)], n + 0.75) << n;
  }

  for (int band : {33, 34, 35, 36, 37, 39}) {
    EXPECT_EQ(common.TdscdmaLowChannel[band - 32], 10 * band + 1) << band;
    EXPECT_EQ(common.TdscdmaMidChannel[band - 32], 10 * band + 2) << band;
    EXPECT_EQ(common.TdscdmaHighChannel[band - 32], 10 * band + 3) << band;
    EXPECT_DOUBLE_EQ(common.couplingOffsets[28 + band - 33], band / 10.0) << band;
  }

  // US800, USPCS, KPCS, NMT450, AWS, IMT2000: CDMA then EV-DO LOW, MID, HIGH.
  const double* cdma[6][6] = {
      {&common.EvUsCellularLowChannel, &common.EvUsCellularMidChannel, &common.EvUsCellularHighChannel,
       &common.EvEVDOUSCellularLowChannel, &common.EvEVDOUSCellularMidChannel, &common.EvEVDOUSCellularHighChannel},
      {&common.EvUspcsLowChannel, &common.EvUspcsMidChannel, &common.EvUspcsHighChannel, &common.EvEVDOUSPCSLowChannel,
       &common.EvEVDOUSPCSMidchannel, &common.EvEVDOUSPCSHighChannel},
      {&common.EvKoreanPcsLowChannel, &common.EvKoreanPcsMidChannel, &common.EvKoreanPcsHighChannel,
       &common.EvEVDOKoreanPCSLowChannel, &common.EvEVDOKoreanPCSMidChannel, &common.EvEVDOKoreanPCSHighChannel},
      {&common.Ev450LowChannel, &common.Ev450MidChannel, &common.Ev450HighChannel, &common.EvEVDO450LowChannel,
       &common.EvEVDO450MidChannel, &common.EvEVDO450HighChannel},
      {&common.EvAwsLowChannel, &common.EvAwsMidChannel, &common.EvAwsHighChannel, &common.EvEVDOAwsLowChannel,
       &common.EvEVDOAwsMidChannel, &common.EvEVDOAwsHighChannel},
      {&common.EvIMT2000LowChannel, &common.EvIMT2000MidChannel, &common.EvIMT2000HighChannel,
       &common.EvEVDOIMT2000LowChannel, &common.EvEVDOIMT2000MidChannel, &common.EvEVDOIMT2000HighChannel}};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(*cdma[i][j], 100 * i + j + 1) << i << "/" << j;
      EXPECT_EQ(*cdma[i][3 + j], 100 * i + j + 51) << i << "/" << j;
    }
    EXPECT_EQ(runconfig::cdmaTrafficChannel(common, i), 100 * i + 2) << i;
    EXPECT_EQ(runconfig::evdoTrafficChannel(common, i), 100 * i + 52) << i;
    EXPECT_EQ(common.cdmaCouplingOffsets[i], i + 0.5) << i;
  }

  EXPECT_EQ(runconfig::imsi(common), "001010123456789");
  EXPECT_EQ(runconfig::wcdmaKValue(common), "\"000102030405060708090A0B0C0D0E0F\"");
  EXPECT_EQ(run.state.lteKValue, "AABBCCDD");
  EXPECT_EQ(run.state.lteOpValue, "11223344");
  EXPECT_EQ(run.state.splitterType, "Box A");
  EXPECT_EQ(run.state.failLockMode, 3);
  EXPECT_EQ(run.state.failLockPercent, 25);
  EXPECT_EQ(run.state.failLockConsecutive, 4);
  EXPECT_EQ(common.GSM_FileNameFormat, 6);
  EXPECT_EQ(common.CDMA_FileNameFormat, 4);  // the CDMA line, though the GSM/WCDMA line names it too
  EXPECT_EQ(common.Hex_File_Name, 1);
  EXPECT_EQ(common.TETRA_FileNameFormat, 10);
  EXPECT_EQ(common.xmlPrint, 1);
  EXPECT_EQ(common.html, 1);
  EXPECT_EQ(common.srwPrint, 0);
  EXPECT_EQ(run.state.resultSmsMode, 0);
  EXPECT_EQ(common.channelFileId, 7);
  EXPECT_EQ(common.NBGSMHeader, 1);
  EXPECT_EQ(common.ParserConfig, "PC-1");
}

TEST_F(ConfigTest, EmptyConfigurationZeroesNumbersAndKeepsChoicesWithoutDefault) {
  common.Sv_Result_destination = 0x21;
  common.couplerType = "(C716)";
  common.couplingFactorSource = 3;
  common.displayPhoneRecognition = 1;
  common.show_err = 2;
  common.imeiCompareMode = 1;
  common.GSM_FileNameFormat = 5;
  common.CDMA_FileNameFormat = 3;
  common.TETRA_FileNameFormat = 9;
  common.html = 1;
  common.NBGSMHeader = 1;
  runconfig::readImeiMode(common) = 3;
  run.state.failLockMode = 2;
  common.bluetoothTestMode = 1;
  common.EGsm900MidChannel = 37;
  common.WcdmaUlLowChannel[1] = 9612;
  common.couplingOffsets[3] = 1.0;
  run.state.failLockPercent = 5;
  common.channelFileId = 4;

  apply({});

  EXPECT_EQ(common.Sv_Result_destination, 0x21);
  EXPECT_EQ(common.couplerType, "(C716)");
  EXPECT_EQ(common.couplingFactorSource, 3);
  EXPECT_EQ(common.displayPhoneRecognition, 1);
  EXPECT_EQ(common.show_err, 2);
  EXPECT_EQ(common.imeiCompareMode, 1);
  EXPECT_EQ(common.GSM_FileNameFormat, 5);
  EXPECT_EQ(common.CDMA_FileNameFormat, 3);
  EXPECT_EQ(common.TETRA_FileNameFormat, 9);
  EXPECT_EQ(common.html, 1);
  EXPECT_EQ(common.NBGSMHeader, 1);
  EXPECT_EQ(runconfig::readImeiMode(common), 3);
  EXPECT_EQ(run.state.failLockMode, 2);

  EXPECT_EQ(common.bluetoothTestMode, 0);
  EXPECT_EQ(runconfig::wifiConnectivityTestEnabled(common), 0);
  EXPECT_EQ(run.state.stopOnFailMode, 0);
  EXPECT_EQ(common.MultiResult, 1);
  EXPECT_EQ(run.state.resultSmsMode, 9);
  EXPECT_EQ(common.EGsm900MidChannel, 0);
  EXPECT_EQ(common.WcdmaUlLowChannel[1], 0);
  EXPECT_EQ(common.WcdmaDlLowChannel[1], 950);
  EXPECT_EQ(common.couplingOffsets[3], 0);
  EXPECT_EQ(run.state.failLockPercent, 0);
  EXPECT_EQ(common.channelFileId, 0);
  EXPECT_EQ(runconfig::wcdmaKValue(common), "\"\"");
}

TEST_F(ConfigTest, ChoicesCompareTheWholeValueCaseSensitively) {
  using Target = int& (*)(FakeCommon&, RunState&);
  struct Case {
    const char* line;
    Target target;
    int before, after;
  } cases[] = {
      {"Bluetooth Test&=enabled", [](FakeCommon& c, RunState&) -> int& { return c.bluetoothTestMode; }, 1, 0},
      {"C743 WiFi Connectivity Test&=Enabled ",
       [](FakeCommon& c, RunState&) -> int& { return runconfig::wifiConnectivityTestEnabled(c); }, 1, 0},
      {"Display Phone Recognition&=always", [](FakeCommon& c, RunState&) -> int& { return c.displayPhoneRecognition; },
       2, 2},
      {"Multiple Result File Naming&=Single Files", [](FakeCommon& c, RunState&) -> int& { return c.MultiResult; }, 0,
       1},
      {"Test result SMS (GSM)&=Send standard sms", [](FakeCommon&, RunState& s) -> int& { return s.resultSmsMode; }, 1,
       9},
      {"Save Test Result$=On Request if Overall result is FAIL",
       [](FakeCommon& c, RunState&) -> int& { return c.Sv_Result_destination; }, 0x30, 0x30},
      {"Print Test Result$=On Request if Overall result is FAIL",
       [](FakeCommon& c, RunState&) -> int& { return c.Sv_Result_destination; }, 0x30, 0x37},
      {"Coupling Factor Source&=Dornwel Database",
       [](FakeCommon& c, RunState&) -> int& { return c.couplingFactorSource; }, 0, 3},
      {"Lock Run Test Script Button&=yes", [](FakeCommon&, RunState& s) -> int& { return s.failLockMode; }, 1, 1},
  };
  for (const Case& c : cases) {
    c.target(common, run.state) = c.before;
    apply({c.line});
    EXPECT_EQ(c.target(common, run.state), c.after) << c.line;
  }
}

TEST_F(ConfigTest, RepeatedCallsRewriteShieldAndEsnFormat) {
  apply({"Coupler&=C716 + C731 RF Shield (Standard Shuttle)", "CDMA Result Filename&=.\\ESN(Hex).txt"});
  EXPECT_EQ(common.couplerType, "(C716SBC721)");
  EXPECT_EQ(common.shieldType, "C731");
  EXPECT_EQ(common.CDMA_FileNameFormat, 3);
  EXPECT_EQ(common.Hex_File_Name, 1);
  apply({"Coupler&=C716 + C721 RF Shield (Standard Shuttle)", "CDMA Result Filename&=.\\ESN.txt"});
  EXPECT_EQ(common.couplerType, "(C716SBC721)");
  EXPECT_EQ(common.shieldType, "");
  EXPECT_EQ(common.CDMA_FileNameFormat, 3);
  EXPECT_EQ(common.Hex_File_Name, 0);
}

TEST_F(ConfigTest, WcdmaDownlinkFollowsTheBandSeparationAndCdmaMidIsTheTrafficChannel) {
  apply({"MID Channel Uplink_Bd9%=8837", "LOW Channel Uplink_Bd1%=9612", "CDMA MID Channel_US800%=384"});
  EXPECT_EQ(common.WcdmaUlLowChannel[1], 9612);
  EXPECT_EQ(common.WcdmaDlLowChannel[1], 10562);
  EXPECT_EQ(common.WcdmaDlMidChannel[9], 9312);
  EXPECT_EQ(common.EvUsCellularMidChannel, 384);
  EXPECT_EQ(runconfig::cdmaTrafficChannel(common, 0), 384);
}

// ---- Splitter losses ----

class SplitterTest : public ConfigTest {
 protected:
  void writeSplitterFile(const std::vector<std::string>& lines) {
    writeScrambled(dir, "SplitterLoss.ini", joined(lines));
  }
};

TEST_F(SplitterTest, ReadsTheNamedBlockIntoEveryTable) {
  writeSplitterFile({"DLLTE2=9.9",
                     "[Default]",
                     "DLLTE1=0.5",
                     "[Box A]",
                     "DLLTE10=10.5",
                     "DLLTE1=1.25",
                     "ULLTE3=1.5,more text",
                     "DLLTE50=5",
                     "ULLTE4=,,2.5",
                     "ULLTE5=,,",
                     "DLWCDMA2=2.2",
                     "DLWCDMA=1.2 dB",
                     "ULWCDMA=1.1  ",
                     "ULWCDMA10=10.1",
                     "TDSCDMA33=0.33",
                     "TDSCDMA40=0.4",
                     "ULCDMAUS800=0.8",
                     "DLCDMAUS800=0.9",
                     "DLCDMAAWS=,1",
                     "ULCDMAIMT2000=2.0",
                     "RX850=0.85",
                     "TX1900=1.9",
                     "[Other]",
                     "DLLTE7=7"});
  testsupport::LogCapture log;
  EXPECT_TRUE(ReadSplitterLossValues(run, "Box A"));
  EXPECT_EQ(log.messages("Menue", "INFO"),
            (std::vector<std::string>{"In ReadSplitterLossValues()", "SplitterName = Box A"}));

  const auto& dl = run.state.lteDlSplitterLoss;
  const auto& ul = run.state.lteUlSplitterLoss;
  EXPECT_EQ(dl[1], 1.25);
  EXPECT_EQ(dl[10], 10.5);
  EXPECT_EQ(dl[2], 0);  // the line before the block's header does not count
  EXPECT_EQ(dl[7], 0);  // nor does the next block
  EXPECT_EQ(dl[50], 5);
  EXPECT_EQ(ul[3], 1.5);
  EXPECT_EQ(ul[4], 2.5);  // the first non-empty piece
  EXPECT_EQ(ul[5], 0);
  EXPECT_EQ(common.splitterLosses[9], 1.2);    // WCDMA band 1 downlink
  EXPECT_EQ(common.splitterLosses[8], 1.1);    // band 1 uplink
  EXPECT_EQ(common.splitterLosses[11], 2.2);   // band 2 downlink
  EXPECT_EQ(common.splitterLosses[26], 10.1);  // band 10 uplink
  EXPECT_EQ(common.splitterLosses[28], 0.33);
  EXPECT_EQ(common.splitterLosses[35], 0.4);
  EXPECT_EQ(common.splitterLosses[0], 0.85);     // GSM 850 RX
  EXPECT_EQ(common.splitterLosses[7], 1.9);      // GSM 1900 TX
  EXPECT_EQ(common.cdmaSplitterLosses[0], 0.8);  // US800 uplink
  EXPECT_EQ(common.cdmaSplitterLosses[1], 0.9);
  EXPECT_EQ(common.cdmaSplitterLosses[8], 2.0);  // IMT2000 uplink
  EXPECT_EQ(common.cdmaSplitterLosses[11], 0);   // AWS downlink starting with a comma

  // Another splitter: what its block does not name is 0 again.
  EXPECT_TRUE(ReadSplitterLossValues(run, ""));
  EXPECT_EQ(dl[1], 0.5);
  EXPECT_EQ(dl[10], 0);
  EXPECT_EQ(common.splitterLosses[9], 0);
  EXPECT_EQ(common.cdmaSplitterLosses[0], 0);
}

TEST_F(SplitterTest, MissingBlockOrFileLeavesEveryLossZero) {
  writeSplitterFile({"[Default]", "DLLTE1=0.5", "RX850=1"});
  ASSERT_TRUE(ReadSplitterLossValues(run, "Default"));
  testsupport::LogCapture log;
  EXPECT_FALSE(ReadSplitterLossValues(run, "Box B"));
  EXPECT_EQ(log.messages("Menue", "INFO").back(), "No Splitter Block found corresponding to splitterName");
  EXPECT_EQ(run.state.lteDlSplitterLoss[1], 0);
  EXPECT_EQ(common.splitterLosses[0], 0);

  ASSERT_TRUE(ReadSplitterLossValues(run, "Default"));
  std::filesystem::remove(dir.path() / "Data/Init/SplitterLoss.ini");
  log.clear();
  EXPECT_FALSE(ReadSplitterLossValues(run, "Default"));
  EXPECT_EQ(log.messages("Menue", "INFO").back(), "Unable to Open SplitterLoss.ini file");
  EXPECT_EQ(run.state.lteDlSplitterLoss[1], 0);
  EXPECT_EQ(common.splitterLosses[0], 0);
}

// ---- LTE test channels ----

TEST_F(ConfigTest, LteChannelsAndOffsets) {
  run.state.lteUlChannel[0][6] = 77;  // band 6 is not configured here
  load(joined({"[LTE]", "LTE LOW Channel Uplink_Bd13%=777", "LTE LOW Channel Uplink_Bd1%=1922.5",
               "LTE MID Channel Uplink_Bd20%=847", "LTE HIGH Channel Uplink_Bd41%=2680",
               "LTE Coupling Offset Uplink_Bd7" + kSign + "=1.5", "LTE Coupling Offset Downlink_Bd49" + kSign + "=2",
               "LTE Coupling Offset Uplink_Bd17" + kSign + "=9"}));
  ApplyLteChannelConfiguration(run);
  const auto& ul = run.state.lteUlChannel;
  const auto& dl = run.state.lteDlChannel;
  EXPECT_EQ(ul[0][1], 1922.5);
  EXPECT_EQ(dl[0][1], 2112.5);
  EXPECT_EQ(ul[0][13], 777);
  EXPECT_EQ(dl[0][13], 746);
  EXPECT_EQ(dl[1][20], 806);
  EXPECT_EQ(ul[2][41], 2680);
  EXPECT_EQ(dl[2][41], 2680);
  EXPECT_EQ(ul[1][1], 0);
  EXPECT_EQ(dl[1][1], 190);  // missing: the duplex spacing
  EXPECT_EQ(dl[2][13], -31);
  EXPECT_EQ(ul[0][6], 77);
  EXPECT_EQ(run.state.lteUlCouplingOffset[7], 1.5);
  EXPECT_EQ(run.state.lteUlCouplingOffset[1], 0);
  EXPECT_EQ(run.state.lteDlCouplingOffset[49], 2);
  EXPECT_EQ(run.state.lteUlCouplingOffset[17], 9);
}

TEST_F(ConfigTest, RunPreparationReadsSplitterAndLteChannels) {
  writeScrambled(dir, "SplitterLoss.ini", joined({"[Box A]", "ULLTE3=1.5"}));
  load(joined(
      {"[General]", "Result Folder Path$=.\\Results\\", "SplitterType$=Box A", "LTE LOW Channel Uplink_Bd3%=1710"}));
  run.PrepareRun();
  EXPECT_EQ(run.state.lteUlSplitterLoss[3], 1.5);
  EXPECT_EQ(run.state.lteDlChannel[0][3], 1805);
}

}  // namespace
}  // namespace enginetest
