/*
 * Turns byte ranges of the scenario files into bit strings and cuts numbers out of them by bit
 * position. Reads go through readAt, then bytesAsBits, and a BitConverter picks the fields.
 * ScenarioInfoReader and AlmanacFileReader take what they need in the constructor and let the file
 * go, while the acquisition and ephemeris readers keep their stream and seek for each record.
 * AcquisitionFileReader needs a successful open() before record(), and the header read there
 * supplies the satellite count that spaces the epochs.
 */
#include "scenarioreaders.h"

#include <cmath>

#include "platform/fs/paths.h"

namespace assistgen {

namespace {

// Up to count bytes at offset; fewer at the end of the file. A negative offset is a failed seek.
std::string readAt(std::istream& file, int64_t offset, size_t count, const char* what) {
  if (offset < 0)
    throw ScenarioReadError(std::string(what) + ": position " + std::to_string(offset) + " before the file");
  // An earlier read that met the end of the file leaves the stream's fail bit set, and a seek on
  // such a stream fails. Clearing it lets one stream go on serving records after a short read.
  file.clear();
  file.seekg(offset);
  std::string bytes(count, '\0');
  if (!file) return std::string();
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  // gcount() is what the last read really delivered, so the zero bytes put there beforehand never
  // pass for file content.
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

}  // namespace

// Plain concatenation: no separator is inserted, which is why the readers below begin their names
// with a backslash.
std::string scenarioFile(const std::string& folder, const std::string& name) {
  return platform::resolvePath(folder + name);
}

// The first character is the byte's top bit: 0xA1 gives "10100001". Byte n of the input therefore
// starts at character 8 n, the rule by which byte offsets become bit offsets.
std::string bytesAsBits(const char* bytes, size_t count) {
  std::string bits(count * 8, '0');
  for (size_t i = 0; i < count; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    for (int k = 0; k < 8; ++k)
      if (b & (0x80 >> k)) bits[i * 8 + static_cast<size_t>(k)] = '1';
  }
  return bits;
}

// When the file does not open, the members keep their defaults, and the count of -1 tells callers
// so. An opened but empty file gives a count of 0 instead.
ScenarioInfoReader::ScenarioInfoReader(const std::string& folder) {
  platform::FileReadStream file(scenarioFile(folder, "\\Example.acq"));
  if (!file.is_open()) return;
  const std::string bits = [&] {
    const std::string bytes = readAt(file, 0, kScenarioInfoBytes, "Example.acq");
    return bytesAsBits(bytes.data(), bytes.size());
  }();
  agps::BitConverter converter;
  // Bit positions count from the start of the file. The header at byte 18 starts at bit 144, so
  // the start time is at 144 + 12 = 156 and the count at 144 + 32 = 176.
  numSatellites_ = static_cast<int>(converter.BitsToInt(converter.MidBits(bits, 176, 6)));
  startTime_ = converter.BitsToInt(converter.MidBits(bits, 156, 20));
  // The count has 6 bits and can reach 63, so the second limit keeps the index inside the 12 ids.
  // Channel 2's id starts at bit 184 + 2 * 240 = 664.
  for (int i = 0; i < numSatellites_ && i < 12; ++i)
    ids_[static_cast<size_t>(i)] = static_cast<int>(converter.BitsToInt(converter.MidBits(bits, 184 + 240 * i, 6)));
}

// ids must have room for 12 values whatever the count is. The returned count can be -1 or above
// 12, so it is no bound for indexing the copy.
int ScenarioInfoReader::satelliteIds(int* ids) const {
  for (size_t i = 0; i < ids_.size(); ++i) ids[i] = ids_[i];
  return numSatellites_;
}

// The count read here replaces the one given to the constructor, and record() uses it to find
// every later position. After a failed open the constructor's count stays.
bool AcquisitionFileReader::open(const std::string& folder) {
  file_.open(scenarioFile(folder, "\\Example.acq"));
  if (!file_.is_open()) return false;
  const std::string bytes = readAt(file_, kAcqHeaderByte, 5, "Example.acq");
  const std::string header = bytesAsBits(bytes.data(), bytes.size());
  headerField_ = static_cast<uint16_t>(bits_.BitsToInt(bits_.MidBits(header, 0, 12)));
  startTime_ = bits_.BitsToInt(bits_.MidBits(header, 12, 20));
  numSatellites_ = static_cast<int>(bits_.BitsToInt(bits_.MidBits(header, 32, 6)));
  return true;
}

// An epoch takes N records plus the gap. With N = 8, epoch 2 and channel 3 the position is 23 + 2
// * 245 + 90 = 603. The product is formed in 64 bits because a large epoch would overflow an int.
// Epoch -1 gives a negative position for each channel below N, so readAt throws.
std::string AcquisitionFileReader::record(int channel, int epoch) {
  if (!file_.is_open()) throw ScenarioReadError("Example.acq is not open");
  const int64_t position =
      kAcqFirstEpochByte +
      static_cast<int64_t>(epoch) * (kAcqRecordBytes * int64_t{numSatellites_} + kAcqEpochGapBytes) +
      int64_t{kAcqRecordBytes} * channel;
  const std::string bytes = readAt(file_, position, kAcqRecordBytes, "Example.acq");
  return bytesAsBits(bytes.data(), bytes.size());
}

// Padding on the right keeps the bits that were read at their weight: "101" left of a 5-bit field
// becomes "10100", 20 rather than 5. It also keeps the sign bit of a signed field in front.
std::string fieldBits(const std::string& record, const AcqField& field) {
  std::string bits = agps::BitConverter().MidBits(record, field.start, field.width);
  bits.resize(static_cast<size_t>(field.width), '0');
  return bits;
}

double AcquisitionFileReader::field(const std::string& record, int start, int width, bool isSigned) const {
  const std::string f = fieldBits(record, {start, width});
  return isSigned ? static_cast<double>(bits_.SignedBitsToInt(f)) : static_cast<double>(bits_.BitsToInt(f));
}

namespace {
// The whole second of a time into the scenario; a time beyond any epoch fails like a bad seek.
int epochOf(double t) {
  // The negated comparison also catches NaN, which a plain >= test would let through to an
  // undefined cast. The limit is strict, so the result plus 1 still fits an int. The cast
  // truncates toward zero: -0.5 gives epoch 0.
  if (!(std::fabs(t) < 2147483647.0)) throw ScenarioReadError("time " + std::to_string(t) + " s outside the scenario");
  return static_cast<int>(t);
}
}  // namespace

// Linear between the record of t's own second and that of epoch1. Raw Dopplers of 400 and 404 at
// scale 2.5 are 1000 and 1010 Hz, so t = 10.25 gives 1002.5. On a whole second the second record
// has no weight but is still read.
double AcquisitionFileReader::interpolated(int channel, double t, int epoch1, int start, int width, bool isSigned,
                                           double scale) {
  const int b = epochOf(t);
  const double q0 = field(record(channel, b), start, width, isSigned) * scale;
  const double q1 = field(record(channel, epoch1), start, width, isSigned) * scale;
  return q0 + (q1 - q0) * (t - b);
}

double AcquisitionFileReader::codePhase(int channel, double t) {
  return interpolated(channel, t, epochOf(t) + 1, kAcqCodePhase.start, kAcqCodePhase.width, false, 1.0);
}

double AcquisitionFileReader::doppler(int channel, double t) {
  return interpolated(channel, t, epochOf(t) + 1, kAcqDoppler.start, kAcqDoppler.width, true, 2.5);
}

// The second epoch is t + 1 truncated, not the truncated t plus 1. The two agree from t = 0 on,
// apart from rounding, but for t between -1 and 0 both records are epoch 0 and the result is that
// record's rate.
double AcquisitionFileReader::dopplerRate(int channel, double t) {
  return interpolated(channel, t, epochOf(t + 1.0), kAcqDopplerRate.start, kAcqDopplerRate.width, true, 1.0 / 64.0);
}

// Five bits in steps of 11.25 give 0 to 348.75 degrees.
double AcquisitionFileReader::azimuth(int channel, double t) {
  return field(record(channel, epochOf(t)), kAcqAzimuth.start, kAcqAzimuth.width, false) * 11.25;
}

// Three bits in steps of 11.25 give 0 to 78.75 degrees.
double AcquisitionFileReader::elevation(int channel, double t) {
  return field(record(channel, epochOf(t)), kAcqElevation.start, kAcqElevation.width, false) * 11.25;
}

EphemerisFileReader::EphemerisFileReader(const std::string& folder) {
  file_.open(scenarioFile(folder, "\\Example.nav"));
  if (!file_.is_open()) return;
  const std::string bytes = readAt(file_, kNavHeaderByte, 5, "Example.nav");
  const std::string header = bytesAsBits(bytes.data(), bytes.size());
  agps::BitConverter converter;
  numSatellites_ = static_cast<int>(converter.BitsToInt(converter.MidBits(header, 32, 6)));
  startTime_ = converter.BitsToInt(converter.MidBits(header, 12, 20));
  // Set last, so failed() stays -1 on each earlier way out. A file that opens but ends before the
  // header still counts as opened, with 0 satellites.
  failed_ = 0;
}

// Record 2 starts at byte 782 + 2 * 59 = 900. The index is not compared with numSatellites(), so
// keeping it from 0 to N - 1 is up to the caller.
std::string EphemerisFileReader::record(int index) {
  if (!file_.is_open()) throw ScenarioReadError("Example.nav is not open");
  const std::string bytes =
      readAt(file_, kNavFirstEphemerisByte + int64_t{kNavEphemerisBytes} * index, kNavEphemerisBytes, "Example.nav");
  return bytesAsBits(bytes.data(), bytes.size());
}

// The whole block is copied once and the stream closes with the constructor. Column offsets count
// from the block's first bit, not from the start of the file.
AlmanacFileReader::AlmanacFileReader(const std::string& folder) {
  platform::FileReadStream file(scenarioFile(folder, "\\Example.nav"));
  if (!file.is_open()) return;
  const std::string bytes = readAt(file, kNavAlmanacByte, kNavAlmanacBytes, "Example.nav");
  block_ = bytesAsBits(bytes.data(), bytes.size());
  failed_ = 0;
}

// The square root of A for s = 2 is the 24 bits from 1704 + 2 * 24 = 1752. For the PRN column at s
// = 0 the start is -6, which MidBits raises to 0. Unlike fieldBits nothing is padded, so a
// truncated block gives a shorter or empty text.
std::string AlmanacFileReader::column(const Column& c, int s) const {
  return bits_.MidBits(block_, c.stride * s + c.offset, c.width);
}

std::string AlmanacFileReader::iono(int i) const { return bits_.MidBits(block_, kIonoStart + 8 * i, 8); }
std::string AlmanacFileReader::toa() const { return bits_.MidBits(block_, kToa, 8); }
std::string AlmanacFileReader::week() const { return bits_.MidBits(block_, kWeek, 8); }

}  // namespace assistgen
