// The LTE cell on a T790 station, run as step scripts through the engine against the simulated
// T790: cell set-up, registration, downlink level check, USB power switch, channel change by
// handover, the TDD scheduler entries and the battery test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "ReportSummary.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "T790Names.h"
#include "appsignatures.h"
#include "bsesignatures.h"
#include "cellsignatures.h"
#include "platform/registry/registry.h"
#include "rrcsignatures.h"
#include "scrambler.h"
#include "t790_station.h"
#include "tests/support/decimalcomma.h"
#include "tests/support/envscope.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using t790sim::Value;
using vs = std::vector<std::string>;
namespace fs = std::filesystem;

// Gives the LTE tests a T790 whose steps go to the session, a parameter store behind the cell
// server's settings, and readers for what a run leaves behind. A test scripts the answers, runs
// step lines with runScript(), and then compares the stored parameters, the recorded calls, the
// display rows, the result lines and the log. The flags of the session can also be set by hand,
// which lets a test start from a registered phone without running the registration.
class T790LteRun : public T790Station {
 protected:
  T790LteRun() {
    routeWordsToSession(12, true);
    // The default reading is the lowest one that passes at a level of -70 dBm, where the window is
    // -70 ± 7, or -77 to -63.
    rsrp(-77.0);
  }
  // The second value is fixed at -10. A code other than 0 makes the reading fail whatever the
  // value is.
  void rsrp(double value, int code = 0) {
    t790sim::cellwire::signatures().script(servers.cell, "cellwire_getRSRP_RSRQ", code,
                                           {Value::float64(value), Value::float64(-10.0)});
  }
  void channelChangeAnswers(int code) {
    t790sim::cellwire::signatures().script(servers.cell, "cellwire_ChannelChange", code, {});
  }
  // The T790 of the station switched on in the device settings, with its address file, and a
  // configuration with LTE band 3's test channels and the coupler.
  void stationFiles() {
    dir.write("Config/Settings.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
              "    <DefaultProduct>T610</DefaultProduct>\n    <DefaultTransport>none</DefaultTransport>\n"
              "  </Devices>\n  <GUIConfig>\n    <CheckBoxT790>Checked</CheckBoxT790>\n  </GUIConfig>\n</Settings>\n");
    dir.write("Data/Init/T790-settings.ini", "[T790]\r\nAdr=127.0.0.1\r\nPort=49200\r\n");
    // The low, mid and high uplink frequencies of band 3 are what the LOW, MID and HIGH fields of
    // a channel step stand for. MID gives 1747.5 MHz and, with the band's spacing of 95 MHz, a
    // downlink of 1842.5 MHz.
    writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler=C716 Antenna Coupler (XY Shuttle)",
                      "LTE LOW Channel Uplink_Bd3=1715", "LTE MID Channel Uplink_Bd3=1747.5",
                      "LTE HIGH Channel Uplink_Bd3=1780", "LTE MID Channel Uplink_Bd13=782"});
  }
  // A phone database that knows the phone of px_IMEI by its TAC, with band 3 couplings.
  void phoneDatabase() {
    // Ends each line, the last one included, with CR LF.
    auto crlf = [](const vs& lines) {
      std::string text;
      for (const std::string& line : lines) text += line + "\r\n";
      return text;
    };
    // The three losses of a band belong to its low, mid and high channel; the station run expects
    // the mid ones, 2.1 for the uplink and 0.6 for the downlink.
    dir.write(
        "Data/CPL_DB/MPUSER.DAT",
        crlf({"[REMARKS]", "A = ---------------------------------------------------------------------",
              "B = Mobile property file for use with the different couplers.",
              "C = Please be careful if editing entries here.", "D = Read the appropriate application note first.",
              "G = ---------------------------------------------------------------------", "H = File : MPUSER.DAT",
              "X = ---------------------------------------------------------------------", "[ACME X1]", "(C716XY)",
              "ULLTE3=2.0,2.1,2.2", "DLLTE3=0.5,0.6,0.7"}));
    // The phone is found through the six-digit entry 351234, the first six digits of the IMEI
    // 351234567890124 that the simulated phone reports.
    dir.write("Data/CPL_DB/TAC6USER.DAT",
              crlf({"-5, This tac file should be edited carefully !!!",
                    "-5, Please read the suitable application note completely !!!",
                    "-5, Any mistake can harm the entire application !!!", "-7,MPUSER.DAT", "-8,Compare 8 digits",
                    "-5, *** add your tac numbers here (eight digits)", "-6,Compare 6 digits",
                    "-5, *** add your tac numbers here (six digits)", "351234,ACME X1", "-9,SUWN", "-2,USERTAC.DAT",
                    "-9,ANT", "-9,STD"}));
  }
  // A registered phone on a created cell of an initialised T790.
  void registeredCell() {
    // Only the flags are set after the initialisation. No cell is created and no phone registered
    // on the simulated T790, so scenariosRun() starts without those scenarios.
    initialise();
    // In a helper a failed ASSERT leaves only the helper, not the test that called it.
    ASSERT_TRUE(session.m_bT790Initialized);
    session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
  }
  // Leaves out the rows that frame a run, so a comparison covers only what the steps themselves
  // showed. Each entry is the item and its verdict joined by a bar, as in "Register|PASS".
  vs stepRows() const {
    vs out;
    for (const std::string& row : display.rowItems())
      if (row.rfind("Script: ", 0) != 0 && row.rfind("Test finished", 0) != 0) out.push_back(row);
    return out;
  }
  // The whole rows shown, fields joined by commas.
  vs fullRows() const {
    // Keeps empty fields, so a row with only an item and a verdict reads "Register,,,,,PASS". The
    // framing rows are skipped as in stepRows().
    vs out;
    for (const auto& r : display.rows) {
      if (r[0].rfind("Script: ", 0) == 0 || r[0].rfind("Test finished", 0) == 0) continue;
      std::string line = r[0];
      for (size_t i = 1; i < r.size(); ++i) line += "," + r[i];
      out.push_back(line);
    }
    return out;
  }
  // The calls of one function since the test began, each as its arguments.
  std::vector<std::vector<Value>> argsOf(const t790sim::T790Server& server, const std::string& name) const {
    // Keeps the order of the calls, so the last element is the latest call. Calls made by the
    // initialisation are included, which is why several tests note the size first and compare from
    // there.
    std::vector<std::vector<Value>> out;
    for (const t790sim::RecordedCall& call : callsSince(server))
      if (call.name == name) out.push_back(call.args);
    return out;
  }
  // The values written to one cell parameter, in order.
  vs writesOf(const std::string& parameter) const {
    vs out;
    for (const auto& args : argsOf(servers.rrc, "rrcwire_SetParameterValue"))
      if (args.at(0).text == parameter) out.push_back(args.at(2).text);
    return out;
  }
  // The parameter names written, in order.
  vs writtenNames() const {
    // The name is the first argument of each write. A name appears as often as it was written, and
    // in that order.
    vs out;
    for (const auto& args : argsOf(servers.rrc, "rrcwire_SetParameterValue")) out.push_back(args.at(0).text);
    return out;
  }
  vs sentCommands() const {
    vs out;
    for (const auto& args : argsOf(servers.rrc, "rrcwire_SendCommand")) out.push_back(args.at(0).text);
    return out;
  }
  // Menue lines holding the text, from the text on.
  vs logged(const std::string& text) const {
    // Matches anywhere in the message and drops what stands before the match, so an expected text
    // needs no knowledge of the line's beginning.
    vs out;
    for (const std::string& m : log.messages("Menue"))
      if (size_t at = m.find(text); at != std::string::npos) out.push_back(m.substr(at));
    return out;
  }
  // The item has its own type, so a string literal can be counted in a list of strings, or a plain
  // number in the list of waits.
  template <class T, class V>
  static size_t count(const std::vector<T>& list, const V& item) {
    return static_cast<size_t>(std::count(list.begin(), list.end(), item));
  }

  // Answers the T790's parameter reads and writes from the values of a new cell. A test that needs
  // other start values puts a further store on the same server and reads from that one.
  t790sim::rrcwire::ParameterStore store{servers.rrc, freshLteCellParameters()};
  testsupport::LogCapture log;
};

// ---------------------------------------------------------------------------------------------
// The whole station run

TEST_F(T790LteRun, StationSetsTheCellUpRegistersChecksTheLevelAndReleasesTheCell) {
  stationFiles();
  phoneDatabase();
  // A placeholder rather than a phone's identity. The registration replaces it with the IMEI the
  // phone reports.
  common.Imei = "00000000000000";
  // The first attempt to create the cell fails with -7 and the next one succeeds, which the
  // scenario list below shows as two entries.
  onScenario("CREATE PRIMARY CELL", {-7, 1});
  runScript({"T790_INITIALIZE", "T790_LTE_TYPE,3,10", "T790_CONNECT", "T790_COUPLING_AUTO", "T790_DL_EPRE,-70",
             "T790_CMD,FORW,TE,X", "T790_DISCONNECT"});

  // Cell set-up of T790_LTE_TYPE.
  EXPECT_EQ(store.value("px_duplexingscheme_cell1"), "0");
  EXPECT_EQ(store.value("px_BandID"), "3");
  // The first text of a FreqMap entry is the uplink, which the T790 receives on RX1; the second is
  // the downlink, which it sends on TX1.
  EXPECT_EQ(store.value("RX1 Frequency"), session.FreqMap.at(3)[0]);
  EXPECT_EQ(store.value("TX1 Frequency"), session.FreqMap.at(3)[1]);
  // The step gives 10 MHz, and the T790 is sent the index 3 for both directions.
  EXPECT_EQ(store.value("ulBandwidth_cell1"), "3");
  EXPECT_EQ(store.value("dlBandwidth_cell1"), "3");
  // The step has no third field, so the reference level is the default of -15.
  EXPECT_EQ(store.value("TX1 Reference Level"), "-15");
  EXPECT_FLOAT_EQ(session.g_fLtePowerMaxOffset, -1.5f);

  // Registration: SIB2 in both files, a fresh tracking area, the cell created on the retry.
  const auto xml = argsOf(servers.rrc, "rrcwire_SetXmlNodeValue");
  ASSERT_EQ(xml.size(), 2u);
  EXPECT_EQ(xml[0][0].text, "systeminformationblocktype2.xml");
  EXPECT_EQ(xml[1][0].text, "systeminformationblocktype2_srsoff.xml");
  for (const auto& args : xml) {
    EXPECT_EQ(args[2].text, "p0-NominalPUSCH");
    EXPECT_EQ(args[4].text, "-50");
  }
  EXPECT_EQ(store.value("px_TAC"), "0042");
  const auto modes = argsOf(servers.rrc, "rrcwire_SetSystemMode");
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0], (std::vector<Value>{Value::int32(12), Value::int32(255)}));
  // DETACH comes before the cell is deleted because the phone is registered at that point; the
  // failed registration further down has no DETACH.
  EXPECT_EQ(scenariosRun(), (vs{"CREATE PRIMARY CELL", "CREATE PRIMARY CELL", "REGISTER", "GET RSRP/RSRQ",
                                "GET RSRP/RSRQ", "DETACH", "DELETE PRIMARY CELL"}));
  const vs rows = fullRows();
  EXPECT_EQ(count(rows, "Create Primary Cell,,,,,PASS"), 1u);
  // The identity contains commas and stands in quotes, so it remains one field of the row.
  EXPECT_EQ(count(rows, "Test Equipment, , ,\"KESTROVA T790,  SN: SN0042  FW: v1.4 SM build 7\", ,"), 1u);
  EXPECT_EQ(count(rows, "Register,,,,,PASS"), 1u);
  EXPECT_EQ(common.equip, "\"KESTROVA T790,  SN: SN0042  FW: v1.4 SM build 7\"");
  // The switch-off-and-on notice stays up while the phone registers.
  const auto info = std::find(display.calls.begin(), display.calls.end(),
                              "info|Going to Register on LTE\nPlease Switch Off and On the device\n");
  ASSERT_NE(info, display.calls.end());
  // The search starts at the notice, so a closeinfo from an earlier moment of the run would not
  // count.
  EXPECT_NE(std::find(info, display.calls.end(), "closeinfo"), display.calls.end());

  // The identity line: the placeholder IMEI's stand-in replaced by the registered phone's IMEI
  // with its check digit.
  const vs& results = run.state.runResults;
  EXPECT_EQ(
      std::count_if(results.begin(), results.end(), [](const std::string& r) { return r.rfind("IMEIPRINT,", 0) == 0; }),
      1);
  // The last digit is computed from the other fourteen: doubling every second digit of
  // 35123456789012 and adding the digits gives 56, and 4 completes it to 60.
  EXPECT_NE(std::find(results.begin(), results.end(), "IMEIPRINT,351234567890124"), results.end());
  EXPECT_NE(std::find(results.begin(), results.end(), "LTE_SPERATOR_LINE"), results.end());
  EXPECT_EQ(common.Imei, "351234567890124");
  EXPECT_EQ(session.m_sCurrentImei, "351234567890124");

  // Dual-set hardware: the FDD analyser started after the registration.
  const auto plugins = argsOf(servers.app, "appwire_StartPlugin");
  // The first start belongs to the initialisation, the second to the registration.
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(plugins[1], (std::vector<Value>{Value::int32(1), Value::int32(1)}));
  EXPECT_TRUE(session.m_bFddPluginStarted);
  EXPECT_FALSE(session.m_bTddPluginStarted);

  // The coupling command: the phone's band 3 mid losses reach the T790.
  const auto losses = argsOf(servers.app, "appwire_ExternalLosses_Set");
  ASSERT_GE(losses.size(), 4u);
  // Dual-set hardware is sent three losses for one setting, so the latest setting begins three
  // from the end: number 1 with the uplink loss and number 2 with the downlink loss.
  EXPECT_EQ(losses[losses.size() - 3], (std::vector<Value>{Value::int32(1), Value::float64(2.1)}));
  EXPECT_EQ(losses[losses.size() - 2], (std::vector<Value>{Value::int32(2), Value::float64(0.6)}));
  EXPECT_TRUE(session.m_bCouplingAuto);
  EXPECT_EQ(rundatanames::usedLteCouplingBands(common), 1 << 2) << "band 3 marked tested";

  // Level check, free command text, release.
  EXPECT_EQ(count(rows, "RSRP  (-70.0 dBm),-77.0,-63.0,-77.0,dBm,PASS"), 1u);
  EXPECT_NE(
      std::find(results.begin(), results.end(), "T790_DL_EPRE,   RSRP          -70.0:   dBm,-77.0,-63.0,-77.0,PASS"),
      results.end());
  const auto levels = argsOf(servers.rrc, "rrcwire_TxPower_Set");
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0], (std::vector<Value>{Value::int32(0), Value::float64(-70.0), Value::int32(1)}));
  const auto commands = argsOf(servers.rrc, "rrcwire_SendCommand");
  ASSERT_FALSE(commands.empty());
  // The fields after T790_CMD are joined by blanks, so "FORW,TE,X" goes out as "FORW TE X".
  EXPECT_EQ(commands.back(), (std::vector<Value>{Value::str("FORW TE X"), Value::int32(9), Value::int32(50000)}));
  EXPECT_EQ(count(rows, "Delete Primary Cell,,,,,PASS"), 1u);
  EXPECT_EQ(rundatanames::failCount(common), 0);
  EXPECT_FALSE(session.m_bLteUeRegistered);
  EXPECT_EQ(count(sleeps, 1000), 2u) << "the registration's and the level check's waits are not real";
}

// ---------------------------------------------------------------------------------------------
// T790_LTE_TYPE

// Talvir3 runs with the desktop's number locale (Qt sets it at the start); a decimal-comma one
// changes no text the station sends: the cell's frequencies go out with a decimal point.
TEST_F(T790LteRun, ADecimalCommaLocaleChangesNoFrequencyTheCellIsGiven) {
  testsupport::DecimalCommaNumbers numbers;
  if (!numbers.active()) GTEST_SKIP() << "no decimal-comma locale installed";
  // The table was first filled before this test switched the locale. It has to be built again now,
  // or its frequency texts would not have been formed under the decimal comma.
  session.InitT790ParameterTable();  // as at the program's start, under the desktop's locale
  stationFiles();
  phoneDatabase();
  common.Imei = "00000000000000";
  onScenario("CREATE PRIMARY CELL", {-7, 1});
  runScript({"T790_INITIALIZE", "T790_LTE_TYPE,3,10", "T790_CONNECT", "T790_DISCONNECT"});
  EXPECT_EQ(store.value("px_BandID"), "3");
  // In such a locale a plain number conversion would write a comma before the six decimals.
  EXPECT_EQ(store.value("RX1 Frequency"), "1747000000.000000");
  EXPECT_EQ(store.value("TX1 Frequency"), "1842000000.000000");
}

TEST_F(T790LteRun, LteTypeConfiguresTheCellOnlyWhileNoPhoneIsRegistered) {
  struct Case {
    const char* name;
    bool registeredOnBand7;
    const char* step;
    const char* duplexing;  // px_duplexingscheme_cell1 afterwards
    const char* bandwidth;  // both bandwidth parameters afterwards
    vs rows;
    bool stop;
    float offset;
  };
  // The cases cover a free cell, a registered one that refuses a change from FDD to TDD, a
  // registered one that stays FDD, and a bandwidth without an index. 5 MHz goes out as index 2,
  // while 12 has no index and goes out as 12. The power offset is 0 for TDD and -1.5 for FDD.
  const Case cases[] = {
      {"TDD band before registration", false, "T790_LTE_TYPE,38,5,-20", "1", "2", {}, false, 0.0f},
      {"TDD band while registered on band 7",
       true,
       "T790_LTE_TYPE,38,5",
       "0",
       "0",
       {"Perform T790_Disconnect before moving from LTE FDD to TDD|FAIL"},
       true,
       0.0f},
      {"FDD band while registered on band 7", true, "T790_LTE_TYPE,3,5", "0", "0", {}, false, -1.5f},
      {"bandwidth outside the table is sent as it is", false, "T790_LTE_TYPE,7,12", "0", "12", {}, false, -1.5f},
  };
  initialise();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, so "0" afterwards means that the step wrote nothing and not that
    // an earlier case did.
    t790sim::rrcwire::ParameterStore fresh(servers.rrc, freshLteCellParameters());
    session.m_bLteUeRegistered = c.registeredOnBand7;
    // The duplex mode and the bandwidth texts live in the session and outlast a run, so they are
    // put back here; the TDD case would otherwise change what the next one starts from. The power
    // offset is not put back, so the order of the cases matters for it.
    session.m_iLteDuplexMode = 0;
    session.g_sLteUlBandwidth = "10e6";
    session.g_sLteUlBandwidthIndex = "3";
    display.rows.clear();
    // The second step shows whether the run went on: its row "after|" is missing when the first
    // step stopped the run.
    runScript({c.step, "FIXTEXT,after"});
    EXPECT_EQ(fresh.value("px_duplexingscheme_cell1"), c.duplexing);
    EXPECT_EQ(fresh.value("ulBandwidth_cell1"), c.bandwidth);
    EXPECT_EQ(fresh.value("dlBandwidth_cell1"), c.bandwidth);
    vs rows = c.rows;
    if (!c.stop) rows.push_back("after|");
    EXPECT_EQ(stepRows(), rows) << "a failed step stops the run";
    EXPECT_FLOAT_EQ(session.g_fLtePowerMaxOffset, c.offset);
    if (c.registeredOnBand7) {
      EXPECT_EQ(fresh.value("px_BandID"), "1") << "a registered cell keeps its band";
      EXPECT_EQ(fresh.value("TX1 Reference Level"), "-15") << "the reference level is still set";
    }
  }
  // Band 38 before registration: TDD; "12" left the bandwidth texts as they were.
  EXPECT_EQ(session.g_iT790Band, 7);
  EXPECT_EQ(session.g_sLteUlBandwidth, "10e6");
  EXPECT_EQ(session.g_sLteUlBandwidthIndex, "3");
}

TEST_F(T790LteRun, LteTypeTddBandBeforeRegistrationAndAnUnknownBand) {
  initialise();
  runScript({"T790_LTE_TYPE,38,3"});
  EXPECT_EQ(session.m_iLteDuplexMode, 1);
  EXPECT_EQ(store.value("px_duplexingscheme_cell1"), "1");
  // Uplink and downlink of a TDD band share one frequency, 2595 MHz for band 38; the session also
  // keeps it as a number for later steps.
  EXPECT_EQ(store.value("RX1 Frequency"), "2595000000.000000");
  EXPECT_EQ(session.g_sLteUlBandwidth, "3e6");
  EXPECT_DOUBLE_EQ(session.g_dLteUlFrequencyHz, 2595000000.0);

  display.rows.clear();
  // Uses the same store as the step before. What this step does not reach therefore still shows
  // the values of band 38: index 1 for 3 MHz and -15, instead of index 2 and -20.
  runScript({"T790_LTE_TYPE,33,5,-20", "FIXTEXT,after"});
  EXPECT_EQ(logged("|Band not defined in Talvir - FreqMap ").size(), 1u);
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_TRUE(stepRows().empty()) << "no result line, and the run stops";
  // The band number is written before its frequencies are looked up, so the T790 has 33 even
  // though the step fails.
  EXPECT_EQ(store.value("px_BandID"), "33");
  EXPECT_EQ(store.value("ulBandwidth_cell1"), "1") << "the bandwidth is not set";
  EXPECT_EQ(store.value("TX1 Reference Level"), "-15") << "nor the reference level";
}

TEST_F(T790LteRun, CouplingModelChoosesTheModelsLossesAndComposesThemForTheChannel) {
  initialise();
  session.m_bCouplingAuto = true;
  session.g_iT790Band = 3;
  // Values other than 0, so that the zero further down can only come from the look-up clearing
  // them.
  session.m_adLteUlCouplingLoss[3] = {1.0, 2.0, 3.0};  // cleared again by the look-up
  common.Imei = "";                                    // no TAC: nothing is looked up
  // The initialisation may already have sent losses, so the new ones are counted from here.
  const size_t before = argsOf(servers.app, "appwire_ExternalLosses_Set").size();
  runScript({"T790_COUPLING_MODEL"});
  EXPECT_TRUE(session.m_bCouplingModel);
  EXPECT_FALSE(session.m_bCouplingAuto);
  EXPECT_EQ(logged("In T790_COUPLING_"), vs{"In T790_COUPLING_MODEL command"});
  // Compares the whole message, where logged() would also accept text in front of it.
  EXPECT_EQ(count(log.messages("Menue", "INFO"), "In T790_COUPLING_MODEL command"), 1u) << "no elapsed time";
  EXPECT_EQ(session.m_adLteUlCouplingLoss[3][1], 0.0);
  const auto losses = argsOf(servers.app, "appwire_ExternalLosses_Set");
  // One setting of three losses. With nothing found for the phone, the uplink loss sent is 0.0.
  ASSERT_EQ(losses.size(), before + 3);
  EXPECT_EQ(losses[before], (std::vector<Value>{Value::int32(1), Value::float64(0.0)}));
}

TEST_F(T790LteRun, TddTypeAndExternalLossWithTheirDefaults) {
  initialise();
  runScript({"T790_TDD_TYPE,2,7", "T790_EXTERNAL_LOSS", "T790_EXTERNAL_LOSS,1.5,2.5x", "T790_REGISTRATION_TIMEOUT,9"});
  EXPECT_EQ(store.value("px_uldlConfig"), "2");
  EXPECT_EQ(store.value("px_spSfPattern"), "7");
  const auto losses = argsOf(servers.app, "appwire_ExternalLosses_Set");
  ASSERT_GE(losses.size(), 4u);
  EXPECT_EQ(losses[0][1], Value::float64(0.0));
  EXPECT_EQ(losses[1][1], Value::float64(0.0));
  // One setting consists of three losses on dual-set hardware and two otherwise. Counting back by
  // that number finds its first, the uplink loss.
  EXPECT_EQ(losses[losses.size() - (session.m_bDualCardT790 ? 3 : 2)][1], Value::float64(1.5));
  EXPECT_TRUE(stepRows().empty());

  session.m_bLteUeRegistered = true;
  // Had the step been carried out, the configuration would read 5.
  runScript({"T790_TDD_TYPE,5,1"});
  EXPECT_EQ(store.value("px_uldlConfig"), "2") << "a registered cell keeps its configuration";
}

// ---------------------------------------------------------------------------------------------
// T790_CONNECT

TEST_F(T790LteRun, AFailedRegistrationAsksForTheImeiFailsTheStepAndDeletesTheCell) {
  initialise();
  // In mode 1 a failed registration asks the operator for the IMEI; in mode 2, used in the next
  // test, it does not ask.
  common.readImeiMode = 1;
  // Like the row of zeros elsewhere, not the identity of the phone.
  common.Imei = "35999999999999";
  onScenario("REGISTER", {-14});
  // "12" is too short for an IMEI, so the invalid-input question follows; answering it with 1
  // leads to the second entry, which is accepted.
  op.expectInput("LTE Register Failed,", "12");
  op.expectDecision("Invalid Input!", 1);
  op.expectInput("Please, enter IMEI again:", "351234567890124");
  runScript({"T790_CONNECT", "FIXTEXT,after"});
  op.verify();
  // The row of FIXTEXT is missing because the failed registration stops the run. The cell is still
  // deleted, so the T790 is not left with a cell no step uses.
  EXPECT_EQ(stepRows(),
            (vs{"Create Primary Cell|PASS", "Test Equipment|", "Register|FAIL", "Delete Primary Cell|PASS"}));
  EXPECT_EQ(logged("|Register failed: "), (vs{"|Register failed: NoResponseRecievedFromServer(-14)"}));
  EXPECT_EQ(common.Imei, "351234567890124");
  // The entered IMEI is stored as the identity of the LTE phone as well.
  EXPECT_EQ(common.LTE, "351234567890124");
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_FALSE(session.m_bLteCellCreated);
  EXPECT_FALSE(session.m_bLteUeRegistered);
  // No DETACH, since no phone was ever registered on this cell.
  EXPECT_EQ(scenariosRun(), (vs{"CREATE PRIMARY CELL", "REGISTER", "DELETE PRIMARY CELL"}));
}

TEST_F(T790LteRun, NoImeiPromptForCdmaOnlyAndACellThatCannotBeCreatedIsNotRegistered) {
  initialise();
  common.readImeiMode = 2;
  onScenario("REGISTER", {-14});
  runScript({"T790_CONNECT"});
  EXPECT_TRUE(op.shown.empty()) << "\"For CDMA-HRPD Only\" asks nothing";
  EXPECT_EQ(count(stepRows(), "Register|FAIL"), 1u);

  display.rows.clear();
  // Without a second number the failure applies to each attempt, so the retry fails too and the
  // step gives up after two.
  onScenario("CREATE PRIMARY CELL", {-7});
  const size_t scenarios = scenariosRun().size();
  runScript({"T790_CONNECT"});
  // The run ends before the equipment row, which a created cell would bring.
  EXPECT_EQ(stepRows(), (vs{"Create Primary Cell|FAIL"}));
  const vs after = scenariosRun();
  EXPECT_EQ(vs(after.begin() + static_cast<long>(scenarios), after.end()),
            (vs{"CREATE PRIMARY CELL", "CREATE PRIMARY CELL"}))
      << "no registration, nothing to delete";
  EXPECT_EQ(logged("|Create Primary Cell failed: ").back(),
            "|Create Primary Cell failed: UnknownTransmissionError(-7)");
}

TEST_F(T790LteRun, ASecondRegistrationReplacesTheIdentityLineAndClearsTheCouplingChoice) {
  initialise();
  session.m_bDualCardT790 = false;
  // Set by hand so that the test can tell an untouched flag from one the registration cleared.
  session.m_bFddPluginStarted = true;
  session.m_bCouplingAuto = true;
  // A second form of placeholder, a row of x, which is replaced in the same way.
  common.Imei = "xxxxxxxxxxxxxxx";
  runScript({"T790_CONNECT", "T790_CONNECT"});
  const vs& results = run.state.runResults;
  EXPECT_EQ(
      std::count_if(results.begin(), results.end(), [](const std::string& r) { return r.rfind("IMEIPRINT,", 0) == 0; }),
      1);
  // The identity line stands at the front of the results, and the second registration overwrites
  // it there. The separator line is added by each registration, so there are two.
  EXPECT_EQ(results.front(), "IMEIPRINT,351234567890124");
  EXPECT_EQ(count(results, "LTE_SPERATOR_LINE"), 2u);
  EXPECT_EQ(count(stepRows(), "Register|PASS"), 2u);
  // A new registration may bring another phone, for which the earlier coupling choice would not
  // hold, so both flags are off afterwards.
  EXPECT_FALSE(session.m_bCouplingAuto);
  EXPECT_FALSE(session.m_bCouplingModel);
  EXPECT_TRUE(session.m_bFddPluginStarted) << "single-set hardware starts no analyser";
  EXPECT_TRUE(argsOf(servers.app, "appwire_StartPlugin").size() == 1u) << "only the initialisation's";
}

// A T610 over TCP/IP with a T790 beside it: the equipment row carries the test set's identity,
// whose commas, quotes and verdict-like words stay in its value, so the row gives no verdict and
// each passing run's summary row says PASS, as its banner does.
TEST_F(T790LteRun, EachPassingRunOfATestSetWithAT790HasAPassSummaryRow) {
  writeDeviceSettings(dir, "T610", "TCP");
  initialise();
  // One entry for each report row. The comparison at the end thus also checks that each run made
  // exactly one.
  std::vector<std::optional<std::string>> summaries;
  // The display keeps the rows of both runs. The start index limits the verdict to the rows of the
  // run that just ended and then moves on to the end of the list.
  size_t runStart = 0;
  display.onReportRow = [&] {
    std::vector<RunDisplayModel::Row> rows(display.rows.begin() + static_cast<std::ptrdiff_t>(runStart),
                                           display.rows.end());
    summaries.push_back(reportsummary::RunVerdict(rows));
    runStart = display.rows.size();
  };
  // The second identity has quotes, a comma inside them and the word FAIL as a last field, so a
  // row split or searched carelessly would yield a failure.
  const vs identities = {"T610,SN: 100123,FW: 10.2.1 build 7", "T610, \"SN, 7\", FW: FAIL-SAFE 2,FAIL"};
  for (const std::string& identity : identities) {
    common.equip = identity;
    runScript({"T790_CONNECT", "FIXTEXT,after"});
    // The test set's identity stays as it is; the T790's follows after a tab and in quotes of its
    // own.
    const std::string equipment = identity + "\t\"KESTROVA T790,  SN: " + session.m_strT790SerialNumber +
                                  "  FW: " + session.m_strT790SwVersion + "\"";
    // Searches from the end, because the row of the first run is still in the list during the
    // second.
    const auto row = std::find_if(display.rows.rbegin(), display.rows.rend(),
                                  [](const auto& r) { return r[0] == "Test Equipment"; });
    ASSERT_NE(row, display.rows.rend()) << identity;
    // The sixth field, the verdict, must be empty; the identity stays whole in the fourth.
    EXPECT_EQ(*row, (std::array<std::string, 6>{"Test Equipment", " ", " ", equipment, " ", ""})) << identity;
    EXPECT_EQ(display.result, "PASS") << identity;
  }
  EXPECT_EQ(summaries, (std::vector<std::optional<std::string>>{"PASS", "PASS"}));
}

TEST_F(T790LteRun, TheEquipmentLineNamesTheInstrumentAndAMissingIdentityWithoutFailingTheRun) {
  writeDeviceSettings(dir, "T610", "TCP");
  initialise();
  // Both parts are emptied after the initialisation, which fills them in.
  session.m_strT790SerialNumber.clear();
  session.m_strT790SwVersion.clear();
  common.equip = "T610 SN 7";
  runScript({"T790_CONNECT", "FIXTEXT,after"});
  // The two FAIL rows neither stop the run nor count as failures: registration and the last step
  // follow, and the fail count is 0.
  EXPECT_EQ(stepRows(),
            (vs{"Create Primary Cell|PASS", "Serial Number (Value)|FAIL", "Application Software Version (Value)|FAIL",
                "Test Equipment|", "Register|PASS", "after|"}));
  EXPECT_EQ(common.equip, "T610 SN 7\t\"KESTROVA T790,  SN:   FW: \"");
  EXPECT_EQ(logged("|Test Equipment : "), vs{"|Test Equipment : T610 SN 7\t\"KESTROVA T790,  SN:   FW: \""});
  EXPECT_EQ(rundatanames::failCount(common), 0);
}

TEST_F(T790LteRun, AnAnalyserThatCannotStartCountsAFailureWithoutStoppingTheRun) {
  initialise();
  ASSERT_TRUE(session.m_bDualCardT790);
  // A TDD band, so the registration starts the analyser with 21, where the FDD station run has 1.
  runScript({"T790_LTE_TYPE,40,10"});
  // Scripted only now, because the initialisation also starts a plugin and must succeed before the
  // steps run.
  t790sim::appwire::signatures().script(servers.app, "appwire_StartPlugin", -3, {});
  runScript({"T790_CONNECT", "FIXTEXT,after"});
  EXPECT_EQ(argsOf(servers.app, "appwire_StartPlugin").back(), (std::vector<Value>{Value::int32(21), Value::int32(1)}));
  EXPECT_EQ(count(stepRows(), "Setting Analyzer|FAIL"), 1u);
  EXPECT_EQ(count(stepRows(), "after|"), 1u);
  // The failed start is counted as one failure, yet the phone stays registered and the next step
  // still runs.
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_TRUE(session.m_bLteUeRegistered) << "the phone stays registered";
  EXPECT_TRUE(logged("|**********T790_CONNECT END").empty()) << "the command ends at once";
}

// A failed result that stops the run (stop-on-fail) ends the T790 call the run set up: the phone is
// detached and the cell deleted, once; a counted failure leaves the call up.
TEST_F(T790LteRun, AFailedResultThatStopsTheRunEndsTheT790Call) {
  struct Case {
    const char* mode;  // "Stop Test After Fail&", none for mode 0
    const char* item;
    bool stops;
  };
  // The same failed item leads to different ends depending on the mode. "WiFi Ping" shows that the
  // exception covers an item whose name goes on after WiFi.
  const Case cases[] = {
      {nullptr, "Power", false},
      {"After 1st Fail", "Power", true},
      {"After 1st Fail", "Bluetooth", true},
      {"After 1st Fail w/o Bluetooth / WiFi", "Power", true},
      {"After 1st Fail w/o Bluetooth / WiFi", "Bluetooth", false},
      {"After 1st Fail w/o Bluetooth / WiFi", "WiFi Ping", false},
  };
  // The stopping failure's AGPS_STOP finds a product with CDMA and no A-GPS session.
  product.technologies.insert("CDMA");
  initialise();
  // The module reports the failed row of the case during the step between the call set-up and the
  // last step.
  std::string failedItem;
  // Runs inside the engine's call for the middle step, so the failed row arrives while the T790
  // call is up. The item is read through the reference when the hook fires, which lets the loop
  // change it for each case.
  common.onCall = [&](const std::string& call) {
    if (call == "COMMON_fixText|measure") common.SENDRESULTEVENT(failedItem + ",,,,,FAIL");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode ? c.mode : "mode 0") + " / " + c.item);
    // The configuration is written anew for each case; in mode 0 the setting is left out
    // altogether.
    vs config = basicConfig();
    if (c.mode) config.push_back(std::string("Stop Test After Fail&=") + c.mode);
    writeConfig(dir, config);
    failedItem = c.item;
    display.rows.clear();
    // The scenarios of earlier cases remain recorded, so this case's part is cut out from here.
    const size_t before = scenariosRun().size();
    runScript({"T790_CONNECT", "FIXTEXT,measure", "FIXTEXT,after"});

    const vs all = scenariosRun();
    const vs ran(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(count(ran, "DETACH"), c.stops ? 1u : 0u);
    EXPECT_EQ(count(ran, "DELETE PRIMARY CELL"), c.stops ? 1u : 0u);
    EXPECT_EQ(session.m_bLteUeRegistered, !c.stops);
    EXPECT_EQ(session.m_bLteCellCreated, !c.stops);
    EXPECT_EQ(count(stepRows(), "after|"), c.stops ? 0u : 1u);
    // A stopped run shows StopOnFail, a finished one shows its number of failures.
    EXPECT_EQ(display.result, c.stops ? "StopOnFail" : "FAIL (1)");
    // The next case registers afresh.
    session.DetachAndDeleteCell();
  }
}

// ---------------------------------------------------------------------------------------------
// T790_DL_EPRE and the receiver steps

TEST_F(T790LteRun, DownlinkLevelCheckWindowAndAFailedReading) {
  registeredCell();
  struct Case {
    double rsrp;
    int code;
    const char* row;
  };
  // Both limits belong to the window, so -77.0 and -63.0 pass and -77.01 fails. The last case
  // fails through its code although -70.0 would lie in the middle; its row shows neither limits
  // nor a value.
  const Case cases[] = {{-77.0, 0, "RSRP  (-70.0 dBm),-77.0,-63.0,-77.0,dBm,PASS"},
                        {-63.0, 0, "RSRP  (-70.0 dBm),-77.0,-63.0,-63.0,dBm,PASS"},
                        {-77.01, 0, "RSRP  (-70.0 dBm),-77.0,-63.0,-77.01,dBm,FAIL"},
                        {-70.0, -5, "RSRP  (-70.0 dBm),,,,,FAIL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    rsrp(c.rsrp, c.code);
    display.rows.clear();
    // Without this flag the step would only set the level and show no row.
    session.m_bLteUeRegistered = true;
    runScript({"T790_DL_EPRE,-70"});
    EXPECT_EQ(fullRows(), vs{c.row});
  }
  // The result line of a failed reading does carry the limits, and 0.0 in place of a value, while
  // the display row leaves these fields empty.
  EXPECT_EQ(run.state.runResults.back(), "T790_DL_EPRE,   RSRP          -70.0:   dBm,-77.0,-63.0,0.0,FAIL");
  EXPECT_EQ(rundatanames::failCount(common), 0) << "the FAIL lines count only through the run's own handling";

  // Without an argument nothing happens; without a registration the level is set and not measured.
  display.calls.clear();
  // Both cases are counted against the number of level settings: no argument leaves it as it is, a
  // level without a registered phone raises it by one.
  const size_t levels = argsOf(servers.rrc, "rrcwire_TxPower_Set").size();
  runScript({"T790_DL_EPRE"});
  EXPECT_EQ(argsOf(servers.rrc, "rrcwire_TxPower_Set").size(), levels);
  EXPECT_EQ(std::count(display.calls.begin(), display.calls.end(), "steptext|RSRP"), 0);
  session.m_bLteUeRegistered = false;
  const size_t scenarios = scenariosRun().size();
  runScript({"T790_DL_EPRE,-80"});
  EXPECT_EQ(argsOf(servers.rrc, "rrcwire_TxPower_Set").size(), levels + 1);
  EXPECT_EQ(scenariosRun().size(), scenarios) << "nothing measured";
  EXPECT_EQ(logged("|Setting parameter dLTEBsLevel passed =").back(), "|Setting parameter dLTEBsLevel passed =-80");
}

TEST_F(T790LteRun, ReceiverStepsHandTheirLevelToTheirRoutines) {
  std::vector<double> levels;
  // Stands in for the measurement, so the test sees only the level each step hands over and that
  // the results list reaches the routine.
  session.MeasureBlerThroughput = [&](std::vector<std::string>& results, double level) {
    levels.push_back(level);
    results.push_back("bler");
  };
  int sensitivity = 0;
  session.MeasureRefSensitivity = [&](std::vector<std::string>&) { ++sensitivity; };
  runScript({"T790_REF_BLER,-84.7", "T790_REF_BLER", "T790_REF_BLER,x", "T790_REF_SENS"});
  // The level is cut to a whole number towards zero, so -84.7 gives -84. Without a field it is
  // -85, and text that is no number gives 0.
  EXPECT_EQ(levels, (std::vector<double>{-84.0, -85.0, 0.0}));
  EXPECT_EQ(sensitivity, 1);
  EXPECT_EQ(count(run.state.runResults, "bler"), 3u);
}

// ---------------------------------------------------------------------------------------------
// USB power switch

class T790UeSwitchRun : public T790LteRun {
 protected:
  // The switch program on drive C records its arguments, then ends with the code, or hangs.
  void switchProgram(const std::string& exit) {
    // The folder and name match the program the step starts by default from drive C, which the
    // fixture points to a temporary folder.
    const fs::path folder = dir.path() / "C" / "Cleware";
    fs::create_directories(folder);
    const fs::path program = folder / "USBswitchCmd";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before it is made executable and started.
    std::ofstream(program) << "#!/bin/sh\necho \"$@\" > '" << argsFile().string() << "'\n" << exit << "\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  fs::path argsFile() const { return dir.path() / "switch-args"; }
  // Gives an empty text when the program never ran, since the file is then missing.
  std::string switchArgs() const {
    std::ifstream in(argsFile());
    std::string line;
    std::getline(in, line);
    return line;
  }
  // Both variables are set for the length of one test: drive C lies in the test's folder, and
  // settings written to the registry file do not reach other tests.
  testsupport::EnvScope drive{"TALVIR_DRIVE_C", (dir.path() / "C").string()};
  testsupport::EnvScope registry{"TALVIR_REGISTRY_FILE", (dir.path() / "registry").string()};
};

TEST_F(T790UeSwitchRun, TheSwitchProgramGetsItsArgumentsAndItsExitCodeDecides) {
  struct Case {
    const char* step;
    const char* exit;
    const char* args;
    const char* log;
  };
  // Switching on passes 0 and switching off passes 1, followed by -n and the number of the switch.
  // Without a number -n stands alone. Only exit code 0 counts as success.
  const Case cases[] = {{"T790_UE_ON,12345", "exit 0", "0 -n 12345", "|UE On command success"},
                        {"T790_UE_ON,12345", "exit 3", "0 -n 12345", "|UE On command failed"},
                        {"T790_UE_OFF", "exit 0", "1 -n", "|UE off command success"},
                        {"T790_UE_OFF,7", "exit 1", "1 -n 7", "|UE off command failed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    switchProgram(c.exit);
    // The expected log is exactly one line, so the lines of the case before must go.
    log.clear();
    runScript({c.step});
    EXPECT_EQ(switchArgs(), c.args);
    EXPECT_EQ(logged("|UE "), vs{c.log});
    // A failed switch is only logged: it shows no row and does not stop the run.
    EXPECT_TRUE(stepRows().empty());
    EXPECT_FALSE(rundatanames::stopFlag(common));
  }
}

TEST_F(T790UeSwitchRun, AHangingOrMissingSwitchProgramFails) {
  // With exec the shell becomes the sleeping process itself, so the process the step started is
  // the one that hangs, with no child behind it.
  switchProgram("exec sleep 30");
  // Set before the step runs, so the test waits 200 ms and not the 30 seconds the program would
  // take.
  platform::appWriteProfileInt("T790", "USBSwitchTimeoutMs", 200);
  runScript({"T790_UE_ON,1"});
  EXPECT_EQ(logged("|UE On"), vs{"|UE On command failed"});
  EXPECT_EQ(logged("did not end within 200 ms").size(), 1u);

  // Another program named in the settings, which does not exist.
  log.clear();
  // The log names the program by the path from the settings, not by the temporary folder behind
  // drive C.
  platform::appWriteProfileString("T790", "USBSwitchProgram", "C:\\Other\\missing");
  runScript({"T790_UE_OFF,1"});
  EXPECT_EQ(logged("|UE off"), vs{"|UE off command failed"});
  EXPECT_EQ(logged("|Cannot start the USB switch program C:\\Other\\missing").size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Channel change by handover

class T790ChannelRun : public T790LteRun {
 protected:
  // Starts each channel test with a registered phone on band 3 and a T790 that accepts channel
  // changes. A test that wants a refusal scripts -1108 afterwards.
  T790ChannelRun() {
    stationFiles();
    registeredCell();
    session.g_iT790Band = 3;
    channelChangeAnswers(0);
  }
  // Each entry holds the band and the downlink channel number that were sent.
  std::vector<std::vector<Value>> channelChanges() const { return argsOf(servers.cell, "cellwire_ChannelChange"); }
};

TEST_F(T790ChannelRun, TheSameChannelTwiceChangesOnlyOnce) {
  // The second step finds its downlink equal to the last one reached and reports a passed handover
  // without sending anything.
  runScript({"T790_CONFIG_CH,-60,0,MID", "T790_CONFIG_CH,-60,0,MID"});
  const auto changes = channelChanges();
  ASSERT_EQ(changes.size(), 1u);
  // Band 3, downlink 1842.5 MHz: channel 1200 + 10 x (1842.5 - 1805).
  EXPECT_EQ(changes[0], (std::vector<Value>{Value::int32(3), Value::int32(1575)}));
  // The row shows whole MHz, and exact halves go to the even number: 1747.5 becomes 1748 and
  // 1842.5 becomes 1842.
  EXPECT_EQ(stepRows(),
            (vs{"UL/DL Channel: 1748/1842|", "HANDOVER |PASS", "UL/DL Channel: 1748/1842|", "HANDOVER |PASS"}));
  EXPECT_DOUBLE_EQ(session.g_dLteUlFrequencyHz, 1747500000.0);
  // This remembered downlink is what the next channel step is compared with.
  EXPECT_DOUBLE_EQ(session.m_dLastLteDlFrequency, 1842.5);
  EXPECT_EQ(session.g_sLteChannelPosition, "MID");
  EXPECT_EQ(count(sentCommands(), "FORW TE ACTIVATE -1"), 2u) << "the scheduler before and after the change";
  EXPECT_EQ(count(sleeps, 200), 1u);
}

TEST_F(T790ChannelRun, AFrequencyOutsideTheBandFailsReleasesTheCellAndIsTriedAgainLater) {
  // The T790 refuses the change with this code, which the step reports as a frequency outside the
  // band.
  channelChangeAnswers(-1108);
  runScript({"T790_CONFIG_CH,-60,0,HIGH", "FIXTEXT,after"});
  EXPECT_EQ(stepRows(), (vs{"UL/DL Channel: 1780/1875|", "FREQ Clipping Band Limit |FAIL", "HANDOVER |FAIL",
                            "Delete Primary Cell|PASS"}));
  EXPECT_EQ(scenariosRun(), vs{"DELETE PRIMARY CELL"});
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_FALSE(session.m_bLteCellCreated);
  // Clearing the remembered downlink is what makes the later attempt possible. Had 1875 stayed,
  // the same step would count as already done.
  EXPECT_EQ(session.m_dLastLteDlFrequency, 0.0);

  // The same channel again, on a new cell: a new channel change, not a PASS without one.
  session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
  channelChangeAnswers(0);
  display.rows.clear();
  runScript({"T790_CONFIG_CH,-60,0,HIGH"});
  EXPECT_EQ(channelChanges().size(), 2u);
  EXPECT_EQ(stepRows(), (vs{"UL/DL Channel: 1780/1875|", "HANDOVER |PASS"}));
}

TEST_F(T790ChannelRun, ChannelsByFrequencyWithoutACellAndDuringTheCouplingMeasurement) {
  // An uplink alone takes the coupling band's duplex spacing: band 13's downlink lies 31 MHz below.
  run.couplingMeasurement().lteCplBand = 13;
  runScript({"T790_CONFIG_CH,-60,0,782"});
  ASSERT_EQ(channelChanges().size(), 1u);
  // 782 - 31 gives a downlink of 751 MHz, and 5180 + 10 x (751 - 746) gives channel 5230.
  EXPECT_EQ(channelChanges()[0], (std::vector<Value>{Value::int32(13), Value::int32(5180 + 50)}));
  EXPECT_EQ(stepRows().front(), "UL/DL Channel: 782/751|");

  // Both frequencies: the session's band.
  runScript({"T790_CONFIG_CH,-60,0,1720,1815"});
  // 1200 + 10 x (1815 - 1805) = 1300, on band 3 although the coupling band is still 13.
  EXPECT_EQ(channelChanges().back(), (std::vector<Value>{Value::int32(3), Value::int32(1300)}));

  // No cell: nothing is sent and the handover flag keeps its value.
  session.m_bLteCellCreated = false;
  // Set by hand to show that a step without a cell leaves the flag alone and does not clear it.
  session.m_bLteHandoverPassed = true;
  runScript({"T790_CONFIG_CH,-60,0,1730,1825"});
  EXPECT_EQ(channelChanges().size(), 2u);
  EXPECT_TRUE(session.m_bLteHandoverPassed);
  EXPECT_EQ(logged("There is no active cell").size(), 1u);
  // The channel that was not reached is changed to once a cell exists.
  session.m_bLteCellCreated = true;
  runScript({"T790_CONFIG_CH,-60,0,1730,1825"});
  // The same frequencies now cause a change, so the attempt without a cell did not store them as
  // reached.
  EXPECT_EQ(channelChanges().size(), 3u);

  // Too few fields are refused.
  display.rows.clear();
  runScript({"T790_CONFIG_CH,-60"});
  EXPECT_EQ(stepRows(), vs{"T790_CONFIG_CH: missing parameter|FAIL"});

  // During the automatic coupling measurement a refused frequency shows the box, no result line.
  channelChangeAnswers(-1108);
  attachProduct();
  // With this flag set the refusal is shown to the operator in a box, and the rows for the band
  // limit and the handover are left out.
  common.autoCouplingActive = 1;
  session.m_bLteCellCreated = true;
  op.expectMessage("Incorrect Freq Set.!\nHandover and Measurement aborted!");
  display.rows.clear();
  // Called directly with band and frequencies, without the step that normally looks them up.
  session.ChangeLteChannelByHandover(3, 1700, 1900);
  EXPECT_EQ(stepRows(), vs{"UL/DL Channel: 1700/1900|"});
  EXPECT_EQ(op.icons.back(), RunOperator::Icon::Warning);
  common.autoCouplingActive = 0;
}

// Numbers no int holds, in a step field or in the phone's report: a level is not sent to the T790, an
// RSRP is a failed reading, and a downlink frequency without a channel number fails the handover as
// a frequency outside the band does, without a channel change; so does one below the band.
TEST_F(T790ChannelRun, NumbersNoIntHoldsFailTheLevelTheReadingAndTheHandover) {
  // Covers a number far above the range, one that overflows to infinity in both signs, and 1e308,
  // which is finite as a double but still fits no int.
  for (const std::string wild : {"9.91E+37", "1e999", "-1e999", "1e308", "-9.91E+37"}) {
    SCOPED_TRACE(wild);
    // The failed handover at the end of each round deletes the cell, so the next value needs both
    // flags again.
    session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
    const size_t levels = argsOf(servers.rrc, "rrcwire_TxPower_Set").size();
    log.clear();
    display.rows.clear();
    runScript({"T790_DL_EPRE," + wild});
    EXPECT_EQ(argsOf(servers.rrc, "rrcwire_TxPower_Set").size(), levels);
    EXPECT_EQ(logged("|Setting parameter dLTEBsLevel"), vs{"|Setting parameter dLTEBsLevel failed = -1"});

    // Hands the same number to the T790's reading, so an infinite or huge value arrives although
    // the call itself reports success.
    rsrp(std::strtod(wild.c_str(), nullptr));
    log.clear();
    display.rows.clear();
    runScript({"T790_DL_EPRE,-70"});
    EXPECT_EQ(fullRows(), vs{"RSRP  (-70.0 dBm),,,,,FAIL"});
    EXPECT_EQ(logged("Failure to get RSRP-RSRQ values"), vs(2, "Failure to get RSRP-RSRQ values0"));
    EXPECT_TRUE(logged("Success to get").empty());
    // Puts the default reading back, so the wild one affects only the level check above.
    rsrp(-77.0);

    const size_t changes = channelChanges().size();
    display.rows.clear();
    runScript({"T790_CONFIG_CH,-60,0,1720," + wild});
    EXPECT_EQ(channelChanges().size(), changes);
    const vs rows = stepRows();
    ASSERT_FALSE(rows.empty());
    // The first row shows the frequencies and so depends on the number given; the comparison
    // begins after it.
    EXPECT_EQ(vs(rows.begin() + 1, rows.end()),
              (vs{"FREQ Clipping Band Limit |FAIL", "HANDOVER |FAIL", "Delete Primary Cell|PASS"}));
    EXPECT_FALSE(session.m_bLteHandoverPassed);
  }
  // 1600 MHz lies below band 3's downlink channels: its channel number would be negative.
  EXPECT_EQ(t790::Session::LteDownlinkEarfcn(3, 1600.0), t790::Session::kNoEarfcn);
  session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
  const size_t changes = channelChanges().size();
  display.rows.clear();
  runScript({"T790_CONFIG_CH,-60,0,1505,1600"});
  EXPECT_EQ(channelChanges().size(), changes);
  EXPECT_EQ(stepRows(), (vs{"UL/DL Channel: 1505/1600|", "FREQ Clipping Band Limit |FAIL", "HANDOVER |FAIL",
                            "Delete Primary Cell|PASS"}));
}

TEST(LteChannelNumbers, DownlinkChannelNumbersOfTheBands) {
  struct Case {
    int band;
    double downlinkMHz;
    int earfcn;
  };
  // The number is the band's first channel plus 10 for each MHz above its lower edge: band 7 gives
  // 2750 + 10 x (2655 - 2620) = 3100. Bands 6 and 0 have no entry and give 0, which is also the
  // true channel of band 1 at 2110 MHz. Differences such as 1503.4 - 1495.9 need not be exact in
  // binary, so cutting the result off could lose a channel.
  const Case cases[] = {{1, 2110, 0},      {3, 1842.5, 1575}, {7, 2655, 3100},    {9, 1862.4, 3975},
                        {13, 751, 5230},   {20, 806, 6300},   {21, 1503.4, 6525}, {38, 2595, 38000},
                        {41, 2593, 40620}, {6, 880, 0},       {0, 2140, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(t790::Session::LteDownlinkEarfcn(c.band, c.downlinkMHz), c.earfcn) << c.band << " " << c.downlinkMHz;
}

// ---------------------------------------------------------------------------------------------
// Cell preparation and the TDD scheduler entries

TEST_F(T790LteRun, CellPreparationOfAFddAndATddBand) {
  initialise();
  // Band 38 takes its frequency from these channels: 2595 MHz is written as "2595000000", without
  // the decimals the FreqMap texts have.
  run.state.lteUlChannel[1][38] = 2595;
  run.state.lteDlChannel[1][38] = 2595;
  struct Case {
    int band;
    vs written;
    int duplexMode;
  };
  // The settings each band is given, in the order they are written. The reference level and the
  // band come before the frequencies and bandwidths.
  const vs common6 = {"TX1 Reference Level", "px_BandID",         "px_duplexingscheme_cell1", "TX1 Frequency",
                      "RX1 Frequency",       "ulBandwidth_cell1", "dlBandwidth_cell1"};
  vs tdd = common6;
  tdd.insert(tdd.end(), {"px_uldlConfig", "px_spSfPattern"});
  // Band 38 gets the two TDD settings in addition. Band 32 is given the TDD scheme without them,
  // and band 31 is FDD.
  const Case cases[] = {{38, tdd, 1}, {32, common6, 1}, {31, common6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    // The recorded writes grow from case to case, so only those after this mark belong to the band
    // under test.
    const size_t before = writtenNames().size();
    t790sim::rrcwire::ParameterStore fresh(servers.rrc, freshLteCellParameters());
    EXPECT_EQ(session.SetLTEBandSelectedByUser(c.band), 0);
    const vs names = writtenNames();
    EXPECT_EQ(vs(names.begin() + static_cast<long>(before), names.end()), c.written);
    EXPECT_EQ(fresh.value("px_BandID"), std::to_string(c.band));
    EXPECT_EQ(fresh.value("px_duplexingscheme_cell1"), c.duplexMode == 1 ? "1" : "0");
    EXPECT_EQ(session.m_iLteDuplexMode, c.duplexMode);
    if (c.band == 38) {
      EXPECT_EQ(fresh.value("px_uldlConfig"), "1");
      EXPECT_EQ(fresh.value("px_spSfPattern"), "4");
      EXPECT_EQ(fresh.value("TX1 Frequency"), "2595000000");
    }
  }
  // The uplink grant of the current cell.
  t790sim::rrcwire::ParameterStore grant(servers.rrc, {{"px_duplexingscheme_cell1", "0"},
                                                       {"ulBandwidth_cell1", "3"},
                                                       {"RX1 Frequency", "1747500000"},
                                                       {"cellID_cell1", "2"}});
  EXPECT_EQ(session.SetupCellUlScheduler(), 0);
  EXPECT_EQ(logged("|RX1 Frequency: ").back(), "|RX1 Frequency: 1747500000");
  EXPECT_EQ(argsOf(servers.rrc, "rrcwire_SendCommand").back()[0].text, "FORW TE ACTIVATE -1");
  const auto sends = argsOf(servers.rrc, "rrcwire_SendCommand");
  // Only the beginning of the command is compared: cell 2, eight entries for FDD, and the first
  // entry with 50 blocks for bandwidth index 3. The table entry goes out before the ACTIVATE
  // command.
  EXPECT_EQ(sends[sends.size() - 2][0].text.rfind(
                "FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY 2 1 8 { 0 1 1 ( 0 0 0 50 9 3 0 0 )", 0),
            0u);
  t790sim::rrcwire::script(servers.rrc, "rrcwire_TxPower_Set", -2, {});
  EXPECT_EQ(session.SetLteBsLevel(-80.5), -2);
  EXPECT_EQ(logged("|Setting parameter dLTEBsLevel").back(), "|Setting parameter dLTEBsLevel failed = -2");

  // The first refused setting ends the preparation with its code.
  t790sim::rrcwire::ParameterStore without(servers.rrc, {{"TX1 Reference Level", "0"}, {"px_BandID", "0"}});
  EXPECT_EQ(session.SetLTEBandSelectedByUser(3), -6);
  EXPECT_EQ(logged("rrcfront_SetParameterValue for px_duplexingscheme_cell1").back(),
            "rrcfront_SetParameterValue for px_duplexingscheme_cell1 failed");
}

TEST_F(T790LteRun, TestedBandsAreMarkedOnlyForLte) {
  session.g_iT790Band = 7;
  common.Sv_network_type = "WCDMA";
  // For another network type neither mark changes, although the session's band is set.
  session.MarkLteBandTested();
  EXPECT_EQ(common.r_cpl, 0);
  EXPECT_EQ(common.rLTE_cpl, 0);
  common.Sv_network_type = "LTE";
  session.MarkLteBandTested();
  // The two marks number their bands differently. Band 7 has bit 5 in rLTE_cpl while band 3 has
  // bit 2, so the bit is not simply the band less one.
  EXPECT_EQ(common.r_cpl, 0x200);
  EXPECT_EQ(common.rLTE_cpl, 1 << 5);
  session.g_iT790Band = 6;
  session.MarkLteBandTested();
  EXPECT_EQ(common.rLTE_cpl, 1 << 5) << "band 6 has no bit";
}

TEST_F(T790LteRun, TddSchedulerEntriesCharacterForCharacter) {
  initialise();
  // Cuts out the commands sent since the mark, because the list also holds those of earlier calls.
  auto sendsFrom = [&](size_t from) {
    const vs all = sentCommands();
    return vs(all.begin() + static_cast<long>(from), all.end());
  };
  t790sim::rrcwire::ParameterStore tdd(
      servers.rrc, {{"px_duplexingscheme_cell1", "1"}, {"px_uldlConfig", "1"}, {"ulBandwidth_cell1", "3"}});
  size_t from = sentCommands().size();
  // Configuration 1 yields four entries, which differ only in their leading number from 0 to 3.
  // The activation follows as a command of its own.
  EXPECT_EQ(session.ConfigureUlScheduler(0, 0, 50, 9, 3), 0);
  EXPECT_EQ(
      sendsFrom(from),
      (vs{"FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY 0 1 4 { 0 -2 1 ( 0 0 0 50 9 3 0 0 ) , 1 -2 1 ( 0 0 0 50 9 3 0 0 "
          ") , 2 -2 1 ( 0 0 0 50 9 3 0 0 ) , 3 -2 1 ( 0 0 0 50 9 3 0 0 ) }",
          "FORW TE ACTIVATE -1"}));
  EXPECT_EQ(argsOf(servers.rrc, "rrcwire_SendCommand").back()[2], Value::int32(20000));

  struct Case {
    const char* configuration;
    const char* bandwidth;
    int entries;
    const char* x;
  };
  // The number of entries depends on the uplink-downlink configuration, for example 4 for
  // configuration 0 and 15 for 5. The value x follows the bandwidth index: 1 for the indices 0 and
  // 1, and 2 for 3 and 5.
  const Case cases[] = {{"5", "3", 15, "2"}, {"0", "1", 4, "1"}, {"2", "0", 10, "1"}, {"6", "5", 6, "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configuration);
    t790sim::rrcwire::ParameterStore dl(
        servers.rrc,
        {{"px_duplexingscheme_cell1", "1"}, {"px_uldlConfig", c.configuration}, {"ulBandwidth_cell1", c.bandwidth}});
    from = sentCommands().size();
    // The result is taken from the commands alone: one table entry and one activation in each
    // case.
    session.ConfigureDlScheduler(0, 0, 50, 5);
    const vs sent = sendsFrom(from);
    ASSERT_EQ(sent.size(), 2u);
    // Builds the expected text entry by entry, with the separator only between two entries. The
    // blanks are part of the comparison.
    std::string text = "FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY 0 1 " + std::to_string(c.entries) + " { ";
    for (int i = 0; i < c.entries; ++i)
      text += (i ? " , " : "") + std::to_string(i) + " ( 2 ( 0 50 ) 1 { 0 -2 5 } [ 0 ] [ 0 ] 1 1 2 " + c.x + " 1 1 )";
    EXPECT_EQ(sent[0], text + " }");
  }

  // There is no configuration 7. The count becomes -1 and the list between the braces is empty,
  // while the activation is still sent.
  t790sim::rrcwire::ParameterStore seven(servers.rrc, {{"px_duplexingscheme_cell1", "1"}, {"px_uldlConfig", "7"}});
  from = sentCommands().size();
  session.ConfigureUlScheduler(0, 0, 50, 9, 3);
  EXPECT_EQ(sendsFrom(from), (vs{"FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY 0 1 -1 {  }", "FORW TE ACTIVATE -1"}));
}

// ---------------------------------------------------------------------------------------------
// Battery test

class T790BatteryRun : public T790LteRun {
 protected:
  // The sleeper is a plain function without access to the fixture, so its counters are static and
  // outlast a test; they are set back here for each one.
  T790BatteryRun() {
    registeredCell();
    run.state.defaultTransportSet = true;
    runhooks::setSleeper(&advance);
    stopAfterSleeps = 0;
    sleepsSeen = 0;
    firstExtraMs = 0;
  }
  // Removes the sleeper, or waits in later tests would go on moving this clock and counting here.
  ~T790BatteryRun() override { runhooks::setSleeper(nullptr); }
  // Every wait moves the run clock instead of sleeping; the first one by extra milliseconds (the
  // odd seconds of the call's length); after stopAfterSleeps waits the technician presses Stop.
  static void advance(int ms) {
    sleeps.push_back(ms);
    // Only the first wait gets the extra time, since it is cleared right after. That gives a call
    // length that is no multiple of the ten-second check.
    TestClock::now += ms + firstExtraMs;
    firstExtraMs = 0;
    // Sets the same flag a technician's Stop does, from within a wait, so the battery loop finds
    // it in the middle of its work.
    if (++sleepsSeen == stopAfterSleeps && stopTarget != nullptr) rundatanames::stopFlag(*stopTarget) = true;
  }
  static inline int stopAfterSleeps = 0, sleepsSeen = 0, firstExtraMs = 0;
  static inline CommonTechnology* stopTarget = nullptr;
};

TEST_F(T790BatteryRun, ACallDropAfterAnHourReportsItsLengthAndKeepsTheFailCount) {
  // Checks every ten seconds; the 372nd finds the call dropped: 372 x 10 s and the first wait's 5 s.
  firstExtraMs = 5000;
  // 372 checks of 10 s make 3720 s, and the extra 5 s make 3725 s, shown as 01:02:05.
  onScenario("CHECK UE CONNECTION STATUS", {-7, 372});
  runScript({"T790_BATTERY_TEST"});
  EXPECT_EQ(fullRows(), (vs{"Beginning LTE Battery Test,,,,,", "Waiting for device to drop the call,,,,,",
                            "Battery Time,,,01:02:05,hh:mm:ss,PASS", "Delete Primary Cell,,,,,PASS"}));
  EXPECT_EQ(count(run.state.runResults, "T790_BATTERY_TEST,01:02:05,HH:MM:SS,PASS"), 1u);
  EXPECT_EQ(rundatanames::failCount(common), 0) << "the expected call drop is no failure";
  // Each ten-second check consists of five waits of 2 s, so a stop is noticed without waiting for
  // the whole ten seconds.
  EXPECT_EQ(count(sleeps, 2000), 372u * 5);
  EXPECT_FALSE(session.m_bLteCellCreated);
  // Progress 0, 4, ... 116, then again from 0.
  vs steps;
  // Keeps the first 32 progress steps, enough to see the bar start again. It counts in fours, so
  // the 30th entry is 29 x 4 = 116 and the 31st is 0.
  for (const std::string& call : display.calls)
    if (call.rfind("step|", 0) == 0 && steps.size() < 32) steps.push_back(call);
  ASSERT_EQ(steps.size(), 32u);
  EXPECT_EQ(steps[29], "step|116|100");
  EXPECT_EQ(steps[30], "step|0|100");
}

TEST_F(T790BatteryRun, NoCallOrAUserBreakReportsNoPass) {
  // The cell exists but no phone is on it: the test fails at once, without a battery time.
  session.m_bLteUeRegistered = false;
  runScript({"T790_BATTERY_TEST"});
  EXPECT_EQ(fullRows(), vs{"DUT not on call for LTE Battery Test,,,,,FAIL"});
  EXPECT_EQ(count(run.state.runResults, "T790_BATTERY_TEST,,HH:MM:SS,FAIL"), 1u);
  EXPECT_TRUE(session.m_bLteCellCreated) << "the cell is not deleted";

  // Stop after three cycles: the call was never dropped, so there is no PASS and no failure is
  // taken back.
  session.m_bLteUeRegistered = true;
  stopTarget = &common;
  // Fifteen waits of 2 s are three checks, or 30 s, which the row shows as 00:00:30.
  stopAfterSleeps = 15;
  display.rows.clear();
  runScript({"T790_BATTERY_TEST"});
  // The pointer is static, so it must not keep pointing at this test's object after the test has
  // ended.
  stopTarget = nullptr;
  EXPECT_EQ(fullRows(), (vs{"Beginning LTE Battery Test,,,,,", "Waiting for device to drop the call,,,,,",
                            "Battery Time,,,00:00:30,hh:mm:ss,FAIL", "Delete Primary Cell,,,,,PASS"}));
  EXPECT_EQ(count(run.state.runResults, "T790_BATTERY_TEST,00:00:30,HH:MM:SS,FAIL"), 1u);
  EXPECT_EQ(rundatanames::failCount(common), 0) << "no failure taken back";
}

// T790_LTE_TYPE with a band field no integer holds ends as an unknown band does (one failure, the
// run stopped, no line), before anything is set on the T790 and without taking another band number,
// also while a phone is registered. A negative or empty band, or one that begins with no digits
// ("0x1A" is 0 as atol reads it), is an integer, and an unknown band.
TEST_F(T790LteRun, LteTypeWithABandNoIntegerHoldsEndsAsAnUnknownBand) {
  initialise();
  for (const bool registered : {false, true}) {
    session.m_bLteUeRegistered = registered;
    // 4294967297 is 2^32 + 1, which cut to 32 bits would be band 1, and its negative would be -1.
    // The long number does not fit 64 bits either.
    for (const char* band : {"4294967297", "99999999999999999999", "-4294967297"}) {
      SCOPED_TRACE(std::string(band) + (registered ? " registered" : ""));
      log.clear();
      display.rows.clear();
      // A known band beforehand, so that a changed number would show both in the session's band
      // and in m_iLteBand.
      session.g_iT790Band = session.m_iLteBand = 7;
      const size_t writes = writtenNames().size();
      runScript({std::string("T790_LTE_TYPE,") + band + ",5", "FIXTEXT,after"});
      EXPECT_EQ(session.g_iT790Band, 7);
      EXPECT_EQ(session.m_iLteBand, 7);
      EXPECT_EQ(writtenNames().size(), writes) << "nothing set on the T790";
      // The count is 1 after each of the runs, so it starts again with every run and does not add
      // up over the loop.
      EXPECT_EQ(rundatanames::failCount(common), 1);
      EXPECT_TRUE(stepRows().empty()) << "no result line, and the run stops";
      EXPECT_EQ(logged("|T790_LTE_TYPE: the band \"" + std::string(band) + "\" is no integer").size(), 1u);
    }
  }
  session.m_bLteUeRegistered = false;
  for (const char* band : {"-1", "", "0x1A", "NAN"}) {
    SCOPED_TRACE(std::string("band \"") + band + "\"");
    log.clear();
    display.rows.clear();
    runScript({std::string("T790_LTE_TYPE,") + band + ",5", "FIXTEXT,after"});
    // Gives -1 for the first text and 0 for the others, whose reading ends before any digit or,
    // for "0x1A", after the leading 0.
    EXPECT_EQ(session.g_iT790Band, std::atoi(band));
    EXPECT_EQ(logged("|Band not defined in Talvir - FreqMap ").size(), 1u);
    EXPECT_EQ(rundatanames::failCount(common), 1);
    EXPECT_TRUE(stepRows().empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Protocol logging routine

TEST_F(T790LteRun, ProtocolLoggingRoutineSwitchesOnlyWhenTheStateDiffers) {
  // Must come before initialise(), while there is no T790 to ask.
  EXPECT_EQ(session.SetT790ProtocolLogging(-1), -1) << "no T790";
  initialise();
  const auto& bse = t790sim::bsewire::signatures();
  // The T790 already reports the wanted state, so the routine succeeds without sending a setting.
  bse.script(servers.bse, "bsewire_LoggingState_Get", 0, {Value::int32(-1)});
  EXPECT_EQ(session.SetT790ProtocolLogging(-1), 0);
  EXPECT_TRUE(argsOf(servers.bse, "bsewire_LoggingState_Set").empty());
  // Now the reported state differs from the wanted -1, so the routine sends the new state and logs
  // the switch.
  bse.script(servers.bse, "bsewire_LoggingState_Get", 0, {Value::int32(0)});
  EXPECT_EQ(session.SetT790ProtocolLogging(-1), 0);
  EXPECT_EQ(argsOf(servers.bse, "bsewire_LoggingState_Set").back(), std::vector<Value>{Value::int32(-1)});
  EXPECT_EQ(logged("T790 Protocol Logging ").back(), "T790 Protocol Logging On ");
}

}  // namespace
}  // namespace enginetest
