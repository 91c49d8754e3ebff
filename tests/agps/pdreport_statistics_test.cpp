// The order statistics of the performance reports: the in-place sort and the sigma-1/sigma-2 test
// with its index table, called through a report object's interface as a client calls it.
#include <cmath>
#include <numeric>
#include <random>

#include "pdreporttest.h"
#include "statistics/quicksort.h"
#include "statistics/sigma.h"

namespace {

using namespace pdreporttest;
using namespace pdreport;

// P(X <= m) for X ~ Binomial(n, 0.05).
double binomialCdf(int n, int m) {
  double sum = 0;
  for (int k = 0; k <= m; ++k)
    sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(0.05) +
                    (n - k) * std::log(0.95));
  return sum;
}

TEST(PdReportSigmaTable, EveryRowHasTheBinomialNumberOfAlternativesInOrder) {
  for (int n = 45; n <= 250; ++n) {
    int largest = -1;
    while (binomialCdf(n, largest + 1) <= 0.10) ++largest;
    const std::span<const int16_t> s1 = sigma1Positions(n);
    ASSERT_EQ(static_cast<int>(s1.size()), 1 + largest) << n;
    for (size_t j = 0; j < s1.size(); ++j) {
      // Sigma-1 positions never fall and stay below the alternative's sigma-2 position.
      if (j > 0) {
        EXPECT_GE(s1[j], s1[j - 1]) << n;
      }
      EXPECT_LT(s1[j], n - 1 - static_cast<int>(j)) << n;
    }
  }
  EXPECT_TRUE(sigma1Positions(44).empty());
  EXPECT_TRUE(sigma1Positions(251).empty());
  EXPECT_EQ(sigma1Positions(45)[0], 39);
  EXPECT_EQ(sigma1Positions(77)[1], 62);
  EXPECT_EQ(sigma1Positions(250)[7], 180);
}

class PdReportSigmaTest : public ReportFolder {
 protected:
  PdReportSigmaTest() : r_(create<_PseudorangePerformance>(CLSID_PseudorangePerformance)) {}

  // Runs the test on the values through the interface; the points start at -1.
  HRESULT check(const std::vector<double>& values, double limit1, double limit2) {
    VariantArray a = list(values);
    point67_ = point95_ = -1;
    verdict_ = 7;
    return r_->CheckSigma1Sigma2Limits(&a, limit1, limit2, &point67_, &point95_, &verdict_);
  }
  std::vector<std::string> trace() const { return lines(reportObject(r_)->traceFile()); }

  Ptr<_PseudorangePerformance> r_;
  double point67_ = 0, point95_ = 0;
  VARIANT_BOOL verdict_ = 0;
};

std::vector<double> oneTo(int n) {
  std::vector<double> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 1.0);
  return v;
}

TEST_F(PdReportSigmaTest, FortyFiveValuesPassAtTheLimitsAndFailJustAbove) {
  struct Case {
    double limit2;
    VARIANT_BOOL verdict;
    const char* resultLine;
  };
  for (const Case& c : {Case{45, com::VARIANT_TRUE, "<B>Result is: PASS</b><BR><BR>"},
                        Case{44.9, com::VARIANT_FALSE, "<B>Result is: FAIL</b><BR><BR>"}}) {
    ASSERT_EQ(check(oneTo(45), 40, c.limit2), com::S_OK);
    EXPECT_EQ(verdict_, c.verdict);
    EXPECT_EQ(point67_, 40);
    EXPECT_EQ(point95_, 45);
    const std::vector<std::string> t = trace();
    EXPECT_EQ(t.back(), c.resultLine);
  }
  const std::vector<std::string> t = trace();
  EXPECT_TRUE(hasLine(t, "Sigma-1 Sigma-2 Test on 45 values:<BR>"));
  EXPECT_TRUE(hasLine(t, "    Value(39) = 40.0000<BR>"));
  EXPECT_TRUE(hasLine(t, "    Value(44) = 45.0000<BR>"));
  EXPECT_TRUE(hasLine(t, "    Limits are: Sigma1 = 40,  Sigma2 = 44.9<BR>"));
}

TEST_F(PdReportSigmaTest, TooFewValuesGiveNoVerdictLineAndKeepThePoints) {
  const size_t before = trace().size();
  ASSERT_EQ(check(oneTo(44), 100, 100), com::S_OK);
  EXPECT_EQ(verdict_, com::VARIANT_FALSE);
  EXPECT_EQ(point67_, -1);
  EXPECT_EQ(point95_, -1);
  const std::vector<std::string> t = trace();
  ASSERT_EQ(t.size(), before + 1);
  // The count is the object's own usable entries (none yet), not the number of values passed.
  EXPECT_EQ(t.back(), "NOT ENOUGH VALUES FOR CALCULATION TO REQUIRED CONFIDENCE LEVEL: 0<BR>");
}

TEST_F(PdReportSigmaTest, SeventySevenValuesPassOnTheSecondAlternative) {
  std::vector<double> v = oneTo(77);
  v.back() = 1000;  // the largest exceeds sigma-2
  ASSERT_EQ(check(v, 63, 76), com::S_OK);
  EXPECT_EQ(verdict_, com::VARIANT_TRUE);
  EXPECT_EQ(point67_, 63);
  EXPECT_EQ(point95_, 76);
  const std::vector<std::string> t = trace();
  EXPECT_TRUE(hasLine(t, "    Value(57) = 58.0000<BR>"));
  EXPECT_TRUE(hasLine(t, "    Value(76) = 1000.0000<BR>"));
  EXPECT_TRUE(hasLine(t, "    Value(62) = 63.0000<BR>"));
  EXPECT_TRUE(hasLine(t, "    Value(75) = 76.0000<BR>"));
  // No alternative passes: the points are the last alternative's.
  ASSERT_EQ(check(v, 10, 10), com::S_OK);
  EXPECT_EQ(verdict_, com::VARIANT_FALSE);
  EXPECT_EQ(point67_, 63);
  EXPECT_EQ(point95_, 76);
}

TEST_F(PdReportSigmaTest, MoreThan250ValuesFailTheCall) {
  ASSERT_EQ(check(oneTo(250), 1000, 1000), com::S_OK);
  EXPECT_EQ(verdict_, com::VARIANT_TRUE);
  EXPECT_EQ(check(oneTo(251), 1000, 1000), com::DISP_E_EXCEPTION);
  const com::ErrorInfo info = lastError();
  EXPECT_EQ(info.source, "CheckSigma1Sigma2Limits");
  EXPECT_EQ(info.description, "MORE THAN 250 MEASUREMENTS ARE PASSED");
  EXPECT_EQ(trace().back(), "MORE THAN 250 MEASUREMENTS ARE PASSED<BR>");
  EXPECT_EQ(point67_, -1);
}

TEST(PdReportQuickSort, ArraysComeOutAscendingWhateverTheirOrder) {
  std::mt19937 random(7);
  std::vector<std::vector<double>> inputs = {{5}, {}, {2, 1}, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}};
  inputs.push_back(std::vector<double>(40, 3.0));
  for (int n : {3, 17, 250}) {
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v) x = static_cast<double>(random() % 10);  // many equal values
    inputs.push_back(v);
    for (double& x : v) x = std::uniform_real_distribution<double>(-5, 5)(random);
    inputs.push_back(v);
  }
  for (const std::vector<double>& input : inputs) {
    VariantArray a = list(input);
    QuickSort(a);
    std::vector<double> expected = input, got;
    std::sort(expected.begin(), expected.end());
    for (int32_t i = 0; i < static_cast<int32_t>(input.size()); ++i) {
      Variant v;
      ASSERT_EQ(a.get({i}, &v), com::S_OK);
      got.push_back(v.r8());
    }
    EXPECT_EQ(got, expected);
  }
}

// The pivot is the midpoint rounded half to even: after one partition the pivot's value sits at the
// returned position with nothing greater before it and nothing smaller after it.
TEST(PdReportQuickSort, PartitionTakesTheMiddleElementAsPivot) {
  struct Case {
    std::vector<double> values;
    int32_t low, high;
    double pivot;
  };
  const Case cases[] = {{{10, 20}, 0, 1, 10},        // 0.5 rounds to 0
                        {{9, 10, 20}, 1, 2, 20},     // 1.5 rounds to 2
                        {{7, 1, 2, 8, 9}, 2, 3, 2},  // 2.5 rounds to 2
                        {{1, 2, 3, 0}, 0, 3, 3}};    // 1.5 rounds to 2
  for (const Case& c : cases) {
    std::vector<Variant> a(c.values.begin(), c.values.end());
    const int32_t p = Partition(a, c.low, c.high);
    EXPECT_EQ(a[static_cast<size_t>(p)].r8(), c.pivot);
    for (int32_t i = c.low; i < p; ++i) EXPECT_LE(a[static_cast<size_t>(i)].r8(), c.pivot);
    for (int32_t i = p + 1; i <= c.high; ++i) EXPECT_GE(a[static_cast<size_t>(i)].r8(), c.pivot);
  }
}

}  // namespace
