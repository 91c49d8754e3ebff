#pragma once
// Readers of a scenario folder's binary files: "\Example.acq" (per second and channel the
// satellite's Doppler, code phase, azimuth and elevation) and "\Example.nav" (the almanac block and
// one ephemeris record per satellite). Fields are bit fields, most significant bit first; every
// byte read becomes 8 characters of a bit string. A read past a file's end gives a short (or empty)
// bit string whose missing fields read as 0; a position before the start of a file throws
// ScenarioReadError.
#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bitstrings.h"
#include "platform/fs/readopen.h"

namespace assistgen {

class ScenarioReadError : public std::runtime_error {
 public:
  explicit ScenarioReadError(const std::string& what) : std::runtime_error(what) {}
};

// The scenario folder text followed by a file name as the generators write it, resolved on this
// machine (drive letters, '\', case-insensitive components).
std::string scenarioFile(const std::string& folder, const std::string& name);

// count bytes as 8 characters each.
std::string bytesAsBits(const char* bytes, size_t count);

// Layout of "\Example.acq".
constexpr int kAcqHeaderByte = 18;
constexpr int kAcqFirstEpochByte = 23;
constexpr int kAcqRecordBytes = 30;
constexpr int kAcqEpochGapBytes = 5;  // after the N records of an epoch
// Bytes of "\Example.acq" read for the scenario information: the header and every channel's PRN
// field of epoch 0 (channels 0 to 11).
constexpr int kScenarioInfoBytes = kAcqFirstEpochByte + 12 * kAcqRecordBytes;

// Layout of "\Example.nav".
constexpr int kNavAlmanacByte = 18;
constexpr int kNavAlmanacBytes = 759;
constexpr int kNavHeaderByte = 777;
constexpr int kNavFirstEphemerisByte = 782;
constexpr int kNavEphemerisBytes = 59;

// Number of satellites, their ids by channel and the scenario start time, read once from
// "\Example.acq".
class ScenarioInfoReader {
 public:
  explicit ScenarioInfoReader(const std::string& folder);
  // Copies the 12 ids (0 beyond N) and returns N.
  int satelliteIds(int* ids) const;
  const std::array<int, 12>& ids() const { return ids_; }
  // -1 when "\Example.acq" could not be opened.
  int numSatellites() const { return numSatellites_; }
  double startTime() const { return startTime_; }

 private:
  int numSatellites_ = -1;
  std::array<int, 12> ids_{};
  double startTime_ = 0.0;
};

// The records of "\Example.acq" and the values interpolated between them.
class AcquisitionFileReader {
 public:
  explicit AcquisitionFileReader(int numSatellites) : numSatellites_(numSatellites) {}
  // True when "\Example.acq" was opened; reads the header again.
  bool open(const std::string& folder);
  bool isOpen() const { return file_.is_open(); }
  int numSatellites() const { return numSatellites_; }
  double startTime() const { return startTime_; }

  // The 240-bit record of channel c in epoch e (shorter at the end of the file, empty beyond).
  std::string record(int channel, int epoch);

  // Values at t seconds into the scenario: code phase (chips) and Doppler (Hz) interpolated between
  // the whole seconds around t, Doppler rate (Hz/s) likewise, azimuth and elevation (degrees) of
  // the second t falls in.
  double codePhase(int channel, double t);
  double doppler(int channel, double t);
  double dopplerRate(int channel, double t);
  double azimuth(int channel, double t);
  double elevation(int channel, double t);

 private:
  double interpolated(int channel, double t, int epoch1, int start, int width, bool isSigned, double scale);
  double field(const std::string& record, int start, int width, bool isSigned) const;

  int numSatellites_;
  uint16_t headerField_ = 0;
  double startTime_ = 0.0;
  platform::FileReadStream file_;
  agps::BitConverter bits_;
};

// Record fields of "\Example.acq".
struct AcqField {
  int start, width;
};
constexpr AcqField kAcqPrn{0, 6};
constexpr AcqField kAcqDoppler{87, 12};     // two's complement, 2.5 Hz
constexpr AcqField kAcqDopplerRate{99, 7};  // two's complement, 1/64 Hz/s
constexpr AcqField kAcqCodePhase{109, 10};  // chips
constexpr AcqField kAcqIntCodePhase{119, 5};
constexpr AcqField kAcqGpsBitNumber{124, 2};
constexpr AcqField kAcqAzimuth{131, 5};    // 11.25 degrees
constexpr AcqField kAcqElevation{136, 3};  // 11.25 degrees

// A field of a record, its bits beyond the end of a short record read as '0'.
std::string fieldBits(const std::string& record, const AcqField& field);

// The ephemeris records of "\Example.nav"; the file stays open while the reader lives.
class EphemerisFileReader {
 public:
  explicit EphemerisFileReader(const std::string& folder);
  // 0 opened, -1 not.
  int failed() const { return failed_; }
  int numSatellites() const { return numSatellites_; }
  double startTime() const { return startTime_; }
  // The 472-bit record i (shorter at the end of the file).
  std::string record(int index);

 private:
  platform::FileReadStream file_;
  int failed_ = -1;
  int numSatellites_ = 0;
  double startTime_ = 0.0;
};

// The almanac block of "\Example.nav" and its quantities by satellite index s. The strides and the
// PRN column's start are those the existing scenario files and phones use: OMEGA DOT, a_f0 and a_f1
// are addressed with strides (6 and 11 bits) narrower than their widths, and the PRN column starts
// at bit 6 s - 6 (read from bit 0 for s = 0).
class AlmanacFileReader {
 public:
  struct Column {
    int stride, offset, width;
  };
  static constexpr Column kPrn{6, -6, 5};
  static constexpr Column kEccentricity{16, 176, 16};
  static constexpr Column kDeltaI{16, 688, 16};
  static constexpr Column kOmegaDot{6, 1210, 16};
  static constexpr Column kSqrtA{24, 1704, 24};
  static constexpr Column kOmega0{24, 2472, 24};
  static constexpr Column kOmega{24, 3240, 24};
  static constexpr Column kM0{24, 4008, 24};
  static constexpr Column kAf0{11, 4789, 24};
  static constexpr Column kAf1{11, 5141, 24};
  static constexpr Column kHealth{3, 5816, 3};
  static constexpr int kIonoStart = 5504;  // alpha0..alpha3, beta0..beta3, 8 bits each
  static constexpr int kToa = 5672;
  static constexpr int kWeek = 5680;

  explicit AlmanacFileReader(const std::string& folder);
  int failed() const { return failed_; }
  const std::string& block() const { return block_; }

  std::string column(const Column& c, int s) const;
  std::string prn(int s) const { return column(kPrn, s); }
  std::string eccentricity(int s) const { return column(kEccentricity, s); }
  std::string deltaI(int s) const { return column(kDeltaI, s); }
  std::string omegaDot(int s) const { return column(kOmegaDot, s); }
  std::string sqrtA(int s) const { return column(kSqrtA, s); }
  std::string omega0(int s) const { return column(kOmega0, s); }
  std::string omega(int s) const { return column(kOmega, s); }
  std::string m0(int s) const { return column(kM0, s); }
  std::string af0(int s) const { return column(kAf0, s); }
  std::string af1(int s) const { return column(kAf1, s); }
  std::string health(int s) const { return column(kHealth, s); }
  // i = 0..7: alpha0..alpha3, beta0..beta3.
  std::string iono(int i) const;
  std::string toa() const;
  std::string week() const;

 private:
  std::string block_;
  int failed_ = -1;
  agps::BitConverter bits_;
};

}  // namespace assistgen
