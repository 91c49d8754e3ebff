#pragma once
// In-place ascending sort of a list of automation values by their numeric comparison: the pivot is
// the middle element (the midpoint rounded half to even), the shorter side is sorted by recursion
// and the longer one by the loop, so the depth stays logarithmic.
#include <cstdint>
#include <vector>

#include "pdreport.h"

namespace pdreport {

// a < b by value: numbers numerically (an empty value counts as 0), texts as texts.
bool variantLess(const Variant& a, const Variant& b);

int32_t Partition(std::vector<Variant>& a, int32_t low, int32_t high);
void QuickSortRange(int32_t low, int32_t high, std::vector<Variant>& a);
void QuickSort(std::vector<Variant>& a);
// The whole array (one dimension, lower bound 0).
void QuickSort(VariantArray& a);

}  // namespace pdreport
