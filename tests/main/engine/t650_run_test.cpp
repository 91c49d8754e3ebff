// Runs on a station whose test set is a T650 on the serial line: the module frame, the refused and
// reduced commands, the limit table and the error-queue check.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ModHub.h"
#include "RunDataTable.h"
#include "t650_station.h"

namespace enginetest {
namespace {

// A hub built on its own, without a script run, is enough to look up the product and question it.
TEST_F(T650Run, TheRegistryListsTheT650OnTheSerialLineOnly) {
  ModHub hub;
  // The list comes back as a raw pointer, and the unique_ptr takes it over so that it is deleted
  // when the test ends.
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T650"}));
  ProductModule* t650 = hub.getProductReference("T650");
  // An assertion that ends the test here, because the lines below dereference the pointer.
  ASSERT_NE(t650, nullptr);
  EXPECT_EQ(t650->getModuleName(), "T650");
  EXPECT_EQ(t650->getModuleVersion(), "0.1");
  EXPECT_TRUE(t650->supportsTransport("USB/RS232"));
  for (const char* name : {"TCP", "GPIB"}) EXPECT_FALSE(t650->supportsTransport(name)) << name;
  for (const char* name : {"COMMON", "PRODUCTMODULE", "GSM", "GPRS"})
    EXPECT_TRUE(t650->supportsTechnology(name)) << name;
  // The lower-case "gsm" shows that the names are compared with their case. Nothing was selected
  // before this loop, so it shows that a refused name yields no module, not that it clears an
  // earlier one.
  for (const char* name : {"EDGE", "WCDMA", "CDMA", "gsm"}) {
    EXPECT_FALSE(t650->supportsTechnology(name)) << name;
    t650->selectTechnology(name);
    EXPECT_EQ(t650->getModuleReference(), nullptr) << name;
  }
}

TEST_F(T650Run, TheCalibrationDateIsReadAsYearMonthDay) {
  runScript({"FIXTEXT,Hello"});
  const SYSTEMTIME date = common().COMMON_CalibrationAsk();
  EXPECT_EQ(date.wYear, 2009);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wDay, 21);
  // Only a lower bound, so further queries of the date do not fail the test.
  EXPECT_GE(sentCount("SYST:RFUN:CAL:DATE?"), 1u);
}

// The options 0x48: GSM 850 and GPRS. A GSM 850 channel is then set up; GPRS steps run.
TEST_F(T650Run, TheOptionBitsAllowGsm850AndGprs) {
  // 0x48 is 0x40 + 0x08, and the script needs both options: GSM_TYPE and SET_BCCH the 850 one,
  // GPRS_TYPE the other. FIXTEXT comes last, so its text on the display shows that no earlier step
  // ended the run.
  runScript({"GSM_TYPE,850", "SET_BCCH,128", "GPRS_TYPE,900", "FIXTEXT,After"});
  // One query serves both the GSM and the GPRS step.
  EXPECT_EQ(sentCount("SYST:TYPE:OPT?"), 1u);
  EXPECT_EQ(sentCount("CONF:GSM:BS:CCH:ARFCn 128"), 1u);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T650Run, WithoutTheGsm850OptionAGsm850ChannelIsReportedAndNothingSent) {
  // Without 0x08 the 850 band is missing. The answer counts as hexadecimal: a decimal 40 would be
  // 0x28, which still has that bit. It has to be set before the run asks for the options.
  set.setAnswer("SYST:TYPE:OPT?", "40");
  op.expect({"option", "GSM_850"});
  runScript({"GSM_TYPE,850", "SET_BCCH,128", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_TRUE(sentFrom("CONF:GSM:BS:CCH").empty());
}

// COUPLING_LOSS ends the run with a failure and no failure code; POW_SUPPLY only tells the
// operator; a time stamp records its time and the run goes on.
TEST_F(T650Run, RefusedCommandsTellTheOperatorOrEndTheRun) {
  op.expect({"decision", "POW_SUPPLY is not supported by T650.", 1});
  // The order matters: "Middle" can only appear if both POW_SUPPLY and TIME_STAMP let the run go
  // on, and a missing "After" shows that COUPLING_LOSS ended it.
  runScript({"POW_SUPPLY,ON", "TIME_STAMP,Call established", "FIXTEXT,Middle", "COUPLING_LOSS,x", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Middle|"));
  EXPECT_TRUE(shown("Command not supported|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_TRUE(std::any_of(display.calls.begin(), display.calls.end(), [](const std::string& call) {
    return call == "info|Script command is not supported by T650.\nTest will be aborted.";
  }));
  const std::string file = resultFile();
  EXPECT_NE(file.find("(1 failed)"), std::string::npos) << file;
  // The failure is counted in the file, but the code "9-0" must not appear with it.
  EXPECT_EQ(file.find("9-0"), std::string::npos) << file;
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find("PSUP"), std::string::npos) << line;
}

// One limit item of the T650 and the print program's variables its two values reach (an index of
// -1: a variable without one; the ACPM variables are indexed in kHz).
struct LimitRow {
  std::string name;
  std::string lower, upper;
  int index;
};

// Gives 143 rows: 19 fixed ones, 15 + 16 power levels, 71 RX levels, 12 modulation offsets and 5
// pairs of transient offsets.
std::vector<LimitRow> t650LimitRows() {
  std::vector<LimitRow> rows = {{"WiFi TX Power", "Li_Wifi_Pow_L", "Li_Wifi_Pow_H", -1},
                                {"WiFi TX PER", "Li_Wifi_TxPer_L", "Li_Wifi_TxPer_H", -1},
                                {"WiFi RX PER", "Li_Wifi_RxPer_L", "Li_Wifi_RxPer_H", -1},
                                {"Phase Error RMS", "Li_ph_rms_L", "Li_ph_rms_H", -1},
                                {"Phase Error Peak", "Li_ph_peak_L", "Li_ph_peak_H", -1},
                                {"Frequency Error (GSM850,GSM900)", "Li_fr900_error_L", "Li_fr900_error_H", -1},
                                {"Frequency Error (GSM1800)", "Li_fr1800_error_L", "Li_fr1800_error_H", -1},
                                {"Frequency Error (GSM1900)", "Li_fr1900_error_L", "Li_fr1900_error_H", -1},
                                {"Power Time Template", "Ptt_checkL", "Ptt_checkH", -1},
                                {"Frame Erasure Rate", "Li_rber_fer_L", "Li_rber_fer_H", -1},
                                {"Frame Erasure Rate(>-80dBm)", "Li_rber_fer_L_80", "Li_rber_fer_H_80", -1},
                                {"Bit Error Rate Class 1b", "Li_rber_Ib_L", "Li_rber_Ib_H", -1},
                                {"Bit Error Rate Class 1b(>-80dBm)", "Li_rber_Ib_L_80", "Li_rber_Ib_H_80", -1},
                                {"Bit Error Rate Class 2", "Li_rber_II_L", "Li_rber_II_H", -1},
                                {"Bit Error Rate Class 2(>-80dBm)", "Li_rber_II_L_80", "Li_rber_II_H_80", -1},
                                {"Block Error Rate USF", "Li_bler_usf_L", "Li_bler_usf_H", -1},
                                {"RX Quality", "Li_rx_qual_L", "Li_rx_qual_H", -1},
                                {"Timing Advance", "Li_time_advance_L", "Li_time_advance_H", -1},
                                {"Timing Advance Bits", "Li_tadv_bits_L", "Li_tadv_bits_H", -1}};
  for (int pcl = 5; pcl <= 19; ++pcl)
    rows.push_back({"Power Level " + std::to_string(pcl) + " (GSM850,GSM900)", "Li_pow_900_L", "Li_pow_900_H", pcl});
  for (int pcl = 0; pcl <= 15; ++pcl)
    rows.push_back(
        {"Power Level " + std::to_string(pcl) + " (GSM1800,GSM1900)", "Li_pow_1800_L", "Li_pow_1800_H", pcl});
  // The index is the level without its sign: "RX Level (-40dBm)" belongs to index 40.
  for (int level = 40; level <= 110; ++level)
    rows.push_back({"RX Level (-" + std::to_string(level) + "dBm)", "Li_rx_lev_L", "Li_rx_lev_H", level});
  for (int f : {0, 100, 200, 250, 400, 600, 800, 1000, 1200, 1400, 1600, 1800})
    rows.push_back({"ACPM Modulation (" + std::to_string(f) + "kHz)", "Li_acpm_mod_L", "Li_acpm_mod_H", f});
  for (int f : {0, 400, 600, 1200, 1800}) {
    rows.push_back({"ACPM Transient 850/900 (" + std::to_string(f) + "kHz)", "Li_acpm_trans_L", "Li_acpm_trans_H", f});
    rows.push_back(
        {"ACPM Transient 1800/1900 (" + std::to_string(f) + "kHz)", "Li_acpm_trans_1800_L", "Li_acpm_trans_1800_H", f});
  }
  return rows;
}

// Uses EXPECT because the ASSERT macros need a function returning void. An unknown name returns
// -1, which no caller expects, so the caller's comparison fails as well.
double printVariable(CommonTechnology& data, const std::string& name, int index) {
  const rundata::Field* field = rundata::find(name);
  double value = -1.0;
  EXPECT_NE(field, nullptr) << name;
  if (field != nullptr) {
    EXPECT_TRUE(rundata::getNumber(data, *field, value, index)) << name << "(" << index << ")";
  }
  return value;
}

// Each of the limit items, written in the limit file, reaches its print-program variables (the
// print program's table of names); "WiFi Ping" gives the ping count and 10; an item of another
// model changes nothing. The print program itself reads the 850/900 power level 10.
TEST_F(T650Run, EveryLimitItemReachesItsPrintProgramVariables) {
  const std::vector<LimitRow> rows = t650LimitRows();
  ASSERT_EQ(rows.size() + 1, 144u);  // and "WiFi Ping"
  // 4.9 must arrive as 4, so the fraction is cut off and not rounded.
  vs entries = {"WiFi Ping=4.9,1", "GSM Sensitivity=1,2"};
  // Each row gets its own pair, so a value landing in the wrong variable shows: row 0 has 0.5 and
  // 1000.25, row 142 has 142.5 and 1142.25. Halves and quarters are exact in binary, which permits
  // the comparison with EXPECT_EQ below.
  for (size_t i = 0; i < rows.size(); ++i)
    entries.push_back(rows[i].name + "=" + std::to_string(i) + ".5," + std::to_string(i + 1000) + ".25");
  // A second entry for an item already written as row 24 (24.5 and 1024.25). The later entry has
  // to win.
  entries.push_back("Power Level 10 (GSM850,GSM900)=28,34");
  writeLimits(entries);
  std::string program = testsupport::readFile(std::filesystem::path(ENGINE_FIXTURES) / "wa_PRT.rbs");
  // A replacement of length 0 inserts the text before the marker. If the marker is not in the
  // fixture, replace throws std::out_of_range. The zeros make sure that 28 and 34 in the printout
  // come from the limits.
  program.replace(program.find("EndVariablesInit = 1"), 0,
                  "iIndex = 10\nLi_pow_900_L(iIndex) = 0\nLi_pow_900_H(iIndex) = 0\n");
  program.replace(program.find("SENDRESULT \"Print-out\""), 0,
                  "L$ = \"Results\\limits.lst\"\nOPEN L$\nPRINT #1, Li_pow_900_L(iIndex)\n"
                  "PRINT #1, Li_pow_900_H(iIndex)\nCLOSE\n");
  // The changed program must be in place before the run that prints with it.
  dir.write("Data/Utils/wa_PRT.rbs", program);

  runScript({"FIXTEXT,Hello"});
  EXPECT_EQ(testsupport::readFile(dir.path() / "Results/limits.lst"), " 28.0\r\n 34.0\r\n");
  CommonTechnology& data = common();
  EXPECT_EQ(printVariable(data, "Li_GSM_SENS_L", -1), 0.0);
  EXPECT_EQ(printVariable(data, "wifiCounts", 0), 4.0);
  EXPECT_EQ(printVariable(data, "wifiCounts", 1), 10.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Its row values were overridden by the 28,34 entry, which the printed file has already
    // checked.
    if (rows[i].name == "Power Level 10 (GSM850,GSM900)") continue;
    EXPECT_EQ(printVariable(data, rows[i].lower, rows[i].index), i + 0.5) << rows[i].name;
    EXPECT_EQ(printVariable(data, rows[i].upper, rows[i].index), i + 1000.25) << rows[i].name;
  }
}

}  // namespace
}  // namespace enginetest
