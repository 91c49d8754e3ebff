// The scenario's own values: TruthData (per channel and time the satellite id, Doppler, code phase,
// Doppler rate, azimuth and elevation of "\Example.acq"), ScenInfo (the start time and satellites)
// and RefLocation (where the simulated receiver is at a time, solved from the scenario's own
// measurements).
#include <memory>
#include <vector>

#include "generators.h"
#include "positionsolver.h"
#include "scenarioreaders.h"

namespace assistgen {

namespace {

// setTime does the file work: it reads the count and ids and opens the reader that the value
// getters then use at the stored time. A changed scenario path therefore shows only after the next
// setTime, and before the first one the value getters fail with 107.
class TruthData : public com::Object<ITruthData> {
 public:
  TruthData() : Object(module()) {}
  HRESULT setSCENARIO(const std::string& path) override {
    core_.setSCENARIO(path);
    return com::S_OK;
  }
  HRESULT setTime(double time) override;
  HRESULT getDoppler(int channel, double* data) override {
    return query(channel, data, &AcquisitionFileReader::doppler,
                 "ERROR - TruthData - access error for Doppler, check time, %f");
  }
  // The scenario files hold no range or acceleration records: these queries fail as a query
  // without data does.
  HRESULT getRange(int, double*) override {
    debugLog(formatText("ERROR - TruthData - access error for Range, check time, %f", time_));
    return core_.fail(107);
  }
  HRESULT getCodePhase(int channel, double* data) override {
    return query(channel, data, &AcquisitionFileReader::codePhase,
                 "ERROR - TruthData - access error for Code Phase, check time, %f");
  }
  HRESULT getAcceleration(int, double*) override {
    debugLog(formatText("ERROR - TruthData - access error for Acceleration, check time, %f", time_));
    return core_.fail(107);
  }
  HRESULT getAzimuth(int channel, double* data) override {
    return query(channel, data, &AcquisitionFileReader::azimuth,
                 "ERROR - TruthData - access error for Azimuth, check time, %f");
  }
  HRESULT getDopplerRate(int channel, double* data) override {
    return query(channel, data, &AcquisitionFileReader::dopplerRate,
                 "ERROR - TruthData - access error for Doppler Rate, check time, %f");
  }
  HRESULT getElevation(int channel, double* data) override {
    return query(channel, data, &AcquisitionFileReader::elevation,
                 "ERROR - TruthData - access error for Elevation, check time, %f");
  }
  // The range tested is that of the id array, not the satellite count, so a channel from N to 11
  // succeeds with id 0.
  HRESULT getSVid(int channel, int* svid) override {
    if (svid == nullptr) return com::E_POINTER;
    if (channel < 0 || channel > 11) return core_.fail(107);
    *svid = ids_[static_cast<size_t>(channel)];
    return com::S_OK;
  }
  // Gives 0 before the first setTime and -1 after one that could not open the acquisition file.
  HRESULT getNumSV(int* number) override {
    if (number == nullptr) return com::E_POINTER;
    *number = numSatellites_;
    return com::S_OK;
  }
  HRESULT getLastError(int* errcode) override { return core_.getLastError(errcode); }

 private:
  using Query = double (AcquisitionFileReader::*)(int, double);
  // Shared body of the value getters: q names the reader method to call and text is a format with
  // one %f for the time. *data is written only on success. A time before the scenario throws in
  // the reader and becomes 107, while a time past the last record succeeds with its missing fields
  // read as 0.
  HRESULT query(int channel, double* data, Query q, const char* text) {
    if (data == nullptr) return com::E_POINTER;
    try {
      // The channel must be below N because the reader computes positions without checking: with N
      // = 8, channel 8 would start in the gap after the epoch and run into the next one.
      if (!reader_ || !reader_->isOpen() || channel < 0 || channel >= numSatellites_)
        throw ScenarioReadError("no record for the channel");
      *data = ((*reader_).*q)(channel, time_);
      return com::S_OK;
    } catch (const std::exception&) {
      debugLog(formatText(text, time_));
      return core_.fail(107);
    }
  }

  GeneratorCore core_;
  // Seconds into the scenario, handed to the reader as they are, without subtracting the start
  // time.
  double time_ = 0.0;
  int numSatellites_ = 0;
  std::array<int, 12> ids_{};
  double startTime_ = 0.0;
  // Null until setTime succeeds in reading the scenario information, and again after a setTime
  // that fails.
  std::unique_ptr<AcquisitionFileReader> reader_;
};

HRESULT TruthData::setTime(double time) {
  // Dropped first, so that after a failure the queries fail too instead of answering from the
  // previous scenario.
  reader_.reset();
  try {
    const ScenarioInfoReader info(core_.scenario());
    numSatellites_ = info.numSatellites();
    ids_ = info.ids();
    startTime_ = info.startTime();
    if (numSatellites_ == -1) return core_.fail(105);
    reader_ = std::make_unique<AcquisitionFileReader>(numSatellites_);
    // A failed open is not reported here; query tests isOpen() and turns it into 107.
    reader_->open(core_.scenario());
    // Stored last: a failed call leaves the earlier time, which the getters' log lines then show.
    time_ = time;
    return com::S_OK;
  } catch (const std::exception&) {
    return core_.failGeneration(106, true);
  }
}

// Reads the file as soon as the path is set, so the getters need no further call. setSCENARIO
// returns S_OK even if the file does not open; the caller learns of it from a satellite count of
// -1.
class ScenInfo : public com::Object<IScenInfo> {
 public:
  ScenInfo() : Object(module()) {}
  HRESULT setSCENARIO(const std::string& path) override {
    const ScenarioInfoReader info(path);
    numSatellites_ = info.numSatellites();
    startTime_ = info.startTime();
    return com::S_OK;
  }
  HRESULT getStartTime(double* time) override {
    if (time == nullptr) return com::E_POINTER;
    *time = startTime_;
    return com::S_OK;
  }
  HRESULT getSatellites(int* sats) override {
    if (sats == nullptr) return com::E_POINTER;
    *sats = numSatellites_;
    return com::S_OK;
  }

 private:
  int numSatellites_ = 0;
  double startTime_ = 0.0;
};

// The location from setBS_LOC serves twice: as the solver's starting point and as the answer
// itself when there are too few satellites to solve.
class RefLocation : public com::Object<IRefLocation> {
 public:
  RefLocation() : Object(module()) {}
  HRESULT setSCENARIO(const std::string& path) override {
    core_.setSCENARIO(path);
    return com::S_OK;
  }
  HRESULT Generate(double time, double* lat, double* lon, double* alt) override;
  HRESULT setBS_LOC(double lat, double lon, double alt) override {
    lat_ = lat;
    lon_ = lon;
    alt_ = alt;
    return com::S_OK;
  }
  HRESULT getLastError(int* errcode) override { return core_.getLastError(errcode); }

 private:
  GeneratorCore core_;
  double lat_ = 0.0, lon_ = 0.0, alt_ = 0.0;
};

// Reads each satellite's code phase and Doppler at the given time and has PositionSolver turn them
// into a location. The outputs are written only when S_OK is returned. Exceptions end as 93, apart
// from the solver's own result codes.
HRESULT RefLocation::Generate(double time, double* lat, double* lon, double* alt) {
  if (lat == nullptr || lon == nullptr || alt == nullptr) return com::E_POINTER;
  try {
    const ScenarioInfoReader info(core_.scenario());
    const int n = info.numSatellites();
    // A fix has four unknowns, three coordinates and the receiver's clock, so it takes four
    // satellites. The -1 of a file that could not be opened also ends here, with the base station
    // location and S_OK.
    if (n < 4) {
      *lat = lat_;
      *lon = lon_;
      *alt = alt_;
      return com::S_OK;
    }
    std::vector<SatelliteRecord> records;
    {
      // The inner scope ends the reader, and with it its hold on the file, before the solver is
      // given the same scenario folder.
      AcquisitionFileReader reader(n);
      if (!reader.open(core_.scenario())) return core_.fail(91);
      // The reader counts from the scenario's start, while time is a GPS time. With a start at
      // 345600 s of the week, second 345610.5 becomes 10.5. A second or more before the start
      // throws in the reader.
      const double e = splitGpsTime(time).secondsOfWeek - info.startTime();
      for (int i = 0; i < n && i < 12; ++i) {
        SatelliteRecord r;
        r.codePhase = reader.codePhase(i, e);
        r.doppler = reader.doppler(i, e);
        r.satelliteId = info.ids()[static_cast<size_t>(i)];
        // The same two values for every satellite, so neither sets one measurement apart from
        // another.
        r.cno = 1.0;
        r.rmsError = 0.0;
        records.push_back(r);
      }
    }
    // The number of records, not n: the loop above stops at 12 even when the header names more.
    PositionSolver solver(core_.scenario(), static_cast<int>(records.size()), 0);
    solver.setInitialLocation(lat_, lon_, alt_);
    debugLog(
        formatText("Value of base station lication Latitude = %f \t Longitude = %f \t Height = %f ", lat_, lon_, alt_));
    // No base station measurements go in; the solver gets an empty list.
    std::vector<BaseStationRecord> none;
    const int result = solver.solve(time, records, none);
    // Each kind of solver failure keeps its own error code, and the outputs stay as the caller
    // left them.
    if (result == -2) return core_.fail(88);
    if (result == -1) return core_.fail(92);
    if (result != 0) return core_.fail(94);
    solver.getLocation(lat, lon, alt);
    return com::S_OK;
  } catch (const std::exception&) {
    return core_.failGeneration(93, true);
  }
}

}  // namespace

HRESULT createTruthData(const com::IID& iid, void** object) { return createObject<TruthData>(iid, object); }
HRESULT createScenInfo(const com::IID& iid, void** object) { return createObject<ScenInfo>(iid, object); }
HRESULT createRefLocation(const com::IID& iid, void** object) { return createObject<RefLocation>(iid, object); }

}  // namespace assistgen
