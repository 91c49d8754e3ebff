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

// The members the protocol and the performance location-response reports share: the set-up list,
// the run insertion with its value count, the description, the verdict calls and the report.
template <class I>
class LocationReport : public ReportFrame<I> {
 public:
  HRESULT SetupGPSSimulatorInfo(VariantArray* GPSInfo) override {
    addSimulatorRows(this->setupEntries_, gpsCount_, GPSInfo);
    return com::S_OK;
  }
  HRESULT SetupSectorInfo(VariantArray* BSInfo) override {
    addSectorRows(this->setupEntries_, gpsCount_, BSInfo);
    return com::S_OK;
  }
  HRESULT InsertParametersForCompleteRun(double T1, double T2, int16_t N, double TimeofApp, VariantArray* values,
                                         VARIANT_BOOL* result) override {
    if (result == nullptr) return com::E_POINTER;
    return this->call([&] {
      bool counted = false;
      try {
        counted = upperBound(values, 1) == valuesPerRun_ - 1;
      } catch (const Failure&) {
      }
      if (!counted)
        fail("InsertParametersForCompleteRun",
             "Please pass " + std::to_string(valuesPerRun_) + " values for each mobile");
      try {
        insertRun(T1, T2, N, TimeofApp, *values);
      } catch (const Failure& f) {
        fail("InsertParametersForCompleteRun", caught(f));
      }
      *result = com::VARIANT_TRUE;
    });
  }
  HRESULT put_Description(const Variant& value) override {
    return this->call([&] { this->h_.testDescription = toText(value); });
  }
  HRESULT CheckPassOrFail(VARIANT_BOOL* result) override {
    if (result == nullptr) return com::E_POINTER;
    return this->call([&] { *result = checkPassOrFail() ? com::VARIANT_TRUE : com::VARIANT_FALSE; });
  }
  HRESULT CheckOtherValues() override {
    return this->call([&] { checkOtherValues(); });
  }
  HRESULT GenerateReport() override { return this->generateReport(I::iid, "ExportReport", nullptr); }

 protected:
  LocationReport(const ClassProfile& profile, int valuesPerRun)
      : ReportFrame<I>(profile), valuesPerRun_(valuesPerRun) {}

  virtual void insertRun(double t1, double t2, int16_t n, double timeOfApp, const VariantArray& values) = 0;
  virtual void checkOtherValues() = 0;
  virtual bool checkPassOrFail() = 0;

  // A new run with its times and the reported position (values 0 to 4).
  LocationRunEntry& newRun(double t1, double t2, int16_t n, const VariantArray& values) {
    LocationRunEntry& e = runs_.emplace_back();
    e.t1 = toLong(t1);
    e.t2 = toLong(t2);
    e.n = n;
    e.lat = toReal(element(values, 0));
    e.lon = toReal(element(values, 1));
    e.height = toReal(element(values, 2));
    e.locUncertaintyA = toReal(element(values, 3));
    e.locUncertaintyP = toReal(element(values, 4));
    return e;
  }
  // The true position (values 5 to 7).
  void readTruePosition(const VariantArray& values) {
    this->trueLatitude_ = toReal(element(values, 5));
    this->trueLongitude_ = toReal(element(values, 6));
    this->trueHeight_ = toReal(element(values, 7));
  }
  // Opens the run's parameter table with its reported and true position; the caller ends it.
  void traceRunParameters(const LocationRunEntry& e) {
    ClsTrace& t = *this->trace_;
    t.StartTable({"Parameter", "Value"});
    t.AddTableRow({"T1 ", e.t1});
    t.AddTableRow({"N ", e.n});
    t.AddTableRow({"T2 ", e.t2});
    t.AddTableRow({"LAT ", e.lat});
    t.AddTableRow({"LONG ", e.lon});
    t.AddTableRow({"HEIGHT ", e.height});
    t.AddTableRow({"LOC_UNCRTNTY_A ", e.locUncertaintyA});
    t.AddTableRow({"LOC_UNCRTNTY_P ", e.locUncertaintyP});
    t.AddTableRow({"TRUE LAT ", fixed(this->trueLatitude_, 3)});
    t.AddTableRow({"TRUE LONG ", fixed(this->trueLongitude_, 3)});
    t.AddTableRow({"TRUE HEIGHT ", fixed(this->trueHeight_, 1)});
  }

  std::vector<LocationRunEntry> runs_;
  int16_t gpsCount_ = 0;

 private:
  int valuesPerRun_;
};

}  // namespace pdreport
