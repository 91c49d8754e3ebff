// Runs on a station whose test set is a T630: the T630 plug-in and the TCP transport loaded through
// ModHub, the simulated T630 behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "ModHub.h"
#include "ProductModule.h"
#include "TechnologyInterfaces.h"
#include "station_run.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

class T630Run : public StationRun {
 protected:
  T630Run() : StationRun({MT630_PLUGIN}, "T630", "T630") {}
  CommonTechnology& common() {
    run.currentProduct->selectTechnology("COMMON");
    return *static_cast<CommonTechnology*>(run.currentProduct->getModuleReference());
  }
  bool shown(const std::string& item) const {
    const vs items = display.rowItems();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
};

TEST_F(T630Run, TheRegistryListsTheT630AndItOffersNoCdmaEvdoOrAmps) {
  ModHub hub;
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T630"}));
  ProductModule* t630 = hub.getProductReference("T630");
  ASSERT_NE(t630, nullptr);
  EXPECT_EQ(t630->getModuleName(), "T630");
  EXPECT_EQ(t630->getModuleVersion(), "0.1");
  for (const char* name : {"COMMON", "PRODUCTMODULE", "GSM", "GPRS", "EDGE", "WCDMA", "TDSCDMA"})
    EXPECT_TRUE(t630->supportsTechnology(name)) << name;
  for (const char* name : {"CDMA", "EVDO", "AMPS", "gsm", "TETRA"}) {
    EXPECT_FALSE(t630->supportsTechnology(name)) << name;
    t630->selectTechnology(name);
    EXPECT_EQ(t630->getModuleReference(), nullptr) << name;
  }
}

// CDMA is no technology of the T630: its words get the not-supported box; OK lets the run go on.
TEST_F(T630Run, CdmaWordsAreNotSupported) {
  op.expect({"okcancel", "The command CDMA_NETWORK isn't supported by T630!", 1});
  runScript({"CDMA_NETWORK,US800", "FIXTEXT,After"});
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// An operating-system fault of the test set ends the run with the advice to restart it; the test
// set is not rebooted.
TEST_F(T630Run, AFatalErrorAdvisesARestartAndDoesNotReboot) {
  set.setObserver([this](const std::string& line) {
    if (line.rfind(":CONFigure:GSM:BS:LAI:LAC ", 0) == 0) set.pushError("-310,\"QNX: process fault\"");
  });
  op.expect({"message",
             "An error occurred!\nThe test has to be stopped.\nIn case this happens again, please restart "
             "your test equipment!\n"});
  runScript({"GSM_TYPE,900", "FIXTEXT,After"});
  // Both failures are shown, in this order, before the run ends; the test set is reset once.
  const vs items = display.rowItems();
  const auto fatal = std::find(items.begin(), items.end(), "FATAL ERROR !!!|FAIL");
  ASSERT_NE(fatal, items.end());
  EXPECT_NE(std::find(fatal, items.end(), "System Error - Test Aborted|FAIL"), items.end());
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_EQ(sentCount("REBoot") + sentCount("REStart"), 0u);
  EXPECT_TRUE(sentInOrder({":CONFigure:GSM:BS:LAI:LAC?", "*RST;*OPC?"}));
  const std::string file = resultFile();
  EXPECT_NE(file.find("(2 failed) 9-0,\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("SYST_ERROR,0,0,0,0,,! FATAL ERROR !"), std::string::npos) << file;
}

// The firmware check takes the third argument as the required version; "4.30a12" is 4.3 build 12.
TEST_F(T630Run, TheFirmwareCheckReadsTheThirdArgument) {
  struct Case {
    const char* step;
    bool fails;
    const char* box;
  } cases[] = {
      {"CHECK_VERSION,x,y,4.30.15", true, "Please use firmware version 4.30.15 or later"},
      {"CHECK_VERSION,x,y,4.40", true, "is too old to run this script !"},
      {"CHECK_VERSION,x,y,4.30.10", false, nullptr},
      {"CHECK_VERSION,9.9,9.9", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    display = RecordingDisplay();
    if (c.box != nullptr) op.expect({"decision", c.box, 1});
    runScript({c.step, "FIXTEXT,After"});
    op.verify();
    EXPECT_EQ(shown("Firmware Check|FAIL"), c.fails);
    EXPECT_EQ(shown("After|"), !c.fails);
    EXPECT_EQ(display.result, c.fails ? "FAIL" : "PASS");
    EXPECT_EQ(resultFile().find(" 9-0,\r\n") != std::string::npos, c.fails) << resultFile();
  }
}

// The T630 has no DC supply for the phone: the power-supply steps tell the operator and the run
// goes on without a supply command.
TEST_F(T630Run, PowerSupplyStepsAreRefusedAndTheRunGoesOn) {
  op.expect({"decision", "POW_SUPPLY is not supported by T630.", 1});
  op.expect({"decision", "POW_VOLT is not supported by T630.", 1});
  runScript({"POW_SUPPLY,ON", "POW_VOLT,3.8", "FIXTEXT,After"});
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find(":PSUP"), std::string::npos) << line;
}

// The end of the run sets the first network of the run up again and hands the test set back to
// local operation.
TEST_F(T630Run, TheEndOfTheRunPreloadsTheNetworkAndGoesLocal) {
  runScript({"GSM_TYPE,900"});
  EXPECT_EQ(sentCount(":CONFigure:GSM:BS:LAI:LAC?"), 2u);
  EXPECT_TRUE(sentInOrder(
      {":CONFigure:GSM:BS:LAI:LAC?", ":CONFigure:GSM:BS:LAI:LAC?", ":CONF:GSM:BS:LEVEL -110", "SYST:COMM:LOC"}));
  EXPECT_EQ(set.commands().back(), "SYST:COMM:LOC");
}

// Without a network to preload, the end resets the test set with "*RST;*OPC?" alone (the audio
// option is there: no audio defaults follow) and hands it back to local operation.
TEST_F(T630Run, AnEndWithoutANetworkResetsAndGoesLocal) {
  runScript({"FIXTEXT,Hello"});
  const vs sent = set.commands();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], "*RST;*OPC?");
  EXPECT_EQ(sent.back(), "SYST:COMM:LOC");
}

// The calibration date is "*CAL?" read as year, month and day.
TEST_F(T630Run, TheCalibrationDateIsAskedWithCal) {
  runScript({"FIXTEXT,Hello"});
  auto* product = run.currentProduct;
  ASSERT_NE(product, nullptr);
  const SYSTEMTIME date = common().COMMON_CalibrationAsk();
  EXPECT_EQ(date.wYear, 2009);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wDay, 15);
  set.setAnswer("*CAL?", "2009");
  const SYSTEMTIME partial = common().COMMON_CalibrationAsk();
  EXPECT_EQ(partial.wYear, 2009);
  EXPECT_EQ(partial.wMonth, 0);
  EXPECT_EQ(partial.wDay, 0);
  EXPECT_EQ(sentCount("DEVI:SET:CALI:DATE?"), 0u);
}

// The battery test waits for the phone to drop its call; Stop ends the wait without a battery time.
TEST_F(T630Run, TheBatteryTestEndsOnStop) {
  set.setAnswer(":CONF:CSYS?", "\"GSM\"");
  set.setAnswer(":STATus:OPERation:SIGNalling:GSM:CONDition?", "4");
  int polls = 0;
  Waits::onSleep = [&] {
    if (++polls == 5) run.requestUserBreak();
  };
  runScript({"BATTERY_TEST", "FIXTEXT,After"});
  EXPECT_TRUE(shown("Beginning Battery Test|"));
  EXPECT_FALSE(shown("Battery Time|PASS"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_EQ(sentCount(":STAT:OPER:SIGN:GSM:COND?"), 0u);
  EXPECT_GE(sentCount(":STATus:OPERation:SIGNalling:GSM:CONDition?"), 1u);
}

// The GSM set-up switches the system after the new location area, without the phase length; the
// channel and level go as two commands.
TEST_F(T630Run, TheGsmSetUpSendsTheT630Forms) {
  set.setState("CONFigure:CSYStem", "\"WCDMA\"");
  runScript({"GSM_TYPE,900", "CONFIG_CH,-60,5,62"});
  EXPECT_TRUE(sentInOrder({":CONFIGURE:CSYStem?", ":CONFIGURE:GSM:TYPE?", ":CONFigure:GSM:BS:LAI:LAC?",
                           ":CONFIGURE:CSYStem GSM;*OPC?", ":CONF:GSM:BS:LEVEL -60", ":CONFigure:GSM:BS:TCH:ARFCn 62",
                           ":CONFigure:GSM:MSTAtion:PLEVel 5"}));
  EXPECT_EQ(sentCount(":CONF:MEAS:PHAS:LENG 145"), 0u);
  EXPECT_EQ(sentCount(":CONF:GSM:ASSALL 62,5"), 0u);
}

// The attach polls the test set's attach state once a second; the simulated phone attaches at the
// third poll, a phone that never attaches fails after the time-out.
TEST_F(T630Run, TheGsmAttachWaitsForThePhone) {
  runScript({"GSM_TYPE,900", "ATTACH", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:GSM:MSINfo:ATT?"), 3u);
  EXPECT_TRUE(shown("GSM Attach passed!|PASS"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_NE(resultFileText().find("GSM_ATTACH,"), std::string::npos);
}

// A Stop during the attach's polls ends them: no poll follows it, and the loop does not go on
// trying (each try would be refused after the Stop).
TEST_F(T630Run, AStopEndsTheGsmAttachPolls) {
  set.setState("CALL:GSM:MSINFo:ATTach", "0");
  testsupport::LogCapture log;
  int polls = 0;
  Waits::onSleep = [&] {
    if (Waits::sleeps.back() == 1000 && ++polls == 3) run.requestUserBreak();
  };
  runScript({"GSM_TYPE,900", "ATTACH,120", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:GSM:MSINfo:ATT?"), 3u);
  size_t refused = 0;
  for (const std::string& message : log.messages("T630", "INFO"))
    if (message.find(":CALL:GSM:MSINfo:ATT?") != std::string::npos && message.find("not sent") != std::string::npos)
      ++refused;
  EXPECT_EQ(refused, 0u);
  EXPECT_TRUE(shown(">> USER BREAK <<|FAIL"));
  EXPECT_FALSE(shown("After|"));
}

TEST_F(T630Run, AGsmAttachThatNeverComesFailsAfterItsTimeOut) {
  set.setState("CALL:GSM:MSINFo:ATTach", "0");
  runScript({"GSM_TYPE,900", "ATTACH,5", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CALL:GSM:MSINfo:ATT?"), 6u);
  EXPECT_TRUE(shown("GSM Attach failed!|FAIL"));
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "FAIL");
}

// The bit error rate by class: one fetch in the long result format, one line per class.
TEST_F(T630Run, TheBitErrorRateIsReportedByClass) {
  set.setAnswer(":FETCH:RFRX:BER:ALL?", "0.1,0.2,0.3");
  // The BS level stays at 0 dBm: the limits above -80 dBm apply.
  writeLimits({"Bit Error Rate Class 2(>-80dBm)=0,2.4", "Bit Error Rate Class 1b(>-80dBm)=0,0.4",
               "Frame Erasure Rate(>-80dBm)=0,0.05"});
  runScript({"GSM_TYPE,900", "RBER_ALL,0"});
  EXPECT_TRUE(sentInOrder({":FORM:RES 3", ":FETCH:RFRX:BER:ALL?", ":FORM:RES 2"}));
  EXPECT_EQ(sentCount(":FETCH:RFRX:BER:ALL?"), 1u);
  EXPECT_EQ(sentCount(":FETCH:RFRX:RBER:ALL?"), 0u);
  EXPECT_TRUE(shown("Class II error|PASS"));
  EXPECT_TRUE(shown("Class Ib error|PASS"));
  EXPECT_TRUE(shown("Class Ia error|FAIL"));
  EXPECT_NE(resultFileText().find("BER_ALL,"), std::string::npos);
}

// A reading of fewer than three values fails the item and counts it.
TEST_F(T630Run, AShortBitErrorRateReadingFails) {
  set.setAnswer(":FETCH:RFRX:BER:ALL?", "0.1,0.2");
  runScript({"GSM_TYPE,900", "RBER_ALL,0"});
  EXPECT_TRUE(shown("BER|FAIL"));
  EXPECT_EQ(display.result, "FAIL");
  EXPECT_NE(resultFileText().find(",-9999,-9999,-9999,7"), std::string::npos);
}

// Loop type 1 closes the non-residual loop (count x 2.706) and waits for the loop-closed bit.
TEST_F(T630Run, TheBerLoopClosesTheNonResidualLoop) {
  set.setAnswer(":STATus:OPERation:SIGNalling:GSM:CONDition?", "12");
  set.setAnswer(":STAT:OPER:SIGN:COND?", "12");
  runScript({"GSM_TYPE,900", "BER_LOOP,1,100,0"});
  EXPECT_TRUE(sentInOrder({":STATus:OPERation:SIGNalling:GSM:CONDition?", ":CONFIGURE:GSM:BER:LOOP NONResidual",
                           ":CONFIGURE:GSM:BER:COUNT 270.6", ":CONFIGURE:GSM:BER:RTDelay 0", ":CALL:BERLOOP ON",
                           ":STAT:OPER:SIGN:COND?", ":MEAS:RFRX:BER:ALL"}));
  EXPECT_EQ(sentCount(":CONFIGURE:GSM:BER:LOOP RESidual"), 0u);
}

// The EGPRS adjacent channel power judges -400 kHz, then +400 kHz, of the modulation spectrum.
TEST_F(T630Run, TheEgprsAdjacentChannelPowerJudgesTheFourHundredKilohertzOffsets) {
  set.setAnswer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation?",
                "-70,-69,-68,-67,-66,-65,-64,-35.20,-30,-20,-10,0,-10,-20,-30,-36.10,-64,-65,-66,-67,-68,-69,-70");
  writeLimits({"EDGE ACPM Modulation (400kHz)=-99,-30"});
  runScript({"EGPRS_TYPE,900", "ACPM_EGPRS,AVG,0"});
  EXPECT_EQ(sentCount(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:MODulation? 10"), 1u);
  const vs items = display.rowItems();
  auto at = [&](const std::string& item) { return std::find(items.begin(), items.end(), item) - items.begin(); };
  const auto caption = at("ACPM-AVG|");
  ASSERT_LT(caption, static_cast<long>(items.size()));
  EXPECT_EQ(at("Due to Modulation :|"), caption + 1);
  EXPECT_EQ(at("-400 kHz|PASS"), caption + 2);
  EXPECT_EQ(at("+400 kHz|PASS"), caption + 3);
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const std::string& i) { return i.find(" kHz|") != i.npos; }),
            2);
}

// An answer too short for the offsets fails both items.
TEST_F(T630Run, AShortAdjacentChannelPowerAnswerFails) {
  set.setAnswer(":MEAS:EGPRs:ARRay:RFSPectrum:ACPM:TRANsient?", "-20,-21,-22");
  runScript({"EGPRS_TYPE,900", "ACPM_EGPRS,MAX,5"});
  EXPECT_TRUE(shown("-400 kHz|FAIL"));
  EXPECT_TRUE(shown("+400 kHz|FAIL"));
  EXPECT_EQ(display.result, "FAIL");
}

// The EGPRS set-up switches the call system after the new location area whatever the firmware
// ("4.30a12" would be older firmware on the T610); the end of the run preloads the first band of
// the run.
TEST_F(T630Run, TheEgprsSetUpSwitchesTheSystemAfterTheNewLocationArea) {
  set.setState("CONFigure:CSYStem", "\"GSM\"");
  runScript({"EGPRS_TYPE,1900", "EGPRS_TYPE,900"});
  const vs sent = set.commands();
  const auto query = std::find(sent.begin(), sent.end(), ":CONFigure:EGPRs:BS:LAI:LAC?");
  ASSERT_NE(query, sent.end());
  const auto lac = std::find_if(query, sent.end(),
                                [](const std::string& l) { return l.rfind(":CONFigure:EGPRs:BS:LAI:LAC ", 0) == 0; });
  ASSERT_NE(lac, sent.end());
  EXPECT_EQ(std::count(sent.begin(), query, ":CONFigure:CSYStem EGPRs;*OPC?"), 0);
  EXPECT_EQ(*std::next(lac), ":CONFigure:CSYStem EGPRs;*OPC?");
  EXPECT_TRUE(sentInOrder(
      {"CONFigure:EGPRs:TYPE GSM9001900", "CONFigure:EGPRs:TYPE GSM9001800", "CONFigure:EGPRs:TYPE GSM9001900"}));
  EXPECT_EQ(sent.back(), "SYST:COMM:LOC");
  EXPECT_TRUE(shown("EDGE 850/1900|"));
  EXPECT_EQ(display.result, "PASS");
}

// The test-mode starts send no multislot configuration (the step's field has no effect); the GPRS
// start goes to its error check without the EGPRS start's 800 ms wait.
TEST_F(T630Run, TheTestModeStartsSendNoMultislotConfiguration) {
  std::vector<int> afterMode;
  bool started = false;
  set.setObserver([&](const std::string& line) {
    if (line.find("MODE TX") != std::string::npos) started = true;
    if (line.find("SYSTem:ERRor:COUNt?") != std::string::npos && started) {
      afterMode = Waits::sleeps;
      started = false;
    }
  });
  struct Case {
    vs script;
    const char* mode;
    const char* log;
    int lastWait;
  } cases[] = {
      {{"GPRS_TYPE,900", "START_GPRS_TEST,0", "FIXTEXT,After"},
       "CALL:GPRS:MODE TX",
       "*** GPRS-Test running ! ***",
       500},
      {{"EGPRS_TYPE,900", "START_EGPRS_TEST,12", "FIXTEXT,After"},
       ":CALL:EGPRS:MODE TX",
       "*** EGPRS-Test running ! ***",
       800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    set.clearCommands();
    Waits::sleeps.clear();
    afterMode.clear();
    testsupport::LogCapture log;
    runScript(c.script);
    EXPECT_EQ(sentCount(c.mode), 1u);
    for (const std::string& line : set.commands()) EXPECT_EQ(line.find("MSLot "), std::string::npos) << line;
    const vs messages = log.messages("T630", "INFO");
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.log), messages.end());
    ASSERT_FALSE(afterMode.empty());
    EXPECT_EQ(afterMode.back(), c.lastWait);
    EXPECT_TRUE(shown("After|"));
    EXPECT_EQ(display.result, "PASS");
  }
}

// The measurement report asks four times, waiting 200 ms after each, when the phone's report does
// not fit the BS level; the technician's Stop does not cut the tries short. The last report is
// judged: RXLEV 10 is -100 dBm.
TEST_F(T630Run, TheMeasurementReportAsksFourTimesEvenAfterAStop) {
  set.setAnswer(":CALL:MSINFO:RXLevel?", "10");
  set.setAnswer(":CALL:MSINFO:RXQual?", "0");
  writeLimits({"RX Level (-85dBm)=-90,-80", "RX Quality=0,3"});
  runScript({"GSM_TYPE,900", "CONFIG_CH,-85,5,62", "MS_REPORT,2,1"});
  EXPECT_EQ(sentCount(":CALL:MSINFO:RXLevel?;RXQual?"), 4u);
  EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 200), 4);
  EXPECT_NE(std::find(display.rows.begin(), display.rows.end(),
                      std::array<std::string, 6>{"RX Level", "-90", "-80", "-100", "dBm", "FAIL"}),
            display.rows.end());

  set.clearCommands();
  Waits::onSleep = [this] {
    if (!Waits::sleeps.empty() && Waits::sleeps.back() == 200) run.OnUserBreak();
  };
  runScript({"GSM_TYPE,900", "CONFIG_CH,-85,5,62", "MS_REPORT,2,1"});
  EXPECT_EQ(sentCount(":CALL:MSINFO:RXLevel?;RXQual?"), 4u);
}

// A mobile-station information answer too short for a line fails that line with an empty value;
// the lines it holds are shown as reported.
TEST_F(T630Run, MobileStationInformationLinesWithoutTheirFieldFail) {
  using Row = std::array<std::string, 6>;
  auto has = [&](const Row& row) {
    return std::find(display.rows.begin(), display.rows.end(), row) != display.rows.end();
  };
  set.setAnswer(":CALL:MSINFO:ALL?", "0,1,\"123\",001010123456789,\"354321987654329\",4,5");
  runScript({"GSM_TYPE,900", "MS_INFO_ALL,0"});
  EXPECT_TRUE(has(Row{"IMSI", "", "", "001010123456789", "", ""}));
  EXPECT_TRUE(has(Row{"PowerClass", "", "", "4", "", ""}));
  EXPECT_TRUE(has(Row{"Rev. Level", "", "", "5", "", ""}));
  for (const char* item : {"Ext.Freq.", "Enhanced FR", "SMS", "Encryption :  A5/", "Dual Band"})
    EXPECT_TRUE(has(Row{item, "", "", "", "", "FAIL"})) << item;
  EXPECT_TRUE(has(Row{"Dialed No.", "", "", "123", "", "FAIL"}));
  EXPECT_NE(resultFileText().find("(6 failed)"), std::string::npos) << resultFileText();

  set.setAnswer(":CALL:MSINFO:ALL?", "0,1");
  display = RecordingDisplay();
  runScript({"GSM_TYPE,900", "MS_INFO_ALL,3"});
  EXPECT_TRUE(has(Row{"IMSI", "", "", "", "", "FAIL"}));
  EXPECT_TRUE(has(Row{"IMEI", "", "", "", "", "FAIL"}));
  EXPECT_FALSE(shown("PowerClass|FAIL"));
}

// The WCDMA cell set-up switches the call system off first and reads no protocol-stack setting.
TEST_F(T630Run, TheWcdmaSetUpStartsWithTheSystemOff) {
  dir.write("Data/Init/PreProcessing.ini", "[Stack5]\r\nActivation=1\r\n");
  set.setState("CONFigure:CSYStem", "\"GSM\"");
  runScript({"WCDMA_TYPE,1"});
  EXPECT_TRUE(sentInOrder({":CONFigure:CSYStem NONe", ":CONFIGURE:CSYStem?", ":CONFigure:CSYStem WCDMA;*OPC?"}));
  EXPECT_EQ(sentCount("CONF:CSYS:WCDM:STAC REL5"), 0u);
}

// A bit error rate above the limit is measured once more, at once; the spectrum emission mask
// measures nothing.
TEST_F(T630Run, TheWcdmaBitErrorRateRepeatsOnceAndTheEmissionMaskIsSkipped) {
  set.setAnswer(":CONFigure:WCDMA:MEASure:RFRX:SYNChronise?", "ON");
  set.setState("CONFigure:WCDMA:NB:LEVel", "-60");
  set.setAnswer(":MEAS:WCDMA:ARR:RFRX:BER?", "OK");
  set.setAnswer("CALC:MAV?", "5");
  writeLimits({"WCDMA Bit Error Rate=0,0.1"});
  runScript({"WCDMA_TYPE,1", "WCDMA_BER,10000,-106", "SEM,10"});
  EXPECT_EQ(sentCount(":MEAS:WCDMA:ARR:RFRX:BER? 10000"), 2u);
  EXPECT_EQ(sentCount("CALC:MAV?"), 2u);
  EXPECT_TRUE(shown("BER at -106.0dBm|FAIL"));
  EXPECT_EQ(std::count(Waits::sleeps.begin(), Waits::sleeps.end(), 200), 0);
  for (const std::string& line : set.commands()) EXPECT_EQ(line.find("SEM"), std::string::npos) << line;
  EXPECT_EQ(resultFileText().find("WCDMA_SEM,"), std::string::npos);
}

// The open-loop power is the preamble power minus the open-loop reading, judged without the trace
// lines of the T610 and with a loopback set-up that reads nothing back; a reading of -9999 is
// "not tested".
TEST_F(T630Run, TheOpenLoopPowerIsThePreambleMinusTheReading) {
  set.setAnswer(":CALL:WCDMa:POWer:PREAmble?", "-20.0");
  set.setAnswer(":FETCh:WCDMa:RFTX:OPENloop?", "-22.5");
  writeLimits({"Open Loop Power Control (OLPC)=-9,9"});
  testsupport::LogCapture log;
  runScript({"WCDMA_TYPE,1", "OPEN_LOOP", "FIXTEXT,After"});
  auto olpc = [&] {
    std::vector<std::array<std::string, 6>> rows;
    for (const auto& row : display.rows)
      if (row[0].rfind("OLPC (Ior = ", 0) == 0) rows.push_back(row);
    return rows;
  };
  ASSERT_EQ(olpc().size(), 1u);
  EXPECT_EQ(olpc()[0][1] + "|" + olpc()[0][2] + "|" + olpc()[0][3] + "|" + olpc()[0][4] + "|" + olpc()[0][5],
            "-9.0|9.0|2.5|dB|PASS");
  EXPECT_TRUE(sentInOrder({":CALL:WCDMa:POWer:PREAmble?", ":MEASure:WCDMa:RFTX:OPENloop",
                           ":CALL:WCDMa:NB:LOOPBACK:STARt;*OPC?", ":FETCh:WCDMa:RFTX:OPENloop?"}));
  EXPECT_EQ(sentCount(":CONF:WCDM:NB:LOOP:MOD?"), 0u);
  for (const std::string& message : log.messages("T630"))
    EXPECT_EQ(message.find("TESTING"), std::string::npos) << message;
  EXPECT_NE(resultFileText().find(",2.5\r\n"), std::string::npos);
  EXPECT_TRUE(shown("After|"));

  set.setAnswer(":FETCh:WCDMa:RFTX:OPENloop?", "-9999");
  display = RecordingDisplay();
  runScript({"WCDMA_TYPE,1", "OPEN_LOOP", "FIXTEXT,After"});
  ASSERT_EQ(olpc().size(), 1u);
  EXPECT_EQ(olpc()[0][3], "not tested");
  EXPECT_EQ(olpc()[0][5], "");
  EXPECT_EQ(sentCount(":System:Error?"), 1u);
  EXPECT_EQ(display.result, "PASS");
}

// With firmware 2.1 and the HANDOVER option the call is handed over in the call, without a time
// slot; a handover the GSM side does not confirm fails without a reset.
TEST_F(T630Run, TheHandoverToGsmIsMadeInTheCall) {
  set.setAnswer("*IDN?", "DORNWEL, T630, 300123, 2.1");
  set.setAnswer(":STATus:OPERation:SIGNalling:GSM:CONDition?", "0");
  runScript({"WCDMA_TYPE,1", "WCDMA_HANDOVER_TO_GSM,GSM900,-60,5,62,RMC"});
  EXPECT_EQ(sentCount("CALL:WCDMA:IRHO:PERF"), 1u);
  EXPECT_EQ(sentCount("CONFigure:GSM:BS:TCH:TSLot 2"), 0u);
  const vs sent = set.commands();
  const auto handover = std::find(sent.begin(), sent.end(), "CALL:WCDMA:IRHO:PERF");
  ASSERT_NE(handover, sent.end());
  EXPECT_EQ(std::find(handover, sent.end(), "*RST;*OPC?"), sent.end());
  EXPECT_TRUE(shown("Handover WCDMA to GSM 900/1800|FAIL"));
}

// Without the in-call handover (firmware below 2) the GSM side is set up from scratch: the BCCH
// first, then the channel, the network and the call, which waits the script's time-out.
TEST_F(T630Run, TheChangeOverWithoutHandoverWaitsTheScriptsTimeOut) {
  set.setAnswer("*IDN?", "DORNWEL, T630, 300123, 1.9");
  runScript({"WCDMA_TYPE,1", "WCDMA_HANDOVER_TO_GSM,GSM900,-60,5,62,RMC,30"});
  EXPECT_TRUE(sentInOrder({":CALL:WCDMa:UE:REGistration:CLEar", ":CONFigure:GSM:BS:BCH:ARFCn 0",
                           ":CONFigure:GSM:BS:TCH:ARFCn 62", ":CONFIGURE:CSYStem GSM;*OPC?", ":CALL:GSM:BSOriginate"}));
  EXPECT_EQ(sentCount("CALL:WCDMA:IRHO:PERF"), 0u);
  EXPECT_TRUE(shown("GSM 900/1800|"));
  EXPECT_EQ(display.result, "PASS");

  // A call that never comes fails after the script's 30 s, not the family's 120 s.
  set.setAnswer(":STATus:OPERation:SIGNalling:GSM:CONDition?", "0");
  Waits::sleeps.clear();
  runScript({"WCDMA_TYPE,1", "WCDMA_HANDOVER_TO_GSM,GSM900,-60,5,62,RMC,30"});
  int waited = 0;
  for (int ms : Waits::sleeps) waited += ms;
  EXPECT_GE(waited, 30000);
  EXPECT_LT(waited, 60000);
  EXPECT_TRUE(shown("Handover WCDMA to GSM 900/1800|FAIL"));
  EXPECT_EQ(display.result, "FAIL");
}

// The technician's Stop while the WCDMA call is released stays, and the stopped step sends nothing
// more: neither the BCCH nor the GSM channel.
TEST_F(T630Run, TheChangeOverKeepsTheTechniciansStop) {
  set.setAnswer("*IDN?", "DORNWEL, T630, 300123, 1.9");
  Waits::onSleep = [this] {
    const vs sent = set.commands();
    if (std::find(sent.begin(), sent.end(), ":CALL:WCDMA:ACTive?") != sent.end()) run.state.userBreakRequested = 1;
  };
  runScript({"WCDMA_TYPE,1", "WCDMA_HANDOVER_TO_GSM,GSM900,-60,5,62,RMC,30"});
  EXPECT_EQ(sentCount(":CONFigure:GSM:BS:BCH:ARFCn 0"), 0u);
  EXPECT_EQ(sentCount(":CONFigure:GSM:BS:TCH:ARFCn 62"), 0u);
  EXPECT_EQ(sentCount(":CALL:GSM:BSOriginate"), 0u);
  EXPECT_FALSE(shown("GSM 900/1800|"));
}

// The T630's limit table lacks the T610's AWS, IMT-2000, A-GPS and TD-SCDMA SEM items; its combined
// frequency-error line leaves Band VII alone.
TEST_F(T630Run, LimitFilesSetOnlyTheItemsOfTheT630Table) {
  writeLimits({"CDMA AWS Power Class 1=1,2", "CDMA AGPS 2D Error=0,50", "Phase Error RMS=-5,5",
               "WCDMA Frequency Error Band VII=-0.7,0.7", "WCDMA Frequency Error=-0.1,0.1"},
              "t630.lim");
  runScript({"LIMIT,t630.lim"});
  CommonTechnology& c = common();
  EXPECT_EQ(c.Li_cdma_AGPS_2D_Error_L, 0.0);
  EXPECT_EQ(c.Li_cdma_AGPS_2D_Error_H, 0.0);
  EXPECT_EQ(c.Li_cdma_AWS_PC1_L, 0.0);
  EXPECT_EQ(c.Li_cdma_AWS_PC1_H, 0.0);
  EXPECT_EQ(c.Li_ph_rms_L, -5.0);
  EXPECT_EQ(c.Li_ph_rms_H, 5.0);
  EXPECT_EQ(c.Li_wcdma_Freq_L1_2, -0.1);
  EXPECT_EQ(c.Li_wcdma_Freq_L7, -0.7);
  EXPECT_EQ(c.Li_wcdma_Freq_H7, 0.7);
}

// TD-SCDMA: the ACLR reads its fields 2, 4, 1 and 5 from a second query; the BER restores the level
// and stops the receiver measurement.
TEST_F(T630Run, TdscdmaAclrAndBerUseTheT630Forms) {
  writeLimits({"TDSCDMA ACLR(1.6MHz)=-60,-33,dBc", "TDSCDMA ACLR(3.2MHz)=-60,-33,dBc", "TDSCDMA Bit Error Rate=0,1,%"});
  set.setAnswer(":MEASure:TDSCdma:ARRay:RFSP:ACLR?", "OK");
  set.setAnswer(":MEAS:TDSCdma:ARR:RFRX:BER?", "OK");
  set.setAnswer("CALC:MAV?", "-50,-20,-10,-44,-51");
  runScript({"TDSCDMA_TYPE,39", "ACLR,5"});
  EXPECT_TRUE(sentInOrder({":MEASure:TDSCdma:ARRay:RFSP:ACLR? 5", "CALC:MAV?"}));
  EXPECT_TRUE(shown("ACLR -1.6 MHz|FAIL"));
  for (const char* row : {"ACLR +1.6 MHz|PASS", "ACLR -3.2 MHz|PASS", "ACLR +3.2 MHz|PASS"})
    EXPECT_TRUE(shown(row)) << row;
  EXPECT_NE(resultFileText().find(",-50,-20,-10,-44,-51"), std::string::npos);

  set.setAnswer("CALC:MAV?", "0.5");
  runScript({"TDSCDMA_TYPE,39", "TDSCDMA_BER,100,-105.3"});
  EXPECT_TRUE(sentInOrder(
      {":CONFigure:TDSCdma:NB:LEVel -105.30", ":CONFigure:TDSCdma:NB:LEVel -60.00", ":MEAS:TDSCdma:RFRX:STOP"}));
  EXPECT_TRUE(shown("BER at -105.3dBm|PASS"));
}

// The coupling model knows the TD-SCDMA network: without a user TAC table it creates one and goes
// on, where the T610 refuses the network.
TEST_F(T630Run, TheCouplingModelTakesTheTdscdmaNetwork) {
  std::filesystem::remove(dir.path() / "Data/CPL_DB/TAC6USER.DAT");
  // The phone is none the table knows: the technician goes on with the default compensation.
  op.expect({"decision", "The coupling values of this phone", 2});
  runScript({"TDSCDMA_TYPE,39", "COUPLING_MODEL,TDSCDMA", "FIXTEXT,After"});
  EXPECT_FALSE(shown("Network for Auto-Coupling|FAIL"));
  const std::string table = testsupport::readFile(dir.path() / "Data/CPL_DB/TAC6USER.DAT");
  EXPECT_EQ(table.rfind("-5, This tac file should be edited carefully !!!\r\n", 0), 0u) << table;
  // The same head as every model writes: the six-digit marker stands on its own line, where the
  // model editor inserts new eight-digit entries before it.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 12);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\r'), 12);
  EXPECT_NE(table.find("\r\n-6,Compare 6 digits\r\n-5, *** add"), std::string::npos) << table;
}

// The T630 keeps no CDMA user coupling data: "AUTO" selects the stored table of that name, in any
// case, and switches coupling on.
TEST_F(T630Run, AnAutoCouplingTableIsAStoredTableLikeAnyOther) {
  for (const char* name : {"AUTO", "auto"}) {
    set.clearCommands();
    runScript({std::string("COUPLING_LOSS,") + name, "FIXTEXT,After"});
    EXPECT_TRUE(sentInOrder({std::string("CONFigure:COUPloss:NAME \"") + name + "\"", "CONFigure:COUPloss:NAME?",
                             "CONFigure:COUPloss:STATe ON"}))
        << name;
    EXPECT_TRUE(shown("After|")) << name;
    EXPECT_EQ(display.result, "PASS") << name;
  }
}

// An answer holding "-nan" is logged and read as the invalid reading "-9999" on the T630; the T610
// passes it on as it came.
class NanAnswer : public StationRun, public ::testing::WithParamInterface<std::array<const char*, 3>> {
 protected:
  NanAnswer()
      : StationRun({std::string(GetParam()[0]) == "T630" ? MT630_PLUGIN : MT610_PLUGIN}, GetParam()[0], GetParam()[0]) {
  }
};

TEST_P(NanAnswer, IsLoggedAsTheModelReadsIt) {
  set.setAnswer(":CALC:MAV?", "12.5,-nan");
  testsupport::LogCapture log;
  runScript({"SCPI_ASK,:CALC:MAV?"});
  const vs messages = log.messages(GetParam()[0], "INFO");
  auto logged = [&](const std::string& tail) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
      return m.size() >= tail.size() && m.compare(m.size() - tail.size(), tail.size(), tail) == 0;
    });
  };
  EXPECT_TRUE(logged(GetParam()[1]));
  EXPECT_FALSE(logged(GetParam()[2]));
}

INSTANTIATE_TEST_SUITE_P(Models, NanAnswer,
                         ::testing::Values(std::array<const char*, 3>{"T630", "|SCPI>>| -9999", "|SCPI>>| 12.5,-nan"},
                                           std::array<const char*, 3>{"T610", "|SCPI>>| 12.5,-nan", "|SCPI>>| -9999"}),
                         [](const auto& info) { return std::string(info.param[0]); });

// The Bluetooth test runs the family's steps at the model's baud rate and progress stages; a short
// inquiry answer fails without reading past its fields.
struct BluetoothCase {
  const char* model;
  const char* baud;
  vs progress;
};

class BluetoothRun : public StationRun, public ::testing::WithParamInterface<BluetoothCase> {
 protected:
  BluetoothRun()
      : StationRun({std::string(GetParam().model) == "T630" ? MT630_PLUGIN : MT610_PLUGIN}, GetParam().model,
                   GetParam().model) {
    writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Bluetooth Test&=Enabled (without pop-up messages)"});
  }
  vs progress() const {
    vs out;
    for (const std::string& call : display.calls)
      if (call.rfind("step|", 0) == 0) out.push_back(call);
    return out;
  }
};

TEST_P(BluetoothRun, FindsTheDeviceAtTheModelsBaudRate) {
  runScript({"BLUETOOTH", "FIXTEXT,After"});
  EXPECT_TRUE(sentInOrder({":SYST:COMM:SERA:REM OFF", std::string(":BLUetooth:CONFig:BAUD ") + GetParam().baud,
                           ":BLUetooth:CONFig:DEFault", ":BLUetooth:STATus?", ":BLUetooth:CONTrol:INQuiry?",
                           ":SYST:COMM:SERA:REM ON"}));
  const std::vector<std::array<std::string, 6>> rows = display.rows;
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::array<std::string, 6>{"Bluetooth", "", "", "00:11:22:33:44:55", "", "PASS"}),
            rows.end());
  EXPECT_EQ(progress(), GetParam().progress);
  EXPECT_EQ(display.result, "PASS");
}

TEST_P(BluetoothRun, AnInquiryAnswerWithOneFieldFails) {
  const std::array<std::string, 6> failed{"Bluetooth", "", "", "------------", "", "FAIL"};
  int runs = 0;
  for (const char* answer : {"\"Phone-1\"", ""}) {
    set.setAnswer(":BLUetooth:CONTrol:INQuiry?", answer);
    runScript({"BLUETOOTH", "FIXTEXT,After"});
    ++runs;
    EXPECT_EQ(std::count(display.rows.begin(), display.rows.end(), failed), runs) << answer;
    const vs items = display.rowItems();
    EXPECT_EQ(std::count(items.begin(), items.end(), "After|"), runs) << answer;
    EXPECT_EQ(display.result, "FAIL") << answer;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, BluetoothRun,
                         ::testing::Values(BluetoothCase{"T630",
                                                         "115200",
                                                         {"step|0|100", "step|10|100", "step|20|100", "step|30|100",
                                                          "step|40|100", "step|50|100", "step|55|100"}},
                                           BluetoothCase{"T610",
                                                         "9600",
                                                         {"step|0|100", "step|5|100", "step|15|100", "step|25|100",
                                                          "step|35|100", "step|45|100", "step|50|100"}}),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace enginetest
