#pragma once
// The sigma-1/sigma-2 test series of the performance reports: per error kind the ascending list of
// the usable entries' errors (a forced error counts as just above the sigma-2 limit), the test,
// and the kind's 67 % and 95 % points in the report.
#include <functional>
#include <vector>

#include "pdreport.h"
#include "statistics/quicksort.h"

namespace pdreport {

// The errors of the entries without error indication, ascending; a list of one empty value (read
// as 0) when there is none, which the test then counts as too few values.
template <class Entry, class ErrorOf>
std::vector<double> orderedValues(const std::vector<Entry>& entries, double sigma2Limit, ErrorOf errorOf) {
  std::vector<Variant> list;
  list.reserve(entries.size());
  for (const Entry& e : entries) {
    if (e.errorIndication) continue;
    list.emplace_back(e.forcedError != 0 ? sigma2Limit + 1 : errorOf(e));
  }
  if (list.empty()) list.emplace_back();
  QuickSort(list);
  std::vector<double> values;
  values.reserve(list.size());
  for (const Variant& v : list) values.push_back(v.r8());
  return values;
}

// The usable entries, counted as a 16-bit number (the count stops at 32767).
template <class Entry>
int16_t countWithoutErrorIndication(const std::vector<Entry>& entries) {
  int16_t count = 0;
  for (const Entry& e : entries) {
    if (e.errorIndication) continue;
    if (count == INT16_MAX) break;
    ++count;
  }
  return count;
}

}  // namespace pdreport
