// Whole runs on a T610 whose step words are no decimal number, or begin with one and go on in
// hexadecimal: each reads as its leading decimal number, 0 when it has none ("NAN", "INF"), and
// that number is what the step judges and sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "cdma_station_run.h"

namespace enginetest {
namespace {

class DecimalNumberRun : public CdmaStationRun {
 protected:
  void fresh() {
    display.rows.clear();
    set.clearCommands();
  }
  size_t sentStartingWith(const std::string& start) const {
    const vs commands = set.commands();
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; }));
  }
};

// The GSM base level is sent as the number the word reads: 0, never "nan", "inf" or 16.
TEST_F(DecimalNumberRun, AGsmBaseLevelThatIsNoDecimalNumberSendsLevelZero) {
  for (const std::string word : {"NAN", "INF", "-inf", "0x10"}) {
    SCOPED_TRACE(word);
    fresh();
    runScript({"GSM_TYPE,900", "CONFIG_BS_LEVEL,-60", "CONFIG_BS_LEVEL," + word});
    EXPECT_TRUE(sentInOrder({":CONF:GSM:BS:LEVEL -60", ":CONF:GSM:BS:LEVEL 0"}));
    for (const char* wrong : {"nan", "-nan", "inf", "-inf", "16"})
      EXPECT_EQ(sentCount(std::string(":CONF:GSM:BS:LEVEL ") + wrong), 0u) << wrong;
    EXPECT_TRUE(shown("BS-LEVEL: 0dBm"));
  }
}

// A CDMA base level "0x10" reads 0, inside the level's range (16 lies outside it): the level is set
// (with the word as the script wrote it) and not refused.
TEST_F(DecimalNumberRun, ACdmaBaseLevelInHexadecimalIsLevelZero) {
  set.setAnswer("SYST:ERR?", "0,\"No error\"");
  runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_LEVEL,0x10", "FIXTEXT,After"});
  EXPECT_EQ(sentCount(":CONF:CDMA:BS:LEV 0x10"), 1u);
  EXPECT_FALSE(shown("ILLEGAL BASE LEVEL"));
  EXPECT_EQ(row("Base Level: 0x10")[0], "Base Level: 0x10");
  EXPECT_TRUE(shown("After"));
}

// A traffic channel "0x10" is channel 0, which is no US PCS channel (16 is one): the channel is
// refused and nothing of it is sent.
TEST_F(DecimalNumberRun, ATrafficChannelInHexadecimalIsChannelZero) {
  runScript({"SET_CARR,VZW", "CDMA_NETWORK", "CDMA_TRAF,USPCS,0x10,3,2", "FIXTEXT,After"});
  EXPECT_TRUE(shown("ILLEGAL TRAFFIC CHANNEL"));
  EXPECT_EQ(sentStartingWith(":CONFIGURE:CDMA:BS:TCH:ARFCN 0x10"), 0u);
  EXPECT_FALSE(shown("After"));
}

// An area code "0x200" is 0 (512 would pass the phone's 123): the phone's area code is greater, and
// the check fails.
TEST_F(DecimalNumberRun, AnAreaCodeInHexadecimalIsZero) {
  set.setAnswer("CALL:CDMA:MSINfo:IMSI?", "\"310001231234567\"");
  runScript({"SET_CARR,VZW", "CDMA_NETWORK", "AREA_CODE_LESS_THAN_OR_EQUAL,0x200"});
  EXPECT_EQ(row("Mobile Area Code"), (std::array<std::string, 6>{"Mobile Area Code", "", "0x200", "123", "", "FAIL"}));
  EXPECT_FALSE(shown("Incorrect Area Code"));
}

}  // namespace
}  // namespace enginetest
