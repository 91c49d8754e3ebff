// Whole runs of the CDMA registration and the identity checks against the simulated T610: the
// registration wait, its "Null Call" retry and second channel, the MEID read as the phone's identity.
#include <gtest/gtest.h>

#include "cdma_station_run.h"

namespace enginetest {
namespace {

const vs kCdmaRegCell = {"SET_CARR,VZW", "CDMA_NETWORK", "CHANGE_CCCH,PRIMARY,CONTROL,SID,-60,DEF,DEF,DEF",
                         "CDMA_TRAF,US800,384,3,1"};

vs cdmaRegScript(std::initializer_list<const char*> steps) {
  vs lines = kCdmaRegCell;
  lines.insert(lines.end(), steps.begin(), steps.end());
  return lines;
}

class CdmaRegistrationRun : public CdmaStationRun {
 protected:
  // The result file of the phone, named after its identity.
  std::string resultFileOf(const std::string& identity) {
    return testsupport::readFile(dir.path() / ("Results/" + identity + ".txt"));
  }
};

TEST_F(CdmaRegistrationRun, RegistersAtTheThirdPollAndTakesTheMeidAsThePhonesIdentity) {
  runScript(cdmaRegScript({"MS_REG", "ESN_MEID_NOT_ALL_0", "ESN_MEID_NOT_ALL_F"}));
  EXPECT_TRUE(sentInOrder({":CONF:CDMA:BS:ACC:PNOM 3", ":CONF:CDMA:BS:ACC:PIN 3", ":CONF:CDMA:BS:ACC:PST 3",
                           ":CONF:CDMA:BS:ACC:PNOM 0", ":CONF:CDMA:BS:ACC:PIN 0", ":CONF:CDMA:BS:ACC:PST 0",
                           ":CALL:CDMA:REGistration:CLEAr", ":STAT:OPER:SIGN:CDMA:COND?", ":STAT:OPER:COMP:ENAB 1",
                           ":STAT:OPER:SIGN:CDMA:EVENT?", ":CALL:CDMA:REGistration", ":STAT:OPER:SIGN:CDMA:EVENT?",
                           ":STAT:OPER:SIGN:CDMA:EVENT?", ":STAT:OPER:SIGN:CDMA:EVENT?", ":STAT:OPER:COMP:COND?",
                           ":CALL:CDMA:MSIN:MEID:SUPP?", ":CALL:CDMA:MSIN:MEID:DEC?"}));
  // The register is cleared once, then polled until the third poll shows the registration.
  EXPECT_EQ(sentCount(":STAT:OPER:SIGN:CDMA:EVENT?"), 4u);
  EXPECT_EQ(row("Mobile Registration on channel: "),
            (std::array<std::string, 6>{"Mobile Registration on channel: ", "", "", "283", "", "PASS"}));
  EXPECT_EQ(display.result, "PASS") << "the MEID is neither null nor all F";
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][0], "270113177601193046");
  const std::string file = resultFileOf("270113177601193046");
  EXPECT_NE(file.find("CDMA_MS_REGISTRATION,,US800,US800,384,283,3,1,"), std::string::npos) << file;
  EXPECT_TRUE(op.shown.empty()) << "no shield box: the switch-on text is an information, not a prompt";
}

TEST_F(CdmaRegistrationRun, APhoneAlreadyRegisteredGetsNoLineButItsIdentityIsRead) {
  set.setState("STAT:OPER:SIGN:CDMA:COND", "258");
  runScript(cdmaRegScript({"MS_REG"}));
  EXPECT_EQ(sentCount(":CALL:CDMA:REGistration"), 0u);
  EXPECT_FALSE(shown("Mobile Registration"));
  ASSERT_EQ(display.reportRows.size(), 1u);
  EXPECT_EQ(display.reportRows[0][0], "270113177601193046");
}

TEST_F(CdmaRegistrationRun, APhoneThatNeverRegistersGetsOneNullCallBoxAndFailsTwice) {
  set.setAnswer("CALL:CDMA:REGistration:CLEAr", "@set:STATus:OPERation:SIGNalling:CDMA:EVENt=0");
  dir.write("Data/Init/SpecialUserEntries.ini", "[Null Call]\r\nNull Call=Switch the phone off*and on again\r\n");
  op.expect({"decision", "Switch the phone off\nand on again", 1});  // a box the operator confirms
  runScript(cdmaRegScript({"MS_REG,0,1", "CDMA_DRATE,HALF"}));
  EXPECT_EQ(row("Mobile Registration on channel: ")[5], "FAIL");
  EXPECT_FALSE(shown("CDMA Data Rate Change")) << "the failed registration stops the run";
  EXPECT_EQ(display.result, "FAIL");
  // The time-out and the FAIL line count one failure each.
  EXPECT_NE(resultFile().find("Result: FAIL (2 failed)"), std::string::npos) << resultFile();
}

TEST_F(CdmaRegistrationRun, WithoutRegistrationTheCellMovesToTheSecondChannelThenFails) {
  set.setAnswer("CALL:CDMA:REGistration:CLEAr", "@set:STATus:OPERation:SIGNalling:CDMA:EVENt=0");
  runScript(cdmaRegScript({"MS_REG,2,0,PCS,25,,3"}));
  EXPECT_TRUE(shown("Register on Second Channel: |"));
  EXPECT_EQ(row("Register on Second Channel: ")[3], "PCS; 25; ");
  EXPECT_TRUE(
      sentInOrder({":CALL:CDMA:REGistration", ":CONFIGURE:CDMA:BS:CCH:BAND USPC", ":CONFIGURE:CDMA:BS:TCH:BAND USPC",
                   ":CONFIGURE:CDMA:BS:CCH:ARFCN 25", ":CONFIGURE:CDMA:BS:TCH:ARFCN 25,USPC"}));
  // First channel: the clearing query and polls 1 to 3; second channel: polls 1 to 4.
  EXPECT_EQ(sentCount(":STAT:OPER:SIGN:CDMA:EVENT?"), 8u);
  EXPECT_FALSE(shown("Register on first Channel")) << "no Null Call retry: no way back";
  EXPECT_EQ(row("Mobile Registration on channel: "),
            (std::array<std::string, 6>{"Mobile Registration on channel: ", "", "", "25", "", "FAIL"}));
  EXPECT_NE(resultFile().find("Result: FAIL (2 failed)"), std::string::npos) << resultFile();
}

TEST_F(CdmaRegistrationRun, TheIdentityChecksFailANullMeidAndTheAreaCodeCheckAHigherCode) {
  set.setAnswer("CALL:CDMA:MSINfo:MEID:DECimal?", "\"0000000000-00000000\"");
  runScript(cdmaRegScript({"MS_REG", "ESN_MEID_NOT_ALL_F", "ESN_MEID_NOT_ALL_0", "CDMA_DRATE,HALF"}));
  EXPECT_FALSE(shown("Mobile ID All F's"));
  EXPECT_EQ(row("Mobile ID All Zeros")[5], "FAIL");
  EXPECT_FALSE(shown("CDMA Data Rate Change")) << "a null identity stops the run";

  display.rows.clear();
  runScript({"SET_CARR,VZW", "CDMA_NETWORK", "AREA_CODE_LESS_THAN_OR_EQUAL,555", "AREA_CODE_LESS_THAN_OR_EQUAL,554"});
  EXPECT_EQ(row("Mobile Area Code"), (std::array<std::string, 6>{"Mobile Area Code", "", "554", "555", "", "FAIL"}));
  const vs items = display.rowItems();
  EXPECT_EQ(std::count(items.begin(), items.end(), "Mobile Area Code|FAIL"), 1) << "555 passes without a line";
}

}  // namespace
}  // namespace enginetest
