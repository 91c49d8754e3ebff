// Whole runs of the EV-DO measurement scripts against the simulated T610: transmit waveform quality
// and the packet error rate on an open connection.
#include <gtest/gtest.h>

#include "evdo_station_run.h"

namespace enginetest {
namespace {

// Starts each test on the newer firmware, in a session and with a limits file. A limit line reads
// item=low,high and, where given, a unit. The three FER lines have equal bounds because PER set-up
// words of DEF take their values from them: 1000 frames, 95 and 0.5.
class EvdoMeasureRun : public EvdoRun {
 protected:
  EvdoMeasureRun() {
    firmware("15.0.55");
    inSession();
    writeLimits({"EVDO Waveform Quality=0.944,1", "EVDO Time Error=-1,1,us", "EVDO Freq. Error US800=-300,300,Hz",
                 "EVDO Open Loop Estimate=-9,9,dBm", "EVDO FER Max. Frames=1000,1000",
                 "EVDO FER Confidence Level=95,95", "EVDO FER Frame Error Rate=0.5,0.5"});
  }
  // Takes the first row whose item matches exactly, trailing blank included, and gives its value
  // column; "-" means there is no such row.
  std::string rowValue(const std::string& item) const {
    for (const auto& r : display.rows)
      if (r[0] == item) return r[3];
    return "-";
  }
};

TEST_F(EvdoMeasureRun, TxQualityAveragesTheArrayAndJudgesTheDefaultItems) {
  // Three measurements: rho 0.998, 0.997, 0.996; the time error 0.5, 0.6, 0.7.
  set.setAnswer("MEASure:EVDO:ARRay:RFTX:GROup?",
                "0.998,12.5,0.5,-35.2,-40.1,5.2,2.1,3.1,4.2,2.3,0.5,"
                "0.997,12.5,0.6,-35.2,-40.1,5.2,2.1,3.1,4.2,2.3,0.5,"
                "0.996,12.6,0.7,-35.2,-40.1,5.2,2.1,3.1,4.2,2.3,0.6");
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_TX_WQU,3,-70,AVG,FALSE,DEF"});
  // The eleven group names match the eleven values of each measurement in order: WQUA is 0.998,
  // FREQ 12.5, TIME 0.5 and the last, POW, 0.5. Power control is changed before the measurement
  // and fixed again after it.
  EXPECT_TRUE(sentInOrder({":CONF:EVDO:BS:LEV -70", ":CONF:EVDO:BS:TCH:PCON:SEL ALT", ":CONF:EVDO:BS:TCH:PCON:RES",
                           ":CONF:EVDO:MEAS:GRO:RFTX WQUA,FREQ,TIME,CARR,IQIM,PPHA,PHAS,RMSE,PMAG,MAG,POW",
                           ":MEAS:EVDO:ARR:RFTX:GRO? 3", ":CONF:EVDO:BS:TCH:PCON:EPOW:FIX:ENAB 1"}));
  // AVG works on the one array of three; the command is not repeated for each measurement.
  EXPECT_EQ(sentCount(":MEAS:EVDO:ARR:RFTX:GRO? 3"), 1u);
  EXPECT_TRUE(shown("EVDO TX Quality Tests|"));
  EXPECT_EQ(rowValue("MS Waveform Qual. "), "0.997");
  // (12.5 + 12.5 + 12.6) / 3 = 12.533, shown with two decimals. The open loop power below is (0.5
  // + 0.5 + 0.6) / 3 = 0.533 in the same way.
  EXPECT_EQ(rowValue("MS Freq Error "), "12.53");
  EXPECT_EQ(rowValue("MS Time Error "), "0.6");
  EXPECT_EQ(rowValue("MS Open Loop Power"), "0.53");
  EXPECT_FALSE(shown("Carrier Feedthru"));  // not in the default selection
  EXPECT_NE(display.result, "FAIL");
}

TEST_F(EvdoMeasureRun, LostFetchIsMeasuredAgainSixPassesAtMost) {
  // The rho of every measurement is lost to a fetch time-out; the connection stays up.
  set.setAnswer("MEASure:EVDO:ARRay:RFTX:GROup?", "-9999,12.5,0.5,-35.2,-40.1,5.2,2.1,3.1,4.2,2.3,0.5");
  // The observer queues a new time-out error for each measurement command, so no pass can succeed
  // and only the limit of six ends the loop.
  set.setObserver([this](const std::string& line) {
    if (line.rfind(":MEAS:EVDO:ARR:RFTX:GRO?", 0) == 0) set.pushError("-230,\"FETCH Timeout\"");
  });
  runScript({"EVDO_NETWORK", "EVDO_CONNECT", "EVDO_TX_WQU,1,-70,AVG,FALSE,DEF"});
  EXPECT_EQ(sentCount(":MEAS:EVDO:ARR:RFTX:GRO? 1"), 6u);
  // The lost value stays in the row and fails the limit 0.944 to 1, while the time error from the
  // same array is still reported.
  EXPECT_EQ(rowValue("MS Waveform Qual. "), "-9999");
  EXPECT_EQ(rowValue("MS Time Error "), "0.5");
  EXPECT_EQ(display.result, "FAIL");
}

TEST_F(EvdoMeasureRun, PerPassesAndRestoresTheLevel) {
  runScript({"EVDO_NETWORK", "EVDO_LEVEL,-60", "EVDO_CONNECT", "EVDO_PER_SETUP,DEF,DEF,DEF,ON",
             "EVDO_PER,1,-90,NO_TX,FALSE,DEF"});
  // The set-up values come from the limits file, and the measurement is stopped before its rate is
  // fetched. The last command puts back -60, the level set before the test lowered it to -90.
  EXPECT_TRUE(sentInOrder(
      {":CONF:EVDO:MEAS:RFRX:PER:MAX 1000", ":CONF:EVDO:MEAS:RFRX:PER:CONF 95", ":CONF:EVDO:MEAS:RFRX:PER:LIM:MAX 0.5",
       ":CONF:EVDO:BS:LEV -90", ":CONF:EVDO:MEAS:RFRX:PER:FTAP:RETR 1", ":MEAS:EVDO:ARR:RFRX:PER 1",
       ":FETC:EVDO:RFRX:PER:STAT?", ":MEAS:EVDO:RFRX:STOP", ":FETC:EVDO:RFRX:PER?", ":CONF:EVDO:BS:LEV -60"}));
  EXPECT_EQ(sentCount(":MEAS:EVDO:ARR:RFTX:GRO? 1"), 0u);  // NO_TX: no transmitter measurement
  // No traffic step ran, so the item carries no rate. 0.12 lies under the limit of 0.5.
  EXPECT_EQ(rowValue("PER F Rate "), "0.12");
  EXPECT_NE(display.result, "FAIL");
}

TEST_F(EvdoMeasureRun, ThreeFailedStatusWordsGiveOneFailLine) {
  // Each start of the measurement sets the status word to FAIL again, so all three tries fail.
  set.setAnswer("MEASure:EVDO:ARRay:RFRX:PER", "@set:FETCh:EVDO:RFRX:PER:STATus=\"FAIL\"");
  set.setAnswer("FETCh:EVDO:RFRX:PER?", "3.5");
  runScript({"EVDO_NETWORK", "EVDO_TRAF,US800,283,614,9.6,2", "EVDO_CONNECT", "EVDO_PER,1,-70,NO_TX,FALSE,DEF"});
  EXPECT_EQ(sentCount(":MEAS:EVDO:ARR:RFRX:PER 1"), 3u);
  EXPECT_NE(resultFile().find("5-16,"), std::string::npos) << resultFile();
  const vs rows = display.rowItems();
  // Counted by prefix, since the item text goes on with the rate: three tries must still leave a
  // single row.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("PER F Rate", 0) == 0; }),
            1);
  // The line names the forward rate the traffic set-up chose.
  EXPECT_TRUE(shown("PER F Rate 614.2 k|FAIL"));
  // 3.5 is above the limit of 0.5, hence the FAIL.
  EXPECT_EQ(rowValue("PER F Rate 614.2 k"), "3.5");
  EXPECT_EQ(display.result, "FAIL");
}

// The first word, 5, is refused before the confidence level is sent, and the script ends there:
// the level step never runs.
TEST_F(EvdoMeasureRun, IllegalPerSetUpWordStopsTheTest) {
  runScript({"EVDO_NETWORK", "EVDO_PER_SETUP,5,95,0.5,ON", "EVDO_LEVEL,-70"});
  EXPECT_TRUE(shown("ILLEGAL EVDO PER MAX FRAMES|"));
  EXPECT_EQ(sentCount(":CONF:EVDO:MEAS:RFRX:PER:CONF 95"), 0u);
  EXPECT_EQ(sentCount(":CONF:EVDO:BS:LEV -70"), 0u);
}

}  // namespace
}  // namespace enginetest
