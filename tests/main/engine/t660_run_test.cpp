// Runs on a station whose test set is a T660 (GSM only) on the serial line, and the same steps on a
// T650 station beside it: each model's transcript of the steps the two share.
#include <gtest/gtest.h>

#include <memory>

#include "ModHub.h"
#include "TechnologyInterfaces.h"
#include "t650_station.h"

namespace enginetest {
namespace {

class T660Run : public T650Run {
 protected:
  T660Run() : T650Run(MT660_PLUGIN, "T660") {}
};

// ---- Module frame, options and calibration ----

TEST_F(T660Run, TheRegistryListsTheT660AsAGsmOnlyModuleOnTheSerialLine) {
  ModHub hub;
  std::unique_ptr<std::vector<std::string>> products(hub.getProductList());
  EXPECT_EQ(*products, (vs{"T660"}));
  ProductModule* t660 = hub.getProductReference("T660");
  ASSERT_NE(t660, nullptr);
  EXPECT_EQ(t660->getModuleName(), "T660");
  EXPECT_EQ(t660->getModuleVersion(), "0.1");
  EXPECT_TRUE(t660->supportsTransport("USB/RS232"));
  for (const char* name : {"TCP", "GPIB"}) EXPECT_FALSE(t660->supportsTransport(name)) << name;
  for (const char* name : {"COMMON", "PRODUCTMODULE", "GSM"}) {
    EXPECT_TRUE(t660->supportsTechnology(name)) << name;
    t660->selectTechnology(name);
    EXPECT_NE(t660->getModuleReference(), nullptr) << name;
  }
  for (const char* name : {"GPRS", "EDGE", "WCDMA"}) {
    EXPECT_FALSE(t660->supportsTechnology(name)) << name;
    t660->selectTechnology(name);
    EXPECT_EQ(t660->getModuleReference(), nullptr) << name;
  }
}

// The options are read from "*IDN?" alone; without a GSM 850 option every 850 channel stops the run.
TEST_F(T660Run, NoOptionQueryAndAGsm850ChannelIsAMissingOption) {
  op.expect({"option", "GSM_850"});
  runScript({"GSM_TYPE,850", "SET_BCCH,128", "FIXTEXT,After"});
  EXPECT_GE(sentCount("*IDN?"), 1u);
  EXPECT_EQ(sentCount("SYST:TYPE:OPT?"), 0u);
  EXPECT_TRUE(shown("Missing Option|FAIL"));
  EXPECT_FALSE(shown("After|"));
  EXPECT_TRUE(sentFrom("CONF:GSM:BS:CCH").empty());
}

TEST_F(T660Run, OnlyFirmware343IsAskedForItsCalibrationDate) {
  struct Case {
    const char* identity;
    int year, month, day;
  };
  for (const Case& c : {Case{"DORNWEL,T660,100789,3.43", 2009, 11, 23}, Case{"DORNWEL,T660,100789,3.430", 0, 0, 0},
                        Case{"DORNWEL,T660,100789,3.43 ", 0, 0, 0}}) {
    SCOPED_TRACE(c.identity);
    set.setAnswer("*IDN?", c.identity);
    runScript({"FIXTEXT,Hello"});
    common().svCheckOption();
    set.clearCommands();
    const SYSTEMTIME date = common().COMMON_CalibrationAsk();
    EXPECT_EQ(date.wYear, c.year);
    EXPECT_EQ(date.wMonth, c.month);
    EXPECT_EQ(date.wDay, c.day);
    EXPECT_EQ(sentCount("SYST:RFUN:CAL:DATE?"), c.year == 0 ? 0u : 1u);
  }
  // A new script start forgets the firmware until the next option check.
  common().InitProgram();
  set.clearCommands();
  const SYSTEMTIME date = common().COMMON_CalibrationAsk();
  EXPECT_EQ(date.wYear, 0);
  EXPECT_EQ(sentCount("SYST:RFUN:CAL:DATE?"), 0u);
}

// ---- End of test, errors and refusals ----

TEST_F(T660Run, WithoutANetworkTheEndOfTestResetsAndReturnsToLocal) {
  runScript({"FIXTEXT,Hello"});
  const vs tail = sentFrom("*RST");
  ASSERT_GE(tail.size(), 2u);
  EXPECT_EQ(tail.back(), "SYST:COMM:LOC");
  EXPECT_TRUE(shown("Test finished|") || resultFileText().find("Test finished") != std::string::npos);
}

TEST_F(T660Run, AnInstrumentErrorAbortsWithRstButNoReboot) {
  set.setObserver([this](const std::string& line) {
    if (line == "RFG:PCN:LEV -80.0;*ESR?") set.pushError("-222,\"Data out of range\"");
  });
  runScript({"GSM_TYPE,900", "CONFIG_CH,-80,5,62", "FIXTEXT,After"});
  EXPECT_TRUE(shown("System Error - Test Aborted|FAIL"));
  EXPECT_FALSE(shown("After|"));
  const vs tail = sentFrom("RFG:PCN:LEV -80.0;*ESR?");
  EXPECT_NE(std::find(tail.begin(), tail.end(), "*RST"), tail.end());
  EXPECT_EQ(sentCount("SYST:UBR"), 0u);
}

TEST_F(T660Run, RefusalsNameTheT660) {
  op.expect({"decision", "POW_VOLT is not supported by T660.", 1});
  runScript({"POW_VOLT,3.8", "FIXTEXT,After"});
  EXPECT_TRUE(shown("After|"));
  EXPECT_EQ(display.result, "PASS");
}

// ---- Coupling losses through the plug-in ----

// The DCS loss on the simulated T660: measured at -70 dBm, channel 885 configured as 884.
TEST_F(T660Run, TheDcsCouplingLossOnTheSimulatedT660) {
  runScript({"FIXTEXT,Hello"});
  CommonTechnology& c = common();
  c.Gsm1800LowChannel = 512, c.Gsm1800MidChannel = 700, c.Gsm1800HighChannel = 885, c.Gsm1800BcchChannel = 700;
  c.hostLevels[0] = 8.0f;
  c.hostLevels[1] = 0.0f;
  c.couplingText.clear();
  set.setAnswer("MEAS:RFTR:POWER?", "28.25");
  set.setState("CALL:MSINFO:RXLevel", "30");
  set.clearCommands();
  run.currentProduct->selectTechnology("GSM");
  auto* gsm = static_cast<GSMTechnology*>(run.currentProduct->getModuleReference());
  ASSERT_NE(gsm, nullptr);
  std::string imei;
  gsm->CPL_GSM_meas1800(imei);
  EXPECT_EQ(imei, "-354321987654320");
  EXPECT_TRUE(sentInOrder({"SYST:SETT:PATT:LEV 0.0,0.0", ":CALL:BSORiginate", "CONF:PCN:BS:TCH:ARFC 512",
                           "CONF:PCN:BS:TCH:ARFC 700", "CONF:PCN:BS:TCH:ARFC 884"}));
  EXPECT_EQ(sentCount("CONF:PCN:BS:TCH:ARFC 885"), 0u);
  // TX: (30 - 28.25) x 10 = 17.5 rounds down; RX: 110 - (70 + 30).
  EXPECT_EQ(c.couplingText, "RX1800=10.0,10.0,10.0\nTX1800=1.7,1.7,1.7\n");
  EXPECT_EQ(c.hostLevels[1], 48.0f);
  EXPECT_FALSE(c.stopFlag);
}

// ---- The steps both models share: each model's transcript ----

struct ModelCase {
  const char* name;
  vs steps;
  vs t650Sent;   // sent in this order by the T650
  vs t660Sent;   // sent in this order by the T660
  vs t660Never;  // never sent by the T660
};

std::vector<ModelCase> modelCases() {
  return {
      {"BS level in 900",
       {"GSM_TYPE,900", "CONFIG_CH,-80,5,62", "CONFIG_BS_LEVEL,-40"},
       {"RFG:GSM:LEV -53.0;*ESR?"},
       {"RFG:GSM:LEV -80.0;*ESR?", "RFG:PCN:LEV -80.0;*ESR?", "RFG:GSM:LEV -65.0;*ESR?", "RFG:PCN:LEV -65.0;*ESR?"},
       {}},
      {"BS level in 1900",
       {"GSM_TYPE,1900", "CONFIG_CH,-80,5,661", "CONFIG_BS_LEVEL,-40"},
       {"RFG:PCS:LEV -59.0;*ESR?"},
       {"CONF:PCS:BS:TCH:ARFC 661", "RFG:PCS:LEV -65.0;*ESR?"},
       {"RFG:GSM:LEV -65.0;*ESR?", "RFG:PCN:LEV -65.0;*ESR?"}},
      {"DCS BCCH parity",
       {"GSM_TYPE,900", "SET_CHANNEL,GSM9001800", "SET_BCCH,699", "SET_BCCH,700"},
       {"CONF:PCN:BS:CCH:ARFCn 699", "CONF:PCN:BS:CCH:ARFCn 700"},
       {"CONF:PCN:BS:CCH:ARFCn 698", "CONF:PCN:BS:CCH:ARFCn 700"},
       {"CONF:PCN:BS:CCH:ARFCn 699"}},
      {"PCS BCCH parity",
       {"GSM_TYPE,1900", "SET_CHANNEL,GSM8501900", "SET_BCCH,810", "SET_BCCH,600", "SET_BCCH,661"},
       {"CONF:PCS:BS:CCH:ARFCn 810", "CONF:PCS:BS:CCH:ARFCn 600", "CONF:PCS:BS:CCH:ARFCn 661"},
       {"CONF:PCS:BS:CCH:ARFCn 809", "CONF:PCS:BS:CCH:ARFCn 601", "CONF:PCS:BS:CCH:ARFCn 661"},
       {"CONF:PCS:BS:CCH:ARFCn 810", "CONF:PCS:BS:CCH:ARFCn 600"}},
      {"DCS traffic channel parity",
       {"GSM_TYPE,1800", "CONFIG_CH,-80,5,701"},
       {"CONF:PCN:BS:TCH:ARFC 701"},
       {"CONF:PCN:BS:TCH:ARFC 700"},
       {"CONF:PCN:BS:TCH:ARFC 701"}},
      // A channel that is no whole number has no parity: both models send it as it is.
      {"A traffic channel beyond a double's range",
       {"GSM_TYPE,1800", "CONFIG_CH,-80,5,1e999"},
       {"CONF:PCN:BS:TCH:ARFC inf"},
       {"CONF:PCN:BS:TCH:ARFC inf"},
       {"CONF:PCN:BS:TCH:ARFC -9223372036854775808"}},
      // A channel is read as a decimal number: "0x10" is channel 0, a GSM 900 channel.
      {"A traffic channel in hexadecimal",
       {"GSM_TYPE,1800", "CONFIG_CH,-80,5,0x10"},
       {"CONF:GSM:BS:TCH:ARFC 0"},
       {"CONF:GSM:BS:TCH:ARFC 0"},
       {"CONF:GSM:BS:TCH:ARFC 16"}},
      // The T660 keeps the channel it sent, so the same request is configured again.
      {"A moved traffic channel asked twice",
       {"GSM_TYPE,1800", "CONFIG_CH,-80,5,701", "FIXTEXT,Between", "CONFIG_CH,-80,5,701"},
       {"CONF:PCN:BS:TCH:ARFC 701"},
       {"CONF:PCN:BS:TCH:ARFC 700", "CONF:PCN:BS:TCH:ARFC 700"},
       {}},
  };
}

TEST_F(T650Run, TheSharedStepsGiveTheT650Transcript) {
  for (const ModelCase& c : modelCases()) {
    SCOPED_TRACE(c.name);
    set.clearCommands();
    runScript(c.steps);
    EXPECT_TRUE(sentInOrder(c.t650Sent));
  }
}

TEST_F(T660Run, TheSharedStepsGiveTheT660Transcript) {
  for (const ModelCase& c : modelCases()) {
    SCOPED_TRACE(c.name);
    set.clearCommands();
    runScript(c.steps);
    EXPECT_TRUE(sentInOrder(c.t660Sent));
    for (const std::string& line : c.t660Never) EXPECT_EQ(sentCount(line), 0u) << line;
  }
}

// The received number is the fourth non-empty piece of the information line: the number up to its
// first comma, and nothing when an answer before it is empty (the T650 takes the answer whole).
struct NumberCase {
  const char* imsi;
  const char* number;
  const char* t650;
  const char* t660;
};
const NumberCase kNumberCases[] = {
    {"001010123456789", "12A34,9", nullptr, "Dialed No.|PASS"},
    {"", "12A34", "Dialed No.|PASS", "Dialed No.|FAIL"},
};

TEST_F(T650Run, TheReceivedNumberIsTheWholeAnswer) {
  for (const NumberCase& c : kNumberCases) {
    if (c.t650 == nullptr) continue;  // a number with a comma does not fit the T650's row
    SCOPED_TRACE(c.number);
    set.setAnswer("CALL:MSIN:IMSI?", c.imsi);
    set.setAnswer("CALL:MSIN:NUMB?", c.number);
    runScript({"GSM_TYPE,900", "CALL_BY_MS,12*34", "MS_INFO", "FIXTEXT,After"});
    EXPECT_TRUE(shown(c.t650));
  }
}

TEST_F(T660Run, TheReceivedNumberIsTheFourthPieceOfTheInformation) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.number);
    set.setAnswer("CALL:MSIN:IMSI?", c.imsi);
    set.setAnswer("CALL:MSIN:NUMB?", c.number);
    runScript({"GSM_TYPE,900", "CALL_BY_MS,12*34", "MS_INFO", "FIXTEXT,After"});
    EXPECT_TRUE(shown(c.t660));
  }
}

// The channel the test set took is the one the traffic-channel row and the data lines show.
TEST_F(T660Run, TheDataLinesCarryTheChannelTaken) {
  set.setState("STAT:OPER:SIGN", "64");
  runScript({"GSM_TYPE,1800", "CONFIG_CH,-80,10,701", "TX_ALL,1,0"});
  EXPECT_TRUE(shown("MS: 10 ; TCH: 700|"));
  const std::string file = resultFileText();
  EXPECT_NE(file.find(",10,700,"), std::string::npos) << file;
  EXPECT_EQ(file.find(",10,701,"), std::string::npos) << file;
}

TEST_F(T660Run, TheBsLevelResultShowsTheLevelBelowTheCeiling) {
  runScript({"GSM_TYPE,900", "CONFIG_CH,-80,5,62", "CONFIG_BS_LEVEL,-40", "FIXTEXT,After"});
  EXPECT_TRUE(shown("BS-LEVEL: -65dBm|"));
  EXPECT_TRUE(shown("After|"));
}

// TX all with mask 0 measures power, frequency and phase only (mask 29): no timing advance and no
// template; a mask outside 29 is cut to it.
TEST_F(T660Run, TxAllKeepsToTheT660Mask) {
  for (const char* mask : {"0", "63"}) {
    SCOPED_TRACE(mask);
    set.setState("STAT:OPER:SIGN", "64");
    set.clearCommands();
    runScript({"GSM_TYPE,900", "CONFIG_CH,-80,10,60", std::string("TX_ALL,1,") + mask});
    EXPECT_EQ(sentCount("MEAS:ARR:RFTR:GRO:ALL:MAV? 1"), 1u);
    EXPECT_EQ(sentCount("MEAS:RFTR:UTIMe?"), 0u);
    EXPECT_EQ(sentCount("MEAS:RFTR:TEMP?"), 0u);
    EXPECT_NE(resultFileText().find(",900,29"), std::string::npos) << resultFileText();
  }
}

}  // namespace
}  // namespace enginetest
