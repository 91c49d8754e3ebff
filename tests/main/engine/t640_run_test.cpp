// Runs on a station whose test set is a T640: the T640 plug-in and the serial transport loaded
// through ModHub, the simulated T640 behind a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ModHub.h"
#include "ProductModule.h"
#include "RunHooks.h"
#include "basicinterpreter.h"
#include "filehelpers.h"
#include "t640_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class T640Run : public T640Station {
 protected:
  // The station's carrier file (scrambled, as the station keeps it) with two carriers.
  void writeCarriers() {
    std::string text;
    for (const char* line : {"[VZW]", "CDMA SID=4145", "[SPR]", "CDMA SID=4150"})
      text += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write("Data/Init/carrier.ini", text);
    dir.write("Data/Init/mobilesettings.ini", descrambleText("[X100]", kDefaultDataFileKey) + "\n");
  }
  size_t shownCount(const std::string& item) const {
    const vs items = display.rowItems();
    return static_cast<size_t>(std::count(items.begin(), items.end(), item));
  }
};

TEST_F(T640Run, TheRegistryListsTheT640WithCdmaAndAmpsOnSerialAndGpibOnly) {
  ModHub hub;
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T640"}));
  ProductModule* t640 = hub.getProductReference("T640");
  ASSERT_NE(t640, nullptr);
  EXPECT_EQ(t640->getModuleVersion(), "0.1");
  EXPECT_TRUE(t640->supportsTransport("USB/RS232"));
  EXPECT_TRUE(t640->supportsTransport("GPIB"));
  EXPECT_FALSE(t640->supportsTransport("TCP"));
  EXPECT_TRUE(t640->supportsTechnology("CDMA"));
  EXPECT_TRUE(t640->supportsTechnology("AMPS"));
  EXPECT_FALSE(t640->supportsTechnology("EVDO"));
  EXPECT_FALSE(t640->supportsTechnology("GSM"));
}

// The script's start on the serial line, as the test set received it: the ":" prefixes, and no
// reply waited for after a command (the set acknowledges none).
TEST_F(T640Run, TheScriptStartGoesOutInTheT640Dialect) {
  runScript({"FIXTEXT,Hello", "SCPI_CMD,CALL:REG"});
  EXPECT_TRUE(shown("Hello|"));
  // Nothing waits for a command to arrive: a query behind it does (the set answers in order).
  EXPECT_EQ(common().COMMON_ScpiAsk("*OPC?"), "1");
  // The option check, the script's start, the step's command with its ":"; the end of the run
  // preloads no network and sends nothing.
  EXPECT_EQ(set.commands(),
            (vs{"*CLS", "*IDN?", ":DIAG:OPT:STAT?", "*CLS", "*RST", ":CALL:FCC OFF;*OPC?", ":CALL:REG", "*OPC?"}));
  ASSERT_TRUE(pty);
  EXPECT_NE(pty->rawReceived().find(":CALL:FCC OFF;*OPC?"), std::string::npos);
  // The set acknowledges no command: a read after one would have waited for the serial time-out.
  EXPECT_EQ(display.result, "PASS");
}

// A GSM word is not the T640's.
TEST_F(T640Run, GsmWordsAreNotSupported) {
  op.expect({"okcancel", "The command GSM_TYPE isn't supported by T640!", 1});
  runScript({"GSM_TYPE,900", "FIXTEXT,After"});
  op.verify();
  EXPECT_TRUE(shown("After|"));
}

// The identity and option word of a T645: the run's information and the PCS band flag it has.
TEST_F(T640Run, TheIdentityOfAT645AndItsOptionWord) {
  set.setAnswer("*IDN?", "DRNW,T645,1234,1.05");
  runScript({"FIXTEXT,Hello"});
  CommonTechnology& c = common();
  EXPECT_EQ(c.equip, "DRNWT645, SN:1234, FW:1.05");
  EXPECT_EQ(c.firmwareVersionText, "1.0");
  EXPECT_EQ(c.sv_option_cdma, 1);
  EXPECT_EQ(c.instrumentModel, "T645");
  EXPECT_EQ(run.currentProduct->getModuleName(), "T640");
}

// The calibration date is ":CAL:DATE?" read as month name, day and year.
TEST_F(T640Run, TheCalibrationDateIsReadByMonthName) {
  runScript({"FIXTEXT,Hello"});
  SYSTEMTIME date = common().COMMON_CalibrationAsk();
  EXPECT_EQ(date.wYear, 2008);
  EXPECT_EQ(date.wMonth, 3);
  EXPECT_EQ(date.wDay, 7);
  set.setAnswer(":CAL:DATE?", "\"XYZ 07, 2008\"");
  date = common().COMMON_CalibrationAsk();
  EXPECT_EQ(date.wYear, 2008);
  EXPECT_EQ(date.wMonth, 0);
  EXPECT_EQ(date.wDay, 7);
  set.setAnswer(":CAL:DATE?", "2008-03-07");
  date = common().COMMON_CalibrationAsk();
  EXPECT_EQ(date.wYear + date.wMonth + date.wDay, 0);
}

// Stop in the calibration check's pause, which comes before its date query: the query does not go
// out, nor anything else (the test set was only asked: it is not reset), and the run leaves no
// records. The next run asks the date and passes.
TEST_F(T640Run, AStopInTheCalibrationChecksPauseSendsNoDateQuery) {
  dir.write("Data/Init/updatesetting.ini", "[Section2]\r\nCalibrationCheck=1\r\nCalibration_Period=36500\r\n");
  bool stopped = false;
  size_t sentAtTheStop = 0;
  // The option check is over (the run holds the test set's identity) and the date is not yet shown.
  setMessagePumpHook([&] {
    if (!stopped && !run.state.equipment.empty() && display.callsOf("calibration").empty()) {
      stopped = true;
      sentAtTheStop = set.commands().size();
      run.requestUserBreak();
    }
    return stopped;
  });
  runScript({"FIXTEXT,Never run"});
  setMessagePumpHook(nullptr);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(sentCount(":CAL:DATE?"), 0u);
  EXPECT_EQ(set.commands().size(), sentAtTheStop) << ::testing::PrintToString(set.commands());
  EXPECT_TRUE(display.reportRows.empty());
  EXPECT_EQ(resultFileText(), "");

  restart();
  runScript({"FIXTEXT,Next"});
  EXPECT_EQ(sentCount(":CAL:DATE?"), 1u);
  EXPECT_EQ(display.result, "PASS");
}

// The battery test is refused twice with a FAIL row each and counts no failure; the run goes on.
TEST_F(T640Run, TheBatteryTestIsRefusedAndCountsNoFailure) {
  runScript({"BATTERY_TEST", "BATTERY_TEST", "FIXTEXT,After"});
  EXPECT_EQ(shownCount("Battery Test not implmented for T640|FAIL"), 2u);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(common().Sv_Pfc, 0);
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find("CSYS"), std::string::npos) << line;
}

// A swapped phone: the comparison is marked SWAP, nothing fails and the run goes on.
TEST_F(T640Run, AnImeiComparisonAnsweredSwapLetsTheRunGoOn) {
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "IMEI Comparison&=Always"});
  run.RecreateEngine();
  op.expectInput("Please, Enter IMEI", "123456789012345");
  op.expect({"imei", "Do you want to continue the test anyway?", 5});
  runScript({"IMEI_RDCMP", "FIXTEXT,After"});
  EXPECT_TRUE(shown("IMEI comparison|")) << ::testing::PrintToString(display.rowItems());
  EXPECT_EQ(common().Sv_Pfc, 0);
  EXPECT_TRUE(shown("After|"));
  EXPECT_NE(resultFile().find("IMEI_CMP,SWAP"), std::string::npos);
}

// The script's coupling data goes into the cable compensation: the cellular losses, the three
// stores, set 1 and compensation on.
TEST_F(T640Run, CouplingDataLoadsTheCableCompensation) {
  runScript({"COUPLING_DATA,836,2.0,881,2.5", "FIXTEXT,After"});
  EXPECT_TRUE(
      sentInOrder({":CAL:CABL:DATA:REC:CELL 2.0", ":CAL:CABL:DATA:TRAN:CELL 2.5", ":CAL:CABL:SAVE 1",
                   ":CAL:CABL:SAVE 2", ":CAL:CABL:SAVE 3", ":CAL:CABL:SEL 1", ":CAL:CABL:COMP ON", ":SYST:ERR?"}));
  EXPECT_EQ(set.stateOf("CALibration:CABLe:DATA:TRANsmit:CELL"), "2.5");
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// A loss above 30 dB or a frequency outside every band is illegal: the marked buffer line in the
// result file, the FAIL row, the run stopped, no compensation command.
TEST_F(T640Run, IllegalCouplingDataStopsTheRun) {
  for (const char* step : {"COUPLING_DATA,836,35", "COUPLING_DATA,450,2", "COUPLING_DATA,836;*RST,2"}) {
    SCOPED_TRACE(step);
    display = RecordingDisplay();
    runScript({step, "FIXTEXT,After"});
    EXPECT_TRUE(shown("ILLEGAL COUPLING_DATA|FAIL"));
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(display.result, "FAIL");
    EXPECT_NE(resultFileText().find("CDMA_COUPLING_DATA,"), std::string::npos);
    for (const std::string& line : set.commands()) EXPECT_EQ(line.find("CAL:CABL"), std::string::npos) << line;
  }
}

// A test set without a PCS band gets no PCS losses, but the stores, the selection and the switch.
TEST_F(T640Run, PcsCouplingDataOnASetWithoutAPcsBandSendsOnlyTheStores) {
  set.setAnswer(":DIAG:OPT:STAT?", "32");
  runScript({"COUPLING_DATA,1880,3.1"});
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find("CAL:CABL:DATA"), std::string::npos) << line;
  EXPECT_TRUE(sentInOrder(
      {":CAL:CABL:SAVE 1", ":CAL:CABL:SAVE 2", ":CAL:CABL:SAVE 3", ":CAL:CABL:SEL 1", ":CAL:CABL:COMP ON"}));
}

// Automatic coupling reads the phone's user entry: its receive losses go to the test set's transmit
// side, its transmit losses to the receive side, one store per channel; 31 dB goes out as 30.
TEST_F(T640Run, AutomaticCouplingLoadsThePhonesUserCouplingData) {
  writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler&=C716 Antenna Coupler (Standard Shuttle)"});
  run.RecreateEngine();
  dir.write("Data/CPL_DB/MPCUSER.DAT",
            "{Maker\r\n[X100]\r\nDATAMODES=CDMA\r\n(C716)\r\nRXUS800=12.0,12.5,13.0\r\nTXUS800=11.0,31.0,12.0\r\n");
  op.expect({"decision", " is > 30 dB. ", 1});
  op.expect({"decision", " is > 30 dB. ", 1});
  runScript({"COUPLING_AUTO,CDMA/EVDO", "FIXTEXT,After"});
  op.verify();
  EXPECT_TRUE(sentInOrder({":CAL:CABL:DATA:REC:CELL 11", ":CAL:CABL:DATA:TRANSMIT:CELL 12", ":CAL:CABL:SAVE 1",
                           ":CAL:CABL:DATA:REC:CELL 30", ":CAL:CABL:DATA:TRANSMIT:CELL 12.5", ":CAL:CABL:SAVE 2",
                           ":CAL:CABL:DATA:REC:CELL 12", ":CAL:CABL:DATA:TRANSMIT:CELL 13", ":CAL:CABL:SAVE 3",
                           ":CAL:CABL:SEL 1", ":CAL:CABL:COMP ON"}));
  EXPECT_TRUE(shown("After|"));
}

// Without the user file the module creates it (CR LF lines); a phone without values asks, and NO
// goes on; a phone whose entry lists no CDMA gets no values, but set 1 and compensation on.
TEST_F(T640Run, AutomaticCouplingWithoutTheUserFileCreatesItAndGoesOnWithDefaults) {
  std::filesystem::create_directories(dir.path() / "Data/CPL_DB");
  op.expect({"decision", "no coupling data is available", 2});
  runScript({"COUPLING_AUTO,CDMA/EVDO", "FIXTEXT,After"});
  op.verify();
  const std::string header = testsupport::readFile(dir.path() / "Data/CPL_DB/MPCUSER.DAT");
  EXPECT_EQ(header.rfind("[REMARKS]\r\nA = ---", 0), 0u) << "[" << header << "]";

  EXPECT_TRUE(sentInOrder({":CAL:CABL:SEL 1", ":CAL:CABL:COMP ON"}));
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find("CAL:CABL:DATA"), std::string::npos) << line;
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T640Run, AutomaticCouplingOnAnotherNetworkFailsTheRun) {
  op.expect({"decision", "No network for auto-coupling defined in the script!", 1});
  runScript({"COUPLING_AUTO,CDMA", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Network for Auto-Coupling|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(display.result, "FAIL");
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find("CAL:CABL"), std::string::npos) << line;
}

// With a call up the level goes down one dB a second on the fake clock; a level that sticks at
// -105 stops the stepping.
TEST_F(T640Run, TheBaseLevelIsLoweredStepByStepDuringACall) {
  set.setAnswer(":CALL:TYPE?", "CDMA");
  runScript({"CDMA_LEVEL,-100", "CDMA_LEVEL,-110", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":SOUR:POW:LEV -100", ":SOUR:POW:LEV -105", ":SOUR:POW:LEV -106.0", ":SOUR:POW:LEV -107.0",
                           ":SOUR:POW:LEV -108.0", ":SOUR:POW:LEV -109.0", ":SOUR:POW:LEV -110.0"}));
  EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 1000), 6 + 4);  // the steps, the starts
  EXPECT_TRUE(shown("Base Level: -100.0|"));
  EXPECT_TRUE(shown("Base Level: -110.0|"));
  EXPECT_TRUE(shown("After|"));
}

// The script's start resets the set, so a level equal to the one the previous run left is sent again.
TEST_F(T640Run, ALevelOfThePreviousRunIsSetAgainAfterTheReset) {
  runScript({"CDMA_LEVEL,-60"});
  set.clearCommands();
  runScript({"CDMA_LEVEL,-60", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"*RST", ":SOUR:POW:LEV -60"}));
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T640Run, ALevelStuckAtTheBoundaryEndsTheStepping) {
  set.setAnswer(":CALL:TYPE?", "CDMA");
  set.setObserver([this](const std::string& line) {
    if (line == ":SOUR:POW:LEV -105") set.setAnswer(":SOUR:POW:LEV?", "-105");
  });
  runScript({"CDMA_LEVEL,-100", "CDMA_LEVEL,-110"});
  EXPECT_EQ(sentCount(":SOUR:POW:LEV -107.0"), 0u);
  EXPECT_TRUE(sentInOrder({":SOUR:POW:LEV -105", ":SOUR:POW:LEV -106.0"}));
  EXPECT_TRUE(shown("Base Level: -105.0|"));
}

// CDMA signalling on: the T640's commands, the SCPI version read out of its quotation marks.
TEST_F(T640Run, TheCdmaNetworkIsSwitchedOnAndTheScpiVersionSetsTheMeidSwitch) {
  runScript({"CDMA_NETWORK", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:CONT:TYPE CDMA", ":CALL:INIT:VCH CDMA", ":CALL:FCC ON;*OPC?", ":SYST:VERS:SCP?"}));
  EXPECT_TRUE(shown("CDMA network activated|"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(common().cdmaWord[0], 1);

  set.setAnswer(":SYST:VERS:SCP?", "\"5.4\"");
  runScript({"CDMA_NETWORK"});
  EXPECT_EQ(common().cdmaWord[0], 0);
}

TEST_F(T640Run, TheCdmaNetworkWithoutTheCdmaOptionReportsOnlyTheMissingOption) {
  set.setAnswer(":DIAG:OPT:STAT?", "0");
  op.expect({"option", "CDMA2000"});
  runScript({"CDMA_NETWORK", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(sentCount(":CALL:CONT:TYPE CDMA"), 0u);
  EXPECT_EQ(sentCount(":SYST:VERS:SCP?"), 0u);
}

// The operator's text is wrapped after the last break character within 30 characters.
TEST_F(T640Run, TheOperatorsCdmaTextIsShownWrapped) {
  common().CM_Line = "Please switch the phone to CDMA mode and press continue to go on";
  // Shown by the step only: the end of the run sets the network up again without it.
  op.expect({"decision", "Please switch the phone to \nCDMA mode and press continue \nto go on\n", 1});
  runScript({"CDMA_NETWORK"});
  op.verify();
  EXPECT_EQ(sentCount(":CALL:CONT:TYPE CDMA"), 2u);
}

TEST_F(T640Run, TheControlChannelIsSetInTheT640Dialect) {
  runScript({"CHANGE_CCCH,CELL,HIGH,32767,-60,310,26,65535", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:CONT:BAND CELL", ":CAL:CABL:SEL 3", ":CALL:CONT:CHAN 0", ":CALL:CONT:SID 32767",
                           ":SOUR:POW:LEV -60", ":CALL:CONT:CCCH:IMSI:MCC 310", ":CALL:CONT:CCCH:IMSI:MNC 26",
                           ":CALL:CONT:CCCH:NID 65535", ":CALL:FCC ON;*OPC?"}));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// Empty fields read everything back: only the control-channel switch is sent.
TEST_F(T640Run, AnEmptyControlChannelStepReadsTheCellBack) {
  runScript({"CHANGE_CCCH,,,,,,,", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:CONT:BAND?", ":CALL:CONT:CHAN?", ":CALL:CONT:SID?", ":SOUR:POW:LEV?",
                           ":CALL:CONT:CCCH:IMSI:MCC?", ":CALL:CONT:CCCH:IMSI:MNC?", ":CALL:CONT:CCCH:NID?",
                           ":CALL:FCC ON;*OPC?"}));
  for (const std::string& line : set.commands())
    EXPECT_TRUE(line.back() == '?' || line.find("*CLS") != std::string::npos || line == "*RST") << line;
  EXPECT_TRUE(shown("After|"));
}

// A bad field stops the run with its ILLEGAL line, the marked buffer line and nothing of it or of
// the fields behind it sent.
TEST_F(T640Run, ABadControlChannelFieldStopsTheRunAndSendsNothingOfIt) {
  struct Case {
    const char* step;
    const char* line;
    const char* value;  // the rejected text in the marked buffer line
    const char* notSent;
  };
  const Case cases[] = {
      {"CHANGE_CCCH,CELL,LOW,32768,-60,310,26,1", "ILLEGAL SID|FAIL", "32768", ":CALL:CONT:SID"},
      {"CHANGE_CCCH,CELL,LOW,5;*RST,-60,310,26,1", "ILLEGAL SID|FAIL", "5;*RST", ":CALL:CONT:SID"},
      {"CHANGE_CCCH,CELL,LOW,1,-20,310,26,1", "ILLEGAL BASE LEVEL |FAIL", "-20", ":SOUR:POW:LEV -2"},
      {"CHANGE_CCCH,CELL,LOW,1,-60,1000,26,1", "ILLEGAL MCC|FAIL", "1000", ":CALL:CONT:CCCH:IMSI:MCC"},
      {"CHANGE_CCCH,CELL,LOW,1,-60,310,99.5,1", "ILLEGAL MNC|FAIL", "99.5", ":CALL:CONT:CCCH:IMSI:MNC"},
      {"CHANGE_CCCH,CELL,LOW,1,-60,310,26,65536", "ILLEGAL NID|FAIL", "65536", ":CALL:CONT:CCCH:NID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    display = RecordingDisplay();
    runScript({c.step, "FIXTEXT,After"});
    EXPECT_TRUE(shown(c.line)) << ::testing::PrintToString(display.rowItems());
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(display.result, "FAIL");
    const std::string file = resultFileText();
    const size_t bad = file.find("CDMA_BAD_PARAM,");
    ASSERT_NE(bad, std::string::npos);
    EXPECT_NE(file.find(c.value, bad), std::string::npos);
    EXPECT_EQ(common().Sv_Pfc, 1);
    for (const std::string& line : set.commands()) {
      EXPECT_NE(line.rfind(c.notSent, 0), 0u) << line;
      EXPECT_EQ(line.find(":CALL:CONT:CCCH:NID "), std::string::npos) << line;
    }
  }
}

// An unknown band word is reported with the band the control channel keeps.
TEST_F(T640Run, AnUnknownControlBandReportsTheBandKept) {
  runScript({"CHANGE_CCCH,CELL,LOW,1,-60,310,26,1", "CHANGE_CCCH,GSM,LOW,2,-60,310,26,1", "FIXTEXT,After"});
  EXPECT_TRUE(shown("ILLEGAL BAND|FAIL"));
  EXPECT_FALSE(shown("After|"));
  const std::string file = resultFileText();
  const size_t bad = file.find("CDMA_BAD_PARAM,");
  ASSERT_NE(bad, std::string::npos);
  EXPECT_NE(file.find(",Band$,CELL,", bad), std::string::npos) << file.substr(bad);
  EXPECT_EQ(sentCount(":CALL:CONT:BAND CELL"), 1u);
  EXPECT_EQ(sentCount(":CALL:CONT:SID 2"), 0u);
}

// A channel outside the band's ranges shows its box and stops before the SID.
TEST_F(T640Run, AnInvalidControlChannelShowsItsBoxAndStops) {
  op.expect({"decision", "Invalid channel number:", 1});
  runScript({"CHANGE_CCCH,CELL,5000,1,-60,310,26,1", "FIXTEXT,After"});
  op.verify();
  EXPECT_TRUE(shown("Invalid channel number|FAIL"));
  EXPECT_FALSE(shown("After|"));
  for (const std::string& line : set.commands()) {
    EXPECT_EQ(line.find(":CALL:CONT:CHAN "), std::string::npos) << line;
    EXPECT_EQ(line.find(":CALL:CONT:SID"), std::string::npos) << line;
  }
}

// A PCS control band on a set without the US PCS band: only the missing-option report.
TEST_F(T640Run, APcsControlBandWithoutThePcsOptionReportsTheMissingOption) {
  set.setAnswer(":DIAG:OPT:STAT?", "32");
  op.expect({"option", "FEX (PCS) Option"});
  runScript({"CHANGE_CCCH,US1900,LOW,1,-60,310,26,1", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_FALSE(shown("After|"));
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find(":CALL:CONT"), std::string::npos) << line;
}

// The traffic channel: band and channel to the call set-up and the hand-off, then radio
// configuration and service option in one command while the set can take them.
TEST_F(T640Run, TheTrafficChannelIsSetUp) {
  set.setAnswer(":CALL:INITIAL:CDMA:SCONFIG:RCONFIG?", "1");
  set.setAnswer(":CALL:INITIAL:CDMA:SCONFIG:SOPTION?", "2");
  runScript({"CDMA_TRAF,cell,384,1,2", "FIXTEXT,After"});
  EXPECT_TRUE(
      sentInOrder({":CALL:INIT:CDMA:BAND CELL", ":CALL:HOFF:BAND CELL", ":CALL:INIT:CDMA:BAND?",
                   ":CALL:INIT:CDMA:CHAN 384", ":CALL:HOFF:CHAN 384", ":CALL:INITIAL:CDMA:SCONFIG:RCONFIG 1;SOPTION 2",
                   ":CALL:INITIAL:CDMA:SCONFIG:RCONFIG?", ":CALL:INITIAL:CDMA:SCONFIG:SOPTION?"}));
  EXPECT_EQ(sentCount(":CALL:INIT:CDMA:SOPT 2"), 0u);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(T640Run, ABadTrafficBandOrChannelStopsTheRun) {
  struct Case {
    const char* step;
    const char* line;
    const char* bufferText;
    const char* notSent;
  } cases[] = {
      {"CDMA_TRAF,GSM,384,1,2", "ILLEGAL BAND|FAIL", ",strBand,GSM,", ":CALL:INIT:CDMA:BAND "},
      {"CDMA_TRAF,CELL,1024,1,2", "ILLEGAL TRAFFIC CHANNEL|FAIL", ",Chan$,1024,", ":CALL:INIT:CDMA:CHAN "},
      {"CDMA_TRAF,CELL,38;*RST,1,2", "ILLEGAL TRAFFIC CHANNEL|FAIL", ",Chan$,38;*RST,", ":CALL:INIT:CDMA:CHAN "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    display = RecordingDisplay();
    set.clearCommands();
    runScript({c.step, "FIXTEXT,After"});
    EXPECT_TRUE(shown(c.line)) << ::testing::PrintToString(display.rowItems());
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(common().Sv_Pfc, 1);
    EXPECT_NE(resultFileText().find(c.bufferText), std::string::npos);
    for (const std::string& line : set.commands()) {
      EXPECT_NE(line.rfind(c.notSent, 0), 0u) << line;
      EXPECT_EQ(line.find("SCONFIG:RCONFIG "), std::string::npos) << line;
    }
  }
}

// Service option 32 on radio configuration 3 needs the set's radio-configuration capability.
TEST_F(T640Run, ServiceOption32NeedsTheRadioConfigurationCapability) {
  set.setAnswer(":DIAG:OPT:STAT?", "40");
  runScript({"CDMA_TRAF,CELL,384,3,32", "FIXTEXT,After"});
  EXPECT_TRUE(shown("ILLEGAL Service Option|FAIL"));
  EXPECT_TRUE(shown("Legal Service Options for Radio Configuration 3: 1; 2; 3; or 55|"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().Sv_Pfc, 1);
  EXPECT_EQ(sentCount(":CALL:INIT:CDMA:SOPT 32"), 0u);

  display = RecordingDisplay();
  set.setAnswer(":DIAG:OPT:STAT?", "4136");
  set.setAnswer(":CALL:INITIAL:CDMA:SCONFIG:RCONFIG?", "3");
  set.setAnswer(":CALL:INITIAL:CDMA:SCONFIG:SOPTION?", "32");
  runScript({"CDMA_TRAF,CELL,384,3,32", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:INITIAL:CDMA:SCONFIG:RCONFIG 3;SOPTION 32"), 1u);
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T640Run, IllegalRadioConfigurationsAreReportedWithTheLegalOnes) {
  for (const char* step : {"CDMA_TRAF,CELL,384,6,1", "CDMA_TRAF,CELL,384,1,x"}) {
    SCOPED_TRACE(step);
    display = RecordingDisplay();
    runScript({step, "FIXTEXT,After"});
    EXPECT_TRUE(shown("ILLEGAL Radio Configuration|FAIL"));
    EXPECT_TRUE(shown("Legal Radio Configurations: 1; 2; 3; 4; or 5|"));
    EXPECT_FALSE(shown("After|"));
  }
}

// A set that never takes the values gets three attempts; then the run stops.
TEST_F(T640Run, ARadioConfigurationTheSetNeverTakesStopsAfterThreeAttempts) {
  set.setAnswer(":CALL:INITIAL:CDMA:SCONFIG:RCONFIG?", "1");
  set.setAnswer(":CALL:INITIAL:CDMA:SCONFIG:SOPTION?", "3");
  set.setAnswer(":CALL:INIT:CDMA:SOPT?", "3");
  runScript({"CDMA_TRAF,CELL,384,1,2", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:INIT:CDMA:SOPT 2"), 3u);
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().Sv_Pfc, 0);
}

// A PCS traffic band on a set without it is reported, and both band commands still go out.
TEST_F(T640Run, APcsTrafficBandWithoutThePcsOptionIsReportedAndStillSent) {
  set.setAnswer(":DIAG:OPT:STAT?", "32");
  op.expect({"option", "FEX (PCS) Option"});
  runScript({"CHANGE_CCCH,CELL,SAME,1,-60,310,26,1", "CDMA_TRAF,PCS,SAME,1,2"});
  op.verify();
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_TRUE(sentInOrder({":CALL:INIT:CDMA:BAND PCS", ":CALL:HOFF:BAND PCS"}));
}

// The phone's band list, as the mobile information would give it, set when the set is asked query
// (the module waits for that answer, so it reads the list afterwards).
void givePhoneBandsAt(sim::TestSet& set, CommonTechnology& c, const std::string& query, const std::string& bands) {
  set.setObserver([&set, &c, query, bands](const std::string& line) {
    if (line == query) c.cdmaPhoneBands = bands;
  });
}

// The operator's voice check: YES passes; NO fails the phone once per check and adds the band's
// failure code once.
TEST_F(T640Run, TheVoiceCheckIsJudgedByTheOperatorAndAddsTheBandsCodeOnce) {
  op.expect({"decision", "Perform Mobile Voice Check", 1});
  runScript({"CDMA_TRAF,PCS,25,1,2", "CDMA_VOICE_CHECK", "FIXTEXT,After"});
  op.verify();
  EXPECT_TRUE(shown("CDMA Voice Check|PASS"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(common().Sv_Pfc, 0);

  display = RecordingDisplay();
  op.expect({"decision", "Perform Mobile Voice Check", 2});
  op.expect({"decision", "Perform Mobile Voice Check", 2});
  runScript({"CDMA_TRAF,PCS,25,1,2", "CDMA_VOICE_CHECK", "CDMA_VOICE_CHECK", "FIXTEXT,After"});
  op.verify();
  EXPECT_EQ(shownCount("CDMA Voice Check|FAIL"), 2u);
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(common().Sv_Pfc, 2);
  EXPECT_EQ(common().failureCodes, "3-17,");
  EXPECT_NE(resultFileText().find("CDMA_VOICE,"), std::string::npos);
}

// "VAR" offers the station's carriers in a list box; one carrier is taken without a box; no carrier
// stops the run.
TEST_F(T640Run, TheCarrierIsChosenFromTheStationsCarriers) {
  writeCarriers();
  op.expect({"list", "Please choose the carrier ", 1});
  display.selection = writeScript(dir, "COMMON.RBT", {"SET_CARR,VAR", "FIXTEXT,After"}) + ",Maker,X100,,VZW,SPR";
  run.OnRunTestScript();
  op.verify();
  ASSERT_FALSE(op.shown.empty());
  EXPECT_EQ(op.shown.back().extra, (vs{"VZW", "SPR"}));
  EXPECT_EQ(common().CDMA_Curr_Carrier, "SPR");
  EXPECT_TRUE(shown("Carrier: SPR|"));
  EXPECT_TRUE(shown("After|")) << ::testing::PrintToString(display.rowItems());

  display = RecordingDisplay();
  display.selection = writeScript(dir, "COMMON.RBT", {"SET_CARR,var", "FIXTEXT,After"}) + ",Maker,X100,,VZW";
  run.OnRunTestScript();
  EXPECT_EQ(common().CDMA_Curr_Carrier, "VZW");
  EXPECT_TRUE(shown("After|"));
}

TEST_F(T640Run, NoCarrierSelectedStopsTheRun) {
  writeCarriers();
  op.expect({"decision", "No Carrier selected !", 1});
  set.clearCommands();
  runScript({"SET_CARR,", "FIXTEXT,After"});
  op.verify();
  EXPECT_TRUE(shown("No Carrier selected|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_EQ(common().Sv_Pfc, 1);
  // The set is reset.
  EXPECT_EQ(sentCount("*RST;*OPC?"), 1u);
}

// The release by the phone is left to the phone's user: the step sends nothing and the run goes on.
TEST_F(T640Run, TheReleaseByThePhoneSendsNothing) {
  runScript({"SCPI_ASK,*OPC?", "CDMA_REL_BY_MS", "SCPI_ASK,*ESR?", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({"*OPC?", "*ESR?"}));
  const vs sent = set.commands();
  const auto at = std::find(sent.begin(), sent.end(), "*OPC?");
  ASSERT_NE(at, sent.end());
  EXPECT_EQ(*(at + 1), "*ESR?");
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// A hand-off to another band and channel on a set with the hyper-band option: the T640's hand-off
// commands, the call state read, the PASS line and the band line.
TEST_F(T640Run, TheCallIsHandedOffToAnotherBandAndChannel) {
  set.setAnswer(":DIAG:OPT:STAT?", "4648");
  set.setAnswer(":CALL:TYPE?", "CDMA");
  givePhoneBandsAt(set, common(), ":CALL:HOFF:BAND?", "US800,CELL,USPCS,PCS,");
  runScript({"CDMA_TRAF,CELL,384,1,2", "CDMA_HOFF_TRAF,PCS,25,SAME,SAME", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:HOFF:BAND?", ":CALL:HOFF:TYPE CDMA", ":CALL:HOFF:CHAN?", ":CALL:RCON:FORW?",
                           ":CALL:HOFF:BAND PCS;CHAN 25", ":STAT:OPER:COMP:ENAB 1", ":CALL:HOFF:IMM;*WAI", ":CALL:ERR?",
                           ":SYSTEM:ERROR?", ":CALL:TYPE?"}));
  EXPECT_EQ(sentCount(":CALL:HOFF:IMM;*WAI"), 1u);
  EXPECT_EQ(sentCount(":CALL:SERV:OPT:NUMB 2"), 0u);
  EXPECT_TRUE(shown("Handoff to PCS 25 ;RC 1 ;SO 2|PASS")) << ::testing::PrintToString(display.rowItems());
  EXPECT_TRUE(shown("Band: PCS ; Chan: 25 ; RC: 1 ; SO: 2|"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// A set that keeps answering "busy" (3) gets three attempts; the call state then decides.
TEST_F(T640Run, AHandoffIsAttemptedThreeTimesAndJudgedByTheCallState) {
  set.setAnswer(":DIAG:OPT:STAT?", "4648");
  set.setAnswer(":CALL:TYPE?", "CCCA");
  set.setAnswer(":CALL:ERR?", "3");
  givePhoneBandsAt(set, common(), ":CALL:HOFF:BAND?", "US800,CELL,USPCS,PCS,");
  runScript({"CDMA_TRAF,CELL,384,1,2", "CDMA_HOFF_TRAF,PCS,25,,", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:HOFF:IMM;*WAI"), 3u);
  EXPECT_TRUE(shown("Handoff to PCS 25 ;RC 1 ;SO 2|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().failureCodes, "8-17,");
  EXPECT_NE(resultFileText().find("CDMA_HANDOFF,"), std::string::npos);
}

// The T640 cannot change a call's radio configuration: the refusal and the abandoned hand-off.
TEST_F(T640Run, ARadioConfigurationChangeIsRefusedAndTheHandoffDropped) {
  set.setAnswer(":CALL:TYPE?", "CDMA");
  runScript({"CDMA_TRAF,CELL,384,1,2", "CDMA_HOFF_TRAF,SAME,SAME,3,1", "FIXTEXT,After"});
  EXPECT_TRUE(shown("T640 can not change RADIO CONFIGURATION of call|FAIL"))
      << ::testing::PrintToString(display.rowItems());
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(common().Sv_Pfc, 1);
  const std::string file = resultFileText();
  EXPECT_NE(file.find(",strRcon,3,"), std::string::npos);
  const size_t dropped = file.find("CDMA_DROPPED,");
  ASSERT_NE(dropped, std::string::npos);
  EXPECT_NE(file.find("Hand off", dropped), std::string::npos);
  EXPECT_EQ(sentCount(":CALL:HOFF:IMM;*WAI"), 0u);
}

// A band the phone lacks: both FAIL lines, the call released, the code of the call's band.
TEST_F(T640Run, AHandoffToABandThePhoneLacksReleasesTheCall) {
  set.setAnswer(":CALL:TYPE?", "CDMA");
  set.setObserver([this](const std::string& line) {
    if (line == ":CALL:HOFF:BAND?") common().cdmaPhoneBands = "US800,CELL,";
    if (line == ":CALL:BREL") set.setAnswer(":CALL:TYPE?", "CCCA");
  });
  runScript({"CDMA_TRAF,CELL,384,1,2", "CDMA_HOFF_TRAF,PCS,25,SAME,SAME", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Mobile is not PCS capable|FAIL")) << ::testing::PrintToString(display.rowItems());
  EXPECT_TRUE(shown("Handoff to PCS|FAIL"));
  EXPECT_TRUE(shown("Base Release: |PASS"));
  EXPECT_EQ(sentCount(":CALL:BREL"), 1u);
  EXPECT_EQ(common().failureCodes, "8-16,");
  EXPECT_EQ(common().Sv_Pfc, 1);
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(sentCount(":CALL:HOFF:TYPE CDMA"), 0u);
}

// Four empty words hand nothing off: the error queue and the band line only.
TEST_F(T640Run, AHandoffWithoutWordsReportsTheBandLineOnly) {
  set.setAnswer(":CALL:TYPE?", "CDMA");
  runScript({"CDMA_TRAF,CELL,384,1,2", "CDMA_HOFF_TRAF,,,,", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Band: CELL ; Chan: 384 ; RC: 1 ; SO: 2|")) << ::testing::PrintToString(display.rowItems());
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(sentCount(":CALL:HOFF:IMM;*WAI"), 0u);
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find(";CHAN "), std::string::npos) << line;
}

// A channel out of the band's range or not a plain number: its ILLEGAL line, nothing handed off.
TEST_F(T640Run, AnIllegalHandoffChannelSendsNothingOfIt) {
  for (const char* step : {"CDMA_HOFF_TRAF,CELL,800,SAME,SAME", "CDMA_HOFF_TRAF,CELL,5;*RST,SAME,SAME"}) {
    SCOPED_TRACE(step);
    display = RecordingDisplay();
    set.clearCommands();
    runScript({"CDMA_TRAF,CELL,384,1,2", step, "FIXTEXT,After"});
    EXPECT_TRUE(shown("ILLEGAL US800 CHANNEL|FAIL")) << ::testing::PrintToString(display.rowItems());
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(sentCount(":CALL:HOFF:IMM;*WAI"), 0u);
    for (const std::string& line : set.commands()) EXPECT_EQ(line.find(";CHAN "), std::string::npos) << line;
  }
}

// A hand-off of a CDMA call to an AMPS voice channel and the transmitter measurement on it; the
// averages are cut, not rounded.
TEST_F(T640Run, AnAmpsHandoffAndTheTransmitterMeasurement) {
  set.setAnswer(":CALL:TYPE?", "CDMA");
  set.setObserver([this](const std::string& line) {
    // After the script start's reset: the phone's bands and its two power readings.
    if (line == "*OPC?") {
      common().cdmaPhoneBands = "US800,CELL,AMPS,";
      set.setState("MEASure:POWer:TRANsmit", "-3.456|-3.457");
    }
    if (line == ":CALL:HOFF:IMM;*WAI") set.setAnswer(":CALL:TYPE?", "AMPS");
  });
  runScript({"SCPI_ASK,*OPC?", "AMPS_HOFF,283,2,6000", "AMPS_STD_TX,2,2", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":CALL:TYPE?", ":CALL:INIT:AMPS:MAC?", ":CALL:INIT:AMPS:SAT?",
                           ":CALL:HOFF:TYPE AMPS;CHAN 283;SAT 1;MAC 2", ":STAT:OPER:COMP:ENAB 1", ":CALL:HOFF:IMM;*WAI",
                           ":CALL:ERR?"}));
  EXPECT_TRUE(shown("Handoff to AMPS 283 ;MAC 2 ;SAT 6000|PASS")) << ::testing::PrintToString(display.rowItems());
  // Power only: two readings, no header line (13 AND 2 is 0).
  EXPECT_EQ(sentCount(":MEAS:POW:TRAN?"), 2u);
  EXPECT_EQ(sentCount(":MEAS:FREQ:ERR:RF?"), 0u);
  EXPECT_FALSE(shown("AMPS TX Tests|"));
  bool found = false;
  for (const auto& row : display.rows)
    if (row[0] == "AMPS PL 2") {
      found = true;
      EXPECT_EQ(row[3], "-3.45");
    }
  EXPECT_TRUE(found) << ::testing::PrintToString(display.rowItems());
  EXPECT_TRUE(shown("After|"));
}

// A channel outside the AMPS ranges, a readings count below 1 and a count or mask that is no number
// an int holds are parameter errors: nothing is handed off or measured.
TEST_F(T640Run, IllegalAmpsChannelsAndCountsStopTheRun) {
  struct Case {
    const char* step;
    const char* line;
    const char* notSent;
  } cases[] = {
      {"AMPS_HOFF,800,0,0", "ILLEGAL AMPS CHANNEL|FAIL", ":CALL:HOFF"},
      {"AMPS_HOFF,5;*RST,0,0", "ILLEGAL AMPS CHANNEL|FAIL", ":CALL:HOFF"},
      {"AMPS_HOFF,283,0,5", "ILLEGAL SAT|FAIL", ":CALL:HOFF"},
      {"AMPS_STD_TX,0,2", "ILLEGAL COUNT|FAIL", ":MEAS:"},
      // Numbers no int holds, those beyond a double's range among them.
      {"AMPS_STD_TX,99999999999,2", "ILLEGAL COUNT|FAIL", ":MEAS:"},
      {"AMPS_STD_TX,9.91E+37,2", "ILLEGAL COUNT|FAIL", ":MEAS:"},
      {"AMPS_STD_TX,1e999,2", "ILLEGAL COUNT|FAIL", ":MEAS:"},
      {"AMPS_STD_TX,2,99999999999", "ILLEGAL ITEM MASK|FAIL", ":MEAS:"},
      {"AMPS_STD_TX,2,-99999999999", "ILLEGAL ITEM MASK|FAIL", ":MEAS:"},
      {"AMPS_STD_TX,2,1e308", "ILLEGAL ITEM MASK|FAIL", ":MEAS:"},
      {"AMPS_STD_TX,2,-1e999", "ILLEGAL ITEM MASK|FAIL", ":MEAS:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    display = RecordingDisplay();
    set.clearCommands();
    givePhoneBandsAt(set, common(), "*OPC?", "AMPS,");
    set.setAnswer(":CALL:TYPE?", "AMPS");
    runScript({"SCPI_ASK,*OPC?", c.step, "FIXTEXT,After"});
    EXPECT_TRUE(shown(c.line)) << ::testing::PrintToString(display.rowItems());
    EXPECT_FALSE(shown("After|"));
    EXPECT_EQ(common().Sv_Pfc, 1);
    EXPECT_NE(resultFileText().find("CDMA_BAD_PARAM,"), std::string::npos);
    for (const std::string& line : set.commands()) EXPECT_NE(line.rfind(c.notSent, 0), 0u) << line;
  }
}

// The editor's word list of the T640 offers only words this build carries out.
TEST_F(T640Run, TheSystemsFileListsWordsWithHandlers) {
  std::istringstream file(testsupport::readFile(T640_SYSTEMS_FILE));
  vs words;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') words.push_back(line.substr(1));
  }
  EXPECT_GE(words.size(), 18u);
  for (const std::string& word : words) EXPECT_TRUE(run.hasStepHandler(word)) << word;
  for (const char* word : {"COUPLING_DATA", "COUPLING_AUTO", "CDMA_LEVEL"})
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
  for (const char* refused : {"BATTERY_TEST", "BLUETOOTH", "COUPLING_LOSS", "GSM_TYPE"})
    EXPECT_EQ(std::find(words.begin(), words.end(), refused), words.end()) << refused;
}

// On GPIB every command and query carries "\r" before the transport's terminator.
class T640GpibRun : public StationRun {
 protected:
  T640GpibRun() : StationRun({MT640_PLUGIN}, "T640", "T640", "GPIB", GPIBLINK_PLUGIN) {}
};

TEST_F(T640GpibRun, CommandsAndQueriesEndInACarriageReturnOnGpib) {
  runScript({"SCPI_CMD,CALL:REG", "FIXTEXT,After"});
  const vs writes = gpibWrites();
  EXPECT_NE(std::find(writes.begin(), writes.end(), ":CALL:REG\r\n"), writes.end()) << ::testing::PrintToString(writes);
  EXPECT_NE(std::find(writes.begin(), writes.end(), "*RST\r\n"), writes.end());
  EXPECT_NE(std::find(writes.begin(), writes.end(), ":CALL:FCC OFF;*OPC?\r\n"), writes.end());
  // The simulated library strips the line end: the set read the plain texts, "*CLS" only on serial.
  EXPECT_TRUE(sentInOrder({"*IDN?", ":DIAG:OPT:STAT?", "*RST", ":CALL:FCC OFF;*OPC?", ":CALL:REG"}));
  EXPECT_EQ(sentCount("*CLS"), 0u);
  EXPECT_EQ(display.result, "PASS");
}

// Check Connection over the serial line: the identification's two pauses of a second each (before
// the status clear and after it) keep their time, and the window is pumped through them as through
// a wait under way.
TEST_F(T640Run, CheckConnectionKeepsTheWindowAliveThroughTheIdentificationsPauses) {
  int pumps = 0;
  int pumpsInWaits = 0;
  std::vector<int> pumpsAtSleep;
  setMessagePumpHook([&] {
    ++pumps;
    if (runhooks::ReplyWait::underWay()) ++pumpsInWaits;
    return false;
  });
  Waits::onSleep = [&] { pumpsAtSleep.push_back(pumps); };
  op.expectMessage("Successfully connected to:");
  run.ShowConnectionInfo();
  setMessagePumpHook(nullptr);
  EXPECT_TRUE(sentInOrder({"*CLS", "*IDN?"}));
  ASSERT_EQ(Waits::sleeps, (std::vector<int>{1000, 1000}));
  EXPECT_GE(pumpsAtSleep[0], 1000 / runhooks::ReplyWait::kSliceMs);
  EXPECT_GE(pumpsAtSleep[1] - pumpsAtSleep[0], 1000 / runhooks::ReplyWait::kSliceMs);
  EXPECT_GE(pumpsInWaits, 2 * 1000 / runhooks::ReplyWait::kSliceMs);
}

}  // namespace
}  // namespace enginetest
