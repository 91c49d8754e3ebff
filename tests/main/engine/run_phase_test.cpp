// The run's table of phases: every row moves the run and names the work it gives, and what a Stop
// and the run's end do in each phase is what the run's code asks of it.
#include <gtest/gtest.h>

#include <vector>

#include "RunPhases.h"

namespace {

using P = RunPhase;
using E = RunEvent;

// The events of a run that bring a new life to each phase, as the run's code fires them (not read
// from the table).
std::vector<E> pathTo(P phase) {
  switch (phase) {
    case P::Idle: return {};
    case P::Starting: return {E::Run};
    case P::Preparing: return {E::Run, E::ProductFound};
    case P::Initialising: return {E::Run, E::ProductFound, E::InitialisationBegun};
    case P::Running: return {E::Run, E::ProductFound, E::InitialisationBegun, E::Prepared};
    case P::Recorded: return {E::Run, E::ProductFound, E::InitialisationBegun, E::Prepared, E::RecordsWritten};
    case P::LateStopped:
      return {E::Run, E::ProductFound, E::InitialisationBegun, E::Prepared, E::RecordsWritten, E::Stop};
  }
  return {};
}

RunLife lifeIn(P phase) {
  RunLife life;
  for (E event : pathTo(phase)) life.on(event);
  return life;
}

TEST(RunPhases, EveryRowMovesTheRunToItsPhaseAndGivesItsWork) {
  const auto& table = runTransitions();
  ASSERT_EQ(table.size(), kRunPhaseCount * kRunEventCount);
  for (const RunTransition& row : table) {
    SCOPED_TRACE(std::string(runPhaseName(row.from)) + " x " + runEventName(row.event));
    RunLife life = lifeIn(row.from);
    ASSERT_EQ(life.phase(), row.from);
    EXPECT_EQ(life.on(row.event), row.work);
    EXPECT_EQ(life.phase(), row.to);
    EXPECT_EQ(&runTransition(row.from, row.event), &row);
  }
}

// Per phase: what the run's questions answer, what a Stop sends or holds, and where the run's end
// leaves it.
struct PhaseCase {
  P phase;
  bool onlyAsked, prepared, recorded, lateStopped;
  unsigned stopWork;
  P afterStop, afterEnd;
};

TEST(RunPhases, AStopAndTheRunsEndInEachPhase) {
  constexpr unsigned held = kModelReset | kShieldBoxRelease | kT790Reset;
  const PhaseCase cases[] = {
      // Outside a run a Stop asks what one in a run does; without a module nothing is reset.
      {P::Idle, false, false, false, false, held, P::Idle, P::Idle},
      {P::Starting, false, false, false, false, held, P::Starting, P::Idle},
      // Only asked: the release and the T790's reset, no model reset.
      {P::Preparing, true, false, false, false, kShieldBoxRelease | kT790Reset, P::Preparing, P::Idle},
      {P::Initialising, false, false, false, false, held, P::Initialising, P::Idle},
      {P::Running, false, true, false, false, held, P::Running, P::Idle},
      // After the records a Stop only ends the wait; the mark of the records outlives the run.
      {P::Recorded, false, true, true, false, kEndWaitOnly, P::LateStopped, P::Recorded},
      {P::LateStopped, false, true, true, true, kEndWaitOnly, P::LateStopped, P::Recorded},
  };
  ASSERT_EQ(std::size(cases), kRunPhaseCount);
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(runPhaseName(c.phase));
    const RunLife life = lifeIn(c.phase);
    ASSERT_EQ(life.phase(), c.phase);
    EXPECT_EQ(life.onlyAsked(), c.onlyAsked);
    EXPECT_EQ(life.prepared(), c.prepared);
    EXPECT_EQ(life.recorded(), c.recorded);
    EXPECT_EQ(life.lateStopped(), c.lateStopped);
    RunLife stopped = life;
    EXPECT_EQ(stopped.on(E::Stop), c.stopWork);
    EXPECT_EQ(stopped.phase(), c.afterStop);
    RunLife ended = life;
    EXPECT_EQ(ended.on(E::RunEnd), kNoWork);
    EXPECT_EQ(ended.phase(), c.afterEnd);
    // Every phase begins a new run afresh.
    RunLife next = life;
    next.on(E::Run);
    EXPECT_EQ(next.phase(), P::Starting);
    EXPECT_FALSE(next.recorded());
    EXPECT_FALSE(next.prepared());
  }
}

TEST(RunPhases, LivesOfARun) {
  // A stopped run's records and a late Stop: the next run forgets both.
  RunLife life = lifeIn(P::Running);
  EXPECT_EQ(life.on(E::Stop), kModelReset | kShieldBoxRelease | kT790Reset);
  life.on(E::RecordsWritten);
  EXPECT_TRUE(life.recorded());
  EXPECT_EQ(life.on(E::Stop), kEndWaitOnly);
  EXPECT_TRUE(life.lateStopped());
  life.on(E::RunEnd);
  EXPECT_TRUE(life.recorded());
  EXPECT_FALSE(life.lateStopped());
  life.on(E::Run);
  EXPECT_EQ(life.phase(), P::Starting);

  // An X2T run initialises each phone again: the run stays prepared and a Stop resets.
  life = lifeIn(P::Running);
  life.on(E::InitialisationBegun);
  EXPECT_EQ(life.phase(), P::Running);
  EXPECT_TRUE(life.prepared());

  // A link that fails in the preparation: records written without the preparation's end.
  life = lifeIn(P::Preparing);
  life.on(E::RecordsWritten);
  EXPECT_EQ(life.phase(), P::Recorded);
  EXPECT_EQ(life.on(E::Stop), kEndWaitOnly);
}

}  // namespace
