#pragma once
// What the two location-response reports share: the run record, the set-up list filled from the
// simulator and the sector information, the report title and the horizontal position error.
#include <string>
#include <vector>

#include "report/reportframe.h"

namespace pdreport {

struct LocationRunEntry {
  double lat = 0, lon = 0, locUncertaintyA = 0, locUncertaintyP = 0, height = 0;
  int32_t t1 = 0, t2 = 0;
  int16_t n = 0;
  bool errorIndication = false;
  double latLongError = 0;  // metres
};

// The set-up list of the location-response classes: simulator rows first (their level minus
// 130), the sector rows behind them. Errors are ignored: a value that cannot be read stays 0.
void addSimulatorRows(std::vector<SetupEntry>& list, int16_t& gpsCount, VariantArray* info);
void addSectorRows(std::vector<SetupEntry>& list, int16_t gpsCount, VariantArray* info);

std::string locationReportTitle(const std::string& testName);

// The horizontal distance in metres between a reported and a true position (degrees, metres
// above the WGS-84 ellipsoid), in the local frame of the true position; height does not count.
double horizontalDistance(double lat, double lon, double height, double trueLat, double trueLong, double trueHeight);

}  // namespace pdreport
