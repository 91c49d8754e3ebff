#pragma once
// The report objects' failure (a source and a description, thrown inside an operation and turned
// into the thread's error information at the interface), value conversions that fail with the
// automation's standard texts, and the number texts of the trace and the report table.
#include <cstdint>
#include <string>
#include <vector>

#include "pdreport.h"

namespace pdreport {

struct Failure {
  std::string source;
  std::string description;
};

[[noreturn]] inline void fail(std::string source, std::string description) {
  throw Failure{std::move(source), std::move(description)};
}

// The standard text of a failed conversion or array access.
std::string standardText(HRESULT hr);
// Fails with the standard text unless hr succeeded.
void require(HRESULT hr);

std::string toText(const Variant& value);
double toReal(const Variant& value);
int16_t toShort(const Variant& value);  // nearest, ties to even; fails outside 16 bits
int32_t toLong(const Variant& value);
int16_t toShort(double value);
int32_t toLong(double value);

// Upper bound of a dimension (1 or 2); fails for a missing array or dimension.
int32_t upperBound(const VariantArray* array, uint32_t dim);
Variant element(const VariantArray& array, int32_t i);
Variant element(const VariantArray& array, int32_t row, int32_t column);

// A 16-bit sum; fails with "Overflow" outside the range.
int16_t add16(int16_t a, int32_t b);

// A number with that many decimals and at least one integer digit ("0.000" is fixed(v, 3)).
std::string fixed(double value, int decimals);
// The general number form: up to 15 significant digits, no trailing zeros.
std::string general(double value);

inline const char* passText(bool pass) { return pass ? "PASS" : "FAIL"; }

}  // namespace pdreport
