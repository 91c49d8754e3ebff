// The LTE bands of the automatic coupling measurement on a T790 station, against the simulated
// T790: registration on the first band, the uplink and downlink loss at the low, mid and high
// channel, the record lines, a kept registration for the next band, and the failures that store
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "RunDataNames.h"
#include "appsignatures.h"
#include "cellsignatures.h"
#include "coupling_fakes.h"
#include "fddsignatures.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using t790sim::Reply;
using t790sim::Value;
using vs = std::vector<std::string>;

class T790LteCouplingRun : public T790Station {
 protected:
  T790LteCouplingRun() {
    const auto& app = t790sim::appwire::signatures();
    app.script(servers.app, "appwire_GetPXIConfig", 12, {});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
    t790sim::cellwire::signatures().script(servers.cell, "cellwire_ChannelChange", 0, {});
    t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 1);
    t790sim::fddmeter::script(servers.fdd, "fddmeter_Aclr_GetLength", 0, {Value::int32(1)});
    initialise();
    attachProduct();
    rundatanames::autoCouplingRunning(common) = 1;
    rundatanames::autoCouplingStep(common) = 1.0f;
    // Band 3 with its mid channel above the high one; band 7.
    setChannels(3, {1715, 1785, 1780}, {1810, 1880, 1875});
    setChannels(7, {2510, 2535, 2560}, {2630, 2655, 2680});
    run.couplingMeasurement().manualPositionNumber = 2;
    run.couplingMeasurement().manualPositionLetter = "B";
  }
  void setChannels(int band, std::array<double, 3> ul, std::array<double, 3> dl) {
    for (size_t i = 0; i < 3; ++i) {
      run.state.lteUlChannel[i][static_cast<size_t>(band)] = ul[i];
      run.state.lteDlChannel[i][static_cast<size_t>(band)] = dl[i];
    }
  }
  // The RSRP readings in order (code 0), the last one staying.
  void rsrps(const std::vector<double>& values, int lastCode = 0) {
    const auto& s = t790sim::cellwire::signatures().of("cellwire_getRSRP_RSRQ");
    std::vector<Reply> earlier;
    for (size_t i = 0; i + 1 < values.size(); ++i)
      earlier.push_back(Reply::result(0, {Value::float64(values[i]), Value::float64(-10.0)}));
    servers.cell.onCallAfter(s.wireName, static_cast<int>(s.args.size()), earlier,
                             Reply::result(lastCode, {Value::float64(values.back()), Value::float64(-10.0)}));
  }
  // One maximum-power result (dBm) per measurement, in order; each measurement reads three times.
  void powers(const std::vector<double>& values) {
    const auto& s = t790sim::fddmeter::signature("fddmeter_Aclr_Get");
    std::vector<Reply> earlier;
    for (size_t i = 0; i < values.size(); ++i)
      for (int pass = 0; pass < 3; ++pass)
        if (i + 1 < values.size() || pass < 2)
          earlier.push_back(Reply::result(0, {Value::floatArray({static_cast<float>(values[i])})}));
    servers.fdd.onCallAfter(s.wireName, static_cast<int>(s.args.size()), earlier,
                            Reply::result(0, {Value::floatArray({static_cast<float>(values.back())})}));
  }
  std::vector<int> channelNumbers() const {
    std::vector<int> out;
    for (const auto& call : callsSince(servers.cell))
      if (call.name == "cellwire_ChannelChange") out.push_back(static_cast<int>(call.args.at(1).integer));
    return out;
  }
  std::string measureBand(int band, int more) {
    CouplingMeasurement& cm = run.couplingMeasurement();
    cm.lteCplBand = band;
    cm.moreLteBands = more;
    std::string identity = "before";
    EXPECT_TRUE(static_cast<bool>(cm.t790.registerLteUe));
    cm.t790.registerLteUe(identity);
    return identity;
  }
  vs writesOf(const std::string& parameter) const {
    vs out;
    for (const auto& call : callsSince(servers.rrc))
      if (call.name == "rrcwire_SetParameterValue" && call.args.at(0).text == parameter)
        out.push_back(call.args.at(2).text);
    return out;
  }
  size_t countOf(const vs& list, const std::string& item) const {
    return static_cast<size_t>(std::count(list.begin(), list.end(), item));
  }
  vs logged(const std::string& text) const {
    vs out;
    for (const std::string& m : log.messages("Menue"))
      if (size_t at = m.find(text); at != std::string::npos) out.push_back(m.substr(at));
    return out;
  }

  t790sim::rrcwire::ParameterStore store{servers.rrc, freshLteCellParameters()};
  testsupport::LogCapture log;
};

TEST_F(T790LteCouplingRun, TwoBandsRegisterOnceAndRecordTheirLossesLowMidHigh) {
  // Band 3 after the registration: mid, then low, mid, high; band 7: low, mid, high.
  powers({10.0, 13.0, 12.0, 11.0, 33.5, 14.0, 15.0});
  rsrps({-60.0, -61.0, -62.5, -63.0, -69.5, -71.0, -72.0});
  const std::string identity = measureBand(3, 1);
  EXPECT_EQ(identity, "\"351234567890124\"");
  EXPECT_EQ(rundatanames::measuredImei(common), "351234567890124");
  EXPECT_EQ(writesOf("px_BandID"), vs{"3"});
  EXPECT_EQ(countOf(scenariosRun(), "REGISTER"), 1u);
  EXPECT_EQ(countOf(scenariosRun(), "CREATE PRIMARY CELL"), 1u);
  EXPECT_EQ(countOf(scenariosRun(), "DELETE PRIMARY CELL"), 0u) << "the cell stays for band 7";
  EXPECT_EQ(run.couplingMeasurement().lteUeKept, 1);

  // Band 7 keeps the registration: no prompt, no registration, the identity unchanged.
  const size_t shownBefore = op.shown.size();
  std::string second = measureBand(7, 0);
  EXPECT_EQ(second, "before");
  EXPECT_EQ(op.shown.size(), shownBefore);
  EXPECT_EQ(countOf(scenariosRun(), "REGISTER"), 1u);
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
  EXPECT_EQ(run.couplingMeasurement().lteUeKept, 0);
  EXPECT_EQ(rundatanames::couplingSerial(common), "351234567890124");
  EXPECT_EQ(rundatanames::couplingInstrument(common), "T790");

  // Uplink: 23 - P + 10, 33.5 dBm giving -0.5, recorded 0. Downlink: -80 - RSRP + 10, -69.5 dBm giving
  // -0.5, which stays. Band 3's mid channel above its high one is exchanged: low, mid, high in order.
  EXPECT_EQ(rundatanames::couplingResults(common),
            "UEPWRCLS=3\nPOSITION=2B\nDLLTE3=-9,-7.5,-7\nULLTE3=20,21,22\n"
            "DLLTE7=-0.5,1,2\nULLTE7=0,19,18\n");
  EXPECT_EQ(channelNumbers(), (std::vector<int>{1900, 1250, 1900, 1950, 2850, 3100, 3350}));
}

TEST_F(T790LteCouplingRun, UnmeasuredLossesAndAnUnreadImeiStoreNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* logLine;
  };
  const Case cases[] = {
      // Four failed RSRP reads fail the band: no loss line, the cell deleted.
      {"rsrp", [this] { rsrps({-60.0}, -5); }, "|RSRP could not be read on UL 1780"},
      // An IMEI the T790 cannot give fails the registration instead of filing the losses under a made-up one.
      {"imei",
       [this] {
         auto parameters = freshLteCellParameters();
         parameters["px_IMEI"] = "";
         t790sim::rrcwire::ParameterStore(servers.rrc, parameters);
       },
       "|Error obtaining the value of parameter px_IMEI."},
      // A T790 that is not initialised measures nothing.
      {"uninitialised", [this] { session.m_bT790Initialized = false; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rundatanames::couplingResults(common) = "UEPWRCLS=2\n";
    rundatanames::couplingSerial(common).clear();
    rundatanames::failCount(common) = 0;
    run.couplingMeasurement().lteUeKept = 0;
    session.m_bT790Initialized = true;
    powers({13.0});
    rsrps({-60.0});
    c.arrange();
    const size_t before = scenariosRun().size();
    EXPECT_EQ(measureBand(3, 0), "");
    EXPECT_EQ(rundatanames::couplingResults(common), "UEPWRCLS=2\n");
    if (std::string(c.name) != "rsrp") {
      EXPECT_EQ(rundatanames::couplingSerial(common), "") << "no identity stored for an unregistered phone";
    }
    if (c.logLine == nullptr) {
      EXPECT_EQ(scenariosRun().size(), before);
      continue;
    }
    EXPECT_EQ(logged(c.logLine).size(), 1u);
    EXPECT_EQ(rundatanames::failCount(common), 1);
    EXPECT_TRUE(rundatanames::stopFlag(common));
    EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
    EXPECT_FALSE(session.m_bLteCellCreated);
    t790sim::rrcwire::ParameterStore(servers.rrc, freshLteCellParameters());
  }
}

// What the coupler-position hint hands to the running-test display.
struct HintRecorder {
  std::vector<vs> phone, bitmap;
  void onPhone(std::string text, std::string picture) { phone.push_back({text, picture}); }
  void onBitmap(std::string pictures, std::string path, std::string model, std::string instruction) {
    bitmap.push_back({pictures, path, model, instruction});
  }
};

TEST_F(T790LteCouplingRun, CouplerPositionHintNamesThePositionAndItsShuttlePicture) {
  HintRecorder hint;
  common.hook_SETPHONEDUTEVENT(&hint, &HintRecorder::onPhone);
  common.hook_BITMAP3EVENT(&hint, &HintRecorder::onBitmap);
  const std::string folder = "C:\\Talvir\\Data\\CPL_DB\\Pictures\\";
  struct Case {
    const char* position;
    const char* tag;
    int display;  // 1 always, 2 once (the previous phone's model, position and tag are equal)
    const char* picture;
    const char* shuttle;  // the picture name after the folder
    const char* pictures;
  };
  const Case cases[] = {
      {"3B", "(C716XY)", 1, "x1.jpg", "XYShuttle3B.jpg", "x1.jpg"},
      {"2", "(USER)", 1, "x1.jpg", "StdShuttle2.jpg", "x1.jpg"},
      {"4", "(C716SBC721XY)", 1, "x1.jpg", "", "x1.jpg"},
      {"0A", "(C716XY)", 1, "x1.jpg", "", "x1.jpg"},
      {"7C", "(USER)", 1, "x1.jpg", "", "x1.jpg"},
      {"3B", "(C716XY)", 2, "x1.jpg", "XYShuttle3B.jpg", ""},
      // A picture name that would leave the pictures folder shows no picture.
      {"1E", "(C718SBC721XY)", 1, "..\\x.jpg", "XYShuttle1E.jpg", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.position) + " " + k.tag);
    hint.phone.clear();
    hint.bitmap.clear();
    common.PhoneType = "ACME X1";
    common.CoupPos = k.position;
    common.couplerType = k.tag;
    common.Imei = "351234567890124";
    common.displayPhoneRecognition = k.display;
    common.lastPhoneType = "ACME X1";
    common.lastCoupPos = k.position;
    common.lastCouplerType = k.tag;
    common.pictureFolder = folder;
    common.normalPicture = k.picture;
    common.normalPicture2.clear();
    common.phoneHolder.clear();
    session.ShowCouplerPosition();
    ASSERT_EQ(hint.phone.size(), 1u);
    ASSERT_EQ(hint.bitmap.size(), 1u);
    EXPECT_EQ(hint.phone[0][0], "ACME X1  ;  Pos: " + std::string(k.position) + "\n\rIMEI: 351234567890124");
    const std::string pictures = *k.pictures ? folder + "\\" + k.pictures : "";
    EXPECT_EQ(hint.bitmap[0][0], pictures);
    EXPECT_EQ(hint.bitmap[0][1], folder + k.shuttle);
    EXPECT_EQ(hint.bitmap[0][2], k.display == 1 ? "ACME X1" : "");
  }
  EXPECT_EQ(logged("Phone picture name refused: ..\\x.jpg").size(), 1u);

  // A holder: the hint names it and every call adds the instruction line once more; a second picture.
  common.phoneHolder = "Slim";
  common.normalPicture2 = "x2.jpg";
  common.normalPicture = "x1.jpg";
  common.userInstruction = "Keep flat";
  hint.bitmap.clear();
  session.ShowCouplerPosition();
  session.ShowCouplerPosition();
  EXPECT_EQ(hint.phone.back()[0], "ACME X1  ;  Pos: 1E\n\rIMEI: 351234567890124\n\r! Use Slim shuttle !");
  EXPECT_EQ(hint.bitmap.back()[0], folder + "\\x1.jpg," + folder + "\\x2.jpg");
  EXPECT_EQ(common.userInstruction, "Keep flat\n\r!Use Slim shuttle!\n\r!Use Slim shuttle!");
  common.unhook_SETPHONEDUTEVENT(&hint, &HintRecorder::onPhone);
  common.unhook_BITMAP3EVENT(&hint, &HintRecorder::onBitmap);
}

// ---------------------------------------------------------------------------------------------
// The coupler position finder

class T790LtePositionFinder : public T790LteCouplingRun {
 protected:
  T790LtePositionFinder() {
    rundatanames::couplingResults(common).clear();
    rundatanames::couplingSelection(common) = "LTEBAND3,LTEBAND7,AUTO,CouplerXY";
    setChannels(38, {2570, 2595, 2620}, {2570, 2595, 2620});
    // The prompts reach the technician as during the coupling measurement.
    run.hookCouplingEvents();
  }
  ~T790LtePositionFinder() override { run.unhookCouplingEvents(); }
  static std::string question(const std::string& position) {
    return "Position \n" + position + "\n please.\n\nClick on NO if this position is not possible.\n";
  }
  // The technician's answers of a whole scan: YES at 1C, each further Y position confirmed, the
  // columns of the best row answered in turn (1 YES, 2 NO).
  void expectScan(const std::string& row, const std::vector<int>& columns, bool slider = true) {
    op.expectDecision(question("1C"), 1);
    for (int y = 2; y <= 5; ++y) op.expectDecision("Position \n" + std::to_string(y) + "C\n please.\n", 1);
    for (size_t x = 0; x < columns.size(); ++x)
      op.expectDecision(question(row + static_cast<char>('A' + x)), columns[x]);
    if (slider) op.expectDecision("set slider to position\n", 1);
  }
  bool find(const std::string& list) {
    EXPECT_TRUE(static_cast<bool>(run.couplingMeasurement().t790.ltePositionFinder));
    return run.couplingMeasurement().t790.ltePositionFinder(list);
  }
  vs positionLog(const std::string& name = "PosLog.Log") const {
    const auto path = dir.path() / name;
    vs lines;
    if (!std::filesystem::exists(path)) return lines;
    std::istringstream in(testsupport::readFile(path));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  static vs starting(const vs& lines, const std::string& prefix) {
    vs out;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(T790LtePositionFinder, ScansYThenXAndRecordsTheBestPosition) {
  // Every power reads 13 dBm: transmit loss 20 per band. Receive loss -70 - RSRP per band: the
  // Y totals 80, 60, 70, 60, 80 (Y 2 and 4 equal: the lower wins), the X totals of row 2 80, 60,
  // declined, 60, 80 (B and D equal: the earlier wins).
  powers({13.0});
  rsrps({-90, -90, -80, -80, -85, -85, -75, -85, -90, -90,  // Y 1..5
         -90, -90, -80, -80, -85, -75, -90, -90});          // X A, B, D, E
  expectScan("2", {1, 1, 2, 1, 1});
  EXPECT_TRUE(find("LTEBAND3,LTEBAND7,"));

  EXPECT_EQ(rundatanames::couplingResults(common), "POSITION=2B\n");
  const vs lines = positionLog();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Starting Position Finder Test (LTE)");
  EXPECT_EQ(starting(lines, "Sum = "), (vs{"Sum = 80", "Sum = 60", "Sum = 70", "Sum = 60", "Sum = 80"}));
  EXPECT_EQ(starting(lines, " Sum = "), (vs{" Sum = 80", " Sum = 60", " Sum = 60", " Sum = 80"}));
  EXPECT_EQ(starting(lines, "Best "), (vs{"Best Y-Position = 2", "Best X-Position = B", "Best Overall-Position = 2B"}));
  EXPECT_EQ(starting(lines, "Position 2C").size(), 1u) << "the declined column is not measured, only the Y position";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Channel No. UL-1785  DL-1880"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TX Loss20"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "RX Loss15"), lines.end());
  // Serpentine band order: each position starts on the band the previous one ended on, so only the
  // second band of a position needs a handover.
  vs bandsMeasured;
  for (const std::string& l : starting(lines, "Band Id ")) bandsMeasured.push_back(l.substr(8));
  EXPECT_EQ(bandsMeasured, (vs{"3", "7", "7", "3", "3", "7", "7", "3", "3", "7",  // Y
                               "7", "3", "3", "7", "7", "3", "3", "7"}));         // X A, B, D, E
  EXPECT_EQ(logged("No HandOver Req").size(), 5u);
  EXPECT_EQ(logged("No Handover Required").size(), 4u);
  EXPECT_EQ(channelNumbers().size(), 9u);
  // One cell and one registration; the cell is released at the end.
  EXPECT_EQ(countOf(scenariosRun(), "CREATE PRIMARY CELL"), 1u);
  EXPECT_EQ(countOf(scenariosRun(), "REGISTER"), 1u);
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
  EXPECT_EQ(writesOf("px_BandID").front(), "3");
}

TEST_F(T790LtePositionFinder, EndsFalseWithoutAPositionAndStoresNothing) {
  struct Case {
    const char* name;
    std::string list;
    std::function<void()> arrange;
    const char* logLine;
    bool cellCreated;
    const char* lastScenario;  // after the cell was created
  };
  const Case cases[] = {
      {"not initialised", "LTEBAND3,",
       [this] {
         session.m_bT790Initialized = false;
         op.expectDecision("Please register the UE first", 1);
       },
       nullptr, false, nullptr},
      {"no LTE band", "WCDMA1,GSM900,", [] {}, "no LTE band in the list", false, nullptr},
      {"too many bands",
       [] {
         std::string l;
         for (int i = 0; i < 26; ++i) l += "LTEBAND3,";
         return l;
       }(),
       [] {}, "more than 25 LTE bands", false, nullptr},
      // NO at 1C, 1B and 1A: the phone fits nowhere in the first row.
      {"three NO", "LTEBAND3,",
       [this] {
         for (const char* p : {"1C", "1B", "1A"}) op.expectDecision(question(p), 2);
         op.expectDecision("Test Not Possible", 1);
       },
       nullptr, true, "REGISTER"},
      // Every column of the best row declined: a position the technician refused is no result.
      {"every column declined", "LTEBAND3,",
       [this] {
         expectScan("1", {2, 2, 2, 2, 2}, false);
         op.expectDecision("Test Not Possible", 1);
       },
       nullptr, true, "DELETE PRIMARY CELL"},
      // The Stop button while the phone is moved to 3C: the cell goes, nothing more is measured.
      {"stop during a position", "LTEBAND3,",
       [this] {
         op.expectDecision(question("1C"), 1);
         op.expectDecision("Position \n2C\n please.\n", 1);
         ScriptedOperator::Expectation stop{"decision", "Position \n3C\n please.\n", 1};
         stop.action = [this] { rundatanames::stopFlag(common) = true; };
         op.expect(stop);
       },
       "Something Wrong: calling disconnect", true, "DELETE PRIMARY CELL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.m_bT790Initialized = true;
    rundatanames::stopFlag(common) = false;
    rundatanames::couplingResults(common) = "UEPWRCLS=3\n";
    powers({13.0});
    rsrps({-80.0});
    c.arrange();
    const size_t before = scenariosRun().size();
    EXPECT_FALSE(find(c.list));
    op.verify();
    EXPECT_EQ(rundatanames::couplingResults(common), "UEPWRCLS=3\n");
    if (c.logLine != nullptr) {
      EXPECT_EQ(logged(c.logLine).size(), 1u);
    }
    vs runs = scenariosRun();
    runs.erase(runs.begin(), runs.begin() + static_cast<long>(before));
    EXPECT_EQ(countOf(runs, "CREATE PRIMARY CELL"), c.cellCreated ? 1u : 0u);
    if (c.lastScenario != nullptr) {
      ASSERT_FALSE(runs.empty());
      EXPECT_EQ(runs.back(), c.lastScenario);
    }
    session.DetachAndDeleteCell();
  }
}

TEST_F(T790LtePositionFinder, MixedFddAndTddListSwitchesTheCellTwice) {
  powers({13.0});
  rsrps({-90.0});
  op.expectDecision(question("1C"), 1);
  for (int y = 2; y <= 5; ++y) op.expectDecision("Position \n" + std::to_string(y) + "C\n please.\n", 1);
  op.expectDecision("Switching from LTE FDD to LTE TDD\nPlease restart the phone \n\nClick CONTINUE", 1);
  for (int y = 1; y <= 5; ++y) op.expectDecision("Position \n" + std::to_string(y) + "C\n please.\n", 1);
  // Column E declined in both passes: the TDD pass measures an even number of columns.
  for (const char* p : {"1A", "1B", "1C", "1D"}) op.expectDecision(question(p), 1);
  op.expectDecision(question("1E"), 2);
  op.expectDecision("Switching from LTE TDD to LTE FDD\nPlease restart the phone and then Click CONTINUE", 1);
  for (const char* p : {"1A", "1B", "1C", "1D"}) op.expectDecision(question(p), 1);
  op.expectDecision(question("1E"), 2);
  op.expectDecision("set slider to position\n1A", 1);
  EXPECT_TRUE(find("LTEBAND3,LTEBAND7,LTEBAND38,"));

  EXPECT_EQ(countOf(scenariosRun(), "CREATE PRIMARY CELL"), 3u);
  EXPECT_EQ(countOf(scenariosRun(), "REGISTER"), 3u);
  EXPECT_EQ(writesOf("px_BandID"), (vs{"3", "38", "3"}));
  EXPECT_EQ(rundatanames::couplingResults(common), "POSITION=1A\n");
  // The FDD column sums add both FDD bands (20 + 20 each) to the TDD pass's sums.
  const vs lines = positionLog();
  const vs sums = starting(lines, " Sum = ");
  ASSERT_EQ(sums.size(), 8u);
  for (size_t x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    EXPECT_DOUBLE_EQ(std::stod(sums[x + 4].substr(7)), std::stod(sums[x].substr(7)) + 80.0);
  }
  // The FDD pass starts on the first FDD band, where its new cell is, without a handover.
  std::string firstFddBand;
  int columnsSeen = 0;
  for (const std::string& l : lines) {
    if (l.rfind(" Sum = ", 0) == 0) ++columnsSeen;
    if (columnsSeen == 4 && l.rfind("Band Id ", 0) == 0) {
      firstFddBand = l;
      break;
    }
  }
  EXPECT_EQ(firstFddBand, "Band Id 3");

  // A list that starts with its TDD band is one group on one cell: no switch.
  op.expectDecision(question("1C"), 1);
  for (int y = 2; y <= 5; ++y) op.expectDecision("Position \n" + std::to_string(y) + "C\n please.\n", 1);
  for (const char* p : {"1A", "1B", "1C", "1D", "1E"}) op.expectDecision(question(p), 1);
  op.expectDecision("set slider to position\n1A", 1);
  const size_t before = scenariosRun().size();
  EXPECT_TRUE(find("LTEBAND38,LTEBAND3,"));
  vs runs = scenariosRun();
  runs.erase(runs.begin(), runs.begin() + static_cast<long>(before));
  EXPECT_EQ(countOf(runs, "CREATE PRIMARY CELL"), 1u);
}

TEST_F(T790LtePositionFinder, CombinedSearchesLeaveTheirTotalsToTheOtherFinder) {
  struct Case {
    const char* selection;
    const char* logName;
    bool appended;          // the WCDMA finder's log is continued, the CDMA one's started anew
    const char* lastTotal;  // WCDMA logs the rows that improve the best, CDMA every row
  };
  const Case cases[] = {{"WCDMA1,LTEBAND3,AUTO,CouplerXY", "Combined_PosLog.Log", true, "Total LOSS 4= 35"},
                        {"CDMA,LTEBAND3,AUTO,CouplerXY", "Combined_LteCdmaPosLog.Log", false, "Total LOSS 5= 1029"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    rundatanames::couplingSelection(common) = c.selection;
    rundatanames::couplingResults(common).clear();
    // The LTE loss is 30 at every position. The other technology's Y losses; a missing fifth entry
    // counts as 999: row 4 wins with 30 + 5.
    common.wcdmaPositionLosses() = {50, 40, 30, 5};
    common.cdmaPositionLosses() = {50, 40, 30, 5};
    common.combinedBestY = 0;
    dir.write(c.logName, "earlier line\r\n");
    dir.write("PosLog.Log", "stale\r\n");
    powers({13.0});
    rsrps({-80.0});
    expectScan("4", {1, 2, 1, 1, 1}, false);
    EXPECT_TRUE(find(c.selection));
    op.verify();
    EXPECT_EQ(common.combinedBestY, 4);
    EXPECT_EQ(common.ltePositionLosses(), (std::vector<double>{30, 1998, 30, 30, 30}));
    EXPECT_EQ(rundatanames::couplingResults(common), "") << "the other finder records the position";
    EXPECT_EQ(positionLog("PosLog.Log"), vs{});
    const vs lines = positionLog(c.logName);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.appended ? "earlier line" : "Starting Position Finder Test (LTE)");
    if (c.appended) {
      EXPECT_EQ(lines[1], "Starting Position Finder Test (LTE)");
    }
    EXPECT_EQ(starting(lines, "Total LTE LOSS ").front(), "Total LTE LOSS 4A= 30");
    EXPECT_EQ(starting(lines, "Total LOSS ").back(), c.lastTotal);
  }
}

// The coupling-factor wizard's measurement of two LTE bands at a position set by hand: one
// registration, the losses of both bands handed to the wizard, no connection box.
class T790CouplingWizardRun : public T790LteCouplingRun {
 protected:
  T790CouplingWizardRun() {
    // The T610 over TCP, and the T790 as the station's LTE test set.
    dir.write("Config/Settings.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
              "    <DefaultProduct>T610</DefaultProduct>\n    <DefaultTransport>TCP</DefaultTransport>\n"
              "  </Devices>\n  <GUIConfig>\n    <CheckBoxT790>Checked</CheckBoxT790>\n  </GUIConfig>\n</Settings>\n");
    dir.write("Data/Init/T790-settings.ini", "[T790]\r\nAdr=127.0.0.1\r\nPort=49200\r\n");
    dir.write("Data/CPL_DB/.keep", "");
    // The measurement reads the test channels from the configuration (downlink = uplink + duplex spacing).
    writeConfig(dir, {"LTE LOW Channel Uplink_Bd3=1715", "LTE MID Channel Uplink_Bd3=1785",
                      "LTE HIGH Channel Uplink_Bd3=1780", "LTE LOW Channel Uplink_Bd7=2510",
                      "LTE MID Channel Uplink_Bd7=2535", "LTE HIGH Channel Uplink_Bd7=2560"});
    product.technologies = {"COMMON", "GSM", "WCDMA", "CDMA", "TDSCDMA", "TETRA"};
    product.interfaces = {{"GSM", static_cast<GSMTechnology*>(&module)},
                          {"WCDMA", static_cast<WCDMATechnology*>(&module)},
                          {"CDMA", static_cast<CDMATechnology*>(&module)},
                          {"TDSCDMA", static_cast<TDSCDMATechnology*>(&module)},
                          {"TETRA", static_cast<TETRATechnology*>(&module)}};
    wizard.run = &run;
    run.couplingWizard = &wizard;
    common.cplDbFolder = "Data\\CPL_DB\\";
    savedFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    run.state.scriptRunning = 0;
  }
  ~T790CouplingWizardRun() override { std::filesystem::current_path(savedFolder_); }
  couplingfakes::FakeCouplerModule module{common};
  couplingfakes::FakeCouplingWizard wizard;
  std::filesystem::path savedFolder_;
};

TEST_F(T790CouplingWizardRun, TwoLteBandsAreMeasuredAndHandedToTheWizard) {
  wizard.bands = "LTEBAND3,LTEBAND7";
  wizard.position = 1;
  wizard.number = 2;
  wizard.letter = 1;
  powers({10.0, 13.0, 12.0, 11.0, 33.5, 14.0, 15.0});
  rsrps({-60.0, -61.0, -62.5, -63.0, -69.5, -71.0, -72.0});
  op.expectDecision("Please ensure the Shield Box is closed", 1);
  run.CalculateCouplingLoss();
  for (const auto& shown : op.shown) EXPECT_EQ(shown.text.find("Define Connection"), std::string::npos) << shown.text;
  EXPECT_EQ(countOf(scenariosRun(), "REGISTER"), 1u);
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
  EXPECT_EQ(channelNumbers(), (std::vector<int>{1900, 1250, 1900, 1950, 2850, 3100, 3350}));
  // The whole record reaches the wizard's averaging: one power class, one position, both bands.
  EXPECT_EQ(wizard.callsOf("split"),
            vs{"UEPWRCLS=3\nPOSITION=2B\nDLLTE3=-9,-7.5,-7\nULLTE3=20,21,22\nDLLTE7=-0.5,1,2\nULLTE7=0,19,18\n"});
  EXPECT_EQ(wizard.callsOf("step"), vs{"8"});
}

}  // namespace
}  // namespace enginetest
