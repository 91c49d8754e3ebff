/*
 * Bounds-checked access to report rows with fields numbered from 1: reading outside the range
 * yields a default Variant, while writing goes to the last row and fails on a bad number or
 * without rows.
 */
#include "report/recordset.h"

#include <string>

#include "report/support.h"

namespace pdreport {

Variant Recordset::field(int row, int number) const {
  if (row < 0 || row >= rows() || number < 1 || number > kFields) return {};
  return rows_[row][number - 1];
}

void Recordset::update(int number, const Variant& value) {
  if (number < 1 || number > kFields)
    fail("", "Item cannot be found in the collection corresponding to the requested name or ordinal: Field" +
                 std::to_string(number));
  if (rows_.empty()) fail("", "Either BOF or EOF is True, or the current record has been deleted");
  rows_.back()[number - 1] = value;
}

}  // namespace pdreport
