#include "navbits.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>

#include "scenarioreaders.h"

namespace assistgen {

namespace {

std::mutex sinkMutex;
NavBitsSink& sinkSlot() {
  static NavBitsSink sink;
  return sink;
}

void say(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(sinkMutex);
  if (sinkSlot()) {
    sinkSlot()(text);
  } else {
    std::cout << text << std::flush;
  }
}

constexpr uint8_t kPreamble[8] = {1, 0, 0, 0, 1, 0, 1, 1};

}  // namespace

void setNavBitsSink(NavBitsSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  sinkSlot() = std::move(sink);
}

bool NavBitFile::open(const std::string& path) {
  file_.open(path);
  if (!file_.is_open()) return false;
  file_.seekg(0, std::ios::end);
  lengthBits_ = static_cast<int64_t>(file_.tellg()) * 8;
  byte_ = 0;
  bitOffset_ = 0;
  return true;
}

void NavBitFile::seek(int64_t bit) {
  if (bit < 0) throw ScenarioReadError("navigation bits: position " + std::to_string(bit) + " before the file");
  byte_ = bit / 8;
  bitOffset_ = static_cast<int>(bit % 8);
}

int NavBitFile::read(uint8_t* destination, int count) {
  if (!file_.is_open() || count <= 0) return 0;
  const size_t bytesWanted = static_cast<size_t>((bitOffset_ + count + 7) / 8);
  std::vector<char> bytes(bytesWanted);
  file_.clear();
  file_.seekg(byte_);
  if (!file_) return 0;
  file_.read(bytes.data(), static_cast<std::streamsize>(bytesWanted));
  const int64_t got = file_.gcount();
  int delivered = 0;
  for (int64_t bit = bitOffset_; bit < got * 8 && delivered < count; ++bit)
    destination[delivered++] = (static_cast<unsigned char>(bytes[static_cast<size_t>(bit / 8)]) >> (7 - bit % 8)) & 1;
  return delivered;
}

bool wordParityOk(const uint8_t* w, uint8_t d29, uint8_t d30, uint8_t* data) {
  uint8_t d[31];
  for (int k = 1; k <= 30; ++k) d[k] = d30 ? static_cast<uint8_t>(w[k - 1] ^ 1) : w[k - 1];
  if (data != nullptr)
    for (int k = 1; k <= 30; ++k) data[k - 1] = d[k];
  const int p =
      d29 ^ d[1] ^ d[2] ^ d[3] ^ d[5] ^ d[6] ^ d[10] ^ d[11] ^ d[12] ^ d[13] ^ d[14] ^ d[17] ^ d[18] ^ d[20] ^ d[23];
  return w[24] == p;
}

bool NavBitsChannel::findSubframe() {
  std::vector<uint8_t> bits(kSearchBits);
  file_.seek(0);
  const int got = file_.read(bits.data(), kSearchBits);
  // Positions whose parity bits before the TLM or whose HOW lie outside the bits read are not
  // candidates: nothing is read before bit 0 or beyond the search window.
  for (int i = 0; i + 8 <= got && i < 360; ++i) {
    bool preamble = true;
    for (int k = 0; k < 8 && preamble; ++k) preamble = bits[static_cast<size_t>(i + k)] == kPreamble[k];
    if (!preamble) continue;
    if (i < 2 || i + 60 > got) continue;
    const uint8_t* tlm = &bits[static_cast<size_t>(i)];
    if (!wordParityOk(tlm, tlm[-2], tlm[-1])) {
      say("PARITY FAILURE (not a problem during a preamble search)\n");
      continue;
    }
    const uint8_t* how = tlm + 30;
    uint8_t d[30];
    if (!wordParityOk(how, how[-2], how[-1], d)) continue;
    int tow = 0;
    for (int k = 0; k < 17; ++k) tow = tow * 2 + d[k];
    subframeStart_ = 6 * tow - 6;
    const int id = d[19] * 4 + d[20] * 2 + d[21];
    if (id >= 1 && id <= 5) {
      preamble_ = i;
      subframeOffset_ = 300 * id - 300;
      return true;
    }
  }
  return false;
}

bool NavBitsChannel::open(int satelliteId, const std::string& path) {
  if (!file_.open(path)) {
    say("Failed to open Nav Bits file <%s>\n", path.c_str());
    return false;
  }
  if (!findSubframe()) {
    say("Unable to find the start of a sub-frame\n");
    return false;
  }
  length_ = file_.length();
  satelliteId_ = satelliteId;
  say("First Frame Starts at %d\n", preamble_);
  return true;
}

void NavBitsChannel::window(double x, int count, int* referenceBit, uint8_t* destination) {
  if (!std::isfinite(x) || count <= 0) throw ScenarioReadError("navigation bits: no window at this time");
  int64_t b = static_cast<int64_t>((x - subframeStart_) * 50);
  int64_t c = preamble_ + b;
  if (c - count < 0) {
    b = count - preamble_;
    c = count;
    say("REDUCED VALIDITY bof: Shifting bit offset to %d\n", static_cast<int>(b));
  }
  // The window ends at bit c + count, which must lie inside the file (bits 0 to L - 1).
  if (c + count > length_ - 1) {
    c = length_ - 1 - count;
    // The bit at c lies c - a bits after the sub-frame start, as everywhere else.
    b = c - preamble_;
    say("REDUCED VALIDITY eof: Shifting bit offset to %d\n", static_cast<int>(c));
  }
  *referenceBit = static_cast<int>((b + subframeOffset_) % 1500);
  file_.seek(c - count + 1);
  if (file_.read(destination, 2 * count) != 2 * count)
    throw ScenarioReadError("navigation bits: the window of " + std::to_string(2 * count) +
                            " bits lies outside the file");
}

bool NavBitsChannelSet::open(int channel, int satelliteId, const std::string& path) {
  if (channel < 0 || channel > 11) {
    say("Channel Number [%d] - out of range!\n", channel);
    return false;
  }
  channels_[static_cast<size_t>(channel)] = NavBitsChannel();
  return channels_[static_cast<size_t>(channel)].open(satelliteId, path);
}

}  // namespace assistgen
