#pragma once
#include <QString>
#include <utility>
#include <vector>

namespace controls {

// Quicksort of an array of row indexes with the middle element as pivot. The comparison need not
// be a strict ordering (the lists' comparisons mix number, date and text rules), so both scans
// stop at the ends of their range and the sort always ends. compare(a, b) < 0 puts a first.
template <typename Compare>
void boundedQuickSort(std::vector<int>& rows, int low, int high, Compare& compare) {
  if (low >= high) return;
  const int pivot = rows[low + (high - low) / 2];
  int up = low;
  int down = high;
  while (up <= down) {
    while (up < high && compare(rows[up], pivot) < 0) ++up;
    while (down > low && compare(rows[down], pivot) > 0) --down;
    if (up <= down) {
      if (up != down) std::swap(rows[up], rows[down]);
      ++up;
      --down;
    }
  }
  if (low < down) boundedQuickSort(rows, low, down, compare);
  if (up < high) boundedQuickSort(rows, up, high, compare);
}

template <typename Compare>
void boundedQuickSort(std::vector<int>& rows, Compare compare) {
  boundedQuickSort(rows, 0, static_cast<int>(rows.size()) - 1, compare);
}

// The leading decimal integer of a text as atoi reads it (leading blanks and a sign allowed, 0 when
// there is none), held to the int range.
int leadingInteger(const QString& text);

// The report list's comparison of two cell texts: whole hexadecimal numbers as unsigned 32-bit
// values, else whole decimal numbers (a single trailing '%' allowed), else dates and times, else
// the character codes. An empty text is none of the first three.
int compareReportTexts(const QString& a, const QString& b);

// The sortable list's comparison: a text of digits only (or empty) compares the leading integers,
// a text that is no DD/MM/YYYY date compares in the locale's string order, a date compares by year,
// month and day. Only the first text decides the rule.
int compareSortListTexts(const QString& a, const QString& b);

}  // namespace controls
