#include "report/fieldmaps.h"

namespace pdreport {

namespace {

// The eight values of base station b lie in fields 8b - 7 to 8b.
std::vector<int> baseStationRow(int position) {
  std::vector<int> row;
  for (int b = 1; b <= 6; ++b) row.push_back(8 * (b - 1) + position);
  return row;
}

}  // namespace

const FieldMap& pilotPhasePerformanceMap() {
  static const FieldMap map = [] {
    FieldMap m;
    for (int p = 1; p <= 8; ++p) m.push_back(baseStationRow(p));
    m.push_back({190, 191, 192});  // sector pilot PN
    m.push_back({193, 194, 195});  // sector pilot Ec/Ior
    return m;
  }();
  return map;
}

const FieldMap& pilotPhaseProtocolMap() {
  static const FieldMap map = [] {
    FieldMap m;
    for (int p = 1; p <= 6; ++p) m.push_back(baseStationRow(p));
    m.push_back({190, 191, 192});
    m.push_back({193, 194, 195});
    return m;
  }();
  return map;
}

const FieldMap& pseudorangePerformanceMap() {
  static const FieldMap map = {{1, 13, 25, 37, 49, 61, 73, 85, 150, 162},            // 1001 SV PRN
                               {3, 15, 27, 39, 51, 63, 75, 87, 151, 163},            // 1002 simulated code phase
                               {4, 16, 28, 40, 52, 64, 76, 88, 152, 164},            // 1003 simulated Doppler
                               {5, 17, 29, 41, 53, 65, 77, 89, 153, 165},            // 1004 simulated C/No
                               {6, 18, 30, 42, 54, 66, 78, 90, 154, 166},            // 1005 measured code phase
                               {7, 19, 31, 43, 55, 67, 79, 91, 155, 167},            // 1006 measured Doppler
                               {8, 20, 32, 44, 56, 68, 80, 92, 156, 168},            // 1007 measured C/No
                               {97, 98, 99, 100, 101, 102, 103, 104, 157, 169},      // 1008 RMS error
                               {10, 22, 34, 46, 58, 70, 82, 94, 158, 170},           // 1009 relative code phase error
                               {9, 21, 33, 45, 57, 69, 81, 93, 159, 171},            // 1010 absolute code phase error
                               {11, 23, 35, 47, 59, 71, 83, 95, 160, 172},           // 1011 Doppler error
                               {12, 24, 36, 48, 60, 72, 84, 96, 161, 173},           // 1012 C/No error
                               {186, 187, 188, 189, 190, 191, 192, 193, 204, 205},   // 1013 simulator PRN
                               {194, 195, 196, 197, 198, 199, 200, 201, 206, 207}};  // 1014 simulator level
  return map;
}

const FieldMap& pseudorangeProtocolMap() {
  static const FieldMap map = {{1, 13, 25, 37, 49, 61, 73, 85, 150, 158},            // 1001 SV PRN
                               {3, 15, 27, 39, 51, 63, 75, 87, 151, 159},            // 1002 simulated code phase
                               {4, 16, 28, 40, 52, 64, 76, 88, 152, 160},            // 1003 simulated Doppler
                               {5, 17, 29, 41, 53, 65, 77, 89, 153, 161},            // 1004 simulated C/No
                               {6, 18, 30, 42, 54, 66, 78, 90, 154, 162},            // 1005 measured code phase
                               {7, 19, 31, 43, 55, 67, 79, 91, 155, 163},            // 1006 measured Doppler
                               {8, 20, 32, 44, 56, 68, 80, 92, 156, 164},            // 1007 measured C/No
                               {97, 98, 99, 100, 101, 102, 103, 104, 157, 165},      // 1008 RMS error
                               {186, 187, 188, 189, 190, 191, 192, 193, 204, 205},   // 1009 simulator PRN
                               {194, 195, 196, 197, 198, 199, 200, 201, 206, 207}};  // 1010 simulator level
  return map;
}

const FieldMap& locationRespPerformanceMap() {
  static const FieldMap map = {{186, 187, 188, 189, 190, 191, 192, 193},   // first value of a set-up row
                               {194, 195, 196, 197, 198, 199, 200, 201}};  // second value
  return map;
}

const FieldMap& locationRespProtocolMap() {
  static const FieldMap map = {{186, 187, 188, 189, 190, 191, 192, 193, 204, 205, 206},
                               {194, 195, 196, 197, 198, 199, 200, 201, 207, 208, 209}};
  return map;
}

int mapField(const FieldMap& map, int code, int entry) {
  const int row = code - 1001;
  if (row < 0 || row >= static_cast<int>(map.size())) return 0;
  if (entry < 1 || entry > static_cast<int>(map[row].size())) return 0;
  return map[row][entry - 1];
}

}  // namespace pdreport
