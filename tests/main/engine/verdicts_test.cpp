// Section verdicts in a run's print-out, and the limit verdict of the program's measurements.
#include <gtest/gtest.h>

#include <cmath>

#include "RunController.h"
#include "SectionVerdicts.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

struct SectionCase {
  const char* name;
  std::string printout;
  std::string expected;  // what the file holds afterwards (line ends as CR LF)
  const char* box;       // the error box, or nullptr
};

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

class SectionVerdicts : public EngineTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SectionVerdicts, RewriteThePrintout) {
  auto path = dir.write("Results/printout.txt", GetParam().printout);
  if (GetParam().box) op.expectMessage(GetParam().box);
  WriteSectionVerdicts(path.string(), op);
  EXPECT_EQ(testsupport::readFile(path), GetParam().expected);
}

const std::string kTwoSections =
    "Head\n FIXTEXT,SPLIT,START,Call\nPower PASS\n FIXTEXT,SPLIT,STOP,Call\nMid\n FIXTEXT,SPLIT,START,Rx\n"
    "Level FAIL\nx FIXTEXT,SPLIT,STOP,Rx\nTail\n";

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SectionVerdicts,
    ::testing::Values(
        SectionCase{"NoSections", "Head\nBody\n", crlf("Head\nBody\n"), nullptr},
        // A START line keeps what stands before the character ahead of "SPLIT"; the body starts with
        // its line end; a STOP line keeps what stands before "SPLIT" and is followed by the verdict.
        SectionCase{"TwoSections", kTwoSections,
                    crlf("Head\n FIXTEXT\nPower PASS\n FIXTEXT,Call: PASS\nMid\n FIXTEXT\nLevel FAIL\n"
                         "x FIXTEXT,Rx: FAIL\nTail\n"),
                    nullptr},
        SectionCase{"UnmatchedRunsToTheClosingPart",
                    "Head\n SPLIT,START,Call\nPower PASS\nMeasurement time: 12s\nTest FAILED\n",
                    crlf("Head\n\nPower PASS\nCall: FAIL\nMeasurement time: 12s\nTest FAILED\n"), nullptr},
        SectionCase{"UnmatchedWithoutFailed", "Head\n SPLIT,START,Call\nPower PASS\nMeasurement time: 12s\n",
                    crlf("Head\n\nPower PASS\nCall: PASS\nMeasurement time: 12s\n"), nullptr},
        SectionCase{"NameWithStartClosedByStop", "A\n SPLIT,START,STARTUP\nok\n SPLIT,STOP,STOPUP\nB\n",
                    crlf("A\n\nok\n STARTUP: PASS\nB\n"), nullptr},
        SectionCase{"NameWithStartNotClosedByItsName",
                    "A\n SPLIT,START,STARTUP\nok\n SPLIT,STOP,STARTUP\nMeasurement time:\n",
                    crlf("A\n\nok\n SPLIT,STOP,STARTUP\nSTARTUP: PASS\nMeasurement time:\n"), nullptr},
        SectionCase{"StartAfterUnmatchedStart",
                    "A\n SPLIT,START,One\nseveral lines of results\n SPLIT,START,Two\nMeasurement time:\n",
                    "A\n SPLIT,START,One\nseveral lines of results\n SPLIT,START,Two\nMeasurement time:\n",
                    "Scriptcommand: FIXTEXT,STOP,One not available!"},
        SectionCase{"StopWithoutStart", "A\n SPLIT,STOP,One\n", "A\n SPLIT,STOP,One\n",
                    "Scriptcommand: FIXTEXT,START,One not available!"},
        SectionCase{"ShortMarkerIsPassedOver", "A SPLIT x\n SPLIT,START,S\nFAILED\n SPLIT,STOP,S\n",
                    crlf("A SPLIT x\n\nFAILED\n S: FAIL\n"), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, SectionVerdictsLeaveAMissingFileAlone) {
  WriteSectionVerdicts((dir.path() / "none.txt").string(), op);
  WriteSectionVerdicts("", op);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.txt"));
}

// A value that could not be measured (NaN) compares false with every limit; it must not pass.
TEST(LimitVerdict, AValueThatCouldNotBeMeasuredNeverPasses) {
  FakeCommon common;
  const double unmeasured = std::nan("");
  for (const char* mode : {"<>", ">", "<"}) EXPECT_EQ(CheckLimit(unmeasured, -100, 100, mode, &common), "FAIL") << mode;
  EXPECT_EQ(common.Sv_Pfc, 3);
  EXPECT_EQ(CheckLimit(unmeasured, -100, 100, "=", &common), "");  // no rule, no verdict
  EXPECT_EQ(common.Sv_Pfc, 3);
}

}  // namespace
}  // namespace enginetest
