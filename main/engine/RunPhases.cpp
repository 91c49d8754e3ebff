// The run's place and the one table of its transitions.
#include "RunPhases.h"

#include <array>

namespace {

using P = RunPhase;
using S = StopPhase;
using R = ResetPhase;
using L = LinkPhase;
using T = TestSetLeft;
using G = ProgramPhase;
using X = RestartPhase;
using E = RunEvent;
using Part = RunPart;

template <class... V>
constexpr unsigned of(V... values) {
  return ((1u << static_cast<unsigned>(values)) | ...);
}
template <class V>
constexpr std::uint8_t to(V value) {
  return static_cast<std::uint8_t>(value);
}

// What a Stop holds in a run that has begun to change the test set: the model's reset and the
// disconnect, the shield box's release and the T790's reset, sent once no wait is under way.
constexpr unsigned kStopWork = kModelReset | kShieldBoxRelease | kT790Reset;
// A Stop of a run that has only asked the test set: nothing to reset, the release still goes out.
constexpr unsigned kAskedStopWork = kShieldBoxRelease | kT790Reset;

constexpr unsigned kRecorded = of(P::Recorded, P::LateStopped);
constexpr unsigned kBeforeRecords = of(P::Idle, P::Starting, P::Preparing, P::Initialising, P::Running);
constexpr unsigned kHandling = of(S::Handling, S::HandlingOwnReset);
constexpr unsigned kNotHandling = of(S::None, S::Held, S::ResetDone, S::EndedHeld, S::EndedDone);
constexpr unsigned kEnded = of(S::EndedHeld, S::EndedDone);
constexpr unsigned kNotEnded = of(S::None, S::Handling, S::HandlingOwnReset, S::Held, S::ResetDone);
constexpr unsigned kResetting = of(R::UnderWay, R::Shown);

// For each event and part the first row that applies moves it; a part without one stays.
constexpr RunRule kRules[] = {
    // ---- The run's main line ----
    {.event = E::Run, .part = Part::Phase, .to = to(P::Starting), .phases = kBeforeRecords | kRecorded},
    {.event = E::Run, .part = Part::Stop, .to = to(S::None)},
    {.event = E::Run, .part = Part::Link, .to = to(L::Sound)},
    {.event = E::ProductFound, .part = Part::Phase, .to = to(P::Preparing), .phases = kBeforeRecords | kRecorded},
    // How the last run left its test set is this run's to change; one whose reset was ended is
    // reset first.
    {.event = E::ProductFound, .part = Part::Left, .to = to(T::Reset), .work = kResetFirst, .lefts = of(T::ResetEnded)},
    {.event = E::ProductFound, .part = Part::Left, .to = to(T::Reset)},
    {.event = E::OpeningResetStopped, .part = Part::Left, .to = to(T::ResetEnded)},
    {.event = E::InitialisationBegun, .part = Part::Phase, .to = to(P::Initialising), .phases = of(P::Preparing)},
    {.event = E::Prepared, .part = Part::Phase, .to = to(P::Running), .phases = of(P::Preparing, P::Initialising)},
    {.event = E::ProgramBegun, .part = Part::Program, .to = to(G::Running)},
    {.event = E::ProgramEnded, .part = Part::Program, .to = to(G::None)},
    {.event = E::RecordsWritten, .part = Part::Phase, .to = to(P::Recorded), .phases = kBeforeRecords},

    // ---- The technician's Stop ----
    // One that comes while a Stop is handled is that Stop.
    {.event = E::Stop, .part = Part::Stop, .work = kSameStop, .stops = kHandling},
    // After the records it ends the wait under way and changes nothing of the run.
    {.event = E::Stop, .part = Part::Phase, .to = to(P::LateStopped), .work = kEndWaitOnly, .phases = kRecorded,
     .stops = kNotHandling},
    {.event = E::Stop, .part = Part::Stop, .phases = kRecorded},
    // Before: what it holds for the wait's end. A run that has only asked the test set has nothing
    // to reset.
    {.event = E::Stop, .part = Part::Phase, .work = kAskedStopWork, .phases = of(P::Preparing), .stops = kNotHandling},
    {.event = E::Stop, .part = Part::Phase, .work = kStopWork, .stops = kNotHandling},
    // The reset under way (a stopping row's, the coupler check's, GET_LOC's) is the Stop's: once it
    // has ended the test set is only let go.
    {.event = E::Stop, .part = Part::Stop, .to = to(S::HandlingOwnReset), .work = kOwnReset,
     .stops = of(S::None, S::Held, S::ResetDone), .resets = kResetting},
    {.event = E::Stop, .part = Part::Stop, .to = to(S::Handling), .stops = of(S::None, S::Held)},
    {.event = E::Stop, .part = Part::Stop, .to = to(S::HandlingOwnReset), .stops = of(S::ResetDone)},
    {.event = E::Stop, .part = Part::Reset, .to = to(R::Shown), .work = kShowResetNotice,
     .phases = kBeforeRecords | of(P::Closing), .stops = kNotHandling, .resets = of(R::UnderWay)},
    {.event = E::StopHandled, .part = Part::Stop, .to = to(S::Held), .stops = of(S::Handling)},
    {.event = E::StopHandled, .part = Part::Stop, .to = to(S::ResetDone), .stops = of(S::HandlingOwnReset)},
    {.event = E::StopResetSent, .part = Part::Stop, .to = to(S::HandlingOwnReset), .stops = of(S::Handling)},
    {.event = E::StopResetSent, .part = Part::Stop, .to = to(S::ResetDone), .stops = of(S::None, S::Held)},
    {.event = E::StopResetSent, .part = Part::Stop, .to = to(S::EndedDone), .stops = of(S::EndedHeld)},
    // A second Stop (a second Cancel, the close) of a stopped run ends its reset: the wait under
    // way ends, every later reset wait ends at once and sends nothing.
    {.event = E::SecondStop, .part = Part::Stop, .to = to(S::EndedHeld), .work = kEndResets,
     .stops = of(S::None, S::Handling, S::Held)},
    {.event = E::SecondStop, .part = Part::Stop, .to = to(S::EndedDone), .work = kEndResets,
     .stops = of(S::HandlingOwnReset, S::ResetDone)},

    // ---- The run's own resets ----
    {.event = E::ResetBegun, .part = Part::Reset, .to = to(R::UnderWay), .resets = of(R::None)},
    // One of a stopped run says so on the run panel, whose button ends it.
    {.event = E::StoppedResetBegun, .part = Part::Reset, .to = to(R::Shown), .work = kShowResetNotice,
     .resets = of(R::None, R::UnderWay)},
    {.event = E::ResetOver, .part = Part::Reset, .to = to(R::None), .work = kHideResetNotice, .resets = of(R::Shown)},
    {.event = E::ResetOver, .part = Part::Reset, .to = to(R::None)},

    // ---- The link and the instrument's restart ----
    {.event = E::LinkFailed, .part = Part::Link, .to = to(L::Failed)},
    {.event = E::RestartBegun, .part = Part::Restart, .to = to(X::NoticeUp)},
    {.event = E::RestartOver, .part = Part::Restart, .to = to(X::None)},

    // ---- The run's end ----
    // The mark of the records outlives the run.
    {.event = E::RunEnd, .part = Part::Phase, .to = to(P::Recorded), .phases = kRecorded},
    {.event = E::RunEnd, .part = Part::Phase, .to = to(P::Idle), .phases = kBeforeRecords},
    // How it leaves the test set: a reset that the technician ended first, then a failed link.
    {.event = E::RunEnd, .part = Part::Left, .to = to(T::ResetEnded), .stops = kEnded},
    {.event = E::RunEnd, .part = Part::Left, .to = to(T::LinkFailed), .links = of(L::Failed)},
    {.event = E::RunEnd, .part = Part::Stop, .to = to(S::None), .work = kResumeResets},
    {.event = E::RunEnd, .part = Part::Link, .to = to(L::Sound)},
    // A coupling measurement's or a channel scan's end forgets the reset it ended likewise.
    {.event = E::WorkEnded, .part = Part::Left, .to = to(T::ResetEnded), .stops = kEnded},
    {.event = E::WorkEnded, .part = Part::Stop, .to = to(S::None), .work = kResumeResets, .stops = kEnded},
    {.event = E::WorkEnded, .part = Part::Stop, .work = kResumeResets},

    // ---- The window's close ----
    {.event = E::Close, .part = Part::Phase, .to = to(P::Closing)},
    // The shut-down resets only a test set that the last run left reset; one that failed to
    // answer its last reply wait is waited for no longer than a stopped run's reset is.
    {.event = E::ShutDown, .part = Part::Left, .work = kShutDownReset, .lefts = of(T::Reset)},
    {.event = E::SilentShutDown, .part = Part::Left, .work = kShutDownReset, .lefts = of(T::Reset)},
    {.event = E::SilentShutDown, .part = Part::Phase, .to = to(P::Closing), .lefts = of(T::Reset)},
    // A second close ends the shut-down's reset (after the run's end): the wait under way at its
    // next slice, every later one at once.
    {.event = E::SecondClose, .part = Part::Phase, .to = to(P::Closing), .stops = kNotEnded},
    {.event = E::SecondClose, .part = Part::Stop, .to = to(S::EndedHeld), .work = kEndWaits | kEndResets,
     .stops = kNotEnded},
};

constexpr bool rowsValid() {
  for (const RunRule& rule : kRules) {
    if (static_cast<std::size_t>(rule.event) >= kRunEventCount) return false;
    const auto part = static_cast<std::size_t>(rule.part);
    if (part >= kRunPartCount) return false;
    if (rule.to != kKeep && rule.to >= kRunPartValues[part]) return false;
  }
  return true;
}
static_assert(rowsValid(), "every row names an event, a part and one of its values");

bool inMask(unsigned mask, std::uint8_t value) { return (mask >> value) & 1u; }

RunRowObserver rowObserver = nullptr;

}  // namespace

std::span<const RunRule> runRules() { return kRules; }

void setRunRowObserver(RunRowObserver observer) { rowObserver = observer; }

std::uint8_t partValue(const RunPlace& place, RunPart part) {
  switch (part) {
    case Part::Phase: return to(place.phase);
    case Part::Stop: return to(place.stop);
    case Part::Reset: return to(place.reset);
    case Part::Link: return to(place.link);
    case Part::Left: return to(place.left);
    case Part::Program: return to(place.program);
    case Part::Restart: return to(place.restart);
  }
  return 0;
}

void setPart(RunPlace& place, RunPart part, std::uint8_t value) {
  switch (part) {
    case Part::Phase: place.phase = static_cast<P>(value); break;
    case Part::Stop: place.stop = static_cast<S>(value); break;
    case Part::Reset: place.reset = static_cast<R>(value); break;
    case Part::Link: place.link = static_cast<L>(value); break;
    case Part::Left: place.left = static_cast<T>(value); break;
    case Part::Program: place.program = static_cast<G>(value); break;
    case Part::Restart: place.restart = static_cast<X>(value); break;
  }
}

bool ruleApplies(const RunRule& rule, const RunPlace& place) {
  return inMask(rule.phases, to(place.phase)) && inMask(rule.stops, to(place.stop)) &&
         inMask(rule.resets, to(place.reset)) && inMask(rule.links, to(place.link)) &&
         inMask(rule.lefts, to(place.left)) && inMask(rule.programs, to(place.program)) &&
         inMask(rule.restarts, to(place.restart));
}

unsigned RunLife::on(RunEvent event) {
  const RunPlace before = place_;
  std::array<bool, kRunPartCount> moved{};
  unsigned work = kNoWork;
  for (std::size_t row = 0; row < std::size(kRules); ++row) {
    const RunRule& rule = kRules[row];
    const auto part = static_cast<std::size_t>(rule.part);
    if (rule.event != event || moved[part] || !ruleApplies(rule, before)) continue;
    moved[part] = true;
    if (rowObserver != nullptr) rowObserver(row);
    if (rule.to != kKeep) setPart(place_, rule.part, rule.to);
    work |= rule.work;
  }
  return work;
}

const char* runEventName(RunEvent event) {
  static constexpr const char* kNames[kRunEventCount] = {
      "Run",         "ProductFound",  "OpeningResetStopped", "InitialisationBegun", "Prepared",   "ProgramBegun",
      "ProgramEnded", "RecordsWritten", "Stop",              "StopHandled",         "StopResetSent", "SecondStop",
      "ResetBegun",  "StoppedResetBegun", "ResetOver",       "LinkFailed",          "RestartBegun", "RestartOver",
      "RunEnd",      "WorkEnded",     "Close",               "ShutDown",            "SilentShutDown", "SecondClose"};
  const auto i = static_cast<std::size_t>(event);
  return i < kRunEventCount ? kNames[i] : "?";
}

const char* runPartName(RunPart part) {
  static constexpr const char* kNames[kRunPartCount] = {"phase", "stop", "reset", "link", "left", "program", "restart"};
  const auto i = static_cast<std::size_t>(part);
  return i < kRunPartCount ? kNames[i] : "?";
}

const char* runValueName(RunPart part, std::uint8_t value) {
  static constexpr const char* kPhases[] = {"Idle",    "Starting", "Preparing",   "Initialising",
                                            "Running", "Recorded", "LateStopped", "Closing"};
  static constexpr const char* kStops[] = {"None", "Handling", "HandlingOwnReset", "Held",
                                           "ResetDone", "EndedHeld", "EndedDone"};
  static constexpr const char* kResets[] = {"None", "UnderWay", "Shown"};
  static constexpr const char* kLinks[] = {"Sound", "Failed"};
  static constexpr const char* kLefts[] = {"Reset", "ResetEnded", "LinkFailed"};
  static constexpr const char* kPrograms[] = {"None", "Running"};
  static constexpr const char* kRestarts[] = {"None", "NoticeUp"};
  static constexpr const char* const* kAll[kRunPartCount] = {kPhases, kStops, kResets, kLinks,
                                                             kLefts,  kPrograms, kRestarts};
  const auto i = static_cast<std::size_t>(part);
  if (i >= kRunPartCount || value >= kRunPartValues[i]) return "?";
  return kAll[i][value];
}
