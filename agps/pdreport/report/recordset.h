#pragma once
// The report table of one report object: Field1..Field250 per row, each a Variant that keeps
// whatever was written. Writers only write into the current row (the one added last).
#include <array>
#include <vector>

#include "pdreport.h"

namespace pdreport {

class Recordset final : public ReportTable {
 public:
  int rows() const override { return static_cast<int>(rows_.size()); }
  Variant field(int row, int number) const override;
  void addNew() { rows_.emplace_back(); }
  // Writes a field of the current row; fails (Failure without source) for a field outside 1..250
  // or when no row exists yet.
  void update(int number, const Variant& value);

 private:
  std::vector<std::array<Variant, kFields>> rows_;
};

}  // namespace pdreport
