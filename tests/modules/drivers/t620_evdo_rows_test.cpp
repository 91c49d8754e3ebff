// The EV-DO routines on a T610 and on a T620, each against its own simulated test set: where the
// two models' rows and band classes make the same routine differ.
#include <gtest/gtest.h>

#include <algorithm>

#include "CouplingRoutines.h"
#include "EvdoRoutines.h"
#include "MT620.h"
#include "gsm_measure_rig.h"

namespace t620evdorows {

using drivertest::Lines;

std::unique_ptr<MT610> modelNamed(const std::string& name) {
  if (name == "T620") return std::make_unique<MT620>();
  return std::make_unique<MT610>();
}

struct EvdoRowsTest : drivertest::MeasureSimTest, ::testing::WithParamInterface<const char*> {
  EvdoRowsTest() : MeasureSimTest(modelNamed(GetParam()), GetParam()) {}
  bool t620() const { return std::string(GetParam()) == "T620"; }
  size_t eventCount(const std::string& prefix) const { return events->withPrefix(prefix).size(); }
  // A phone that never opens its session.
  void sessionNeverOpens() {
    answer(":CALL:EVDO:SESS:OPEN:ENAB?", "1");
    answer(":CALL:EVDO:SESS:OPEN:STAT?", "0");
  }
};

// A session that does not open: the band's code by the model's table, once however often it
// fails; the T620 knows no IMT2000 code.
TEST_P(EvdoRowsTest, SessionFailureCodesFollowTheModelsBands) {
  struct Case {
    const char* band;
    const char* t610;
    const char* t620;
  };
  for (const Case& c : {Case{"AWS", "5-20,", "5-20,"}, Case{"USPC", "5-17,", "5-17,"}, Case{"IMT2000", "5-26,", ""}}) {
    SCOPED_TRACE(c.band);
    sessionNeverOpens();
    m.failureCodes.clear();
    m.record(evdo::kTrafficBand) = c.band;
    const int failures = m.Sv_Pfc;
    for (int k = 0; k < 2; ++k) {
      m.stopFlag = false;
      m.evdoOpenSession("1", "", "", "", results);
    }
    EXPECT_EQ(m.failureCodes, t620() ? c.t620 : c.t610);
    EXPECT_EQ(m.Sv_Pfc, failures + 2);
    EXPECT_EQ(resultLines().back(), "EVDO Session did not Open,,,,,FAIL");
  }
}

// The null-call word "1": the T610 shows the box and opens once more on the first channel; the T620
// goes straight to its verdict. Its polls report to the automatic coupling only on the T610.
TEST_P(EvdoRowsTest, SessionOpeningRetryAndCouplingProgress) {
  sessionNeverOpens();
  m.autoCouplingActive = 1;
  m.evdoOpenSession("2", "300", "1", "1", results);
  EXPECT_EQ(eventCount("CONTINUE "), t620() ? 0u : 1u);
  const Lines lines = resultLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Open Session on Second Channel,,,300,,"), t620() ? 1 : 2);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Open Session on First Channel", 0) == 0; }),
            t620() ? 0 : 1);
  EXPECT_EQ(lines.back(), "EVDO Session did not Open,,,,,FAIL");
  // Two passes of 2 + 1 polls, doubled by the T610's retry; each poll reports its progress.
  EXPECT_EQ(eventCount("CURRENT ") - eventCount("CURRENT -1"), t620() ? 3u : 6u);
  EXPECT_EQ(eventCount("AUTOCPL "), t620() ? 0u : 6u);
  if (!events->withPrefix("AUTOCPL ").empty()) {
    EXPECT_EQ(events->withPrefix("AUTOCPL ").front(), "AUTOCPL 0 Open Session 0");
  }
}

// The T620's mobile ID takes no check-digit word and reports the phone's identity on every call.
TEST_P(EvdoRowsTest, MobileIdCheckDigitsAndIdentityReports) {
  answer(":STAT:OPER:SIGN:EVDO:COND?", "4");
  m.ESN = "A1000000123456";  // read before
  static_cast<EVDOTechnology&>(m).EVDO_evdoMobileId({"ALL", "1", "extra"}, results);
  const Lines lines = resultLines();
  auto value = [&](const std::string& item) {
    for (const std::string& l : lines)
      if (l.rfind(item + ",,,", 0) == 0) return l.substr(item.size() + 3);
    return std::string("-");
  };
  if (t620()) {
    // All six items, no check digit on either identity.
    EXPECT_EQ(value("DEC ID"), "270113177601193046");
    EXPECT_EQ(value("HEX ID"), "A1000000123456");
    for (const char* item : {"ID Type", "Session Seed", "UATI Color Code", "UATI Last 24 Bits"})
      EXPECT_NE(value(item), "-") << item;
    EXPECT_EQ(events->withPrefix("PHONEIMEI "), (Lines{"PHONEIMEI A1000000123456", "PHONEIMEI A1000000123456"}));
  } else {
    // Three words are none the T610 takes: the default selection without check digits.
    EXPECT_EQ(value("DEC ID"), "270113177601193046");
    EXPECT_EQ(value("ID Type"), "-");
    EXPECT_EQ(events->withPrefix("PHONEIMEI "), Lines{"PHONEIMEI A1000000123456"});
  }
  EXPECT_EQ(m.Imei, "A1000000123456");
  EXPECT_EQ(m.Sv_Pfc, 0);
}

// The phone-class text has no IMT2000 entry on the T620: an empty class, not the T610's.
TEST_P(EvdoRowsTest, PhoneClassOfAnImt2000BandMode) {
  answer(":STAT:OPER:SIGN:EVDO:COND?", "4");
  m.evdoBandMode() = "IMT2000";
  m.evdoPowerClassImt2000 = 2;
  m.evdoGetMobileInfo("DEF", "0", results);
  const Lines lines = resultLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), t620() ? "Phone Class,,, " : "Phone Class,,, IMT2000-2"), lines.end())
      << ::testing::PrintToString(lines);
}

// The EV-DO auto position's measurement: a hand-off to USPCS that the test set reports as "USPC"
// counts, and the maximum power is the last field of the measurement's power line.
TEST_P(EvdoRowsTest, AutoPositionTakesUspcAsUspcs) {
  answer(":CALL:EVDO:STATE?", "\"CONNECTED\"");
  answer(":CALL:EVDO:CONN:OPEN:STAT?", "1");
  answer(":CALL:EVDO:HAND:BAND?", "\"USPC\"");
  answer(":CALL:EVDO:HAND:ARFC?", "600");
  answer(":CONF:CSYS?", "EVDO");
  answer(":MEAS:EVDO:ARR:RFTX:POW?", "23.5");
  double power = 0.0;
  coupling::evMeasEVDOAutoPos(m, "USPCS", 600.0, "Meas Pos 1", power);
  EXPECT_EQ(m.couplingAbortFlag, 0) << ::testing::PrintToString(events->events);
  EXPECT_EQ(sentStartingWith(":CALL:EVDO:HAND:BAND?").size(), 1u) << "one hand-off attempt";
  EXPECT_EQ(power, 23.5);
  EXPECT_EQ(eventCount("CONTINUE "), 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, EvdoRowsTest, ::testing::Values("T610", "T620"));

}  // namespace t620evdorows
