// The T790's LTE uplink analyser routines: ACLR, carrier leakage, in-band emission, rectangular-filter
// mean power and spectrum flatness, each through fddmeter (FDD cell) or tddmeter (TDD cell). One
// measurement frame (create, enable, settings, ACLR configuration, start, bounded poll, results set,
// abort, delete) serves all of them, over a meter type that holds the library's calls and handles.
#include "Analyser.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "platform/text/numtext.h"

namespace t790 {

namespace {

log4cxx::LoggerPtr analyserLog() { return support::menueLogger(); }

// fddmeter: measurement objects and results sets are FddObjectRecord handles.
struct FddMeter {
  using Handle = FddObjectRecord*;
  // Put in front of the function name in checks and log lines, so shared code still names the
  // library call that was made.
  static constexpr const char* kPrefix = "fddmeter_";
  static int create(int kind, Handle* h) { return fddmeter_CreateObject(kind, h); }
  static int enable(Handle h, int number) { return fddmeter_Measurement_Enabled_Set(h, number, -1); }
  static int start(Handle h) { return fddmeter_Measurement_Start(h); }
  static int abort(Handle h) { return fddmeter_Measurement_Abort(h); }
  static int remove(Handle h) { return fddmeter_DeleteObject(h); }
  static int available(Handle h, int32_t* flag) { return fddmeter_Measurement_ResultsAvailable_Get(h, flag); }
  static int resultsSet(Handle h, Handle* r) { return fddmeter_ResultsSet_Get(h, r); }
  static int refLevel(Handle h, float v) { return fddmeter_RefLevel_Set(h, v); }
  static int cell(Handle h, int v) { return fddmeter_CellID_Set(h, v); }
  static int frequency(Handle h, double v) { return fddmeter_UplinkFrequency_Set(h, v); }
  // The two libraries name this setter differently, so the name used for the check travels with
  // the type instead of standing as a literal in Frame::apply.
  static constexpr const char* kFrequency = "UplinkFrequency_Set";
  static int cyclicPrefix(Handle h, int v) { return fddmeter_CyclicPrefix_Set(h, v); }
  static int bandwidth(Handle h, int v) { return fddmeter_Bandwidth_Set(h, v); }
  static int captureTime(Handle h, double v) { return fddmeter_MinCaptureTime_Set(h, v); }
  static int runMode(Handle h, int v) { return fddmeter_Measurement_RunMode_Set(h, v); }
  static int slots(Handle h, int v) { return fddmeter_NumberOfSlots_Set(h, v); }
  static int flatnessMode(Handle h, int v) { return fddmeter_SpectrumFlatness_Mode_Set(h, v); }
  static int operatingBand(Handle h, int v) { return fddmeter_OperatingBand_Set(h, v); }
  static int analysisMode(Handle h, int v) { return fddmeter_AnalysisMode_Set(h, v); }
  // FDD has no uplink/downlink configuration or special subframe. These two return 0, the success
  // code, so that Frame::apply compiles for both meter types. No FDD row lists the two settings,
  // so they are not reached at run time.
  static int ulDl(Handle, int) { return 0; }
  static int specialSubframe(Handle, int) { return 0; }
  // The library takes a length per array. The three arrays here share the one n, so bandwidths,
  // offsets and alphas must all hold at least n elements.
  static int aclrSet(Handle h, double* b, double* o, float* a, int n) {
    return fddmeter_AclrConfig_Set(h, b, n, o, n, a, n);
  }
  static int aclrGet(Handle h, double* b, double* o, float* a, int n) {
    return fddmeter_AclrConfig_Get(h, b, n, o, n, a, n);
  }
  // Asks the measurement object for its configured channels, whereas aclrLength asks a results set
  // how many values it holds. rectangularFilter uses both, on different handles.
  static int aclrChannels(Handle h, int32_t* n) { return fddmeter_AclrNumberOfChannels_Get(h, n); }
  static int aclrLength(Handle h, int32_t* n) { return fddmeter_Aclr_GetLength(h, n); }
  static int aclr(Handle h, float* v, int n) { return fddmeter_Aclr_Get(h, v, n); }
  static int iqOffset(Handle h, float* v) { return fddmeter_IQOriginOffset_Get(h, v); }
  static int rbTraceLength(Handle h, int32_t* n) { return fddmeter_PowerVsResourceBlock_GetTraceLength(h, n); }
  static int rbTrace(Handle h, double* x, double* y, int n) {
    return fddmeter_PowerVsResourceBlock_GetTrace(h, x, y, n);
  }
  // The second argument is fixed at 0 here and in flatness, so the length and the trace are read
  // with the same selector. Change both together.
  static int flatnessLength(Handle h, int32_t* n) { return fddmeter_SpectrumFlatness_GetTraceLength(h, 0, n); }
  static int flatness(Handle h, double* x, double* y, int n) {
    return fddmeter_SpectrumFlatness_GetTrace(h, 0, x, y, n);
  }
  static int evm(Handle h, float* v) { return fddmeter_Evm_Rms_Get(h, v); }
  static int freqError(Handle h, float* v) { return fddmeter_FreqError_Get(h, v); }
  static int occupiedBandwidth(Handle h, double* v) { return fddmeter_OccupiedBandwidth_Get(h, v); }
  static int averagePower(Handle h, float* v) { return fddmeter_AveragePower_Get(h, v); }
};

// tddmeter: objects and results sets are int32 handles of the text protocol.
struct TddMeter {
  using Handle = int32_t;
  // TddMeter must offer the same static names and parameter lists as FddMeter, because the
  // templates below are instantiated with both. A call added to one type and used in a template
  // has to be added to the other as well.
  static constexpr const char* kPrefix = "tddmeter_";
  static int create(int kind, Handle* h) { return tddmeter_CreateObject(kind, h); }
  static int enable(Handle h, int number) { return tddmeter_Measurement_Enabled_Set(h, number, -1); }
  static int start(Handle h) { return tddmeter_Measurement_Start(h); }
  static int abort(Handle h) { return tddmeter_Measurement_Abort(h); }
  static int remove(Handle h) { return tddmeter_DeleteObject(h); }
  static int available(Handle h, int32_t* flag) { return tddmeter_Measurement_ResultsAvailable_Get(h, flag); }
  static int resultsSet(Handle h, Handle* r) { return tddmeter_ResultsSet_Get(h, r); }
  static int refLevel(Handle h, float v) { return tddmeter_RefLevel_Set(h, v); }
  static int cell(Handle h, int v) { return tddmeter_CellID_Set(h, v); }
  static int frequency(Handle h, double v) { return tddmeter_Frequency_Set(h, v); }
  // Paired with frequency above: check reports this text, so a change of the call needs a change
  // here.
  static constexpr const char* kFrequency = "Frequency_Set";
  static int cyclicPrefix(Handle h, int v) { return tddmeter_CyclicPrefix_Set(h, v); }
  static int bandwidth(Handle h, int v) { return tddmeter_Bandwidth_Set(h, v); }
  static int captureTime(Handle h, double v) { return tddmeter_MinCaptureTime_Set(h, v); }
  static int runMode(Handle h, int v) { return tddmeter_Measurement_RunMode_Set(h, v); }
  static int slots(Handle h, int v) { return tddmeter_NumberOfSlots_Set(h, v); }
  static int flatnessMode(Handle h, int v) { return tddmeter_SpectrumFlatness_Mode_Set(h, v); }
  static int operatingBand(Handle h, int v) { return tddmeter_OperatingBand_Set(h, v); }
  static int analysisMode(Handle h, int v) { return tddmeter_AnalysisMode_Set(h, v); }
  static int ulDl(Handle h, int v) { return tddmeter_UplinkDownlinkConfiguration_Set(h, v); }
  static int specialSubframe(Handle h, int v) { return tddmeter_SpecialSubframeConfiguration_Set(h, v); }
  static int aclrSet(Handle h, double* b, double* o, float* a, int n) {
    return tddmeter_AclrConfig_Set(h, b, n, o, n, a, n);
  }
  static int aclrGet(Handle h, double* b, double* o, float* a, int n) {
    return tddmeter_AclrConfig_Get(h, b, n, o, n, a, n);
  }
  static int aclrChannels(Handle h, int32_t* n) { return tddmeter_AclrNumberOfChannels_Get(h, n); }
  static int aclrLength(Handle h, int32_t* n) { return tddmeter_Aclr_GetLength(h, n); }
  static int aclr(Handle h, float* v, int n) { return tddmeter_Aclr_Get(h, v, n); }
  static int iqOffset(Handle h, float* v) { return tddmeter_IQOriginOffset_Get(h, v); }
  static int rbTraceLength(Handle h, int32_t* n) { return tddmeter_PowerVsResourceBlock_GetTraceLength(h, n); }
  static int rbTrace(Handle h, double* x, double* y, int n) {
    return tddmeter_PowerVsResourceBlock_GetTrace(h, x, y, n);
  }
  static int flatnessLength(Handle h, int32_t* n) { return tddmeter_SpectrumFlatness_GetTraceLength(h, 0, n); }
  static int flatness(Handle h, double* x, double* y, int n) {
    return tddmeter_SpectrumFlatness_GetTrace(h, 0, x, y, n);
  }
  static int evm(Handle h, float* v) { return tddmeter_Evm_Rms_Get(h, v); }
  static int freqError(Handle h, float* v) { return tddmeter_FreqError_Get(h, v); }
  static int occupiedBandwidth(Handle h, double* v) { return tddmeter_OccupiedBandwidth_Get(h, v); }
  static int averagePower(Handle h, float* v) { return tddmeter_AveragePower_Get(h, v); }
};

// The settings a member sends on dual-set hardware, in its order.
enum class Setting {
  // Slots2 and Slots10 are the same library call with a different value. A row lists at most one
  // of them, and a row with neither leaves the number of slots as it stands.
  Slots2,
  Slots10,
  RefLevel,
  Cell,
  Frequency,
  CyclicPrefix,
  Bandwidth,
  CaptureTime,
  RunMode,
  // Used by the Aclr::AsSetting rows, where the position in the list decides when the ACLR
  // configuration goes out. A row with Aclr::Always must not list it too, or it would be sent
  // twice on dual-set hardware.
  AclrConfig,
  FlatnessMode,
  UlDl,
  SpecialSubframe
};
// Where a member sends the one-channel ACLR configuration: after its settings on every set-up, only
// as one of its settings (dual-set hardware), or the caller's channels.
enum class Aclr { Always, AsSetting, Caller };

// One row describes one public member on one meter type. The templates read what differs between
// members from here, so a change of order, timing or measurement number is made in the row and not
// in the code.
struct MemberRow {
  // Used for log lines only; nothing is looked up by it.
  const char* name;
  int number;  // the measurement enabled
  // Sent from first to last, and a failing one stops the rest, so the order is part of the
  // behaviour.
  std::vector<Setting> settings;
  Aclr aclr;
  // Sent by Frame::aclrConfig only. The Aclr::Caller rows never reach that method, so their 0.0f
  // has no effect; the caller's alphas are used instead.
  float alpha;
  // pollMs is the wait after a poll, pauseMs one extra wait once polling has ended. With 300 and
  // 700, results that are ready at the first poll are still read no earlier than 1000 ms after it.
  int pollMs, pauseMs;
};

using S = Setting;
// The measurement number belongs to the library, not to the routine: ACLR is 5 for fddmeter and 3
// for tddmeter. Numbers must not be copied from an FDD row to its TDD partner.
const MemberRow kAclrFdd{
    "getACLRValue",
    5,
    {S::Slots2, S::RefLevel, S::Cell, S::Frequency, S::CyclicPrefix, S::Bandwidth, S::CaptureTime, S::RunMode},
    Aclr::Always,
    0.0f,
    300,
    700};
const MemberRow kAclrTdd{"getTddACLRValue",
                         3,
                         {S::Slots2, S::RefLevel, S::Cell, S::Frequency, S::CyclicPrefix, S::Bandwidth, S::CaptureTime,
                          S::RunMode, S::UlDl, S::SpecialSubframe},
                         Aclr::Always,
                         0.0f,
                         300,
                         700};
// There is no RunMode in this list, nor in the TDD one, because startAttempt sends the run mode
// itself before a start.
const MemberRow kIqFdd{
    "getIQOriginOffset",
    29,
    {S::RefLevel, S::Cell, S::Frequency, S::CyclicPrefix, S::Bandwidth, S::CaptureTime, S::AclrConfig},
    Aclr::AsSetting,
    0.5f,
    1000,
    0};
const MemberRow kIqTdd{"getTddIQOriginOffset",
                       14,
                       {S::RefLevel, S::Cell, S::Frequency, S::CyclicPrefix, S::Bandwidth, S::CaptureTime,
                        S::AclrConfig, S::UlDl, S::SpecialSubframe},
                       Aclr::AsSetting,
                       0.5f,
                       1000,
                       0};
// Copies the settings of kIqFdd while the globals are being initialised. That works because
// globals in one source file are initialised in the order of their definition, so this row must
// stay below kIqFdd, and kEmissionTdd below kIqTdd.
const MemberRow kEmissionFdd{"getInBandEmissionForNonAllocatedRB", 14, kIqFdd.settings, Aclr::AsSetting, 0.5f, 1000, 0};
const MemberRow kEmissionTdd{
    "getTddInBandEmissionForNonAllocatedRB", 27, kIqTdd.settings, Aclr::AsSetting, 0.5f, 1000, 0};
const MemberRow kRectFdd{
    "getRectangularFilterMeanPower",
    5,
    {S::RefLevel, S::Cell, S::Frequency, S::CyclicPrefix, S::Bandwidth, S::CaptureTime, S::RunMode},
    Aclr::Caller,
    0.0f,
    400,
    1000};
const MemberRow kRectTdd{"getTddRectangularFilterMeanPower",
                         3,
                         {S::RefLevel, S::Cell, S::Frequency, S::CyclicPrefix, S::Bandwidth, S::CaptureTime, S::RunMode,
                          S::UlDl, S::SpecialSubframe},
                         Aclr::Caller,
                         0.0f,
                         400,
                         1000};
// Frequency and the slot count come first here, unlike in the other rows. This is also the row
// type that uses 10 slots; on TDD, spectrumFlatness has close put the count back to 2.
const MemberRow kFlatFdd{"getSpectrumFlatnessValue",
                         18,
                         {S::Frequency, S::Slots10, S::RefLevel, S::Cell, S::CyclicPrefix, S::Bandwidth, S::CaptureTime,
                          S::AclrConfig, S::RunMode, S::FlatnessMode},
                         Aclr::AsSetting,
                         0.5f,
                         1500,
                         0};
const MemberRow kFlatTdd{"getTddSpectrumFlatnessValue",
                         21,
                         {S::Frequency, S::Slots10, S::RefLevel, S::Cell, S::CyclicPrefix, S::Bandwidth, S::CaptureTime,
                          S::AclrConfig, S::RunMode, S::FlatnessMode, S::UlDl, S::SpecialSubframe},
                         Aclr::AsSetting,
                         0.5f,
                         1500,
                         0};

// In Hz, indexed by bandwidthIndex. It runs parallel to kAnalyserResourceBlocks: index 3 is
// 10000000 Hz and 50 resource blocks. A new entry needs both tables and the range checks in
// aclrConfig and nonAllocatedEmission.
const double kAnalyserAclrBandwidths[6] = {1400000, 3000000, 5000000, 10000000, 15000000, 20000000};
const int kAnalyserResourceBlocks[6] = {6, 15, 25, 50, 75, 100};

// One measurement on one meter: each step runs only while the code is 0 and stores its code.
template <class M>
class Frame {
 public:
  // The row is kept by reference and must outlive the frame, which the constants above do. The
  // settings are copied, so callers may pass a temporary. The dual-set flag is read once, so
  // creation and deletion agree on it even if the session's flag changes in between.
  Frame(Session& session, const MemberRow& row, const UplinkSettings& settings)
      : s_(session), row_(row), set_(settings), dual_(session.m_bDualCardT790) {}

  // Starts at -1, so a frame whose create has not finished does not look successful. Later steps
  // test it for 0, which makes the first failure stick until a caller resets it.
  int code = -1;
  typename M::Handle meter{}, results{};

  // Stores the checked code of a library call.
  int check(int result, const char* function) {
    // Kept in a local so that the text behind c_str() lives for the whole PROT_CHK call.
    const std::string name = std::string(M::kPrefix) + function;
    // Stores what PROT_CHK returns, not the raw library result; all later decisions rest on that
    // value.
    code = s_.PROT_CHK(result, name.c_str());
    return code;
  }
  void create() {
    // Dual-set hardware asks for kind 1, other hardware for kind 0. close follows the same flag
    // and deletes the meter only on dual-set hardware.
    check(M::create(dual_ ? 1 : 0, &meter), "CreateObject");
    // Remembered apart from code, because code changes with later steps while close and abortOnly
    // still need to know whether there is a meter to abort.
    created_ = code == 0;
  }
  void enable() {
    if (code == 0) check(M::enable(meter, row_.number), "Measurement_Enabled_Set");
  }
  // The member's settings (dual-set hardware only), then the ACLR configuration where the member
  // always sends it.
  void configure() {
    // On other hardware the whole list is skipped. An Aclr::AsSetting member therefore sends no
    // ACLR configuration there, while an Aclr::Always member still does.
    if (dual_)
      for (Setting setting : row_.settings) apply(setting);
    if (row_.aclr == Aclr::Always) aclrConfig();
  }
  void apply(Setting setting) {
    // Tested per setting, so after a failure the remaining ones become no-ops and code keeps the
    // value of the setting that failed.
    if (code != 0) return;
    switch (setting) {
      case S::Slots2:
        check(M::slots(meter, 2), "NumberOfSlots_Set");
        break;
      case S::Slots10:
        check(M::slots(meter, 10), "NumberOfSlots_Set");
        break;
      case S::RefLevel:
        check(M::refLevel(meter, set_.refLevel), "RefLevel_Set");
        break;
      case S::Cell:
        check(M::cell(meter, set_.cell), "CellID_Set");
        break;
      case S::Frequency:
        check(M::frequency(meter, set_.frequency), M::kFrequency);
        break;
      case S::CyclicPrefix:
        // The caller's value counts from one lower than the library's: 0 is sent as 1, and 1 as 2.
        check(M::cyclicPrefix(meter, set_.cyclicPrefix + 1), "CyclicPrefix_Set");
        break;
      case S::Bandwidth:
        check(M::bandwidth(meter, set_.bandwidthIndex), "Bandwidth_Set");
        break;
      case S::CaptureTime:
        check(M::captureTime(meter, set_.captureTime), "MinCaptureTime_Set");
        break;
      case S::RunMode:
        // Goes through the shared method, so the run mode sent as a setting and the one sent by
        // startAttempt cannot drift apart.
        runMode();
        break;
      case S::AclrConfig:
        aclrConfig();
        break;
      case S::FlatnessMode:
        check(M::flatnessMode(meter, set_.flatnessMode), "SpectrumFlatness_Mode_Set");
        break;
      case S::UlDl:
        check(M::ulDl(meter, set_.ulDlConfig), "UplinkDownlinkConfiguration_Set");
        break;
      case S::SpecialSubframe:
        check(M::specialSubframe(meter, set_.specialSubframe), "SpecialSubframeConfiguration_Set");
        break;
    }
  }
  void runMode() {
    if (code == 0) check(M::runMode(meter, 2), "Measurement_RunMode_Set");
  }
  // One channel: the bandwidth of the index, offset 0 Hz and the member's alpha.
  void aclrConfig() {
    if (code != 0) return;
    const int index = set_.bandwidthIndex;
    // An index outside 0 to 5 is not rejected here: a bandwidth of 0.0 is sent and the library's
    // answer decides. Index 2 sends 5000000 Hz.
    double bandwidth[1] = {index >= 0 && index < 6 ? kAnalyserAclrBandwidths[index] : 0.0};
    double offset[1] = {0.0};
    float alpha[1] = {row_.alpha};
    check(M::aclrSet(meter, bandwidth, offset, alpha, 1), "AclrConfig_Set");
  }
  void start() {
    if (code == 0) check(M::start(meter), "Measurement_Start");
  }
  // Polls for results: poll, wait the member's interval, until they are there, a poll fails, the
  // run stops or the polls have waited kPollLimitMs; then the member's pause.
  void poll(int pollMs, int pauseMs) {
    if (code == 0) {
      // Adds up the waits only; time spent inside the library calls is not counted, so the real
      // limit is somewhat longer than kPollLimitMs.
      int waited = 0;
      for (;;) {
        int32_t flag = 0;
        // A non-zero code, positive ones included, ends the polling at once and without the wait,
        // and stays in code for the caller.
        if (check(M::available(meter, &flag), "Measurement_ResultsAvailable_Get") != 0) break;
        // The wait comes before the flag is looked at, so even results that were ready at once
        // cost one interval. With pollMs 300, results seen at the third poll are taken after 900
        // ms.
        runhooks::pauseMs(pollMs);
        waited += pollMs;
        // Tested before the stop request and the limit, so results that are there win over both.
        if (flag != 0) break;
        if (s_.stopRequested()) {
          LOG4CXX_INFO(analyserLog(), s_.elapsedText() + "|" + row_.name + ": stopped while waiting for results");
          // The poll itself succeeded, so code is 0 at this point. It has to be overwritten, or
          // resultsSet would go on to fetch results that are not there.
          code = Session::kAnalyserStopped;
          break;
        }
        if (waited >= Session::kPollLimitMs) {
          LOG4CXX_ERROR(analyserLog(), s_.elapsedText() + "|" + row_.name + ": no results from " + M::kPrefix +
                                           " within " + std::to_string(Session::kPollLimitMs / 1000) + " s");
          code = Session::kAnalyserNoResults;
          break;
        }
      }
    }
    // Runs after a failed or stopped poll too, since it does not depend on code.
    if (pauseMs > 0) runhooks::pauseMs(pauseMs);
  }
  void resultsSet() {
    // The flag is set only when the handle was really obtained, so dropResults never deletes an
    // unset one. A further call replaces the handle, so the old results set has to be dropped
    // first.
    if (code == 0) haveResults_ = check(M::resultsSet(meter, &results), "ResultsSet_Get") == 0;
  }
  // Abort, the results set deleted, the meter deleted on dual-set hardware: the abort's code.
  // restoreSlots: the number of slots goes back to 2 after the abort.
  int close(bool restoreSlots = false) {
    // Stays -1 if no meter was created, so callers that return this value report a failure in that
    // case.
    int aborted = -1;
    // Calls PROT_CHK directly instead of check, so clean-up leaves code alone and the code of the
    // measurement can still be read afterwards.
    if (created_) aborted = s_.PROT_CHK(M::abort(meter), (std::string(M::kPrefix) + "Measurement_Abort").c_str());
    // Sent on both kinds of hardware; its result is not looked at and does not change the returned
    // code.
    if (restoreSlots && created_) M::slots(meter, 2);
    // The results set goes before the meter it was obtained from.
    dropResults();
    if (dual_ && created_) {
      s_.PROT_CHK(M::remove(meter), (std::string(M::kPrefix) + "DeleteObject").c_str());
      // Cleared so that a second close neither aborts nor deletes the meter again. On other
      // hardware the meter is kept and the flag stays set.
      created_ = false;
    }
    return aborted;
  }
  void dropResults() {
    // Makes repeated calls harmless: retry loops drop the results themselves and close calls this
    // again.
    if (!haveResults_) return;
    // Leaves code untouched. iqOriginOffset depends on that, as it drops the results first and
    // then tests code to decide on another attempt.
    s_.PROT_CHK(M::remove(results), (std::string(M::kPrefix) + "DeleteObject").c_str());
    haveResults_ = false;
  }
  // Overwrites code with the abort's result, unlike close. A caller that wants to go on afterwards
  // has to mind it: aclrMeasurement resets code to 0, while startAttempt lets a failing abort
  // block the attempt.
  int abortOnly() { return created_ ? check(M::abort(meter), "Measurement_Abort") : code; }
  bool dual() const { return dual_; }
  const MemberRow& row() const { return row_; }

 private:
  Session& s_;
  const MemberRow& row_;
  UplinkSettings set_;
  bool dual_;
  bool created_ = false, haveResults_ = false;
};

// The ACLR read of a results set: the first ACLR value into out; the code of the last read.
template <class M>
void readAclr(Frame<M>& f, float* out) {
  if (f.code != 0) return;
  // Preset to 0, so a length call that writes nothing leads to no read.
  int32_t length = 0;
  f.check(M::aclrLength(f.results, &length), "Aclr_GetLength");
  // Code 2 counts as usable next to 0 in the ACLR and flatness reads. The upper bound keeps a
  // nonsensical length from turning into a huge allocation. With a length outside the range, out
  // is not written and code stays as the length call left it.
  if ((f.code == 0 || f.code == 2) && length > 0 && length < 100000) {
    std::vector<float> values(static_cast<size_t>(length), 0.0f);
    f.check(M::aclr(f.results, values.data(), length), "Aclr_Get");
    if ((f.code == 0 || f.code == 2) && out != nullptr) *out = values[0];
  }
}

// Runs one ACLR measurement and returns the code of the measurement, not that of the abort. With
// retry set, the two busy codes lead to a fresh run on the same meter, which is created once and
// then enabled and configured anew. The first run plus up to ten repeats makes at most 11 runs.
template <class M>
int aclrMeasurement(Session& s, const MemberRow& row, const UplinkSettings& set, float* out, bool retry, bool tdd) {
  Frame<M> f(s, row, set);
  try {
    f.create();
    // Sent for TDD only, straight after creation and before the measurement is enabled.
    if (tdd && f.code == 0) f.check(M::analysisMode(f.meter, 0), "AnalysisMode_Set");
    for (int run = 0;; ++run) {
      f.enable();
      f.configure();
      f.start();
      f.poll(row.pollMs, row.pauseMs);
      f.resultsSet();
      readAclr(f, out);
      const bool busy = f.code == -16417 || f.code == -16416;
      // A success, a different failure or the last permitted run leaves here with code intact, so
      // a meter that stays busy is reported with its busy code.
      if (!(retry && busy && run < 10)) break;
      f.abortOnly();
      f.dropResults();
      // Needed because code still holds the abort's result, and the steps of the next run do
      // nothing unless it is 0.
      f.code = 0;
    }
    const int code = f.code;
    f.close();
    return code;
  } catch (...) {
    LOG4CXX_ERROR(analyserLog(), std::string("long CMenueDlg::") + row.name + ": catch(...)");
    return f.code;
  }
}

// The settings of a member that sends the ACLR configuration only as a setting: sent once before
// the attempts; a failure there is logged but the attempts still run.
template <class M>
void prepareAttempts(Frame<M>& f) {
  f.create();
  f.enable();
  f.configure();
}

// One attempt on a meter that prepareAttempts has set up. It ends with either a results set or a
// non-zero code, and the caller does the read. The enabling and the settings are not repeated
// between attempts.
template <class M>
void startAttempt(Frame<M>& f) {
  // Clears the failure of the previous attempt, or of the preparation; otherwise all the steps
  // below would be skipped.
  f.code = 0;
  // Stops whatever is still running before the new start. Its code replaces the 0, so if the abort
  // fails, the run mode, start, poll and results are skipped.
  f.abortOnly();
  if (f.dual()) f.runMode();
  f.start();
  f.poll(f.row().pollMs, 0);
  f.resultsSet();
}

// Repeats the carrier leakage measurement while it ends in a negative code. The limit is tested
// after the attempt is counted, with <=, so a maximum of 3 allows 4 attempts. The value goes to
// out, and the return value is the code of the closing abort.
template <class M>
int iqOriginOffset(Session& s, const MemberRow& row, const UplinkSettings& set, float* out) {
  Frame<M> f(s, row, set);
  int attempts = 0;
  try {
    prepareAttempts(f);
    do {
      ++attempts;
      startAttempt(f);
      if (f.code >= 0) {
        // Read into a local first, so out keeps the caller's value unless the read gives a code of
        // 0 or above.
        float value = 0.0f;
        f.check(M::iqOffset(f.results, &value), "IQOriginOffset_Get");
        if (f.code >= 0 && out != nullptr) *out = value;
      }
      if (f.code < 0) {
        // Must come before the next attempt, which stores a new results handle over this one. The
        // loop condition below still sees the failed code, because dropping does not change it.
        f.dropResults();
        runhooks::pauseMs(200);
      }
    } while (f.code < 0 && attempts <= s.g_iCarrierLeakageMaxAttempts && !s.stopRequested());
    LOG4CXX_INFO(analyserLog(),
                 "Number of times Carrier Leakage (IQOriginOffset) measurement done:: " + std::to_string(attempts));
    return f.close();
  } catch (...) {
    LOG4CXX_INFO(analyserLog(), std::string("CMenueDlg::") + row.name + " catch(...)");
    return f.code;
  }
}

}  // namespace

// The emission of the block in the middle of the non-allocated part, relative to the mean of the
// allocated blocks; nullopt when the allocation does not fit the bandwidth.
std::optional<double> nonAllocatedEmission(const std::vector<double>& power, int bandwidthIndex, int first, int count) {
  // Besides bounding the table index, this keeps count above zero, which the mean below divides
  // by.
  if (bandwidthIndex < 0 || bandwidthIndex > 5 || count <= 0 || first < 0) return std::nullopt;
  const int blocks = kAnalyserResourceBlocks[bandwidthIndex];
  // The trace may be longer than the bandwidth has blocks, and the surplus is ignored; a shorter
  // one is refused, because position can be any block up to blocks - 1.
  if (first + count > blocks || static_cast<int>(power.size()) < blocks) return std::nullopt;
  double sum = 0.0;
  for (int i = first; i < first + count; ++i) sum += power[static_cast<size_t>(i)];
  // Steps from the end of the allocation half-way through the free blocks, wrapping past the last
  // block to the start. With 50 blocks, first 0 and count 10 this is 0 + 10 + 20 = block 30; with
  // first 40 it is 70 % 50 = block 20.
  const int position = (first + count + (blocks - count) / 2) % blocks;
  // A difference, not a ratio: -50 in the free block against a mean of -10 gives -40.
  return power[static_cast<size_t>(position)] - sum / count;
}

// The lower and upper uplink edge of an LTE band in Hz. Band 3 gives 1.71e9 and 1.785e9. A band
// that is not in the table gives 0 and 0, which callers have to expect.
std::pair<double, double> lteUplinkBandRange(int band) {
  struct Row {
    int band;
    double low, high;  // MHz
  };
  static const Row kRows[] = {
      {1, 1920, 1980},      {2, 1850, 1910},  {3, 1710, 1785},  {4, 1710, 1755},      {5, 824, 849},
      {6, 830, 840},        {7, 2500, 2570},  {8, 880, 915},    {9, 1749.9, 1784.9},  {10, 1710, 1770},
      {11, 1427.9, 1447.9}, {12, 698, 716},   {13, 777, 787},   {14, 788, 798},       {17, 704, 716},
      {18, 815, 830},       {19, 830, 845},   {20, 832, 862},   {21, 1447.9, 1462.9}, {26, 814, 849},
      {28, 703, 748},       {33, 1900, 1920}, {34, 2010, 2025}, {35, 1850, 1910},     {36, 1930, 1990},
      {37, 1910, 1930},     {38, 2570, 2620}, {39, 1880, 1920}, {40, 2300, 2400},     {41, 2496, 2690}};
  // A linear search, so the rows need no particular order and gaps in the band numbers do no harm.
  for (const Row& r : kRows)
    if (r.band == band) return {r.low * 1e6, r.high * 1e6};
  return {0.0, 0.0};
}

// Splits the trace into subcarriers well inside the band and those near or beyond its edges, and
// keeps the largest and smallest flatness of both groups. For an unknown band the range is 0 to 0,
// no frequency can pass the inner test, and all points count as edge.
FlatnessRipple flatnessRipple(const std::vector<double>& subcarriers, const std::vector<double>& flatness,
                              double frequencyHz, int band, int mode) {
  const auto [low, high] = lteUplinkBandRange(band);
  // Distance from the band edge in Hz up to which a point counts as edge: 5 MHz for mode 1, 3 MHz
  // for other modes.
  const double margin = mode == 1 ? 5e6 : 3e6;
  FlatnessRipple r;
  // Stops at the shorter of the two vectors, so unequal lengths are not read past their end.
  for (size_t i = 0; i < subcarriers.size() && i < flatness.size(); ++i) {
    // Subcarriers are numbered relative to the carrier, 15 kHz apart. Number -150 at 1714 MHz lies
    // at 1711.75 MHz, which in band 3 with the 3 MHz margin is below 1713 MHz and so edge; number
    // 0 at 1714 MHz is normal.
    const double f = subcarriers[i] * 15000.0 + frequencyHz;
    const double y = flatness[i];
    // The limits themselves belong to the normal range.
    if (f >= low + margin && f <= high - margin) {
      r.normalMax = std::max(r.normalMax, y);
      r.normalMin = std::min(r.normalMin, y);
    } else {
      r.edgeMax = std::max(r.edgeMax, y);
      r.edgeMin = std::min(r.edgeMin, y);
    }
  }
  return r;
}

namespace {

// Measures power per resource block and hands the trace to nonAllocatedEmission, repeating on a
// negative code. Here the limit is the total number of attempts: 3 means 3. The return value is
// the code of the closing abort, and out is written only when a trace was read and the allocation
// fits the bandwidth.
template <class M>
int inBandEmission(Session& s, const MemberRow& row, const UplinkSettings& set, int first, int count, float* out) {
  Frame<M> f(s, row, set);
  int attempts = 0;
  try {
    prepareAttempts(f);
    // A limit of 0 or less still gives one attempt.
    const int limit = std::max(1, s.g_iInBandEmissionMaxAttempts);
    for (;;) {
      ++attempts;
      startAttempt(f);
      if (f.code == 0) {
        int32_t n = 0;
        f.check(M::rbTraceLength(f.results, &n), "PowerVsResourceBlock_GetTraceLength");
        // Bounds the allocation below. An unusable length with a non-negative code is not
        // repeated; out then keeps its value.
        if (f.code >= 0 && n > 0 && n < 100000) {
          std::vector<double> x(static_cast<size_t>(n), 0.0), y(static_cast<size_t>(n), 0.0);
          f.check(M::rbTrace(f.results, x.data(), y.data(), n), "PowerVsResourceBlock_GetTrace");
          if (f.code >= 0) {
            // Only y, the power, is used; x is there because the library fills both. An allocation
            // that does not fit gives no value and leaves code alone, so it causes no further
            // attempt, which could not help anyway.
            if (auto value = nonAllocatedEmission(y, set.bandwidthIndex, first, count); value && out != nullptr)
              *out = static_cast<float>(*value);
          }
        }
        if (f.code < 0)
          LOG4CXX_INFO(analyserLog(),
                       "getInBandEmissionForNonAllocatedRB :Failed to obtain trace data of Power vs Resource Block.");
      }
      if (f.code >= 0 || attempts >= limit || s.stopRequested()) break;
      runhooks::pauseMs(200);
    }
    LOG4CXX_INFO(analyserLog(), "Number of times In Band Emission measurement done:: " + std::to_string(attempts));
    return f.close();
  } catch (...) {
    LOG4CXX_INFO(analyserLog(), std::string("CMenueDlg::") + row.name + " : catch(...)");
    return f.code;
  }
}

// Measures mean power in the channels the caller describes. bandwidths, offsets and alphas must
// hold count elements, and channels must have room for count values. The row's own ACLR
// configuration is not sent, so the caller's is the one in force at the start. Returns the code of
// the closing abort.
template <class M>
int rectangularFilter(Session& s, const MemberRow& row, const UplinkSettings& set, float* channels, double* bandwidths,
                      double* offsets, float* alphas, int count) {
  Frame<M> f(s, row, set);
  try {
    f.create();
    f.enable();
    f.configure();
    if (f.code == 0) {
      // Room for 7 channels, for the log only. The zeros make entries the library does not fill
      // print as 0.
      double b[7] = {}, o[7] = {};
      float a[7] = {};
      // The two read-backs do not go through check, so a failing one cannot stop the measurement;
      // the AclrConfig_Set between them can.
      M::aclrGet(f.meter, b, o, a, 7);
      f.check(M::aclrSet(f.meter, bandwidths, offsets, alphas, count), "AclrConfig_Set");
      M::aclrGet(f.meter, b, o, a, 7);
      std::string values = "Array values:: ";
      for (double v : b) values += platform::formatC("%f", v) + "==";
      for (double v : o) values += platform::formatC("%f", v) + "==";
      for (float v : a) values += platform::formatC("%f", static_cast<double>(v)) + "==";
      LOG4CXX_INFO(analyserLog(), s.elapsedText() + "|" + values);
    }
    if (f.code == 0) {
      int32_t n = 0;
      // The number is only logged, but the call is checked, so a failure here keeps the
      // measurement from starting.
      f.check(M::aclrChannels(f.meter, &n), "AclrNumberOfChannels_Get");
      LOG4CXX_INFO(analyserLog(), s.elapsedText() + "|Retrieved numAclrChannels::" + std::to_string(n));
    }
    f.start();
    f.poll(row.pollMs, row.pauseMs);
    f.resultsSet();
    if (f.code == 0) {
      int32_t n = 0;
      f.check(M::aclrLength(f.results, &n), "Aclr_GetLength");
      LOG4CXX_INFO(analyserLog(), s.elapsedText() + "|aclrTraceDataLen :: " + std::to_string(n));
      // Takes the smaller of the two lengths, so the library never writes beyond the caller's
      // array: 7 results with a count of 5 give 5 values.
      if ((f.code == 0 || f.code == 2) && n > 0 && channels != nullptr)
        f.check(M::aclr(f.results, channels, std::min<int>(n, count)), "Aclr_Get");
    }
    return f.close();
  } catch (...) {
    LOG4CXX_INFO(analyserLog(), std::string("CMenueDlg::") + row.name + " : catch(...)");
    return f.code;
  }
}

// Reads the flatness trace once and reduces it to four ripple values. outs holds normal maximum,
// normal minimum, edge maximum and edge minimum in that order, and null entries are skipped.
// Unlike the other routines, an exception here does not return at once: the outputs are still
// written and the meter is still closed.
template <class M>
int spectrumFlatness(Session& s, const MemberRow& row, const UplinkSettings& set, int band, bool tdd, float* outs[4]) {
  Frame<M> f(s, row, set);
  FlatnessRipple ripple;
  // Stays -1 if an exception cuts the measurement short, so the check at the end returns a
  // failure.
  int readCode = -1;
  try {
    // The band is sent on both kinds of hardware, unlike the row's settings. It is a lambda
    // because its place differs: before the enabling for FDD, after it for TDD.
    auto bandSetting = [&] {
      if (f.code != 0) return;
      f.check(M::operatingBand(f.meter, band), "OperatingBand_Set");
      runhooks::pauseMs(200);
      LOG4CXX_INFO(analyserLog(), s.elapsedText() + M::kPrefix + "OperatingBand_Set = " + std::to_string(band));
    };
    f.create();
    if (!tdd) bandSetting();
    f.enable();
    if (tdd) bandSetting();
    f.configure();
    f.start();
    f.poll(row.pollMs, 0);
    f.resultsSet();
    if (f.code == 0) {
      int32_t n = 0;
      f.check(M::flatnessLength(f.results, &n), "SpectrumFlatness_GetTraceLength");
      if ((f.code == 0 || f.code == 2) && n > 0 && n < 100000) {
        std::vector<double> x(static_cast<size_t>(n), 0.0), y(static_cast<size_t>(n), 0.0);
        f.check(M::flatness(f.results, x.data(), y.data(), n), "SpectrumFlatness_GetTrace");
        // The mode that picks the edge margin is the same one the row sends to the meter on
        // dual-set hardware, so the split matches the measurement.
        if (f.code == 0 || f.code == 2) ripple = flatnessRipple(x, y, set.frequency, band, set.flatnessMode);
      }
    }
    // Taken before close runs, so the outcome of the read is kept apart from that of the clean-up.
    readCode = f.code;
  } catch (...) {
    LOG4CXX_ERROR(analyserLog(), std::string("long CMenueDlg::") + row.name + ": catch(...)");
  }
  // The order must match the outs arrays built by the two public members. After a failed read
  // these are the start values of FlatnessRipple, so callers must look at the return code first.
  const double values[4] = {ripple.normalMax, ripple.normalMin, ripple.edgeMax, ripple.edgeMin};
  for (int i = 0; i < 4; ++i)
    if (outs[i] != nullptr) *outs[i] = static_cast<float>(values[i]);
  int aborted = -1;
  try {
    // Only TDD asks for the slot count to be put back to 2. The separate try keeps an exception
    // during clean-up from hiding readCode.
    aborted = f.close(tdd);
  } catch (...) {
    LOG4CXX_ERROR(analyserLog(), std::string("long CMenueDlg::") + row.name + ": catch(...)");
  }
  // A failed read is the result: zero ripples must never pass as a measurement.
  if (readCode != 0 && readCode != 2) return readCode;
  return aborted;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The members

bool Session::stopRequested() const {
  // The common block may be absent; the hook alone then decides. The poll loop and the retry loops
  // both ask here, so a stop ends the waiting as well as further attempts.
  const CommonTechnology* c = common();
  return (c != nullptr && c->stopFlag) || runhooks::stopRequested();
}

std::string Session::elapsedText() const { return run_.GetElapsedTimeText(); }

int Session::getACLRValue(double frequency, int bandwidthIndex, int cell, int cyclicPrefix, float refLevel,
                          double captureTime, float* out, int) {
  // Filled by position, so the order of the values must follow the fields of UplinkSettings. The
  // unnamed last parameter is accepted and ignored.
  const UplinkSettings set{frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime};
  return aclrMeasurement<FddMeter>(*this, kAclrFdd, set, out, false, false);
}

// The one member that lets the caller ask for repeats on a busy meter. ulDlConfig and
// specialSubframe come before cell here but after it in the other TDD members; all are ints, so a
// swapped call still compiles.
int Session::getTddACLRValue(double frequency, int bandwidthIndex, int ulDlConfig, int specialSubframe, int cell,
                             int cyclicPrefix, float refLevel, double captureTime, float* out, int, bool retry) {
  UplinkSettings set{frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime};
  set.ulDlConfig = ulDlConfig;
  set.specialSubframe = specialSubframe;
  return aclrMeasurement<TddMeter>(*this, kAclrTdd, set, out, retry, true);
}

int Session::getIQOriginOffset(double frequency, int bandwidthIndex, int cell, int cyclicPrefix, float refLevel,
                               double captureTime, float* out) {
  return iqOriginOffset<FddMeter>(*this, kIqFdd, {frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime},
                                  out);
}

int Session::getTddIQOriginOffset(double frequency, int bandwidthIndex, int cell, int ulDlConfig, int specialSubframe,
                                  int cyclicPrefix, float refLevel, double captureTime, float* out) {
  UplinkSettings set{frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime};
  set.ulDlConfig = ulDlConfig;
  set.specialSubframe = specialSubframe;
  return iqOriginOffset<TddMeter>(*this, kIqTdd, set, out);
}

int Session::getInBandEmissionForNonAllocatedRB(double frequency, int bandwidthIndex, int cell, int cyclicPrefix,
                                                float refLevel, double captureTime, int firstBlock, int blocks,
                                                float* out) {
  // firstBlock and blocks describe the allocation and are used only to evaluate the trace; they
  // are not sent to the meter.
  return inBandEmission<FddMeter>(*this, kEmissionFdd,
                                  {frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime}, firstBlock,
                                  blocks, out);
}

int Session::getTddInBandEmissionForNonAllocatedRB(double frequency, int bandwidthIndex, int cell, int ulDlConfig,
                                                   int specialSubframe, int cyclicPrefix, float refLevel,
                                                   double captureTime, int firstBlock, int blocks, float* out) {
  UplinkSettings set{frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime};
  set.ulDlConfig = ulDlConfig;
  set.specialSubframe = specialSubframe;
  return inBandEmission<TddMeter>(*this, kEmissionTdd, set, firstBlock, blocks, out);
}

int Session::getRectangularFilterMeanPower(double frequency, int bandwidthIndex, int cell, int cyclicPrefix,
                                           float refLevel, double captureTime, float* channels, double* bandwidths,
                                           double* offsets, float* alphas, int count) {
  return rectangularFilter<FddMeter>(*this, kRectFdd,
                                     {frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime}, channels,
                                     bandwidths, offsets, alphas, count);
}

int Session::getTddRectangularFilterMeanPower(double frequency, int bandwidthIndex, int cell, int ulDlConfig,
                                              int specialSubframe, int cyclicPrefix, float refLevel, double captureTime,
                                              float* channels, double* bandwidths, double* offsets, float* alphas,
                                              int count) {
  UplinkSettings set{frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime};
  set.ulDlConfig = ulDlConfig;
  set.specialSubframe = specialSubframe;
  return rectangularFilter<TddMeter>(*this, kRectTdd, set, channels, bandwidths, offsets, alphas, count);
}

int Session::getSpectrumFlatnessValue(double frequency, int band, int bandwidthIndex, int cell, int cyclicPrefix,
                                      float refLevel, double captureTime, int mode, float* normalMax, float* normalMin,
                                      float* edgeMax, float* edgeMin) {
  // band is not part of the settings: it travels separately, both to the meter and to the table of
  // band edges.
  UplinkSettings set{frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime};
  set.flatnessMode = mode;
  float* outs[4] = {normalMax, normalMin, edgeMax, edgeMin};
  return spectrumFlatness<FddMeter>(*this, kFlatFdd, set, band, false, outs);
}

int Session::getTddSpectrumFlatnessValue(double frequency, int band, int bandwidthIndex, int cell, int ulDlConfig,
                                         int specialSubframe, int cyclicPrefix, float refLevel, double captureTime,
                                         int mode, float* normalMax, float* normalMin, float* edgeMax, float* edgeMin) {
  UplinkSettings set{frequency, bandwidthIndex, cell, cyclicPrefix, refLevel, captureTime};
  set.flatnessMode = mode;
  set.ulDlConfig = ulDlConfig;
  set.specialSubframe = specialSubframe;
  // Same order as the values array in spectrumFlatness; swapping two entries would exchange
  // results without an error.
  float* outs[4] = {normalMax, normalMin, edgeMax, edgeMin};
  return spectrumFlatness<TddMeter>(*this, kFlatTdd, set, band, true, outs);
}

}  // namespace t790
