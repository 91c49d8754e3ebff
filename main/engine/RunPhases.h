#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Where a run of the main program is in its life, and the one table that moves it. The run owns
// one RunLife; its phase changes only by RunLife::on, which reads runTransitions(). Widget-free:
// a test walks the table row by row.
//
// The phase is the run's main line: started, preparing (only asking the test set), initialising
// the module, running its steps, recorded (its result file and summary row written), and stopped
// after its records. Whether the run is stopped (state.userBreakRequested), whether its reset was
// ended by a second Stop or the close, and the work a Stop holds while a wait is under way are
// kept beside it (RunController).
enum class RunPhase : std::uint8_t {
  // No run, or a run that ended before its records.
  Idle,
  // The run has begun: no product checked yet.
  Starting,
  // The run has only asked the test set (the option check, the calibration date): the module's
  // initialisation has not begun.
  Preparing,
  // The module's initialisation has begun: the test set is sent more than questions.
  Initialising,
  // The run is prepared (its configuration loaded): its steps run.
  Running,
  // The run's records are written. The mark stays after the run's end, until the next run.
  Recorded,
  // A Stop came after the records: it ends the wait under way and changes nothing of the run.
  LateStopped,
};
inline constexpr std::size_t kRunPhaseCount = 7;

enum class RunEvent : std::uint8_t {
  // The run panel's Run (or "Run Test Script"): a new run begins.
  Run,
  // The run has a product: its preparation begins.
  ProductFound,
  // The module's initialisation begins (also each X2T phone's).
  InitialisationBegun,
  // The run's preparation is over.
  Prepared,
  // The technician's Stop (not that of a run already stopped: that one ends its reset).
  Stop,
  // The run's result file and summary row are written.
  RecordsWritten,
  // The run end that every way out of a run passes.
  RunEnd,
};
inline constexpr std::size_t kRunEventCount = 7;

// What a transition sends, or holds until the wait under way has ended (bits).
enum RunWork : unsigned {
  kNoWork = 0,
  // The model's reset, then the disconnect (held while the link is in use; the print program's end
  // sends it when the Stop came while the program ran).
  kModelReset = 1u << 0,
  // The shield box's release.
  kShieldBoxRelease = 1u << 1,
  // The T790's detach and cell delete (on a station whose T790 is initialised).
  kT790Reset = 1u << 2,
  // Only the wait under way ends: no row, banner or reset is added to the run.
  kEndWaitOnly = 1u << 3,
};

struct RunTransition {
  RunPhase from;
  RunEvent event;
  RunPhase to;
  unsigned work;
};

// Every phase x event, one row each, in the order of the phases and then of the events.
const std::array<RunTransition, kRunPhaseCount * kRunEventCount>& runTransitions();
// The row of a phase and an event.
const RunTransition& runTransition(RunPhase from, RunEvent event);
const char* runPhaseName(RunPhase phase);
const char* runEventName(RunEvent event);

class RunLife {
 public:
  RunPhase phase() const { return phase_; }
  // Moves the run by its table and gives the work of the row.
  unsigned on(RunEvent event);

  // The run has so far only asked the test set: a Stop resets nothing.
  bool onlyAsked() const { return phase_ == RunPhase::Preparing; }
  // The run's preparation is over (its configuration is loaded).
  bool prepared() const {
    return phase_ == RunPhase::Running || phase_ == RunPhase::Recorded || phase_ == RunPhase::LateStopped;
  }
  // The run's records are written: a Stop has nothing left to stop.
  bool recorded() const { return phase_ == RunPhase::Recorded || phase_ == RunPhase::LateStopped; }
  // A Stop came after the records: the waits of the run's end end as a stopped run's.
  bool lateStopped() const { return phase_ == RunPhase::LateStopped; }

 private:
  RunPhase phase_ = RunPhase::Idle;
};
