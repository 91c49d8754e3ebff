#pragma once
// The order-statistic test of an ascending error series against a sigma-1 and a sigma-2 limit.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pdreport.h"
#include "report/trace.h"

namespace pdreport {

constexpr int kSigmaMinValues = 45;
constexpr int kSigmaMaxValues = 250;

// The sigma-1 positions of the alternatives for n values (45..250), alternative 0 first; the
// sigma-2 position of alternative j is n - 1 - j. Empty outside 45..250.
std::span<const int16_t> sigma1Positions(int n);

// Tests the ordered values; writes its lines into the trace. Fewer than 45 values: the
// not-enough line with noErrorCount() and false, points untouched. More than 250: the line and a
// Failure from "CheckSigma1Sigma2Limits". Otherwise the points of the first passing alternative
// (or of the last one) and the verdict.
bool checkSigma1Sigma2Limits(const std::vector<double>& ordered, double sigma1Limit, double sigma2Limit,
                             double* error67, double* error95, ClsTrace& trace,
                             const std::function<int16_t()>& noErrorCount);

// The same over an automation array (one dimension, lower bound 0), as the interfaces take it.
bool checkSigma1Sigma2Limits(const VariantArray* ordered, double sigma1Limit, double sigma2Limit, double* error67,
                             double* error95, ClsTrace& trace, const std::function<int16_t()>& noErrorCount);

}  // namespace pdreport
