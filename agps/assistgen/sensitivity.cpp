// The sensitivity assistance generator: per satellite the navigation-message bits around a time,
// split into parts so that the first fits the room left in the PDDM being filled and each further
// part fits an empty PDDM.
#include <memory>
#include <vector>

#include "generators.h"
#include "navbits.h"
#include "scenarioreaders.h"

namespace assistgen {

namespace {

// Header bits of a part, and the records a full part takes: 1547 = 1600 - 24 - 29.
constexpr int kSensitivityHeaderBits = 29;
constexpr int kSensitivityFullPartBits = 1547;

// Generate builds all parts at once and the message getters then serve them from parts_. A new
// DR_SIZE is only stored, so it shows in the parts after the next Generate.
class Sensitivity : public com::Object<ISensitivity> {
 public:
  Sensitivity() : Object(module()) {}
  HRESULT Generate(double time) override;
  HRESULT getMsgPart(int num, std::string* part) override { return parts_.getMsgPart(core_, num, part); }
  HRESULT getMsgSize(int part, int* num) override { return parts_.getMsgSize(core_, part, num); }
  HRESULT getNumParts(int* num) override { return parts_.getNumParts(num); }
  HRESULT setSCENARIO(const std::string& path) override {
    core_.setSCENARIO(path);
    return com::S_OK;
  }
  HRESULT setSTACK_REV(int pRev) override {
    core_.setSTACK_REV(pRev);
    return com::S_OK;
  }
  HRESULT continuePDDM(int remain) override {
    core_.continuePDDM(remain);
    return com::S_OK;
  }
  HRESULT setDR_SIZE(int drSize) override {
    drSize_ = drSize;
    return com::S_OK;
  }
  HRESULT getLastError(int* errocode) override { return core_.getLastError(errocode); }

 private:
  std::string buildPart(double w, int first, int last, int p, int total, const std::array<int, 12>& ids);

  GeneratorCore core_;
  MultiPartMessage parts_{{100, 100, 101}};
  // The largest value the header's 8-bit field can carry; a larger one makes IntToBits throw, and
  // Generate then fails with 98. At 255 a record takes 520 bits.
  int drSize_ = 255;
  double startTime_ = 0.0;
  std::unique_ptr<NavBitsChannelSet> channels_ = std::make_unique<NavBitsChannelSet>();
};

// Builds one part for channels first to last: 29 header bits, then per channel 2 * drSize_ message
// bits, four zeros and a 6-bit id. Counts go out less one, so the 3-bit field allows at most 8
// parts. The result is never empty, which lets Generate use an empty string for a part without
// channels.
std::string Sensitivity::buildPart(double w, int first, int last, int p, int total, const std::array<int, 12>& ids) {
  const agps::BitConverter& b = core_.bits();
  // Must come before the buffer is sized, since a negative size would turn into a huge unsigned
  // one. Generate's own test on the record size lets -4 to 0 through to here.
  if (drSize_ <= 0) throw agps::BitConversionError("DR_SIZE " + std::to_string(drSize_));
  std::vector<uint8_t> window(static_cast<size_t>(2 * drSize_));
  std::string part;
  for (int c = first; c <= last; ++c) {
    // ids has 12 places, so a scenario with more satellites fails once a part reaches channel 12.
    if (c < 0 || c > 11) throw ScenarioReadError("channel " + std::to_string(c) + " out of range");
    int reference = 0;
    channels_->channel(c).window(w, drSize_, &reference, window.data());
    // The header's reference is that of the part's first channel; those of the later channels are
    // not sent.
    if (c == first) {
      part = b.IntToBits(reference, 11, false) + b.IntToBits(last - first, 4, false) + b.IntToBits(drSize_, 8, false) +
             b.IntToBits(p, 3, false) + b.IntToBits(total - 1, 3, false);
    }
    part += b.BytesToBits(window.data(), 2 * drSize_);
    part += "0000";
    part += b.IntToBits(ids[static_cast<size_t>(c)] - 1, 6, false);
  }
  // Two records of 520 bits and the header make 1069 bits, padded to 1072.
  b.PadToOctet(part);
  return part;
}

HRESULT Sensitivity::Generate(double time) {
  // Bits of one record: the message bits plus 4 zeros and 6 id bits.
  const int r = 2 * drSize_ + 10;
  const ScenarioInfoReader info(core_.scenario());
  const int n = info.numSatellites();
  if (n == -1) {
    parts_.release();
    return core_.fail(95);
  }
  startTime_ = info.startTime();
  const double w = splitGpsTime(time).secondsOfWeek;
  for (int i = 0; i < n; ++i)
    channels_->open(i, info.ids()[static_cast<size_t>(std::min(i, 11))],
                    scenarioFile(core_.scenario(), "NavBits" + std::to_string(i) + ".dat"));

  // Declared outside the try because the handler sizes its list with it; it is still 0 if the
  // failure comes before the parts are counted.
  int total = 0;
  try {
    if (r <= 0) throw agps::BitConversionError("DR_SIZE " + std::to_string(drSize_));
    // Records in the first part from the room left; records in a full part.
    int s = r + kSensitivityHeaderBits;
    // Moves the size to the last bit of its octet, so that the strict comparison below accounts
    // for padding. At 520 bits a record, 549 becomes 551, which passes from a room of 552 on. A
    // room of 1100 takes 551 and 1071 but not 1591, so m = 2.
    s = s + 7 - s % 8;
    int m = 0;
    while (s < core_.room()) {
      s += r;
      ++m;
    }
    const int g = kSensitivityFullPartBits / r;
    // Not even one record fits the room left, so the first part is sized for an empty PDDM like
    // the others.
    if (m == 0) m = g;
    // Has to precede the counting loop, which would not end with a step of 0.
    if (g <= 0) throw agps::BitConversionError("a record of " + std::to_string(r) + " bits fits no part");
    total = 1;
    // With n = 8, m = 1 and g = 2, h runs through 1, 3, 5 and 7, giving 5 parts of 1, 2, 2, 2 and
    // 1 records.
    for (int h = m; n > h; h += g) ++total;
    channels_->setTotalParts(total);
    parts_.set(std::vector<std::string>(static_cast<size_t>(total)));
    // Finished parts collect here and reach parts_ together, after the last one has succeeded.
    std::vector<std::string> built;
    // With no satellites last is -1, the single part comes out empty and the call fails with 97.
    int first = 0, last = std::min(m, n) - 1;
    for (int p = 0; p < total; ++p) {
      std::string part = last >= first ? buildPart(w, first, last, p, total, info.ids()) : std::string();
      if (part.empty()) {
        debugLog(formatText("Error - Sensitivity - Failed on message %d of %d, check time %f", p, total, time));
        parts_.release();
        return core_.fail(97);
      }
      built.push_back(std::move(part));
      first = last + 1;
      last += g;
      if (last >= n) last = n - 1;
    }
    parts_.set(std::move(built));
    return com::S_OK;
  } catch (const std::exception&) {
    parts_.set(std::vector<std::string>(static_cast<size_t>(total)));
    parts_.release();
    return core_.failGeneration(98, true);
  }
}

}  // namespace

HRESULT createSensitivity(const com::IID& iid, void** object) { return createObject<Sensitivity>(iid, object); }

}  // namespace assistgen
