// The acquisition assistance generator: per satellite of the scenario its PRN and, as the options
// select, Doppler, Doppler rate, code phase and azimuth/elevation at a GPS time.
#include "generators.h"
#include "scenarioreaders.h"

namespace assistgen {

// The DOPPLER_WIN and SV_CODE_PH_WIN fields are written with these values whatever window the
// setters were given: existing phones and scenario files expect them.
constexpr const char* kWrittenDopplerWindow = "100";
constexpr const char* kWrittenCodePhaseWindow = "00000";

namespace {

// Only the exact value 1 switches an option on in Generate; 0, 2 or -1 all leave its fields out.
// The int setters accept any value and take effect at the next Generate.
class Acquisition : public com::Object<IAcquisition> {
 public:
  Acquisition() : Object(module()) {}
  HRESULT setAZ_EL_INCL(int state) override { return store(azEl_, state); }
  HRESULT setCODE_PH_PAR_INCL(int state) override { return store(codePhase_, state); }
  HRESULT setDOPP_INCL(int state) override { return store(doppler_, state); }
  HRESULT setDOPPLER_WIN(float size) override {
    // The range is tested before the cast because converting a float outside the range of int is
    // undefined. Written as a negated conjunction, the test also turns away NaN, for which both
    // comparisons are false.
    if (!(size > -2147483648.0f && size < 2147483648.0f)) return core_.fail(104);
    // The cast drops the fraction, so 12.9 selects case 12, while 11.9 fails with 104 and leaves
    // the previous choice in place.
    switch (static_cast<int>(size)) {
      case 12:
        dopplerWindow_ = "100";
        break;
      case 25:
        dopplerWindow_ = "011";
        break;
      case 50:
        dopplerWindow_ = "010";
        break;
      case 100:
        dopplerWindow_ = "001";
        break;
      case 200:
        dopplerWindow_ = "000";
        break;
      default:
        return core_.fail(104);
    }
    return com::S_OK;
  }
  HRESULT getMsgSize(int part, int* num) override { return message_.getMsgSize(part, num); }
  HRESULT getMsgPart(int num, std::string* part) override { return message_.getMsgPart(num, part); }
  HRESULT Generate(double time) override;
  HRESULT setREFERENCE_PN(int chips) override { return store(referencePn_, chips); }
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
  HRESULT setADD_DOPP_INCL(int state) override { return store(addDoppler_, state); }
  HRESULT getLastError(int* errcode) override { return core_.getLastError(errcode); }
  HRESULT setCODE_PH_WIN(int window) override { return store(codePhaseWindow_, window); }

 private:
  static HRESULT store(int& member, int value) {
    member = value;
    return com::S_OK;
  }

  GeneratorCore core_;
  SinglePartMessage message_;
  int doppler_ = 0, addDoppler_ = 0, codePhase_ = 0, azEl_ = 0, referencePn_ = 0, codePhaseWindow_ = 18;
  std::string dopplerWindow_ = "100";
  double startTime_ = 0.0;
};

HRESULT Acquisition::Generate(double time) {
  // Emptied first, so that an early return with 102 or 88 leaves no message from a previous call.
  message_.clear();
  const ScenarioInfoReader info(core_.scenario());
  const int n = info.numSatellites();
  if (n == -1) return core_.fail(102);
  startTime_ = info.startTime();
  AcquisitionFileReader reader(n);
  if (!reader.open(core_.scenario())) return core_.fail(88);
  try {
    const agps::BitConverter& b = core_.bits();
    // Both terms are seconds of the week, so e counts from the scenario's start: second 1000.5
    // with a start of 400 gives e = 600.5 and epoch 600. Records are looked up by the whole epoch,
    // while Doppler, its rate and the code phase are asked for at e with its fraction.
    const double e = splitGpsTime(time).secondsOfWeek - startTime_;
    const int epoch = static_cast<int>(e);
    std::string flags;
    flags += doppler_ == 1 ? '1' : '0';
    // A dependent field is left out, not zeroed, when its parent option is off. These conditions
    // must match those in the satellite loop, or the announced and the written fields drift apart.
    if (doppler_ == 1) flags += addDoppler_ == 1 ? '1' : '0';
    flags += codePhase_ == 1 ? '1' : '0';
    if (codePhase_ == 1) flags += '0' + b.IntToBits(referencePn_, 9, false);
    flags += azEl_ == 1 ? '1' : '0';
    std::string sats;
    for (int i = 0; i < n; ++i) {
      const std::string r = reader.record(i, epoch);
      const int prn = static_cast<int>(b.BitsToInt(fieldBits(r, kAcqPrn)));
      sats += b.IntToBits(prn - 1, 6, false);
      if (doppler_ == 1) {
        // Scaled to steps of 2.5 and truncated toward zero: -1003 becomes -401.
        sats += b.IntToBits(static_cast<int32_t>(reader.doppler(i, e) * 0.4), 12, true);
        if (addDoppler_ == 1) {
          sats += b.IntToBits(static_cast<int32_t>(reader.dopplerRate(i, e) * 64), 7, true);
          sats += kWrittenDopplerWindow;
        }
      }
      if (codePhase_ == 1) {
        sats += b.IntToBits(static_cast<int32_t>(reader.codePhase(i, e)), 10, false);
        sats += fieldBits(r, kAcqIntCodePhase);
        sats += fieldBits(r, kAcqGpsBitNumber);
        sats += kWrittenCodePhaseWindow;
      }
      if (azEl_ == 1) {
        sats += fieldBits(r, kAcqAzimuth);
        sats += fieldBits(r, kAcqElevation);
      }
    }
    const double a = e + startTime_;
    // For a non-negative a this is the last multiple of 320 s not above it. With a = 1000 it is
    // 960, and the remaining 40 s times 0.78125 give 31. The remainder stays below 320, so the
    // field stays below 250 and fits its 8 bits.
    const double a320 = static_cast<int>(a * 0.003125) * 320.0;
    std::string body =
        b.IntToBits(n - 1, 4, false) + b.IntToBits(static_cast<int32_t>((a - a320) * 0.78125), 8, false) + flags + sats;
    b.PadToOctet(body);
    message_.set(std::move(body));
    return com::S_OK;
  } catch (const std::exception&) {
    message_.clear();
    // A code recorded earlier, such as 104 from setDOPPLER_WIN, is returned here in place of 103.
    return core_.failGeneration(103, true);
  }
}

}  // namespace

HRESULT createAcquisition(const com::IID& iid, void** object) { return createObject<Acquisition>(iid, object); }

}  // namespace assistgen
