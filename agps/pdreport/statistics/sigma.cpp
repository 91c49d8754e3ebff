/*
 * Tests an ascending error series against two limits by looking at chosen positions in it. The
 * vector form checks the count, fetches the sigma-1 positions for it and tries them in turn until
 * a pair of values passes. The array form converts its elements and hands over to the vector form,
 * so count checks and trace lines live in one place. Nothing here sorts: the values must arrive in
 * ascending order.
 */
#include "statistics/sigma.h"

#include <initializer_list>

#include "report/support.h"

namespace pdreport {

namespace {

const std::vector<std::vector<int16_t>>& sigmaTable() {
  static const std::vector<std::vector<int16_t>> table = {
#include "statistics/sigmatable.inc"
  };
  return table;
}

}  // namespace

std::span<const int16_t> sigma1Positions(int n) {
  if (n < kSigmaMinValues || n > kSigmaMaxValues) return {};
  // Row 0 of the table belongs to 45 values, so 50 values read row 5.
  return sigmaTable()[static_cast<size_t>(n - kSigmaMinValues)];
}

bool checkSigma1Sigma2Limits(const std::vector<double>& values, double sigma1Limit, double sigma2Limit, double* error67,
                             double* error95, ClsTrace& trace, const std::function<int16_t()>& noErrorCount) {
  const int n = static_cast<int>(values.size());
  if (n < kSigmaMinValues) {
    trace.OutputLine("NOT ENOUGH VALUES FOR CALCULATION TO REQUIRED CONFIDENCE LEVEL: " +
                     std::to_string(noErrorCount()));
    return false;
  }
  if (n > kSigmaMaxValues) {
    trace.OutputLine("MORE THAN 250 MEASUREMENTS ARE PASSED");
    fail("CheckSigma1Sigma2Limits", "MORE THAN 250 MEASUREMENTS ARE PASSED");
  }
  const std::span<const int16_t> positions = sigma1Positions(n);
  trace.OutputLine("Sigma-1 Sigma-2 Test on " + std::to_string(n) + " values:");
  bool pass = false;
  for (size_t j = 0; j < positions.size() && !pass; ++j) {
    const int s1 = positions[j];
    // With 100 values, alternative 0 reads position 99, the largest error, and alternative 1 reads
    // position 98.
    const int s2 = n - 1 - static_cast<int>(j);
    const double v1 = values[static_cast<size_t>(s1)], v2 = values[static_cast<size_t>(s2)];
    trace.OutputLine("    Value(" + std::to_string(s1) + ") = " + fixed(v1, 4));
    trace.OutputLine("    Value(" + std::to_string(s2) + ") = " + fixed(v2, 4));
    trace.OutputLine("    Limits are: Sigma1 = " + general(sigma1Limit) + ",  Sigma2 = " + general(sigma2Limit));
    *error67 = v1;
    *error95 = v2;
    // Both limits are inclusive, and the two points written above stay those of the last pair
    // tried.
    pass = v1 <= sigma1Limit && v2 <= sigma2Limit;
  }
  trace.OutputLine(std::string("<B>Result is: ") + passText(pass) + "</b><BR>");
  return pass;
}

bool checkSigma1Sigma2Limits(const VariantArray* ordered, double sigma1Limit, double sigma2Limit, double* error67,
                             double* error95, ClsTrace& trace, const std::function<int16_t()>& noErrorCount) {
  const int32_t upper = upperBound(ordered, 1);
  const int32_t n = upper + 1;
  std::vector<double> values;
  // Beyond 250 values only the count matters.
  if (n >= kSigmaMinValues && n <= kSigmaMaxValues) {
    values.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i <= upper; ++i) values.push_back(toReal(element(*ordered, i)));
  } else {
    // The zeros only carry the count: the vector form returns or throws before it reads a value.
    values.resize(static_cast<size_t>(n < 0 ? 0 : n));
  }
  return checkSigma1Sigma2Limits(values, sigma1Limit, sigma2Limit, error67, error95, trace, noErrorCount);
}

}  // namespace pdreport
