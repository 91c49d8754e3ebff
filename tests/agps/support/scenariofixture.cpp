#include "scenariofixture.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace agpsfixture {

namespace {

// WGS-84 and the GPS constants of the broadcast orbit.
constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257223563;
constexpr double kC = 299792458.0;
constexpr double kMu = 3.986005e14;
constexpr double kOmegaE = 7.2921151467e-5;
constexpr double kL1 = 1575420000.0;
// Semicircles as the receivers of these files convert them.
constexpr double kSemicircle = 3.1415926535898;
constexpr double kDeg = M_PI / 180.0;

double scale(int exponent) { return std::ldexp(1.0, exponent); }

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double norm(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Bits into a byte buffer, most significant first; a negative value as its two's complement.
void put(std::string& bytes, int64_t bit, int width, int64_t value) {
  for (int k = 0; k < width; ++k) {
    const int64_t b = bit + k;
    const bool one = (static_cast<uint64_t>(value) >> (width - 1 - k)) & 1u;
    auto& byte = reinterpret_cast<unsigned char&>(bytes[static_cast<size_t>(b / 8)]);
    const unsigned char mask = static_cast<unsigned char>(0x80u >> (b % 8));
    byte = one ? static_cast<unsigned char>(byte | mask) : static_cast<unsigned char>(byte & ~mask);
  }
}

// A small deterministic generator for the bits no reader looks at.
struct Lcg {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int bit() { return (next() >> 7) & 1; }
};

std::string randomBytes(size_t count, uint32_t seed) {
  Lcg g{seed};
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(g.next() & 0xFF);
  return bytes;
}

int64_t quantize(double value, int exponent) { return std::llround(value / scale(exponent)); }

// One 30-bit word: data bits d[0..23] and the previous word's last two bits; returns the
// transmitted bits with the six parity bits.
std::array<uint8_t, 30> encodeWord(const std::array<uint8_t, 24>& d, uint8_t p29, uint8_t p30) {
  static const std::array<std::vector<int>, 6> taps = {{
      {1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 17, 18, 20, 23},
      {2, 3, 4, 6, 7, 11, 12, 13, 14, 15, 18, 19, 21, 24},
      {1, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 19, 20, 22},
      {2, 4, 5, 6, 8, 9, 13, 14, 15, 16, 17, 20, 21, 23},
      {1, 3, 5, 6, 7, 9, 10, 14, 15, 16, 17, 18, 21, 22, 24},
      {3, 5, 6, 8, 9, 10, 11, 13, 15, 19, 22, 23, 24},
  }};
  static const uint8_t first[6] = {29, 30, 29, 30, 30, 29};
  std::array<uint8_t, 30> w{};
  for (int k = 0; k < 24; ++k) w[static_cast<size_t>(k)] = d[static_cast<size_t>(k)] ^ p30;
  for (int j = 0; j < 6; ++j) {
    uint8_t p = first[j] == 29 ? p29 : p30;
    for (int t : taps[static_cast<size_t>(j)]) p ^= d[static_cast<size_t>(t - 1)];
    w[static_cast<size_t>(24 + j)] = p;
  }
  return w;
}

// A word whose last two data bits are chosen so that its parity ends in 00.
std::array<uint8_t, 30> encodeWordEndingZero(std::array<uint8_t, 24> d, uint8_t p29, uint8_t p30) {
  for (int t = 0; t < 4; ++t) {
    d[22] = static_cast<uint8_t>(t >> 1);
    d[23] = static_cast<uint8_t>(t & 1);
    const auto w = encodeWord(d, p29, p30);
    if (w[28] == 0 && w[29] == 0) return w;
  }
  throw std::logic_error("no parity completion");
}

void append(std::vector<uint8_t>& bits, const std::array<uint8_t, 30>& w) {
  bits.insert(bits.end(), w.begin(), w.end());
}

// One 300-bit sub-frame starting at time t (seconds of the week) with id.
void appendSubframe(std::vector<uint8_t>& bits, int t, int id, Lcg& g) {
  auto last = [&](int back) -> uint8_t { return bits.size() >= 2 ? bits[bits.size() - static_cast<size_t>(back)] : 0; };
  std::array<uint8_t, 24> d{};
  const uint8_t preamble[8] = {1, 0, 0, 0, 1, 0, 1, 1};
  for (int k = 0; k < 8; ++k) d[static_cast<size_t>(k)] = preamble[k];
  for (int k = 8; k < 22; ++k) d[static_cast<size_t>(k)] = static_cast<uint8_t>(g.bit());
  d[22] = d[23] = 0;
  append(bits, encodeWord(d, last(2), last(1)));
  // The HOW counts the start of the next sub-frame in 6-s units.
  const int tow = ((t + 6) / 6) % 100800;
  for (int k = 0; k < 17; ++k) d[static_cast<size_t>(k)] = static_cast<uint8_t>((tow >> (16 - k)) & 1);
  d[17] = d[18] = 0;
  for (int k = 0; k < 3; ++k) d[static_cast<size_t>(19 + k)] = static_cast<uint8_t>((id >> (2 - k)) & 1);
  append(bits, encodeWordEndingZero(d, last(2), last(1)));
  for (int word = 3; word <= 10; ++word) {
    for (int k = 0; k < 24; ++k) d[static_cast<size_t>(k)] = static_cast<uint8_t>(g.bit());
    append(bits, word == 10 ? encodeWordEndingZero(d, last(2), last(1)) : encodeWord(d, last(2), last(1)));
  }
}

std::string decimal(double v) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
  return std::string(text, r.ptr);
}

}  // namespace

Vec3 geodeticToEcef(double latDeg, double lonDeg, double height) {
  const double e2 = kF * (2 - kF);
  const double lat = latDeg * kDeg, lon = lonDeg * kDeg;
  const double n = kA / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
  return {(n + height) * std::cos(lat) * std::cos(lon), (n + height) * std::cos(lat) * std::sin(lon),
          (n * (1 - e2) + height) * std::sin(lat)};
}

Vec3 enuDifference(const Vec3& from, const Vec3& to, double latDeg, double lonDeg) {
  const Vec3 d = sub(to, from);
  const double lat = latDeg * kDeg, lon = lonDeg * kDeg;
  return {-std::sin(lon) * d.x + std::cos(lon) * d.y,
          -std::sin(lat) * std::cos(lon) * d.x - std::sin(lat) * std::sin(lon) * d.y + std::cos(lat) * d.z,
          std::cos(lat) * std::cos(lon) * d.x + std::cos(lat) * std::sin(lon) * d.y + std::sin(lat) * d.z};
}

std::string folderText(const std::filesystem::path& folder) { return folder.string() + "\\"; }

ScenarioFixture::ScenarioFixture(ScenarioOptions options) : options_(std::move(options)) {
  receiver_ = geodeticToEcef(options_.latitude, options_.longitude, options_.height);
  // Where each satellite stands at the scenario start, seen from the receiver: azimuth, elevation.
  static const double look[12][2] = {{30, 75},  {80, 40},  {130, 55}, {175, 30}, {220, 65}, {265, 35},
                                     {310, 50}, {355, 60}, {20, 25},  {110, 20}, {200, 22}, {290, 28}};
  const int toe = options_.startTime / 16;
  const double lat = options_.latitude * kDeg, lon = options_.longitude * kDeg;
  for (size_t k = 0; k < options_.prns.size(); ++k) {
    const double az = look[k % 12][0] * kDeg, el = look[k % 12][1] * kDeg;
    // The look direction in ECEF.
    const double east = std::cos(el) * std::sin(az), north = std::cos(el) * std::cos(az), up = std::sin(el);
    const Vec3 u{-std::sin(lon) * east - std::sin(lat) * std::cos(lon) * north + std::cos(lat) * std::cos(lon) * up,
                 std::cos(lon) * east - std::sin(lat) * std::sin(lon) * north + std::cos(lat) * std::sin(lon) * up,
                 std::cos(lat) * north + std::sin(lat) * up};
    const double radius = 26560e3;
    const double ru = receiver_.x * u.x + receiver_.y * u.y + receiver_.z * u.z;
    const double t = -ru + std::sqrt(ru * ru - norm(receiver_) * norm(receiver_) + radius * radius);
    const Vec3 s{receiver_.x + t * u.x, receiver_.y + t * u.y, receiver_.z + t * u.z};
    // A near-circular orbit through that point at toe.
    const double satLat = std::asin(s.z / radius);
    const double inc =
        std::fabs(satLat) < 50 * kDeg ? 55 * kDeg : std::min(std::fabs(satLat) + 0.5 * kDeg, 89.9 * kDeg);
    const double argLat = std::asin(s.z / (radius * std::sin(inc)));
    const double node = std::atan2(s.y, s.x) - std::atan2(std::sin(argLat) * std::cos(inc), std::cos(argLat));
    const double e = 0.004 + 0.001 * static_cast<double>(k);
    const double perigee = 0.3 + 0.4 * static_cast<double>(k);
    const double v = argLat - perigee;
    const double ecc = std::atan2(std::sqrt(1 - e * e) * std::sin(v), e + std::cos(v));
    const double mean = ecc - e * std::sin(ecc);
    auto semicircles = [](double radians) {
      double sc = radians / kSemicircle;
      sc -= 2.0 * std::floor((sc + 1.0) / 2.0);
      return static_cast<int32_t>(quantize(sc, -31));
    };
    OrbitWords o{};
    o.crs = static_cast<int32_t>(quantize(40.0 + 3.0 * static_cast<double>(k), -5));
    o.deltaN = static_cast<int32_t>(quantize(4.5e-9 / kSemicircle, -43));
    o.m0 = semicircles(mean);
    o.cuc = static_cast<int32_t>(quantize(1.5e-6, -29));
    o.e = static_cast<uint32_t>(quantize(e, -33));
    o.cus = static_cast<int32_t>(quantize(-2.0e-6, -29));
    o.sqrtA = static_cast<uint32_t>(quantize(std::sqrt(radius), -19));
    o.toe = static_cast<uint32_t>(toe);
    o.cic = static_cast<int32_t>(quantize(9.0e-8, -29));
    o.omega0 = semicircles(node + kOmegaE * toe * 16.0);
    o.cis = static_cast<int32_t>(quantize(-5.0e-8, -29));
    o.i0 = semicircles(inc);
    o.crc = static_cast<int32_t>(quantize(210.0, -5));
    o.omega = semicircles(perigee);
    o.omegaDot = static_cast<int32_t>(quantize(-8.0e-9 / kSemicircle, -43));
    o.idot = static_cast<int32_t>(quantize(1.0e-10 / kSemicircle, -43));
    o.iode = 17 + static_cast<int32_t>(k);
    o.toc = toe;
    o.af2 = 0;
    o.af1 = -5 - static_cast<int32_t>(k);
    o.af0 = 1000 * (static_cast<int32_t>(k) - 3);
    orbits_.push_back(o);
  }
}

Vec3 ScenarioFixture::satellitePosition(int channel, double t) const {
  const OrbitWords& o = orbit(channel);
  const double a = std::pow(o.sqrtA * scale(-19), 2);
  const double e = o.e * scale(-33);
  const double toe = o.toe * 16.0;
  double tk = t - toe;
  if (tk > 302400) tk -= 604800;
  if (tk < -302400) tk += 604800;
  const double n = std::sqrt(kMu / (a * a * a)) + o.deltaN * scale(-43) * kSemicircle;
  const double mean = o.m0 * scale(-31) * kSemicircle + n * tk;
  // Kepler's equation by Newton's method.
  double ecc = mean;
  for (int i = 0; i < 30; ++i) {
    const double step = (ecc - e * std::sin(ecc) - mean) / (1 - e * std::cos(ecc));
    ecc -= step;
    if (std::fabs(step) < 1e-15) break;
  }
  const double v = std::atan2(std::sqrt(1 - e * e) * std::sin(ecc), std::cos(ecc) - e);
  const double phi = v + o.omega * scale(-31) * kSemicircle;
  const double u = phi + o.cus * scale(-29) * std::sin(2 * phi) + o.cuc * scale(-29) * std::cos(2 * phi);
  const double r =
      a * (1 - e * std::cos(ecc)) + o.crs * scale(-5) * std::sin(2 * phi) + o.crc * scale(-5) * std::cos(2 * phi);
  const double inc = o.i0 * scale(-31) * kSemicircle + o.cis * scale(-29) * std::sin(2 * phi) +
                     o.cic * scale(-29) * std::cos(2 * phi) + o.idot * scale(-43) * kSemicircle * tk;
  const double node =
      o.omega0 * scale(-31) * kSemicircle + (o.omegaDot * scale(-43) * kSemicircle - kOmegaE) * tk - kOmegaE * toe;
  // In the orbital plane, tilted by the inclination, turned by the node.
  const Vec3 plane{r * std::cos(u), r * std::sin(u), 0};
  const Vec3 tilted{plane.x, plane.y * std::cos(inc), plane.y * std::sin(inc)};
  return {tilted.x * std::cos(node) - tilted.y * std::sin(node), tilted.x * std::sin(node) + tilted.y * std::cos(node),
          tilted.z};
}

double ScenarioFixture::pseudorange(int channel, double t) const {
  double tau = 0.075;
  for (int i = 0; i < 10; ++i) tau = norm(sub(satellitePosition(channel, t - tau), receiver_)) / kC;
  return tau * kC;
}

double ScenarioFixture::codePhase(int channel, double t) const {
  const double ms = pseudorange(channel, t) / (kC / 1000.0);
  return (ms - std::floor(ms)) * 1023.0;
}

double ScenarioFixture::doppler(int channel, double t) const {
  const double rate = pseudorange(channel, t + 0.5) - pseudorange(channel, t - 0.5);
  return -rate * kL1 / kC;
}

double ScenarioFixture::dopplerRate(int channel, double t) const {
  return doppler(channel, t + 0.5) - doppler(channel, t - 0.5);
}

void ScenarioFixture::azimuthElevation(int channel, double t, double* azimuthDeg, double* elevationDeg) const {
  const double tau = pseudorange(channel, t) / kC;
  const Vec3 enu = enuDifference(receiver_, satellitePosition(channel, t - tau), options_.latitude, options_.longitude);
  double az = std::atan2(enu.x, enu.y) / kDeg;
  if (az < 0) az += 360;
  *azimuthDeg = az;
  *elevationDeg = std::asin(enu.z / norm(enu)) / kDeg;
}

AcqFields ScenarioFixture::acqFields(int epoch, int channel) const {
  const double t = options_.startTime + epoch;
  AcqFields f;
  f.prn = options_.prns[static_cast<size_t>(channel)];
  f.doppler = static_cast<int>(std::lround(doppler(channel, t) / 2.5));
  f.dopplerRate = static_cast<int>(std::clamp(std::lround(dopplerRate(channel, t) * 64), -63L, 63L));
  f.codePhase = static_cast<int>(std::floor(codePhase(channel, t)));
  const double ms = pseudorange(channel, t) / (kC / 1000.0);
  f.intCodePhase = static_cast<int>(std::floor(ms)) % 32;
  f.gpsBitNumber = (static_cast<int>(std::floor(ms)) / 20) % 4;
  double az, el;
  azimuthElevation(channel, t, &az, &el);
  f.azimuth = static_cast<int>(std::lround(az / 11.25)) % 32;
  f.elevation = std::clamp(static_cast<int>(std::floor(el / 11.25)), 0, 7);
  if (options_.editRecord) options_.editRecord(epoch, channel, f);
  return f;
}

std::vector<uint8_t> ScenarioFixture::navigationBits(int leading, int firstSubframeTime, int firstId, int seconds,
                                                     uint32_t seed) {
  if (leading < 0 || leading >= 300) throw std::invalid_argument("leading bits must be fewer than a sub-frame");
  for (uint32_t attempt = 0;; ++attempt) {
    Lcg g{seed * 7919u + attempt};
    std::vector<uint8_t> bits;
    auto idAt = [&](int index) {
      const int first = firstId != 0 ? firstId : (firstSubframeTime / 6) % 5 + 1;
      return ((first - 1 + index) % 5 + 5) % 5 + 1;
    };
    appendSubframe(bits, firstSubframeTime - 6, idAt(-1), g);
    const int subframes = (seconds * 50 + 299) / 300;
    for (int i = 0; i < subframes; ++i) appendSubframe(bits, firstSubframeTime + 6 * i, idAt(i), g);
    bits.erase(bits.begin(), bits.begin() + (300 - leading));
    // No preamble pattern may start before the first sub-frame's.
    bool clean = true;
    for (int i = 0; i < leading && clean; ++i) {
      static const uint8_t preamble[8] = {1, 0, 0, 0, 1, 0, 1, 1};
      bool match = true;
      for (int k = 0; k < 8 && match; ++k) match = bits[static_cast<size_t>(i + k)] == preamble[k];
      clean = !match;
    }
    if (clean) return bits;
  }
}

std::string ScenarioFixture::packBits(const std::vector<uint8_t>& bits) {
  std::string bytes((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i) put(bytes, static_cast<int64_t>(i), 1, bits[i]);
  return bytes;
}

void ScenarioFixture::write(const std::filesystem::path& folder) const {
  std::filesystem::create_directories(folder);
  const int n = numSatellites();
  auto save = [&](const std::string& name, const std::string& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
  };
  auto header = [&](std::string& bytes, int64_t byte) {
    put(bytes, byte * 8, 12, 0xABC);
    put(bytes, byte * 8 + 12, 20, options_.startTime);
    put(bytes, byte * 8 + 32, 6, n);
    put(bytes, byte * 8 + 38, 2, 0);
  };

  // Example.acq: records for epochs 0 to duration, so that every second inside can be interpolated.
  const int epochs = options_.duration + 1;
  std::string acq = randomBytes(23 + static_cast<size_t>(epochs) * (30 * static_cast<size_t>(n) + 5), 11);
  header(acq, 18);
  for (int e = 0; e < epochs; ++e)
    for (int c = 0; c < n; ++c) {
      const AcqFields f = acqFields(e, c);
      const int64_t bit = (23 + static_cast<int64_t>(e) * (30 * n + 5) + 30 * c) * 8;
      put(acq, bit + 0, 6, f.prn);
      put(acq, bit + 87, 12, f.doppler);
      put(acq, bit + 99, 7, f.dopplerRate);
      put(acq, bit + 109, 10, f.codePhase);
      put(acq, bit + 119, 5, f.intCodePhase);
      put(acq, bit + 124, 2, f.gpsBitNumber);
      put(acq, bit + 131, 5, f.azimuth);
      put(acq, bit + 136, 3, f.elevation);
    }
  save("Example.acq", acq);

  // Example.nav: the almanac block, the header and one ephemeris record a channel.
  std::string nav = randomBytes(782 + 59 * static_cast<size_t>(n), 23);
  const int64_t block = 18 * 8;
  for (int i = 0; i < 8; ++i) put(nav, block + 5504 + 8 * i, 8, 0x11 * (i + 1));
  put(nav, block + 5672, 8, 144);  // t_oa
  put(nav, block + 5680, 8, 77);   // week
  for (int s = 0; s < 32; ++s) {
    bool bad = false;
    for (int b : options_.badHealth) bad = bad || b == s;
    put(nav, block + 5816 + 3 * s, 3, bad ? 5 : 0);
  }
  header(nav, 777);
  for (int c = 0; c < n; ++c) {
    const OrbitWords& o = orbit(c);
    const int64_t bit = (782 + 59 * static_cast<int64_t>(c)) * 8;
    put(nav, bit + 0, 6, options_.prns[static_cast<size_t>(c)]);
    put(nav, bit + 40, 16, o.toc);
    put(nav, bit + 56, 8, o.af2);
    put(nav, bit + 64, 16, o.af1);
    put(nav, bit + 80, 22, o.af0);
    put(nav, bit + 102, 8, o.iode);
    put(nav, bit + 110, 16, o.crs);
    put(nav, bit + 126, 16, o.deltaN);
    put(nav, bit + 142, 32, o.m0);
    put(nav, bit + 174, 16, o.cuc);
    put(nav, bit + 190, 32, o.e);
    put(nav, bit + 222, 16, o.cus);
    put(nav, bit + 238, 32, o.sqrtA);
    put(nav, bit + 270, 16, o.toe);
    put(nav, bit + 286, 16, o.cic);
    put(nav, bit + 302, 32, o.omega0);
    put(nav, bit + 334, 16, o.cis);
    put(nav, bit + 350, 32, o.i0);
    put(nav, bit + 382, 16, o.crc);
    put(nav, bit + 398, 32, o.omega);
    put(nav, bit + 430, 24, o.omegaDot);
    put(nav, bit + 454, 14, o.idot);
  }
  save("Example.nav", nav);

  // Navigation bits from a sub-frame about a minute before the scenario start.
  const int firstSubframe = (options_.startTime - 60) / 6 * 6;
  for (int c = 0; c < n; ++c)
    save("NavBits" + std::to_string(c) + ".dat",
         packBits(navigationBits(
             static_cast<size_t>(c) < options_.navPreambleBits.size() ? options_.navPreambleBits[static_cast<size_t>(c)]
                                                                      : options_.navPreambleBit,
             firstSubframe, 0, options_.duration + 120, static_cast<uint32_t>(options_.prns[static_cast<size_t>(c)]))));

  if (options_.writeCorrections) {
    std::string text;
    for (int t = options_.startTime; t <= options_.startTime + options_.duration; ++t)
      for (int c = 0; c < n; ++c) {
        std::array<double, 4> v{0, 0, 0, 0};
        if (auto it = options_.corrections.find(c); it != options_.corrections.end()) v = it->second;
        text += std::to_string(t) + " " + std::to_string(c) + " " + decimal(v[0]) + " " + decimal(v[1]) + " " +
                decimal(v[2]) + " " + decimal(v[3]) + "\n";
      }
    save("Corrections.txt", text);
  }
}

}  // namespace agpsfixture
