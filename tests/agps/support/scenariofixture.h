#pragma once
// A synthetic GPS scenario folder for the A-GPS tests: "Example.acq", "Example.nav",
// "NavBits<n>.dat" and "Corrections.txt" for a receiver that stands still, computed from an orbit
// model and a geometry of its own (broadcast orbits chosen so that every satellite is in view at the
// scenario start). The model also answers what the files were made from: exact pseudoranges and
// code phases, Dopplers and positions.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace agpsfixture {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// The fields of one "Example.acq" record as they are written.
struct AcqFields {
  int prn = 0;
  int doppler = 0;      // 2.5 Hz
  int dopplerRate = 0;  // 1/64 Hz/s
  int codePhase = 0;    // chips
  int intCodePhase = 0;
  int gpsBitNumber = 0;
  int azimuth = 0;    // 11.25 degrees
  int elevation = 0;  // 11.25 degrees
};

// One satellite's broadcast orbit as integers of the ephemeris record (the broadcast scale factors).
struct OrbitWords {
  int32_t crs, deltaN, m0, cuc;
  uint32_t e;
  int32_t cus;
  uint32_t sqrtA, toe;
  int32_t cic, omega0, cis, i0, crc, omega, omegaDot, idot;
  int32_t iode, toc, af2, af1, af0;
};

struct ScenarioOptions {
  std::vector<int> prns{14, 15, 17, 18, 21, 23, 29, 31};
  double latitude = 37.0, longitude = -122.0, height = 100.0;
  int startTime = 320320;  // seconds of the week
  int duration = 400;      // seconds of acquisition records
  // Almanac health: satellite indexes (PRN - 1) whose 3-bit field is not 000.
  std::vector<int> badHealth;
  // Navigation-bit files: the first preamble's bit in the file.
  int navPreambleBit = 40;
  // Per channel, in place of navPreambleBit where given.
  std::vector<int> navPreambleBits;
  // Per channel c1..c4 (m) written for every second; channels not named get zeros.
  std::map<int, std::array<double, 4>> corrections;
  bool writeCorrections = true;
  // Called for every record before it is written (epoch, channel, fields).
  std::function<void(int, int, AcqFields&)> editRecord;
};

class ScenarioFixture {
 public:
  explicit ScenarioFixture(ScenarioOptions options = {});

  // Writes the files into folder (created when missing).
  void write(const std::filesystem::path& folder) const;

  const ScenarioOptions& options() const { return options_; }
  int numSatellites() const { return static_cast<int>(options_.prns.size()); }
  Vec3 receiver() const { return receiver_; }
  const OrbitWords& orbit(int channel) const { return orbits_[static_cast<size_t>(channel)]; }

  // The model at t seconds of the week (receive time):
  Vec3 satellitePosition(int channel, double t) const;  // at transmit time t
  double pseudorange(int channel, double t) const;      // m, geometric range at transmission
  double codePhase(int channel, double t) const;        // chips of the last millisecond
  double doppler(int channel, double t) const;          // Hz
  double dopplerRate(int channel, double t) const;      // Hz/s
  void azimuthElevation(int channel, double t, double* azimuthDeg, double* elevationDeg) const;

  // The fields written for epoch e (t = start + e) and channel c.
  AcqFields acqFields(int epoch, int channel) const;

  // A navigation-bit stream: `leading` bits before the first preamble, then whole sub-frames from a
  // sub-frame starting at `firstSubframeTime` (seconds of the week, a multiple of 6) with sub-frame
  // id `firstId` (0: the id of the time), `seconds` of bits after it. Bits one a byte.
  static std::vector<uint8_t> navigationBits(int leading, int firstSubframeTime, int firstId, int seconds,
                                             uint32_t seed);
  static std::string packBits(const std::vector<uint8_t>& bits);

 private:
  ScenarioOptions options_;
  Vec3 receiver_;
  std::vector<OrbitWords> orbits_;
};

// The geodetic position (degrees, m) on WGS-84 as ECEF.
Vec3 geodeticToEcef(double latDeg, double lonDeg, double height);
// ECEF (m) to east, north, up at a geodetic position.
Vec3 enuDifference(const Vec3& from, const Vec3& to, double latDeg, double lonDeg);

// The folder text the generators are given: the folder with a trailing '\' so that names appended
// directly ("NavBits0.dat", "Corrections.txt") land inside it.
std::string folderText(const std::filesystem::path& folder);

}  // namespace agpsfixture
