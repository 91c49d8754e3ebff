#pragma once
// The measurement tests' rig: the simulator rig (sim_rig.h) with the module's events recorded and
// answers that change from one query to the next.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GsmMeasurements.h"
#include "MT610.h"
#include "ModHub.h"
#include "event_log.h"
#include "fake_transport.h"
#include "fixture_files.h"
#include "scpisim.h"
#include "sim_rig.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace drivertest {

using Lines = std::vector<std::string>;

struct MeasureSimTest : SimRig {
  std::unique_ptr<HookedEventLog> events;
  // Query line as sent -> the answers of its next askings (the last one stays).
  std::map<std::string, std::deque<std::string>> turns;
  // Called with every line the test set receives (on the server's thread, while the module waits
  // for the reply).
  std::function<void(const std::string&)> onLine;

  explicit MeasureSimTest(std::unique_ptr<MT610> module = std::make_unique<MT610>(), const std::string& table = "T610")
      : SimRig(std::move(module), table) {
    events = std::make_unique<HookedEventLog>(m);
    m.resultPrefix = "-85.0,5,5,62,";
    m.bandNumber = 900;
    set.setObserver([this](const std::string& line) {
      auto t = turns.find(line);
      if (t != turns.end() && t->second.size() > 1) {
        t->second.pop_front();
        set.setAnswer(patternOf(line), t->second.front());
      }
      if (onLine) onLine(line);
    });
    set.clearCommands();
  }
  ~MeasureSimTest() override {
    set.setObserver(nullptr);
    events.reset();
  }

  // The query as a rule pattern: the header without its parameters.
  static std::string patternOf(const std::string& line) { return line.substr(0, line.find(' ')); }
  // Answers the query line with the texts in turn; the last one answers every further asking.
  void answerInTurn(const std::string& line, std::vector<std::string> texts) {
    turns[line] = std::deque<std::string>(texts.begin(), texts.end());
    set.setAnswer(patternOf(line), texts.front());
  }
  void answer(const std::string& line, const std::string& text) { set.setAnswer(patternOf(line), text); }

  Lines resultLines() const {
    Lines out;
    for (const auto& e : events->withPrefix("RESULT ")) out.push_back(e.substr(7));
    return out;
  }
  // The result lines without the title line of the measurement.
  Lines itemLines() const {
    Lines all = resultLines();
    if (!all.empty()) all.erase(all.begin());
    return all;
  }
  // The first field of each line.
  static Lines itemsOf(const Lines& lines) {
    Lines out;
    for (const auto& l : lines) out.push_back(l.substr(0, l.find(',')));
    return out;
  }
  // Commands the test set received that start with prefix.
  Lines sentStartingWith(const std::string& prefix) const {
    Lines out;
    for (const auto& c : set.commands())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  size_t errorRecords() const { return log.recordsOf("T610", "ERROR").size(); }
  void resetRecords() {
    events->events.clear();
    results.clear();
    set.clearCommands();
    log.clear();
  }
};

}  // namespace drivertest
