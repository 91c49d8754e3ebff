// Whole runs as the station makes them: the T610 plug-in and the TCP transport loaded through
// ModHub from a staged program folder, the simulated test set behind the transport, and the
// print program writing the phone's result file at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ProductModule.h"
#include "linedevice.h"
#include "platform/serial/serial.h"
#include "platform/waits/waits.h"
#include "station_run.h"

namespace enginetest {
namespace {

TEST_F(StationRun, ACommonScriptAgainstTheTestSet) {
  runScript({"SCPI_CMD,:SYST:BEEP,1", "SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\",", "POW_MEAS,AVG", "FIXTEXT,Hello",
             "TIME_STAMP,Test finished", "WAIT,100"});
  ASSERT_NE(run.currentProduct, nullptr);
  const vs audioDefaults = {":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF", ":AFANalyser:INPut AF",
                            ":AFGenerator:OUTPut AF"};
  vs expected = {"*IDN?", "*OPT?"};                                             // the option check at the run start
  expected.insert(expected.end(), audioDefaults.begin(), audioDefaults.end());  // InitProgram
  expected.insert(expected.end(), {":FORM:RES 2", "SYSTem:ERRor:COUNt?"});
  expected.insert(expected.end(), {":SYST:BEEP,1", ":CONFigure:CSYStem?", ":MEAS:PSUP:ACUR?"});  // the steps
  expected.push_back("*RST;*OPC?");  // GET_LOC without a preloaded network resets the test set
  expected.insert(expected.end(), audioDefaults.begin(), audioDefaults.end());
  EXPECT_EQ(set.commands(), expected);
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "System|PASS", "DC average current|PASS", "Hello|",
                                    "Print-out|PASS", "Test finished|"}));
  EXPECT_EQ(display.rows[2], (std::array<std::string, 6>{"DC average current", "-100", "4000", "250.5", "mA", "PASS"}));
  EXPECT_EQ(resultFile(),
            "TEST REPORT xxxxxxxxxxxxxxx\r\nSCPI_QUERY,System,(\"GSM\"),\"GSM\"\r\nPS_CURRENT,0,0,0,00.00,AVG,250.5\r\n"
            "FIXTEXT,Hello\r\nTIME,0,0,0,0.0,Test finished,00:00:00.000,hh:mm:ss\r\nResult: PASS (0 failed) \r\n");
  EXPECT_EQ(display.result, "PASS");
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][3], "Results\\xxxxxxxxxxxxxxx.txt");
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.currentCommon, nullptr);
}

TEST_F(StationRun, AMissingScriptGivesOneFailedRow) {
  op.expect({"decision", "Script file does not exist", 1});
  display.selection = (dir.path() / "Data/Scripts/NONE.RBT").string() + ",Maker,X100,";
  run.OnRunTestScript();
  EXPECT_EQ(display.rowItems(), (vs{"No Script File|FAIL", "Script: SCRIPT.RBT|", "Print-out|FAIL", "Test finished|"}));
  EXPECT_EQ(resultFile(), "TEST REPORT xxxxxxxxxxxxxxx\r\nResult: FAIL (1 failed) 9-0,\r\n");
}

TEST_F(StationRun, AUserStopMidRunEndsCleanly) {
  int seen = 0;
  Waits::onSleep = [&] {
    if (++seen == 1) run.requestUserBreak();  // the Stop button while the module waits
  };
  runScript({"FIXTEXT,Before", "WAIT,5000", "FIXTEXT,After"});
  vs commands = set.commands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands.back(), ":AFGenerator:OUTPut AF");
  EXPECT_EQ(commands[commands.size() - 5], "*RST;*OPC?");                    // the Stop resets the test set
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "*RST;*OPC?"), 1);  // and no GET_LOC follows
  EXPECT_EQ(display.rowItems(), (vs{"Script: SCRIPT.RBT|", "Before|", ">> USER BREAK <<|FAIL", "Print-out|FAIL"}));
  // The Stop ended the wait after its first slice, not after its 5 s.
  EXPECT_EQ(resultFile(),
            "TEST REPORT xxxxxxxxxxxxxxx\r\nFIXTEXT,Before\r\nUSER_BREAK\r\n"
            "TIME,0,0,0,0.0,Test finished,00:00:00.000,hh:mm:ss\r\nResult: FAIL (1 failed) 4-0,\r\n");
  EXPECT_EQ(display.callsOf("result"), (vs{"result|FAIL (1)", "result|USER BREAK", "result|FAIL (2)", "result|FAIL"}));
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_EQ(run.state.userBreakRequested, 0);
  EXPECT_EQ(run.currentCommon, nullptr);
}

constexpr int kBoxCom = 7;

// A station with an RF shield box on a pseudo-terminal whose lid is always locked.
class ShieldedStationRun : public StationRun {
 protected:
  ShieldedStationRun() {
    platform::serial::setComDevice(kBoxCom, box.path());
    writeDeviceSettings(dir, "T610", "TCP",
                        "  <Add_Ext_Device><DC733_RF_Shield_activ>1</DC733_RF_Shield_activ>"
                        "<DC733_RF_Shield_Settings>" +
                            std::to_string(kBoxCom) + "</DC733_RF_Shield_Settings></Add_Ext_Device>\n");
  }
  ~ShieldedStationRun() override { platform::serial::setComDevice(kBoxCom, ""); }

  // The lines the box received, once it has more than the given number and the last is "LOCK:REL"
  // (or after a generous bound).
  vs boxLinesOnceReleased(size_t before = 0) {
    for (int i = 0; i < 500; ++i) {
      const vs lines = box.lines();
      if (lines.size() > before && lines.back() == "LOCK:REL") return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return box.lines();
  }
  // The module's common interface (also after the run has let go of it).
  CommonTechnology* moduleCommon() {
    if (run.currentProduct == nullptr) return nullptr;
    run.currentProduct->selectTechnology("COMMON");
    return static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }

  sim::LineDevice box{sim::shieldBox({"locked"})};
};

// Whichever way a run ends, the station is left idle: no run-event record on the module, the box
// unlocked and closed when the run had opened it, the run's flags reset and the run button back to
// "Run Test Script" for the next phone.
TEST_F(ShieldedStationRun, EveryWayOutOfARunLeavesTheStationIdle) {
  struct Exit {
    const char* name;
    std::function<void()> arrange;
    vs script;
    bool boxOpened;
    const char* verdict;  // the Running tab's result, or nullptr when no report is made
  };
  const vs passing = {"SCPI_CMD,:SYST:BEEP,1", "FIXTEXT,Hello"};
  const Exit exits[] = {
      {"pass", [] {}, passing, true, "PASS"},
      {"fail", [] {}, {"SCPI_QUERY,:CONFigure:CSYStem?,System,\"WCDMA\","}, true, "FAIL"},
      {"user break",
       [this] {
         Waits::onSleep = [this] {
           if (run.state.scriptRunning == 1 && run.state.userBreakRequested == 0) run.requestUserBreak();
         };
       },
       {"FIXTEXT,Before", "WAIT,5000", "FIXTEXT,After"},
       true,
       "FAIL"},
      {"exception",
       [this] {
         sim::Fault drop;
         drop.disconnect = true;
         set.setFault(":CONFigure:CSYStem?", drop);
         op.expectMessage("");
       },
       {"SCPI_QUERY,:CONFigure:CSYStem?,System,\"GSM\","},
       true,
       // The test set that went away fails the run, with its report.
       "FAIL"},
      {"no result folder",
       [this] {
         writeConfig(dir, {"Result Folder Path$="});
         op.expectMessage("No result folder is configured");
       },
       passing, false, nullptr},
      {"wrong coupler",
       [this] {
         writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler&=C714 + C731 RF Shield (XY Shuttle),x,y"});
         op.expectMessage("The coupler (C714SBC731XY) isn't supported by T610.");
       },
       passing, false, nullptr},
  };
  for (const Exit& exit : exits) {
    SCOPED_TRACE(exit.name);
    writeConfig(dir, basicConfig());
    writeLimits({"Phase Error RMS=-5,5,deg"});
    set.clearFaults();
    Waits::onSleep = nullptr;
    display = RecordingDisplay();
    exit.arrange();
    const size_t boxLinesBefore = box.lines().size();
    run.RecreateEngine();
    runScript(exit.script);
    op.verify();

    EXPECT_EQ(run.state.scriptRunning, 0);
    EXPECT_EQ(run.state.userBreakRequested, 0);
    EXPECT_FALSE(run.state.runInProgress);
    EXPECT_EQ(run.currentCommon, nullptr);
    ASSERT_FALSE(display.callsOf("runstate").empty());
    EXPECT_EQ(display.callsOf("runstate").back(), "runstate|Run Test Script|0");
    EXPECT_EQ(display.callsOf("completetext").back(), "completetext|Finished");
    CommonTechnology* common = moduleCommon();
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(recordsPerSlot(*common), std::vector<int>(33, 0));
    if (exit.boxOpened) {
      const vs lines = boxLinesOnceReleased(boxLinesBefore);
      ASSERT_GT(lines.size(), boxLinesBefore);
      EXPECT_EQ(lines.back(), "LOCK:REL");
    } else {
      EXPECT_EQ(box.lines().size(), boxLinesBefore);
    }
    EXPECT_EQ(display.result, exit.verdict ? exit.verdict : "");
  }
}

TEST_F(ShieldedStationRun, NoProductRefusesTheRunAndLeavesTheStationIdle) {
  writeDeviceSettings(dir, "T999", "TCP");
  run.RecreateEngine();
  op.expectMessage("Please Select a Product");
  runScript({"FIXTEXT,Hello"});
  EXPECT_EQ(run.state.scriptRunning, 0);
  EXPECT_FALSE(run.state.runInProgress);
  EXPECT_EQ(display.callsOf("runstate"), vs{"runstate|Run Test Script|0"});
  EXPECT_TRUE(box.lines().empty());
  EXPECT_TRUE(set.commands().empty());
}

// An X2T station loop tests each phone inside the locked box: the box is opened before the loop,
// the phone's attach waits for the locked lid, and the run end unlocks it.
TEST_F(ShieldedStationRun, AnX2tRunTestsThePhoneInTheLockedBox) {
  writeLimits({"Phase Error RMS=0,5,deg"});
  set.setAnswer(":MEASure:GPRS:ARRay:RFTX:ALL?", "0");
  writeScript(dir, "PHONE.RBT", {"GPRS_TYPE,900", "CONFIG_GPRS_CH,-85,5,7,62", "GPRS_ATTACH,5", "GPRS_DETACH"});
  const std::string selection = writeScript(dir, "LOOP.X2T", {"-7,TAC2TEST", "3512,.\\Data\\Scripts\\PHONE.RBT"});
  op.expectInput("Please, enter IMEI: ", "35123456789012")
      .expectInput("Please, enter IMEI: ", "", RunOperator::Input::Button::Cancel);
  display.selection = selection + ",Maker,X100,";
  run.OnRunTestScript();
  const vs commands = set.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), ":CALL:GPRS:MODE DETACH"), commands.end());
  EXPECT_EQ(boxLinesOnceReleased(), (vs{"LOCK:STATus?", "LOCK:REL"}));
  EXPECT_EQ(run.state.scriptRunning, 0);
}

// The T610 module loaded against the simulated test set, presented under another name: whether
// the program's shut-down also shuts the instrument down depends on the product's name.
class RenamedProduct : public ProductModule {
 public:
  RenamedProduct(ProductModule& inner, std::string name) : inner_(inner), name_(std::move(name)) {}
  std::string getModuleName() override { return name_; }
  std::string getModuleVersion() override { return inner_.getModuleVersion(); }
  void registerEngine(void* registry) override { inner_.registerEngine(registry); }
  bool supportsTechnology(std::string name) override { return inner_.supportsTechnology(name); }
  bool supportsTransport(std::string name) override { return inner_.supportsTransport(name); }
  bool selectTransport(std::string name) override { return inner_.selectTransport(name); }
  bool selectTechnology(std::string name) override { return inner_.selectTechnology(name); }
  void* getModuleReference() override { return inner_.getModuleReference(); }

 private:
  ProductModule& inner_;
  std::string name_;
};

TEST_F(StationRun, ProgramShutDownResetsTheTestSetAndShutsTheT635Down) {
  struct Case {
    const char* product;
    bool transportConfigured;
    int remembered;  // 0: ask, 1: always, 2: never
    bool answer;     // the technician's answer when asked
    bool asked;
    bool shutDown;
  };
  const Case cases[] = {
      {"T630", true, 1, false, false, true}, {"T630", true, 0, true, true, true},
      {"T630", true, 0, false, true, false}, {"T630", true, 2, true, false, false},
      {"T610", true, 1, true, false, false}, {"T630", false, 1, true, false, false},
  };
  runScript({"FIXTEXT,Hello"});
  ASSERT_NE(run.currentProduct, nullptr);
  ASSERT_NE(run.currentTransport, nullptr);
  // The shut-down waits for its connect in real time: unscaled, so a loaded machine still lets the
  // loopback connect finish in time.
  const double scale = platform::waitScale();
  platform::setWaitScale(1.0);
  ProductModule* loaded = run.currentProduct;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " remembered " + std::to_string(c.remembered));
    RenamedProduct product(*loaded, c.product);
    run.currentProduct = &product;
    run.state.defaultTransportSet = c.transportConfigured;
    set.clearCommands();
    run.ResetInstrumentForShutDown();
    // The module's reset, followed by its audio defaults.
    EXPECT_EQ(set.commands(), (vs{"*RST;*OPC?", ":AFGenerator:STATe OFF", ":AFGenerator:AUXout:STATe OFF",
                                  ":AFANalyser:INPut AF", ":AFGenerator:OUTPut AF"}));

    set.clearCommands();
    bool asked = false;
    run.ShutDownT635(c.remembered, [&] {
      asked = true;
      return c.answer;
    });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(set.commands(), c.shutDown ? vs{"SYST:SHUT"} : vs{});
    EXPECT_FALSE(run.ShutDownConnectBusy());
  }
  run.currentProduct = loaded;
  platform::setWaitScale(scale);
}

}  // namespace
}  // namespace enginetest
