// The coupling-factor wizard on a station with a T790: the technician ticks LTE bands 3 and 7 on the
// CPL tab in mode 1 with the position found automatically; the T790 (the simulated T790 servers,
// its client libraries staged in the program folder) finds the coupler position, registers the
// phone once and measures both bands, the T610 behind the TCP transport stays the station's test set;
// a Cancel while the position is found ends the T790's call.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <sstream>

#include "Binding.h"
#include "CouplingMeasurement.h"
#include "DeviceSettings.h"
#include "RunController.h"
#include "RunHooks.h"
#include "appsignatures.h"
#include "cellsignatures.h"
#include "fddsignatures.h"
#include "filehelpers.h"
#include "frame/outside.h"
#include "rrcsignatures.h"
#include "scrambler.h"
#include "tests/main/engine/t790_servers.h"
#include "tests/main/ui/coupling/cplstation.h"
#include "tests/support/logcapture.h"
#include "tests/support/waitscale.h"
#include "tests/support/watchdog.h"

namespace cplltestationtest {

using cplstation::CplStation;
using runtest::onModal;
using runtest::press;
using t790sim::Reply;
using t790sim::Value;
using vs = std::vector<std::string>;

class CplLteStation : public CplStation {
 protected:
  CplLteStation() {
    // The T790's client libraries bind afresh from this station's program folder.
    t790::forgetBindings();
    servers.reset();
    enginetest::T790Servers::stageLibraries(station.folder());
    const auto& app = t790sim::appwire::signatures();
    app.script(servers.app, "appwire_SoftwareVersionLength_Get", 0, {Value::int32(7)});
    app.script(servers.app, "appwire_SoftwareVersion_Get", 0, {Value::str("v1.4 SM")});
    app.script(servers.app, "appwire_GetPXIConfig", 12, {});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
    t790sim::cellwire::signatures().script(servers.cell, "cellwire_ChannelChange", 0, {});
    t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 1);
    t790sim::fddmeter::script(servers.fdd, "fddmeter_Aclr_GetLength", 0, {Value::int32(1)});
    store.emplace(servers.rrc, enginetest::freshLteCellParameters());
    // Every maximum-power reading 13 dBm, every RSRP -60 dBm.
    const auto& aclr = t790sim::fddmeter::signature("fddmeter_Aclr_Get");
    servers.fdd.onCallAfter(aclr.wireName, static_cast<int>(aclr.args.size()), {},
                            Reply::result(0, {Value::floatArray({13.0f})}));
    const auto& rsrp = t790sim::cellwire::signatures().of("cellwire_getRSRP_RSRQ");
    servers.cell.onCallAfter(rsrp.wireName, static_cast<int>(rsrp.args.size()), {},
                             Reply::result(0, {Value::float64(-60.0), Value::float64(-10.0)}));
    rrcFrom = servers.rrc.calls().size();
    cellFrom = servers.cell.calls().size();

    station.write("Data/Init/calculate.ini", "#B,LTE BAND 3\r\n#B,LTE BAND 7\r\n");
    station.write("Data/Init/T790-settings.ini", "[T790]\r\nAdr=127.0.0.1\r\nPort=49200\r\n");
    DeviceSettings((station.folder() / "Config/Settings.xml").string()).Set(devicesettings::kCheckBoxT790, "Checked");
    // The test channels of both bands in the configuration (downlink = uplink + duplex spacing).
    std::string config = station.read("Data/Init/config.ini");
    for (const char* line :
         {"LTE LOW Channel Uplink_Bd3=1715", "LTE MID Channel Uplink_Bd3=1745", "LTE HIGH Channel Uplink_Bd3=1780",
          "LTE LOW Channel Uplink_Bd7=2510", "LTE MID Channel Uplink_Bd7=2535", "LTE HIGH Channel Uplink_Bd7=2560"})
      config += descrambleText(line, kDefaultDataFileKey) + "\r\n";
    station.write("Data/Init/config.ini", config);
  }

  // The main window with this build's T790 session, its CPL tab saving into the recording writer.
  CTabCalculateCPL* openTab() {
    FrameParts parts = station.parts();
    parts.registry = modHubRegistryFactory();
    parts.t790 = std::move(FrameParts::thisBuild().t790);
    w = std::make_unique<CMenueDlg>(std::move(parts));
    w->OnInitDialog();
    auto* page = dynamic_cast<CTabCalculateCPL*>(w->tabPage(tabpage::kCpl));
    if (page) page->setRecordWriter(&writer);
    return page;
  }
  // Both LTE bands ticked, the XY shuttle chosen (its position is found automatically), Next up to
  // the measurement.
  static void walkToTheLteMeasurement(QWidget* dialog) {
    auto* bands =
        CCouplingWizard::pages().child1->findChild<CToolTipListCtrl*>(QString::number(CCouplingWizardChild1::kBands));
    bands->SetCheck(0);
    bands->SetCheck(1);
    press(dialog, CCouplingWizard::kNext);
    CCouplingWizard::pages().child2->findChild<QRadioButton*>(QStringLiteral("1147"))->click();
    for (int i = 0; i < 2; ++i) press(dialog, CCouplingWizard::kNext);
    CCouplingWizard::pages()
        .child4->findChild<QLineEdit*>(QString::number(CCouplingWizardChild4::kName))
        ->setText(QStringLiteral("Phone L"));
    press(dialog, CCouplingWizard::kNext);
  }
  vs scenarios() const {
    vs out;
    const auto calls = servers.cell.calls();
    for (size_t i = cellFrom; i < calls.size(); ++i)
      if (calls[i].name == "cellwire_RunTestScript") out.push_back(calls[i].args.at(0).text);
    return out;
  }
  vs writesOf(const std::string& parameter) const {
    vs out;
    const auto calls = servers.rrc.calls();
    for (size_t i = rrcFrom; i < calls.size(); ++i)
      if (calls[i].name == "rrcwire_SetParameterValue" && calls[i].args.at(0).text == parameter)
        out.push_back(calls[i].args.at(2).text);
    return out;
  }
  size_t logged(const std::string& text) const {
    const vs messages = log.messages("Menue");
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                             [&](const std::string& m) { return m.find(text) != std::string::npos; }));
  }

  enginetest::T790Servers& servers = enginetest::T790Servers::get();
  std::optional<t790sim::rrcwire::ParameterStore> store;
  size_t rrcFrom = 0, cellFrom = 0;
  testsupport::LogCapture log;
};

TEST_F(CplLteStation, ModeOneFindsTheLtePositionRegistersOnceMeasuresBothBandsAndSaves) {
  CTabCalculateCPL* page = openTab();
  ASSERT_NE(page, nullptr);
  std::vector<int> averages;
  onModal([&](QWidget* dialog) {
    walkToTheLteMeasurement(dialog);
    CCouplingWizard* wizard = CCouplingWizard::openWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->model().step, 8) << (technician ? technician->texts.size() : 0);
    averages.push_back(wizard->averagingRunCount());
    press(CCouplingWizard::pages().child7, CCouplingWizardChild7::kContinue);
    averages.push_back(wizard->averagingRunCount());
    press(dialog, CCouplingWizard::kSaveValues);
  });
  page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();

  ASSERT_NE(technician, nullptr);
  for (const std::string& text : technician->texts) {
    EXPECT_EQ(text.find("Define Connection"), std::string::npos) << text;
    EXPECT_EQ(text.find("No active connection"), std::string::npos) << text;
    EXPECT_EQ(text.find("An error has occured"), std::string::npos) << text;
  }
  EXPECT_EQ(averages, (std::vector<int>{1, 2}));

  // The finder: every position alike, so the first row and column win; its log in the program folder.
  const std::string positionLog = station.read("PosLog.Log");
  EXPECT_EQ(positionLog.rfind("Starting Position Finder Test (LTE)\r\n", 0), 0u) << positionLog;
  EXPECT_NE(positionLog.find("Best Y-Position = 1\r\n"), std::string::npos);
  EXPECT_NE(positionLog.find("Best Overall-Position = 1A\r\n"), std::string::npos);
  // Each band of a position is reached by handover but the first, which starts where the last ended.
  EXPECT_EQ(logged("No HandOver Req"), 5u);
  EXPECT_EQ(logged("No Handover Required"), 5u);
  EXPECT_EQ(logged("### Current Band -- "), 20u);

  // The finder's cell, then one registration for both bands in each run.
  const vs runs = scenarios();
  EXPECT_EQ(std::count(runs.begin(), runs.end(), "REGISTER"), 3);
  EXPECT_EQ(std::count(runs.begin(), runs.end(), "CREATE PRIMARY CELL"), 3);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back(), "DELETE PRIMARY CELL");
  // Band 3 selected as the coupling's cell: level, band, FDD, frequencies and bandwidths.
  EXPECT_EQ(writesOf("px_BandID").front(), "3");
  EXPECT_EQ(writesOf("TX1 Reference Level").front(), "-30");
  EXPECT_EQ(writesOf("px_duplexingscheme_cell1").front(), "0");
  EXPECT_EQ(writesOf("ulBandwidth_cell1").front(), "3");
  EXPECT_EQ(writesOf("dlBandwidth_cell1").front(), "3");
  EXPECT_FALSE(writesOf("TX1 Frequency").empty());
  EXPECT_FALSE(writesOf("RX1 Frequency").empty());

  ASSERT_EQ(writer.records.size(), 1u);
  const CouplingRecord& record = writer.records[0];
  EXPECT_EQ(record.bands, "LTEBAND3,LTEBAND7");
  EXPECT_EQ(record.wizardMode, 1);
  EXPECT_EQ(record.tac, "35123456");
  EXPECT_EQ(record.couplerKind, 1);
  // The finder's position heads the text. Uplink 23 - 13 + 10, downlink -80 + 60 + 10; two equal
  // runs average to themselves.
  EXPECT_EQ(record.couplingText,
            "POSITION=1A\nUEPWRCLS=3\nDLLTE3=-10.0,-10.0,-10.0\nULLTE3=20.0,20.0,20.0\nDLLTE7=-10.0,-10.0,-10.0\n"
            "ULLTE7=20.0,20.0,20.0\n");
}

// Cancel while the T790 finds the position: the Cancel only asks (its handler calls no library),
// the measurement ends, and then the phone is detached and the cell deleted, each once; nothing is
// saved.
TEST_F(CplLteStation, CancelDuringTheMeasurementEndsTheT790sCall) {
  CTabCalculateCPL* page = openTab();
  ASSERT_NE(page, nullptr);
  vs atTheCancel, afterTheCancel;
  technician->whileDeciding = [&](const std::string& text) {
    if (text.rfind("Position \n", 0) != 0 || !atTheCancel.empty()) return;
    ASSERT_NE(CCouplingWizard::openWizard(), nullptr);
    atTheCancel = scenarios();
    const testsupport::WaitScaleScope productWaits(1.0);
    press(CCouplingWizard::openWizard(), CCouplingWizard::kCancel);
    afterTheCancel = scenarios();
  };
  onModal([&](QWidget* dialog) { walkToTheLteMeasurement(dialog); });
  page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();

  ASSERT_FALSE(atTheCancel.empty()) << "no position prompt while the cell was up";
  EXPECT_EQ(atTheCancel.back(), "REGISTER") << ::testing::PrintToString(atTheCancel);
  EXPECT_EQ(afterTheCancel, atTheCancel) << "the Cancel's handler called the T790";
  vs ended = atTheCancel;
  ended.insert(ended.end(), {"DETACH", "DELETE PRIMARY CELL"});
  EXPECT_EQ(scenarios(), ended);
  // Both answered: the phone is detached and the cell gone.
  EXPECT_EQ(logged("|Detach Connection Passed"), 1u);
  EXPECT_EQ(logged("|Delete Primary Cell failed"), 0u);
  EXPECT_TRUE(writer.records.empty());
  EXPECT_EQ(w->run().couplingWizard, nullptr);
}

// Cancel while the T790 holds the phone's registration (a call of its libraries under way): the
// Cancel's handler calls no library (one that did would wait for the held call's lock for good),
// the held call ends, and the cell's delete goes out after it, on a connection of its own.
TEST_F(CplLteStation, CancelDuringAHeldT790CallEndsItAndTheCellIsDeletedAfterIt) {
  CTabCalculateCPL* page = openTab();
  ASSERT_NE(page, nullptr);
  std::promise<void> letGo;
  std::shared_future<void> released = letGo.get_future().share();
  bool cancelled = false;
  size_t callsAtTheCancel = 0;
  // Pressed by the window's pump once the T790 holds the registration (the wizard runs inside a
  // timer's turn, in which no timer of the test's would fire).
  std::atomic<bool> registering{false};
  const auto cancel = [&] {
    if (cancelled || !registering || !runhooks::ReplyWait::underWay() || !CCouplingWizard::openWizard()) return;
    cancelled = true;
    callsAtTheCancel = servers.cell.calls().size();
    press(CCouplingWizard::openWizard(), CCouplingWizard::kCancel);
    EXPECT_EQ(servers.cell.calls().size(), callsAtTheCancel) << "the Cancel's handler called the T790";
  };
  servers.cell.onCallAnswer("cellwire_RunTestScript", 4, [&, released](const std::vector<Value>& args) {
    if (!args.empty() && args[0].text == "REGISTER" && !registering.exchange(true))
      released.wait_for(std::chrono::seconds(30));
    return Reply::result(0);
  });
  MessagePumpHook windowsPump;
  windowsPump = setMessagePumpHook([&] {
    const bool pumped = windowsPump && windowsPump();
    cancel();
    return pumped;
  });
  struct PumpBack {
    MessagePumpHook& pump;
    ~PumpBack() { setMessagePumpHook(pump); }
  } pumpBack{windowsPump};
  testsupport::Watchdog watchdog(20000, [] {
    std::fprintf(stderr, "The window's thread is held: a Cancel in a call of the T790's libraries froze it\n");
    std::_Exit(1);
  });
  onModal([&](QWidget* dialog) { walkToTheLteMeasurement(dialog); });
  page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();
  // The server records a call once it has answered it: the held registration is not among these.
  const auto calls = servers.cell.calls();
  letGo.set_value();

  ASSERT_TRUE(cancelled) << "the window was not pumped while the registration was awaited";
  ASSERT_GT(callsAtTheCancel, 0u);
  const int heldConnection = calls.at(callsAtTheCancel - 1).connection;
  vs after;
  for (size_t i = callsAtTheCancel; i < calls.size(); ++i) {
    EXPECT_NE(calls[i].connection, heldConnection) << calls[i].name;
    if (calls[i].name == "cellwire_RunTestScript") after.push_back(calls[i].args.at(0).text);
  }
  EXPECT_EQ(after, vs{"DELETE PRIMARY CELL"});
  EXPECT_EQ(logged("|Delete Primary Cell failed"), 0u);
  EXPECT_TRUE(writer.records.empty());
  EXPECT_EQ(w->run().couplingWizard, nullptr);
}

// A second Cancel while the T790's reset that the first one set going waits for a cell delete the
// T790 does not answer: it ends that reset as a second Stop does, and the measurement ends at once.
TEST_F(CplLteStation, ASecondCancelEndsTheT790sResetOfTheFirst) {
  using Clock = std::chrono::steady_clock;
  CTabCalculateCPL* page = openTab();
  ASSERT_NE(page, nullptr);
  std::promise<void> letGo;
  std::shared_future<void> released = letGo.get_future().share();
  bool cancelled = false, cancelledAgain = false;
  Clock::time_point secondCancelAt;
  technician->whileDeciding = [&](const std::string& text) {
    if (text.rfind("Position \n", 0) != 0 || cancelled) return;
    cancelled = true;
    ASSERT_NE(CCouplingWizard::openWizard(), nullptr);
    press(CCouplingWizard::openWizard(), CCouplingWizard::kCancel);
  };
  // The cell's delete is answered only 5 s late (a T790 that never answers it holds the reset for
  // the call's whole time-out).
  std::atomic<bool> deleting{false};
  servers.cell.onCallAnswer("cellwire_RunTestScript", 4, [&, released](const std::vector<Value>& args) {
    if (!args.empty() && args[0].text == "DELETE PRIMARY CELL" && !deleting.exchange(true))
      released.wait_for(std::chrono::seconds(5));
    return Reply::result(0);
  });
  MessagePumpHook windowsPump;
  windowsPump = setMessagePumpHook([&] {
    const bool pumped = windowsPump && windowsPump();
    if (cancelled && !cancelledAgain && deleting && runhooks::ReplyWait::underWay() && CCouplingWizard::openWizard()) {
      cancelledAgain = true;
      secondCancelAt = Clock::now();
      press(CCouplingWizard::openWizard(), CCouplingWizard::kCancel);
    }
    return pumped;
  });
  struct PumpBack {
    MessagePumpHook& pump;
    ~PumpBack() { setMessagePumpHook(pump); }
  } pumpBack{windowsPump};
  testsupport::Watchdog watchdog(20000, [] {
    std::fprintf(stderr, "The window's thread is held: the second Cancel did not end the T790's reset\n");
    std::_Exit(1);
  });
  onModal([&](QWidget* dialog) { walkToTheLteMeasurement(dialog); });
  page->findChild<QPushButton*>(QString::number(CTabCalculateCPL::kCalculateNewValues))->click();
  const Clock::time_point endedAt = Clock::now();
  letGo.set_value();

  ASSERT_TRUE(cancelled) << "no position prompt while the cell was up";
  ASSERT_TRUE(cancelledAgain) << "the cell's delete was not awaited with the window pumped";
  EXPECT_LT(endedAt - secondCancelAt, std::chrono::milliseconds(1000));
  EXPECT_EQ(logged("The reset of the stopped run ended by the technician"), 1u);
  EXPECT_TRUE(writer.records.empty());
  EXPECT_EQ(w->run().couplingWizard, nullptr);
  EXPECT_FALSE(w->run().state.runInProgress);
}

}  // namespace cplltestationtest
