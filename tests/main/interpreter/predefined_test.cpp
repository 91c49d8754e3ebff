// The predefined variables of the opening block: search order, first hit, subscripts, bounds.
#include <gtest/gtest.h>

#include "RunDataTable.h"
#include "fixturetechnology.h"
#include "rundatasource.h"
#include "scriptrunner.h"

namespace {

class Predefined : public ::testing::Test {
 protected:
  void SetUp() override {
    data.common = &ct;
    r.useRunData(&data);
  }
  void set(const char* name, double v, int i = -1) { ASSERT_TRUE(rundata::setNumber(ct, *rundata::find(name), v, i)) << name; }
  void setText(const char* name, const std::string& v) { ASSERT_TRUE(rundata::setText(ct, *rundata::find(name), v)) << name; }
  std::string out(const std::string& body) { return r.output(body); }

  FixtureTechnology ct;
  PlainRunData data;
  interptest::ScriptRunner r;
};

TEST_F(Predefined, NameAnywhereInLineAndExpressionNotEvaluated) {
  setText("LimitFile$", "L1.lim");
  EXPECT_EQ(out("LimitFile$ = \"\"\nA$ = \"x\" + LimitFile$\nB$ = LimitFile$ + CHR$(1 / 0)\nlimitfile$ = \"own\"\n"
                "PRINT #1, LimitFile$; \"|\"; A$; \"|\"; B$; \"|\"; limitfile$"),
            "own|L1.lim|L1.lim|own\n");  // variable names ignore case: the last line assigned LIMITFILE$
  EXPECT_TRUE(r.host.errorBoxes.empty());
}

TEST_F(Predefined, EndMarkerSwitchesLookupOff) {
  setText("LimitFile$", "L1.lim");
  EXPECT_EQ(out("EndVariablesInit = 0\nLimitFile$ = \"\"\nPRINT #1, \"[\"; LimitFile$; \"]\""), "[]\n");
  EXPECT_EQ(variablesInitDone, 1);
}

TEST_F(Predefined, SearchOrderNotLineOrderWins) {
  set("Li_GSM_SENS_L", 1);
  set("Li_GSM_SENS_H", 2);
  EXPECT_EQ(out("A = Li_GSM_SENS_L + Li_GSM_SENS_H\nPRINT #1, A"), " 2\n");
}

TEST_F(Predefined, SubscriptsAndTags) {
  set("TX900", 1.2, 0);
  set("TX900", 1.5, 1);
  set("TX900", 1.9, 2);
  set("RX800", 7, 0);
  set("TX450", 3, 0);
  set("Li_pow_900_L", 27.5, 7);
  set("Li_rx_lev_H", -102, 104);
  set("Li_acpm_mod_H", -33, 600);
  set("Li_ph_rms_H", 5);
  EXPECT_EQ(out("iMerge = 1\nTX900(iMerge) = 0\nA = TX900(iMerge)\niMerge = 0\nRX800(iMerge) = 0\niIndex = 7\n"
                "Li_pow_900_L(iIndex) = 0\nII = 104\nLi_rx_lev_H(II) = 0\nLi_acpm_mod_H(600) = 0\nLi_ph_rms_H = 0\n"
                "TX450(iMerge) = 0\nRX800(1) = 4\n"
                "PRINT #1, TX900(1); A; RX800(0); Li_pow_900_L(7); Li_rx_lev_H(104); Li_acpm_mod_H(600); "
                "Li_ph_rms_H; TX450(0); RX800(1)"),
            " 1.5 1.2 7.0 27.5-102.0-33.0 5 3.0 4\n");
}

TEST_F(Predefined, OutOfRangeSubscriptsYieldZeroOrEmpty) {
  set("TX900", 1.5, 2);
  data.facts.runResults = {"one"};
  EXPECT_EQ(out("iMerge = 7\nTX900(iMerge) = 9\niMerge = -1\nTX900(iMerge) = 9\nII = 500\nLi_rx_lev_H(II) = 9\nRBUF_Content$(0) = \"x\"\nRBUF_Content$(2) = \"x\"\n"
                "RBUF_Content$(1) = \"\"\nPRINT #1, TX900(7); TX900(-1); Li_rx_lev_H(500); \"[\"; RBUF_Content$(0); "
                "RBUF_Content$(2); \"]\"; RBUF_Content$(1)"),
            " 0.0 0.0 0.0[]one\n");
  EXPECT_TRUE(r.host.errorBoxes.empty());
}

TEST_F(Predefined, ChannelNamesBandTenBeforeBandOne) {
  set("WcdmaUlLowChannel", 3400, 10);
  set("WcdmaUlLowChannel", 9612, 1);
  set("EvEVDOUSPCSMidchannel", 25);
  EXPECT_EQ(out("WcdmaUlLowChannel_10 = 0\nWcdmaUlLowChannel_1 = 0\nEvEVDOUSPCSMidchannel = 0\nY = 4 + EvEVDOUSPCSMidChannel * 0\n"
                "PRINT #1, WcdmaUlLowChannel_10; WcdmaUlLowChannel_1; EvEVDOUSPCSMidchannel; Y"),
            " 3400 9612 25 4\n");
}

TEST_F(Predefined, RunFactsAndComputedTexts) {
  data.facts.runResults = std::vector<std::string>(12, "line");
  data.facts.runResults[0] = "first";
  data.facts.runElapsedSeconds = 59.9996;
  data.facts.calibrationText = "Cal: 2026-01-02";
  data.facts.lteUplinkCoupling[3][0] = 20.0;
  data.facts.lteUplinkCouplingOffset[3] = 0.5;
  data.facts.lteUplinkSplitterLoss[3] = 6.0;
  data.facts.lteUplinkLoss = 2.5;
  setText("couplerType", "(C716SBC721)");
  setText("shieldType", "C731");
  setText("CM_Line$", "XYZ");
  EXPECT_EQ(out("RBuf_Length$ = \"\"\nRBUF_Content$(1) = \"\"\nTest_time$ = \"\"\nCal_date$ = \"\"\niMerge = 0\nULLTE3(iMerge) = 0\n"
                "LTE_TX = 0\nCouplertype$ = \"\"\nsv_Version_nr$ = \"\"\nC$ = \"kept\"\nC$ = CM_Line$\niMerge = 0\nTETRARX900(iMerge) = 7\n"
                "Li_Tetra_BER1_H_80 = 7\nEndVariablesInit = 1\n"
                "PRINT #1, RBuf_Length$; \" \"; RBUF_Content$(1); \" \"; Test_time$; \" \"; Cal_date$\n"
                "PRINT #1, ULLTE3(0); LTE_TX; \" \"; Couplertype$; \" \"; sv_Version_nr$; \" \"; C$; TETRARX900(0); "
                "Li_Tetra_BER1_H_80"),
            "12 first 00:00:59.000 Cal: 2026-01-02\n 26.5 2.5 (C716SBC721)31 Release: 7.92 kept 0.0 0\n");
}

TEST_F(Predefined, MainProgramTextsReachThePrintProgram) {
  setText("BarCodePrinterName$", "Label-1");
  setText("TETRA_Curr_Channel$", "3600");
  setText("Tetra_Ber_Type$", "TCH/7.2");
  EXPECT_EQ(out("BarCodePrinterName$ = \"\"\nTETRA_Curr_Channel$ = \"\"\nTetra_Ber_Type$ = \"\"\nEndVariablesInit = 1\n"
                "PRINT #1, BarCodePrinterName$; \"|\"; TETRA_Curr_Channel$; \"|\"; Tetra_Ber_Type$"),
            "Label-1|3600|TCH/7.2\n");
}

TEST_F(Predefined, TetraRecordWhenPresent) {
  TetraRecord t;
  t.coupling[0][1] = 3.25;
  t.ber1Above80[1] = 0.02;
  t.pagingSensitivity[0] = -112;
  data.tetra = &t;
  EXPECT_EQ(out("iMerge = 1\nTETRARX900(iMerge) = 0\nLi_Tetra_BER1_H_80 = 0\nLi_Tetra_PagingSens_L = 0\n"
                "PRINT #1, TETRARX900(1); Li_Tetra_BER1_H_80; Li_Tetra_PagingSens_L"),
            " 3.25 0.02-112\n");
}

TEST_F(Predefined, EsnBecomesNoBtResultInTheModule) {
  setText("ESN$", "");
  EXPECT_EQ(out("ESN$ = \"\"\nE2$ = ESN$\nPRINT #1, ESN$; \" \"; E2$"), "NoBTResult NoBTResult\n");
  std::string esn;
  rundata::getText(ct, *rundata::find("ESN$"), esn);
  EXPECT_EQ(esn, "NoBTResult");
}

TEST_F(Predefined, ForControlVariableTakesValueAndMissesTo) {
  set("Sv_Pfc", 3);
  r.run("FOR Sv_Pfc = 1 TO 2\nNEXT Sv_Pfc");
  EXPECT_EQ(r.interpreter().lastReportedError(), 42);
}

TEST_F(Predefined, HtmlLineNeverReachesLookup) {
  setText("LimitFile$", "L1.lim");
  EXPECT_EQ(out("htmlFilePath$ = LimitFile$ + \"x\"\nPRINT #1, \"[\"; htmlFilePath$; \"]\""), "[x]\n");
}

TEST_F(Predefined, ThroughputByCategory) {
  const rundata::Field* f = rundata::find("Li_HSDPA_THROUGHPUT_L");
  ASSERT_NE(f, nullptr);
  set("UeCategory", 6);
  ASSERT_TRUE(rundata::setNumber(ct, *f, 1200.0));
  EXPECT_EQ(out("Li_HSDPA_THROUGHPUT_L = 0\nPRINT #1, Li_HSDPA_THROUGHPUT_L"), " 1200\n");
  set("UeCategory", 0);
  interptest::ScriptRunner again;
  again.useRunData(&data);
  EXPECT_EQ(again.output("Li_HSDPA_THROUGHPUT_L = 5\nPRINT #1, Li_HSDPA_THROUGHPUT_L"), " 0\n");
}

// A statement that runs again finds its predefined name again each time: the current subscript,
// the current end marker, the program's own value once the opening block is over.
TEST_F(Predefined, AStatementRunAgainTakesTheRunValueEachTime) {
  set("TX900", 1.25, 0);
  set("TX900", 1.5, 1);
  set("TX900", 2.0, 2);
  EXPECT_EQ(out("FOR iMerge = 0 TO 2\nTX900(iMerge) = 9\nS = S + TX900(0 + iMerge)\nNEXT iMerge\nPRINT #1, S"),
            " 4.75\n");
}

TEST_F(Predefined, OneStatementBeforeAndAfterTheEndMarker) {
  setText("LimitFile$", "L1.lim");
  EXPECT_EQ(out("GOSUB SetLimit\nPRINT #1, LimitFile$\nLimitFile$ = \"again\"\nPRINT #1, LimitFile$\n"
                "EndVariablesInit = 1\nGOSUB SetLimit\nPRINT #1, LimitFile$\nLimitFile$ = LimitFile$ + \"+\"\n"
                "PRINT #1, LimitFile$\nGOSUB Export\nEND\n"
                "SetLimit:\nLimitFile$ = \"own\"\nRETURN\nExport:\nhtmlFilePath$ = \".\\Results\\A.txt\"\nRETURN"),
            "L1.lim\nL1.lim\nown\nown+\n");
  EXPECT_EQ(r.host.htmlExports.size(), 1u);
}

TEST_F(Predefined, FormatRunTime) {
  EXPECT_EQ(FormatRunTime(3725.4567), "01:02:05.457");
  EXPECT_EQ(FormatRunTime(59.9996), "00:00:59.000");
  EXPECT_EQ(FormatRunTime(0), "00:00:00.000");
  EXPECT_EQ(FormatRunTime(360000.5), "100:00:00.500");
}

}  // namespace
