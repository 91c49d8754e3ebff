// A whole TD-SCDMA script as a station runs it: the engine routes the script's words to the T610
// plug-in's TD-SCDMA operations, which drive the simulated test set, and the print program writes
// the phone's result file.
#include <gtest/gtest.h>

#include <algorithm>

#include "station_run.h"

namespace enginetest {
namespace {

class TdscdmaRun : public StationRun {
 protected:
  TdscdmaRun() {
    vs config = basicConfig();
    config.push_back("MID Channel_Bd39=9500");
    writeConfig(dir, config);
  }
};

const vs kTdscdmaLimits = {"TDSCDMA Power MEAN=-4,4,dB",       "TDSCDMA Power MAX (Class 3)=20,25,dBm",
                           "TDSCDMA Power MIN=20,25,dBm",      "TDSCDMA ACLR(1.6MHz)=-60,-33,dBc",
                           "TDSCDMA ACLR(3.2MHz)=-60,-33,dBc", "TDSCDMA SEM Range1=-30,-50,dBc",
                           "TDSCDMA SEM Range2=-50,-60,dBc",   "TDSCDMA SEM Range3=-60,-65,dBc",
                           "Spectrum Emission Mask=0,0,stat",  "TDSCDMA Block Error Rate=0,1,%"};
// The inner-loop sequence limits count only from a limit file the script loads.
const vs kInnerLoopLimits = {"Inner Loop (Sequence A)=-1.5,1.5,dB", "Inner Loop (Sequence B,D,F)=0.5,1.5,dB",
                             "Inner Loop (Sequence C,E)=0.5,1.5,dB", "Inner Loop (Sequence G)=0.5,1.5,dB",
                             "Inner Loop (Sequence H)=0.5,1.5,dB"};

TEST_F(TdscdmaRun, WholeTdscdmaScriptPasses) {
  writeLimits(kTdscdmaLimits);
  set.setAnswer(":CALC:MAV?", "21.5");
  runScript({"TDSCDMA_TYPE,39", "SET_CHANNEL,TDSCDMA", "REGISTRATION,YES,10", "MS_INFO", "CONFIG_CH,-60,99,MID",
             "CALL_BY_NB,LOOPBACK,10", "UL_POWER_MEAN,10", "UL_POWER_MAX,10", "ACLR,5", "SEM,5",
             "TDSCDMA_BLER,100,-105.3", "TERM_BY_NB,LOOPBACK"});
  // The class the phone reports (3) sets the UL target of the configuration.
  EXPECT_TRUE(sentInOrder({":CONFigure:CSYStem TDSCdma;*OPC?", ":CALL:TDSCdma:POWER:ULTArget 21"}));
  EXPECT_EQ(sentCount(":CONFigure:TDSCdma:NB:UARFcn 9500"), 1u);
  EXPECT_TRUE(sentInOrder({":CALL:TDSCdma:NB:LOOPBACK:STARt;*OPC?", ":MEASure:TDSCdma:ARRay:RFTX:POWer:MEAN? 10"}));
  EXPECT_TRUE(sentInOrder({":CONFigure:TDSCdma:NB:LEVel -105.30", ":CONFigure:TDSCdma:NB:LEVel -60.00"}));
  EXPECT_EQ(sentCount(":CALL:TDSCdma:NB:LOOPBACK:RELease;:CALL:TDSCdma:NB:LOOPBACK?"), 1u);
  const vs items = display.rowItems();
  for (const char* row :
       {"Band 39|", "UL Channel: 9500|", "Power Mean (21)|PASS", "UL Power MAX|PASS", "ACLR -1.6 MHz|PASS",
        "ACLR +3.2 MHz|PASS", "SEM ( 2.4 - 4.0)|PASS", "BLER at -105.3dBm|PASS"})
    EXPECT_NE(std::find(items.begin(), items.end(), row), items.end()) << row;
  // The phone's IMEI that MS_INFO reported names the result file.
  const std::string file = testsupport::readFile(dir.path() / "Results/354321987654326.txt");
  for (const char* line : {"TEST REPORT 354321987654326\r\nNETWORK,TDSCDMA\r\nTDSCDMA_TYPE,39\r\nTDSCDMA_REGISTR,",
                           "UE_INFO,", "TDSCDMA_CHANNEL,-60.0,21,9500,", "TDSCDMA_POWER_MEAN,-60.0,21,9500,",
                           "TDSCDMA_BLER,-105.3,21,9500,", "Result: PASS (0 failed)"})
    EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(TdscdmaRun, InnerLoopOfAllSequencesAsksThePowerClassOnce) {
  writeLimits(kTdscdmaLimits);
  writeLimits(kInnerLoopLimits, "inner.lim");
  op.expect({"list", "Please enter TDSCDMA Power Class", 2});
  runScript(
      {"TDSCDMA_TYPE,39", "SET_CHANNEL,TDSCDMA", "CONFIG_CH,-60,21,MID", "LIMIT,inner.lim", "TDSCDMA_INNER_LOOP,ALL"});
  vs selections;
  for (const std::string& line : set.commands())
    if (line.rfind(":CONFigure:TDSCdma:MEASure:RFTX:INNErloop:SEQuence:SELEct ", 0) == 0)
      selections.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(selections, (vs{"SEQA", "SEQB", "SEQC", "SEQD", "SEQE", "SEQF", "SEQG", "SEQH"}));
  size_t innerLoopRows = 0, powerRows = 0;
  for (const auto& row : display.rows) {
    if (row[0].rfind("Inner Loop", 0) == 0) ++innerLoopRows;
    if (row[0].rfind("UL Power", 0) == 0) ++powerRows;
    if (row[0].rfind("Inner Loop", 0) == 0 || row[0].rfind("UL Power", 0) == 0) {
      EXPECT_EQ(row[5], "PASS") << row[0];
    }
  }
  EXPECT_EQ(innerLoopRows, 9u);
  EXPECT_EQ(powerRows, 9u);
  EXPECT_NE(resultFile().find("TDSCDMA_INNER_LOOP,-60.0,21,9500,"), std::string::npos) << resultFile();
  EXPECT_EQ(display.result, "PASS");
}

TEST_F(TdscdmaRun, RegistrationThatNeverComesEndsTheRunWithItsFailure) {
  writeLimits(kTdscdmaLimits);
  set.setState("CALL:TDSCdma:UE:REGistration", "NO");
  runScript({"TDSCDMA_TYPE,39", "REGISTRATION,YES,3", "CALL_BY_NB,LOOPBACK,10", "UL_POWER_MEAN,10"});
  EXPECT_EQ(sentCount(":CALL:TDSCdma:UE:REGistration?"), 3u);
  EXPECT_EQ(sentCount("*RST;*OPC?"), 1u);
  EXPECT_EQ(sentCount(":MEASure:TDSCdma:ARRay:RFTX:POWer:MEAN? 10"), 0u);
  const std::string file = resultFile();
  EXPECT_NE(file.find("TDSCDMA_REGISTR,"), std::string::npos) << file;
  EXPECT_EQ(display.result, "FAIL");
}

}  // namespace
}  // namespace enginetest
