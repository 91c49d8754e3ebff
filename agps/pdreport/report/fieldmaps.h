#pragma once
// The report field maps: for a reference code 1000 + r and an entry (base station, sector or
// satellite, from 1) the report field that holds that value. Constant tables, one per class.
#include <vector>

namespace pdreport {

using FieldMap = std::vector<std::vector<int>>;  // row r - 1 belongs to code 1000 + r

const FieldMap& pilotPhasePerformanceMap();
const FieldMap& pilotPhaseProtocolMap();
const FieldMap& pseudorangePerformanceMap();
const FieldMap& pseudorangeProtocolMap();
const FieldMap& locationRespPerformanceMap();
const FieldMap& locationRespProtocolMap();

// The field of (code, entry); 0 when the map has no row for the code or the entry lies past the
// end of the row.
int mapField(const FieldMap& map, int code, int entry);

}  // namespace pdreport
