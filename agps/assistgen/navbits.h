#pragma once
// The navigation-bit files of a scenario's channels ("NavBits<n>.dat": the satellite's 50 bit/s
// navigation message as broadcast, 8 bits a byte, from an arbitrary bit of the stream) and the
// channel readers that find the first sub-frame and cut the window of bits around a time.
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bitstrings.h"
#include "platform/fs/readopen.h"

namespace assistgen {

// Where the channel readers' console lines go (standard output unless a sink is set; null restores).
using NavBitsSink = std::function<void(const std::string& line)>;
void setNavBitsSink(NavBitsSink sink);

// A file addressed by bit.
class NavBitFile {
 public:
  bool open(const std::string& path);
  bool isOpen() const { return file_.is_open(); }
  int64_t length() const { return lengthBits_; }
  // Throws ScenarioReadError for a negative position.
  void seek(int64_t bit);
  // Up to count bits from the position, one a byte (0 or 1); the number of bits delivered.
  int read(uint8_t* destination, int count);

 private:
  platform::FileReadStream file_;
  int64_t lengthBits_ = 0;
  int64_t byte_ = 0;
  int bitOffset_ = 0;
};

class NavBitsChannel {
 public:
  // Bits read for the sub-frame search.
  static constexpr int kSearchBits = 368;

  bool open(int satelliteId, const std::string& path);
  // The 2 x count bits around x (seconds of the week), the bit at x being the count-th, and its
  // position in the 1500-bit frame. Throws ScenarioReadError when the bits cannot be read (a
  // channel that was not opened, a file shorter than the window).
  void window(double x, int count, int* referenceBit, uint8_t* destination);

  int satelliteId() const { return satelliteId_; }
  int preambleBit() const { return preamble_; }
  int subframeOffset() const { return subframeOffset_; }
  int subframeStart() const { return subframeStart_; }

 private:
  bool findSubframe();

  NavBitFile file_;
  int satelliteId_ = -1;
  int preamble_ = -1;
  int subframeOffset_ = -1;
  int subframeStart_ = 0;
  int64_t length_ = 0;
};

class NavBitsChannelSet {
 public:
  bool open(int channel, int satelliteId, const std::string& path);
  NavBitsChannel& channel(int n) { return channels_.at(static_cast<size_t>(n)); }
  void setTotalParts(int parts) { totalParts_ = parts; }
  int totalParts() const { return totalParts_; }

 private:
  std::array<NavBitsChannel, 12> channels_;
  int totalParts_ = 0;
  agps::BitConverter bits_;
};

// The first-parity-bit check of a 30-bit word (one bit a byte) with the two bits before it; the
// word's data bits (inverted when D30* is 1) are written to data (30 entries) when given.
bool wordParityOk(const uint8_t* word, uint8_t d29, uint8_t d30, uint8_t* data = nullptr);

}  // namespace assistgen
