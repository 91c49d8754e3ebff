// The run's table of transitions: every row can apply and moves its part as it says, and the lives of
// a run (a Stop in each phase, its reset, a second Stop, the close) go as the run's code asks.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunPhases.h"

namespace {

using P = RunPhase;
using S = StopPhase;
using R = ResetPhase;
using E = RunEvent;

// Every place the parts can make.
std::vector<RunPlace> everyPlace() {
  std::vector<RunPlace> places(1);
  for (std::size_t part = 0; part < kRunPartCount; ++part) {
    std::vector<RunPlace> more;
    for (const RunPlace& place : places)
      for (std::uint8_t value = 0; value < kRunPartValues[part]; ++value) {
        RunPlace next = place;
        setPart(next, static_cast<RunPart>(part), value);
        more.push_back(next);
      }
    places.swap(more);
  }
  return places;
}

std::string rowName(const RunRule& rule) {
  return std::string(runEventName(rule.event)) + " moves " + runPartName(rule.part) + " to " +
         (rule.to == kKeep ? std::string("itself") : runValueName(rule.part, rule.to));
}

TEST(RunTable, EveryRowAppliesSomewhereAndMovesItsPartAsItSays) {
  const std::vector<RunPlace> places = everyPlace();
  ASSERT_EQ(places.size(), 8u * 7 * 3 * 2 * 3 * 2 * 2);
  const auto rules = runRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const RunRule& rule = rules[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " + rowName(rule));
    // Where the row is the first of its event and part that applies, it decides that part.
    std::size_t decided = 0;
    for (const RunPlace& place : places) {
      if (!ruleApplies(rule, place)) continue;
      bool earlier = false;
      for (std::size_t j = 0; j < i && !earlier; ++j)
        earlier = rules[j].event == rule.event && rules[j].part == rule.part && ruleApplies(rules[j], place);
      if (earlier) continue;
      ++decided;
      RunLife life(place);
      const unsigned work = life.on(rule.event);
      const std::uint8_t expected = rule.to == kKeep ? partValue(place, rule.part) : rule.to;
      EXPECT_EQ(partValue(life.place(), rule.part), expected);
      EXPECT_EQ(work & rule.work, rule.work);
    }
    // A row that no place reaches is a row that says nothing.
    EXPECT_GT(decided, 0u);
  }
}

// The events of a run that bring a new life to each phase, as the run's code fires them.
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
    case P::Closing: return {E::Close};
  }
  return {};
}

RunLife lifeIn(P phase) {
  RunLife life;
  for (E event : pathTo(phase)) life.on(event);
  return life;
}

// Per phase: what the run's questions answer, what a Stop sends or holds, and where the run's end
// leaves it.
struct PhaseCase {
  P phase;
  bool prepared, recorded, lateStopped;
  unsigned stopWork;
  P afterStop, afterEnd;
};

TEST(RunTable, AStopAndTheRunsEndInEachPhase) {
  constexpr unsigned held = kModelReset | kShieldBoxRelease | kT790Reset;
  const PhaseCase cases[] = {
      // Outside a run a Stop asks what one in a run does; without a module nothing is reset.
      {P::Idle, false, false, false, held, P::Idle, P::Idle},
      {P::Starting, false, false, false, held, P::Starting, P::Idle},
      // Only asked: the release and the T790's reset, no model reset.
      {P::Preparing, false, false, false, kShieldBoxRelease | kT790Reset, P::Preparing, P::Idle},
      {P::Initialising, false, false, false, held, P::Initialising, P::Idle},
      {P::Running, true, false, false, held, P::Running, P::Idle},
      // After the records a Stop only ends the wait; the mark of the records outlives the run.
      {P::Recorded, true, true, false, kEndWaitOnly, P::LateStopped, P::Recorded},
      {P::LateStopped, true, true, true, kEndWaitOnly, P::LateStopped, P::Recorded},
      // The close outlasts every run's end.
      {P::Closing, false, false, false, held, P::Closing, P::Closing},
  };
  ASSERT_EQ(std::size(cases), kRunPartValues[0]);
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(runValueName(RunPart::Phase, static_cast<std::uint8_t>(c.phase)));
    const RunLife life = lifeIn(c.phase);
    ASSERT_EQ(life.phase(), c.phase);
    EXPECT_EQ(life.prepared(), c.prepared);
    EXPECT_EQ(life.recorded(), c.recorded);
    EXPECT_EQ(life.lateStopped(), c.lateStopped);
    RunLife stopped = life;
    EXPECT_EQ(stopped.on(E::Stop), c.stopWork);
    EXPECT_EQ(stopped.phase(), c.afterStop);
    // A Stop that resets is handled once: one that comes meanwhile is the same Stop.
    if ((c.stopWork & kModelReset) != 0) {
      EXPECT_TRUE(stopped.stopBeingHandled());
      EXPECT_EQ(stopped.on(E::Stop), kSameStop);
      stopped.on(E::StopHandled);
      EXPECT_EQ(stopped.place().stop, S::Held);
    } else if ((c.stopWork & kEndWaitOnly) != 0) {
      EXPECT_EQ(stopped.place().stop, S::None);
    }
    RunLife ended = life;
    EXPECT_EQ(ended.on(E::RunEnd), kResumeResets);
    EXPECT_EQ(ended.phase(), c.afterEnd);
    // Every phase but the close begins a new run afresh.
    RunLife next = life;
    next.on(E::Run);
    EXPECT_EQ(next.phase(), c.phase == P::Closing ? P::Closing : P::Starting);
    EXPECT_FALSE(next.recorded());
    EXPECT_FALSE(next.prepared());
  }
}

TEST(RunTable, AStoppedRunsResetItsSecondStopAndWhatTheNextRunAndTheShutDownSend) {
  // A Stop held while a reply wait is under way; the reset goes out at the wait's end.
  RunLife life = lifeIn(P::Running);
  life.on(E::Stop);
  life.on(E::StopHandled);
  EXPECT_EQ(life.place().stop, S::Held);
  EXPECT_EQ(life.on(E::StoppedResetBegun), kShowResetNotice);
  EXPECT_TRUE(life.resetNoticeShown());
  // A reset inside it (the T790's) keeps the notice.
  EXPECT_EQ(life.on(E::StoppedResetBegun), kNoWork);
  // The second Stop ends the reset: every later reset wait ends at once.
  EXPECT_EQ(life.on(E::SecondStop), kEndResets);
  EXPECT_TRUE(life.resetEnded());
  EXPECT_EQ(life.on(E::SecondStop), kNoWork);
  EXPECT_EQ(life.on(E::ResetOver), kHideResetNotice);
  life.on(E::LinkFailed);
  life.on(E::StopResetSent);
  EXPECT_EQ(life.place().stop, S::EndedDone);
  life.on(E::RecordsWritten);
  EXPECT_EQ(life.on(E::RunEnd), kResumeResets);
  // The ended reset comes before the failed link that it made.
  EXPECT_EQ(life.testSetLeft(), TestSetLeft::ResetEnded);
  EXPECT_EQ(life.place().stop, S::None);
  EXPECT_FALSE(life.linkFailed());
  // The shut-down sends nothing; the next run begins with the reset, and a Stop in that reset
  // leaves it to the run after.
  RunLife closing = life;
  EXPECT_EQ(closing.on(E::ShutDown), kNoWork);
  EXPECT_EQ(closing.on(E::SilentShutDown), kNoWork);
  EXPECT_NE(closing.phase(), P::Closing);
  life.on(E::Run);
  EXPECT_EQ(life.on(E::ProductFound), kResetFirst);
  EXPECT_EQ(life.testSetLeft(), TestSetLeft::Reset);
  life.on(E::OpeningResetStopped);
  life.on(E::RunEnd);
  EXPECT_EQ(life.testSetLeft(), TestSetLeft::ResetEnded);

  // A failed link: no shut-down reset; a sound last run: the shut-down's reset, and after a silent
  // reply the close's short waits.
  life = lifeIn(P::Running);
  life.on(E::LinkFailed);
  life.on(E::RunEnd);
  EXPECT_EQ(life.testSetLeft(), TestSetLeft::LinkFailed);
  EXPECT_EQ(life.on(E::ShutDown), kNoWork);
  life = lifeIn(P::Running);
  life.on(E::RunEnd);
  EXPECT_EQ(life.on(E::ShutDown), kShutDownReset);
  EXPECT_FALSE(life.closing());
  EXPECT_EQ(life.on(E::SilentShutDown), kShutDownReset);
  EXPECT_TRUE(life.closing());
  EXPECT_EQ(life.on(E::SecondClose), kEndWaits | kEndResets);
  EXPECT_TRUE(life.resetEnded());
  EXPECT_EQ(life.on(E::SecondClose), kNoWork);
}

TEST(RunTable, AStopDuringTheRunsOwnResetTakesItAsItsReset) {
  RunLife life = lifeIn(P::Running);
  EXPECT_EQ(life.on(E::ResetBegun), kNoWork);
  EXPECT_EQ(life.on(E::Stop), kModelReset | kShieldBoxRelease | kT790Reset | kOwnReset | kShowResetNotice);
  EXPECT_TRUE(life.stopResetDone());
  life.on(E::StopHandled);
  EXPECT_EQ(life.place().stop, S::ResetDone);
  EXPECT_EQ(life.on(E::ResetOver), kHideResetNotice);
  // A second Stop after it ends nothing that is still to come, but every later reset wait.
  life.on(E::SecondStop);
  EXPECT_EQ(life.place().stop, S::EndedDone);

  // The print program and the restart notice are parts of their own: a Stop in the program is
  // the run's Stop, and its end leaves the run where it was.
  life = lifeIn(P::Running);
  life.on(E::ProgramBegun);
  EXPECT_TRUE(life.programRunning());
  EXPECT_EQ(life.on(E::Stop), kModelReset | kShieldBoxRelease | kT790Reset);
  life.on(E::StopHandled);
  life.on(E::ProgramEnded);
  EXPECT_FALSE(life.programRunning());
  EXPECT_EQ(life.phase(), P::Running);
  life.on(E::RestartBegun);
  EXPECT_TRUE(life.restartNoticeUp());
  life.on(E::RestartOver);
  EXPECT_FALSE(life.restartNoticeUp());

  // A coupling measurement's second Cancel ends its reset without a Stop of the run; its end
  // forgets it and tells the next run to begin with the reset.
  life = RunLife();
  life.on(E::StoppedResetBegun);
  life.on(E::SecondStop);
  EXPECT_EQ(life.place().stop, S::EndedHeld);
  EXPECT_EQ(life.on(E::ResetOver), kHideResetNotice);
  EXPECT_EQ(life.on(E::WorkEnded), kResumeResets);
  EXPECT_EQ(life.place().stop, S::None);
  EXPECT_EQ(life.place().reset, R::None);
  EXPECT_EQ(life.testSetLeft(), TestSetLeft::ResetEnded);
}

// docs/waits.md holds the table as the code has it: its rows, and what a Stop does in each phase.
// The page's blocks are made from the table here; a page that differs fails with the block it
// should hold.
std::string workText(unsigned work) {
  static const std::pair<unsigned, const char*> kWords[] = {
      {kModelReset, "the model's reset and the disconnect"},
      {kShieldBoxRelease, "the shield box's release"},
      {kT790Reset, "the T790's reset"},
      {kEndWaitOnly, "only the wait under way ends"},
      {kSameStop, "nothing (the same Stop)"},
      {kOwnReset, "the reset under way is the Stop's"},
      {kShowResetNotice, "the reset notice up"},
      {kHideResetNotice, "the reset notice down"},
      {kResetFirst, "the run begins with the model's reset"},
      {kEndResets, "the reset waits end"},
      {kEndWaits, "the wait under way ends"},
      {kResumeResets, "the reset waits whole again"},
      {kShutDownReset, "the shut-down's reset"},
      {kFailReset, "a stopping row's reset"},
  };
  std::string text;
  for (const auto& [bit, words] : kWords)
    if ((work & bit) != 0) text += (text.empty() ? "" : "; ") + std::string(words);
  return text;
}

std::string maskText(RunPart part, unsigned mask) {
  const std::uint8_t values = kRunPartValues[static_cast<std::size_t>(part)];
  const unsigned all = (1u << values) - 1, in = mask & all;
  if (in == all) return "";
  // The shorter way to say it: the values it holds, or those it leaves out.
  const bool saidByOthers = std::popcount(all & ~in) < std::popcount(in);
  std::string text;
  for (std::uint8_t v = 0; v < values; ++v)
    if (((saidByOthers ? (all & ~in) : in) >> v) & 1u)
      text += (text.empty() ? "" : ", ") + std::string(runValueName(part, v));
  return std::string(runPartName(part)) + (saidByOthers ? " not " : " ") + text;
}

std::string tableBlock() {
  std::ostringstream out;
  out << "| event | part | where | to | work |\n|---|---|---|---|---|\n";
  for (const RunRule& rule : runRules()) {
    const unsigned masks[kRunPartCount] = {rule.phases, rule.stops,    rule.resets,  rule.links,
                                           rule.lefts,  rule.programs, rule.restarts};
    std::string where;
    for (std::size_t part = 0; part < kRunPartCount; ++part) {
      const std::string text = maskText(static_cast<RunPart>(part), masks[part]);
      if (!text.empty()) where += (where.empty() ? "" : "; ") + text;
    }
    out << "| " << runEventName(rule.event) << " | " << runPartName(rule.part) << " | " << where << " | "
        << (rule.to == kKeep ? std::string("stays") : runValueName(rule.part, rule.to)) << " | "
        << workText(rule.work) << " |\n";
  }
  return out.str();
}

// What a Stop's work means to the technician's test set.
std::string stopText(unsigned work) {
  if ((work & kEndWaitOnly) != 0) return "ends the wait under way; no row, banner or reset";
  std::string text = "the break (its row, banner and \"4-0,\"); held for the wait's end: ";
  if ((work & kOwnReset) != 0 && (work & kModelReset) != 0)
    text += "no other reset (the one under way is the Stop's), the disconnect";
  else if ((work & kOwnReset) != 0)
    text += "no other reset (the one under way is the Stop's)";
  else if ((work & kModelReset) != 0)
    text += "the model's reset and the disconnect";
  else
    text += "no reset (the test set was only asked)";
  text += ", the shield box's release, the T790's reset";
  if ((work & kShowResetNotice) != 0) text += "; the reset notice up";
  return text;
}

// A Stop of a run that is not stopped, in each phase: outside every reset, and in the run's own.
std::string stopBlock() {
  std::ostringstream out;
  out << "| phase | a Stop | a Stop during the run's own reset |\n|---|---|---|\n";
  for (std::uint8_t v = 0; v < kRunPartValues[0]; ++v) {
    RunPlace place;
    place.phase = static_cast<P>(v);
    RunLife plain(place);
    place.reset = R::UnderWay;
    RunLife inReset(place);
    out << "| " << runValueName(RunPart::Phase, v) << " | " << stopText(plain.on(E::Stop)) << " | "
        << stopText(inReset.on(E::Stop)) << " |\n";
  }
  return out.str();
}

std::string pageBlock(const std::string& page, const std::string& name) {
  const std::string begin = "<!-- " + name + ": begin -->\n", end = "<!-- " + name + ": end -->";
  const auto from = page.find(begin), to = page.find(end);
  if (from == std::string::npos || to == std::string::npos || to < from) return "(no block " + name + ")";
  return page.substr(from + begin.size(), to - from - begin.size());
}

TEST(RunTable, TheWaitsPageHoldsTheTableAsTheCodeHasIt) {
  const std::filesystem::path path = std::filesystem::path(TALVIR_SOURCE_DIR) / "docs" / "waits.md";
  std::ifstream file(path);
  ASSERT_TRUE(file) << "docs/waits.md";
  std::stringstream page;
  page << file.rdbuf();
  const std::pair<const char*, std::string> blocks[] = {{"run-table", tableBlock()}, {"stop-table", stopBlock()}};
  for (const auto& [name, block] : blocks)
    if (pageBlock(page.str(), name) != block)
      ADD_FAILURE() << "docs/waits.md's block " << name << " should read (between its markers):\n" << block;
}

}  // namespace
