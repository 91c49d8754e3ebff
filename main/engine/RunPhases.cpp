// The run's phases and the one table of their transitions.
#include "RunPhases.h"

namespace {

using P = RunPhase;
using E = RunEvent;
// What a Stop holds in a run that has begun to change the test set: the model's reset and the
// disconnect, the shield box's release and the T790's reset, sent once no wait is under way.
constexpr unsigned kStopWork = kModelReset | kShieldBoxRelease | kT790Reset;
// A Stop of a run that has only asked the test set: nothing to reset, the release still goes out.
constexpr unsigned kAskedStopWork = kShieldBoxRelease | kT790Reset;

// One row per phase x event, in the order of the enums (runTransition indexes it so).
constexpr std::array<RunTransition, kRunPhaseCount * kRunEventCount> kTable{{
    // Idle
    {P::Idle, E::Run, P::Starting, kNoWork},
    {P::Idle, E::ProductFound, P::Preparing, kNoWork},
    {P::Idle, E::InitialisationBegun, P::Idle, kNoWork},
    {P::Idle, E::Prepared, P::Idle, kNoWork},
    {P::Idle, E::Stop, P::Idle, kStopWork},
    {P::Idle, E::RecordsWritten, P::Recorded, kNoWork},
    {P::Idle, E::RunEnd, P::Idle, kNoWork},
    // Starting
    {P::Starting, E::Run, P::Starting, kNoWork},
    {P::Starting, E::ProductFound, P::Preparing, kNoWork},
    {P::Starting, E::InitialisationBegun, P::Starting, kNoWork},
    {P::Starting, E::Prepared, P::Starting, kNoWork},
    {P::Starting, E::Stop, P::Starting, kStopWork},
    {P::Starting, E::RecordsWritten, P::Recorded, kNoWork},
    {P::Starting, E::RunEnd, P::Idle, kNoWork},
    // Preparing
    {P::Preparing, E::Run, P::Starting, kNoWork},
    {P::Preparing, E::ProductFound, P::Preparing, kNoWork},
    {P::Preparing, E::InitialisationBegun, P::Initialising, kNoWork},
    {P::Preparing, E::Prepared, P::Running, kNoWork},
    {P::Preparing, E::Stop, P::Preparing, kAskedStopWork},
    {P::Preparing, E::RecordsWritten, P::Recorded, kNoWork},
    {P::Preparing, E::RunEnd, P::Idle, kNoWork},
    // Initialising
    {P::Initialising, E::Run, P::Starting, kNoWork},
    {P::Initialising, E::ProductFound, P::Preparing, kNoWork},
    {P::Initialising, E::InitialisationBegun, P::Initialising, kNoWork},
    {P::Initialising, E::Prepared, P::Running, kNoWork},
    {P::Initialising, E::Stop, P::Initialising, kStopWork},
    {P::Initialising, E::RecordsWritten, P::Recorded, kNoWork},
    {P::Initialising, E::RunEnd, P::Idle, kNoWork},
    // Running
    {P::Running, E::Run, P::Starting, kNoWork},
    {P::Running, E::ProductFound, P::Preparing, kNoWork},
    {P::Running, E::InitialisationBegun, P::Running, kNoWork},
    {P::Running, E::Prepared, P::Running, kNoWork},
    {P::Running, E::Stop, P::Running, kStopWork},
    {P::Running, E::RecordsWritten, P::Recorded, kNoWork},
    {P::Running, E::RunEnd, P::Idle, kNoWork},
    // Recorded
    {P::Recorded, E::Run, P::Starting, kNoWork},
    {P::Recorded, E::ProductFound, P::Preparing, kNoWork},
    {P::Recorded, E::InitialisationBegun, P::Recorded, kNoWork},
    {P::Recorded, E::Prepared, P::Recorded, kNoWork},
    {P::Recorded, E::Stop, P::LateStopped, kEndWaitOnly},
    {P::Recorded, E::RecordsWritten, P::Recorded, kNoWork},
    {P::Recorded, E::RunEnd, P::Recorded, kNoWork},
    // LateStopped
    {P::LateStopped, E::Run, P::Starting, kNoWork},
    {P::LateStopped, E::ProductFound, P::Preparing, kNoWork},
    {P::LateStopped, E::InitialisationBegun, P::LateStopped, kNoWork},
    {P::LateStopped, E::Prepared, P::LateStopped, kNoWork},
    {P::LateStopped, E::Stop, P::LateStopped, kEndWaitOnly},
    {P::LateStopped, E::RecordsWritten, P::LateStopped, kNoWork},
    {P::LateStopped, E::RunEnd, P::Recorded, kNoWork},
}};

constexpr bool tableInOrder() {
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<std::size_t>(kTable[i].from) != i / kRunEventCount ||
        static_cast<std::size_t>(kTable[i].event) != i % kRunEventCount)
      return false;
  return true;
}
static_assert(tableInOrder(), "one row per phase x event, in the order of the enums");

}  // namespace

const std::array<RunTransition, kRunPhaseCount * kRunEventCount>& runTransitions() { return kTable; }

const RunTransition& runTransition(RunPhase from, RunEvent event) {
  return kTable[static_cast<std::size_t>(from) * kRunEventCount + static_cast<std::size_t>(event)];
}

unsigned RunLife::on(RunEvent event) {
  const RunTransition& row = runTransition(phase_, event);
  phase_ = row.to;
  return row.work;
}

const char* runPhaseName(RunPhase phase) {
  switch (phase) {
    case RunPhase::Idle: return "Idle";
    case RunPhase::Starting: return "Starting";
    case RunPhase::Preparing: return "Preparing";
    case RunPhase::Initialising: return "Initialising";
    case RunPhase::Running: return "Running";
    case RunPhase::Recorded: return "Recorded";
    case RunPhase::LateStopped: return "LateStopped";
  }
  return "?";
}

const char* runEventName(RunEvent event) {
  switch (event) {
    case RunEvent::Run: return "Run";
    case RunEvent::ProductFound: return "ProductFound";
    case RunEvent::InitialisationBegun: return "InitialisationBegun";
    case RunEvent::Prepared: return "Prepared";
    case RunEvent::Stop: return "Stop";
    case RunEvent::RecordsWritten: return "RecordsWritten";
    case RunEvent::RunEnd: return "RunEnd";
  }
  return "?";
}
