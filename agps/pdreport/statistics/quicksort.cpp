/*
 * Sorts lists and automation arrays of variants in place, ascending by variantLess. The array form
 * copies its elements out, sorts the copy and puts it back. QuickSortRange splits with Partition,
 * which returns the pivot's final index, and goes on with the two sides without that index.
 */
#include "statistics/quicksort.h"

#include <cmath>
#include <utility>

#include "report/support.h"

namespace pdreport {

namespace {

bool isText(const Variant& v) { return v.baseType() == com::VT_BSTR; }

double numeric(const Variant& v) {
  Variant out;
  // A value that has no conversion to a real number ranks as 0.
  return com::SUCCEEDED(v.changeType(com::VT_R8, &out)) ? out.r8() : 0.0;
}

// low + (high - low) / 2 rounded to the nearest integer, halves to the even one.
int32_t middle(int32_t low, int32_t high) {
  const double exact = low + (high - low) / 2.0;
  const double down = std::floor(exact);
  if (exact - down != 0.5) return static_cast<int32_t>(std::lround(exact));
  const auto d = static_cast<int32_t>(down);
  // Positions 0..5 give 2.5 and so 2; positions 1..2 give 1.5 and so 2.
  return d % 2 == 0 ? d : d + 1;
}

}  // namespace

bool variantLess(const Variant& a, const Variant& b) {
  if (isText(a) && isText(b)) return a.text() < b.text();
  return numeric(a) < numeric(b);
}

int32_t Partition(std::vector<Variant>& a, int32_t low, int32_t high) {
  const int32_t mid = middle(low, high);
  Variant pivot = a[mid];
  // The pivot is held aside, so a[low] becomes a free slot that the lines after the loop fill from
  // a[j].
  a[mid] = a[low];
  int32_t i = low + 1, j = high;
  for (;;) {
    while (i < j && variantLess(a[i], pivot)) ++i;
    while (j >= i && variantLess(pivot, a[j])) --j;
    if (i >= j) break;
    std::swap(a[i], a[j]);
    ++i;
    --j;
  }
  a[low] = a[j];
  a[j] = std::move(pivot);
  return j;
}

void QuickSortRange(int32_t low, int32_t high, std::vector<Variant>& a) {
  while (low < high) {
    const int32_t p = Partition(a, low, high);
    if (p - low > high - p) {
      QuickSortRange(p + 1, high, a);
      high = p - 1;
    } else {
      QuickSortRange(low, p - 1, a);
      low = p + 1;
    }
  }
}

// An empty list gives high = -1, and the loop does not start.
void QuickSort(std::vector<Variant>& a) { QuickSortRange(0, static_cast<int32_t>(a.size()) - 1, a); }

void QuickSort(VariantArray& array) {
  const int32_t upper = upperBound(&array, 1);
  std::vector<Variant> values;
  values.reserve(static_cast<size_t>(upper + 1));
  for (int32_t i = 0; i <= upper; ++i) values.push_back(element(array, i));
  QuickSort(values);
  for (int32_t i = 0; i <= upper; ++i) require(array.put({i}, values[static_cast<size_t>(i)]));
}

}  // namespace pdreport
