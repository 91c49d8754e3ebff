// Every step word of every model, stopped after its first exchange with the simulated test set:
// the step sends nothing after the Stop but the run's reset and release of the test set, it tries
// no more than a few lines of its own (a stopped step's lines are refused, so a loop that goes
// round on shows), and it ends within a second of the Stop. The words come from the editor's step
// command table (each with the line its editor writes by default) and the engine's step tables, a
// technology word once for every technology of the model it can reach, so a word added later joins
// the table; a word the table cannot run stands in the exceptions below with the reason.
//
// The technician clicks Stop as soon as the word's first exchange is over; the window takes the
// click at its next pump. The set answers every query (one no rule knows with "0"). Two columns:
// "Slow", the set takes a little more than a slice to answer the exchange after the click, so the
// wait for it pumps and takes the Stop; "AtOnce", the set answers every query at once, so no wait
// lasts a slice and only the one wait's pump across the exchanges takes it.
#include <gtest/gtest.h>
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "AgpsSteps.h"
#include "ProductModule.h"
#include "StepTables.h"
#include "TechnologySteps.h"
#include "WifiSteps.h"
#include "callmodeeditor.h"
#include "channelconfigeditor.h"
#include "filehelpers.h"
#include "measurementeditor.h"
#include "parameterdialog.h"
#include "platform/waits/onewait.h"
#include "station_run.h"
#include "stepcatalogue.h"
#include "twovalueeditor.h"

namespace enginetest {
namespace {

int64_t nowUs() { return platform::waits::steadyUs(); }

// The threads beside the window's (the modules' workers) that asked whether the step is stopped,
// were told it goes on and have not sent their line yet: the one line each of these sends next was
// let go before the Stop took effect (a worker that asked before the Stop and wrote after it),
// whatever the order of the traces and however the click fell between its question and its answer.
// The window's thread asks before a line it hands to a worker (an errand: the worker writes it
// while the window's thread waits, and pumps): that answer lets the next line a worker sends go,
// unless the window's thread sends a line of its own first. Every other line traced after the
// click is after the Stop.
std::mutex flightMutex;
std::set<std::thread::id> inFlight;
bool handedOff = false;

// Every line a product module sends to its test set and every answer it reads, in order, as its
// exchange traces them: the module's own record, whatever the link and the thread. From a mark on,
// it notes when the first exchange after the mark is over (its answer read, or a next line sent).
class ExchangeTrace : public log4cxx::AppenderSkeleton {
 public:
  struct Entry {
    bool sent;
    std::string text;
    int64_t us;
    bool inStep;
    bool inFlightAtTheClick;  // the sending thread was told the step goes on before this line
  };
  // Whether the exchange belongs to the step watched (the step is still under way).
  std::function<bool()> inStep;

  void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
    static const std::string kSent = "|>>SCPI| ", kAnswer = "|SCPI>>| ", kRefused = "|STOPPED| not sent: ";
    const std::string& message = event->getMessage();
    if (message.find(kRefused) != std::string::npos) {
      ++refused_;
      return;
    }
    size_t at = message.find(kSent);
    const bool sent = at != std::string::npos;
    if (!sent && (at = message.find(kAnswer)) == std::string::npos) return;
    const bool stepping = !inStep || inStep();
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t us = nowUs();
    // The run's own exchanges after the step (its release of the test set) end the watch.
    if (!stepping) mark_ = kNone;
    if (mark_ != kNone && firstSent_ != kNone && overUs_ == 0) overUs_ = us;
    if (sent && mark_ != kNone && firstSent_ == kNone) firstSent_ = entries_.size();
    bool underWayAtTheClick = false;
    if (sent) {
      const std::lock_guard<std::mutex> flight(flightMutex);
      if (platform::waits::onWindowThread())
        handedOff = false;
      else
        underWayAtTheClick = inFlight.erase(std::this_thread::get_id()) > 0 || std::exchange(handedOff, false);
    }
    entries_.push_back({sent, message.substr(at + kSent.size()), us, stepping, underWayAtTheClick});
  }
  void close() override {}
  bool requiresLayout() const override { return false; }

  std::vector<Entry> entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
  }
  // How many lines a stopped step tried to send.
  int refused() const { return refused_; }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    refused_ = 0;
    entries_.clear();
    mark_ = firstSent_ = kNone;
    overUs_ = 0;
  }
  // Watches for the first exchange from now on.
  void mark() {
    std::lock_guard<std::mutex> lock(mutex_);
    mark_ = entries_.size();
  }
  // When the first exchange after the mark was over; 0 while it is not.
  int64_t firstExchangeOverUs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return overUs_;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  size_t mark_ = kNone, firstSent_ = kNone;
  int64_t overUs_ = 0;
  std::atomic<int> refused_{0};
};

// The technician of the table: every question is left with Cancel (a decision with its "no"), so
// that a step that asks again and again ends.
class CancellingOperator : public RunOperator {
 public:
  void messageBox(const std::string&, Icon) override {}
  bool okCancelBox(const std::string&) override { return false; }
  int decisionBox(const std::string&, bool, const std::string&, const std::string&) override { return 0; }
  bool yesNoQuestion(const std::string&) override { return false; }
  int decision3Box(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return 0;
  }
  // Answered at once, as the input box is: nothing can end it while it is open.
  Input programInputBox(const std::string& prompt, bool password, const std::function<bool()>&) override {
    return inputBox(prompt, "", password);
  }
  Input inputBox(const std::string&, const std::string&, bool) override { return Input{Input::Button::Cancel, ""}; }
  int listBox(const std::string&, const std::vector<std::string>&) override { return -1; }
  std::optional<std::string> assignBox(const std::string&, const std::vector<std::string>&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
  int imeiCompareBox(const std::string&, const std::string&, const std::string&) override { return 0; }
  std::string folderBox(const std::string&, const std::string&) override { return ""; }
  void missingOptionBox(const std::string&, const std::string&, const std::string&) override {}
  void pictureBox(const Pictures&) override {}
  std::optional<TechAssignment> techAssignBox(const std::string&, const std::string&, const std::string&,
                                              const std::string&) override {
    return std::nullopt;
  }
};

// The stations of the table: the model's plug-ins, its simulated test set and its link.
struct Station {
  const char* model;
  std::vector<std::filesystem::path> plugins;
  const char* simulator;
  const char* transport;
  std::filesystem::path serialPlugin;
};

const Station& stationOf(const std::string& model) {
  static const std::vector<Station> all = {
      {"T610", {MT610_PLUGIN}, "T610", "TCP", {}},
      {"T620", {MT610_PLUGIN, MT620_PLUGIN}, "T620", "TCP", {}},
      {"T630", {MT630_PLUGIN}, "T630", "TCP", {}},
      {"T640", {MT640_PLUGIN}, "T640", "GPIB", GPIBLINK_PLUGIN},
      {"T650", {MT650_PLUGIN}, "T650", "USB/RS232", USBLINK_PLUGIN},
      {"T660", {MT660_PLUGIN}, "T660", "USB/RS232", USBLINK_PLUGIN},
      {"T670", {MT670_PLUGIN}, "T670", "TCP", {}},
      {"T680", {MT680_PLUGIN}, "T610", "TCP", {}},
  };
  for (const Station& s : all)
    if (model == s.model) return s;
  throw std::logic_error("no station " + model);
}

enum class Column { Slow, AtOnce };

// A part of one model's words in one column: every count-th case from index on.
struct Shard {
  const char* model;
  Column column;
  int index, count;
};

void PrintTo(const Shard& s, std::ostream* os) {
  *os << s.model << (s.column == Column::Slow ? "Slow" : "AtOnce") << s.index;
}

// Words the table does not run, and why.
const std::map<std::string, std::string>& exceptions() {
  static const std::map<std::string, std::string> words = {
      {"AGPS_WAIT", "the dispatcher routes no step of it: it does nothing"},
      {"CDMA_POWER_CTRL", "the dispatcher routes no step of it: it does nothing"},
      {"SET_TDSCDMA_RMC", "the dispatcher routes no step of it: it does nothing"},
      {"TDSCDMA_OPEN_LOOP", "the dispatcher routes no step of it: it does nothing"},
  };
  return words;
}
// The T790 words go to the T790 session, which runs its own instrument (engine_t790_tests), not
// to the test set of these models.
bool isT790Word(const std::string& word) { return word.rfind("T790_", 0) == 0; }

// The line the editor writes for a word by default, from its catalogue; a word the editor has no
// default fields for gets as many fields "1" as its step reads at least.
std::string catalogueLine(const std::string& word, size_t minimumFields) {
  const int at = editing::FindStepCommand(word);
  const std::string handler = at >= 0 ? editing::StepCommandTable()[static_cast<size_t>(at)].handlerName : "";
  if (handler == "EditStepInteger") {
    const editing::IntegerRow* row = &editing::integerCatalogue().back();
    for (const editing::IntegerRow& r : editing::integerCatalogue())
      if (r.word != nullptr && word == r.word) row = &r;
    return word + "," + row->fallback;
  }
  if (handler == "EditStepReal")
    for (const editing::RealRow& r : editing::realCatalogue())
      if (word == r.word) return word + "," + r.fallback;
  if (handler == "EditStepChoice")
    for (const editing::ChoiceRow& r : editing::choiceCatalogue())
      if (word == r.word) {
        const std::string choices = r.choices;
        return word + "," + choices.substr(0, choices.find(','));
      }
  if (handler == "EditStepTwoValues")
    for (const editing::TwoValueRow& r : editing::twoValueCatalogue())
      for (const char* w : r.words)
        if (word == w)
          return editing::TwoValueLine(editing::FillTwoValueForm(word, r.upperLabel, r.choices, r.lowerLabel, {}, ""));
  if (handler == "EditStepMeasurements")
    if (const editing::MeasurementRow* r = editing::findMeasurementRow(word))
      return editing::MeasurementLine(editing::FillMeasurementForm(word, r->settings, r->measurements, {}, ""));
  if (handler == "EditStepCdmaParameterList" || handler == "EditStepParameterList")
    for (const auto* catalogue :
         {&editing::cdmaCallCatalogue(), &editing::cdmaMeasurementCatalogue(), &editing::evdoSessionCatalogue(),
          &editing::evdoMeasurementCatalogue(), &editing::parameterListCatalogue()})
      if (const editing::ParameterCatalogueRow* r = editing::findParameterRow(*catalogue, word)) {
        editing::ParameterForm form = editing::FillParameterForm(word, static_cast<int>(r->parameters.size()), "",
                                                                 editing::parameterEntries(*r), {});
        return editing::RebuildParameterLine(form);
      }
  if (handler == "EditStepComboDialog") return editing::CallModeLine(editing::FillCallModeForm(word, {}, ""));
  if (handler == "EditStepChannelConfig")
    return editing::ChannelConfigLine(editing::FillChannelConfigForm(word, {}, ""));
  if (handler == "EditStepSms") return editing::SmsLine(editing::FillSmsForm(word, {}, ""));
  std::string line = word;
  for (size_t i = 0; i < minimumFields; ++i) line += ",1";
  return line;
}

// One word as the table runs it: its step line, and the technology it is meant to reach (empty: a
// word of no technology).
struct Case {
  std::string word;
  std::string technology;
  std::string line;
  std::string name() const { return technology.empty() ? line : line + " (" + technology + ")"; }
};

// Every case of a model's station: each word of the catalogue and the step tables once, a
// technology word once for each of its routes the model can reach.
std::vector<Case> casesOf(ProductModule& product) {
  std::set<std::string> words;
  for (const editing::StepCommandEntry& entry : editing::StepCommandTable())
    if (entry.handler != nullptr) words.insert(entry.word);
  std::map<std::string, size_t> fieldCounts;
  for (const auto* table : {&eventKeySteps(), &commonInterfaceSteps(), &programSteps(), &inertSteps(),
                            &technologySteps(), &accessorySteps(), &agpsSteps()})
    for (const StepEntry& entry : *table) {
      words.insert(entry.word);
      fieldCounts.emplace(entry.word, entry.fields);
    }
  std::map<std::string, const TechnologyWord*> technology;
  for (const TechnologyWord& w : technologyWords()) technology[w.word] = &w;

  std::vector<Case> cases;
  for (const std::string& word : words) {
    if (exceptions().count(word) != 0 || isT790Word(word)) continue;
    const std::string line = catalogueLine(word, fieldCounts[word]);
    auto t = technology.find(word);
    if (t == technology.end()) {
      cases.push_back({word, "", line});
      continue;
    }
    // A route that needs its technology current is reached with it current; the first that does
    // not is reached always and hides those after it.
    for (const TechnologyRoute& route : t->second->routes) {
      if (!product.supportsTechnology(route.technology)) continue;
      cases.push_back({word, route.technology, line});
      if (!route.mustBeCurrent) break;
    }
  }
  return cases;
}

class StopTable : public StationRun, public ::testing::WithParamInterface<Shard> {
 protected:
  StopTable()
      : StationRun(stationOf(GetParam().model).plugins, stationOf(GetParam().model).simulator, GetParam().model,
                   stationOf(GetParam().model).transport, stationOf(GetParam().model).serialPlugin, &asker()) {
    if (std::string(GetParam().model) == "T670") {
      // A TETRA test set takes the cable or its own couplers only, and its channels from the
      // station's channel settings.
      writeConfig(dir, {"Result Folder Path$=.\\Results\\", "Coupler&=Cable"});
      writeScrambled("Data/Init/channelsettings.ini",
                     {"[S1]", "FREQUENCY BAND&=800MHZ", "CHANNEL OFFSET&=-6.25KHZ", "DUPLEX SPACING&=45MHZ", "MCC=262",
                      "MNC=1234", "BCC=1", "LAREA=2", "MAIN CARRIER CHANNEL=3600", "LOW CHANNEL=3601",
                      "MID CHANNEL=3700", "HIGH CHANNEL=3799"});
      writeScrambled("Data/Init/mobilesettings.ini", {"(X100)", "POWER CLASS&=3"});
    }
    trace->inStep = [this] { return run.stepUnderWay(); };
    log4cxx::Logger::getRootLogger()->addAppender(trace);
    table = this;
    set.answerEveryQuery("0");
    set.setObserver([this](const std::string&) { onLine(); });
    // The run's own answer, with the order of each question that found the step going on.
    runhooks::setStepStopQuery([] {
      const bool stopped = table != nullptr && table->run.stepStopped();
      // The window's thread is in its pump at the click, between its lines, not inside one; a line
      // it asked for and handed to a worker is the worker's to send.
      if (!stopped) {
        const std::lock_guard<std::mutex> flight(flightMutex);
        if (platform::waits::onWindowThread())
          handedOff = true;
        else
          inFlight.insert(std::this_thread::get_id());
      }
      return stopped;
    });
    setMessagePumpHook([] {
      if (table != nullptr) table->onPump();
      return false;
    });
  }
  ~StopTable() override {
    setMessagePumpHook(nullptr);
    set.setObserver(nullptr);
    table = nullptr;
    log4cxx::Logger::getRootLogger()->removeAppender(trace);
  }
  void writeScrambled(const std::string& path, const vs& lines) {
    std::string text;
    for (const std::string& line : lines) text += descrambleText(line, kDefaultDataFileKey) + "\n";
    dir.write(path, text);
  }
  static CancellingOperator& asker() {
    static CancellingOperator op;
    return op;
  }

  static constexpr const char* kStart = "STOPTABLE START";
  static constexpr const char* kEnd = "STOPTABLE END";

  // What one case did.
  struct Outcome {
    bool exchanged = false;  // the step sent a line to the test set
    bool stopped = false;    // the Stop was taken before the step's end showed
    vs afterStop;            // what was sent after the Stop, in order
    int64_t clickUs = 0;     // the first exchange over: the technician clicks
    int64_t stopUs = 0;      // the window takes the click
    int64_t lastSentUs = 0;  // the last line sent after the Stop that is no reset's
    int64_t endUs = 0;       // the step's end row (a step that ran whole) or the run's end
    int64_t clockMs = 0;     // the run clock's time from the click to the end
    int refused = 0;         // lines the stopped step tried to send
  };

  Outcome runCase(const Case& c) {
    display = RecordingDisplay();
    display.onRow = [this](const std::array<std::string, 6>& row) { onRow(row[0]); };
    set.clearCommands();
    set.clearFaults();
    trace->clear();
    {
      const std::lock_guard<std::mutex> flight(flightMutex);
      inFlight.clear();
      handedOff = false;
    }
    current_ = &c;
    outcome_ = Outcome();
    clickClock_ = 0;
    delayed_ = false;
    phase_ = Phase::Before;
    runScript({std::string("FIXTEXT,") + kStart, c.line, std::string("FIXTEXT,") + kEnd});
    if (outcome_.endUs == 0) outcome_.endUs = nowUs();
    if (clickClock_ != 0) outcome_.clockMs = TestClock::now - clickClock_;
    outcome_.refused = trace->refused();
    phase_ = Phase::Idle;
    current_ = nullptr;
    collect();
    return outcome_;
  }

 private:
  enum class Phase { Idle, Before, InStep, Stopped, After };

  void onRow(const std::string& item) {
    if (item == kStart && phase_ == Phase::Before) {
      phase_ = Phase::InStep;
      stepFrom_ = trace->size();
      setFrom_ = set.commands().size();
      trace->mark();
      // A route that needs its technology current finds it so.
      if (!current_->technology.empty()) run.state.currentTechnology = current_->technology;
    } else if (item == kEnd && phase_ == Phase::InStep) {
      phase_ = Phase::After;
      stepTo_ = trace->size();
      outcome_.endUs = nowUs();
    }
  }
  // The set's side: in the slow column the line after the word's first one is answered a slice
  // late (and only that line), so that the wait for it is pumped.
  void onLine() {
    if (GetParam().column != Column::Slow || phase_ != Phase::InStep || delayed_ ||
        set.commands().size() < setFrom_ + 2)
      return;
    delayed_ = true;
    sim::Fault late;
    late.delayMs = platform::waits::kSliceMs + 20;
    late.times = 1;
    set.setFault("*", late);
  }
  // The window's pump takes a click made since the last one: the run's own handling of Stop.
  void onPump() {
    if (phase_ != Phase::InStep || !run.stepUnderWay()) return;
    // The run's reset and end on their own: a Stop in a script's WAIT, where the step sends nothing.
    const bool click = current_->word == "WAIT" || trace->firstExchangeOverUs() != 0;
    if (!click) return;
    if (outcome_.clickUs == 0) {
      outcome_.clickUs = current_->word == "WAIT" ? nowUs() : trace->firstExchangeOverUs();
      clickClock_ = TestClock::now;
    }
    phase_ = Phase::Stopped;
    outcome_.stopped = true;
    stopFrom_ = trace->size();
    outcome_.stopUs = nowUs();
    run.requestUserBreak();
  }
  void collect() {
    const std::vector<ExchangeTrace::Entry> entries = trace->entries();
    const size_t to = outcome_.stopped ? std::min(stopFrom_, entries.size()) : std::min(stepTo_, entries.size());
    for (size_t i = stepFrom_; i < to; ++i)
      outcome_.exchanged = outcome_.exchanged || (entries[i].sent && entries[i].inStep);
    if (outcome_.clickUs == 0) outcome_.clickUs = trace->firstExchangeOverUs();
    if (!outcome_.stopped) return;
    for (size_t i = stopFrom_; i < entries.size(); ++i)
      if (entries[i].sent && !entries[i].inFlightAtTheClick) outcome_.afterStop.push_back(entries[i].text);
    // The reset's lines end the run: the last line before them is the step's.
    size_t k = entries.size();
    for (size_t sends = 0; k > stopFrom_ && sends < resetLines_; --k) sends += entries[k - 1].sent ? 1 : 0;
    for (size_t i = k; i > stopFrom_; --i)
      if (entries[i - 1].sent) {
        outcome_.lastSentUs = entries[i - 1].us;
        break;
      }
  }

  static inline StopTable* table = nullptr;
  std::shared_ptr<ExchangeTrace> trace = std::make_shared<ExchangeTrace>();
  // The links' waits shorter still than the stations': the table makes hundreds of runs.
  testsupport::WaitScaleScope tableWaits{0.05};
  const Case* current_ = nullptr;
  std::atomic<Phase> phase_{Phase::Idle};
  std::atomic<bool> delayed_{false};
  Outcome outcome_;
  int64_t clickClock_ = 0;
  size_t stepFrom_ = 0, stepTo_ = 0, stopFrom_ = 0;
  std::atomic<size_t> setFrom_{0};

 protected:
  size_t resetLines_ = 0;  // how many lines the run's reset and end send after a Stop
};

// The lines left of `lines` once every line of `reset` has been taken out (each once).
vs without(vs lines, const vs& reset) {
  for (const std::string& r : reset) {
    auto it = std::find(lines.begin(), lines.end(), r);
    if (it != lines.end()) lines.erase(it);
  }
  return lines;
}

std::string joined(const vs& lines) {
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : " | ") + l;
  return text;
}

// The most time a step may take from the click to its end.
constexpr int64_t kStopBoundMs = 1000;
// The most lines a stopped step may still try to send (each is refused): it may run through the
// rest of its own lines, but none of its loops goes round on after the Stop.
constexpr int kMostRefusedLines = 30;

TEST_P(StopTable, EveryWordStopsAfterItsFirstExchange) {
  const Shard shard = GetParam();
  const std::vector<Case> cases = casesOf(*run.currentProduct);
  ASSERT_FALSE(cases.empty());
  for (const auto& [word, why] : exceptions()) EXPECT_FALSE(run.routesStep(word)) << word << ": " << why;

  // What the run sends after a Stop once the step sends nothing more: its reset and its end.
  const Outcome reset = runCase({"WAIT", "", "WAIT,1000"});
  ASSERT_TRUE(reset.stopped);
  resetLines_ = reset.afterStop.size();

  int covered = 0, silent = 0;
  for (size_t i = static_cast<size_t>(shard.index); i < cases.size(); i += static_cast<size_t>(shard.count)) {
    const Case& c = cases[i];
    const Outcome o = runCase(c);
    if (!o.exchanged) {
      ++silent;
      continue;
    }
    ++covered;
    if (o.clickUs == 0) continue;  // one exchange, and the step was over
    const vs extra = without(o.afterStop, reset.afterStop);
    EXPECT_TRUE(extra.empty()) << c.name() << " sent after the Stop: " << joined(extra);
    const int64_t endUs = o.stopped ? std::max(o.stopUs, o.lastSentUs) : o.endUs;
    EXPECT_LE((endUs - o.clickUs) / 1000, kStopBoundMs) << c.name() << " ended late after the Stop";
    EXPECT_LE(o.clockMs - reset.clockMs, kStopBoundMs) << c.name() << " paused after the Stop";
    EXPECT_LE(o.refused, kMostRefusedLines) << c.name() << " went on trying to send after the Stop";
  }
  std::cout << shard.model << ": " << covered << " cases exchanged with the test set, " << silent
            << " exchanged nothing\n";
}

// One suite per shard, so that ctest runs them side by side: the slow column's cases wait a slice
// each, so the larger models' are split.
INSTANTIATE_TEST_SUITE_P(T610Slow0, StopTable, ::testing::Values(Shard{"T610", Column::Slow, 0, 3}));
INSTANTIATE_TEST_SUITE_P(T610Slow1, StopTable, ::testing::Values(Shard{"T610", Column::Slow, 1, 3}));
INSTANTIATE_TEST_SUITE_P(T610Slow2, StopTable, ::testing::Values(Shard{"T610", Column::Slow, 2, 3}));
INSTANTIATE_TEST_SUITE_P(T610AtOnce, StopTable, ::testing::Values(Shard{"T610", Column::AtOnce, 0, 1}));
INSTANTIATE_TEST_SUITE_P(T620Slow0, StopTable, ::testing::Values(Shard{"T620", Column::Slow, 0, 3}));
INSTANTIATE_TEST_SUITE_P(T620Slow1, StopTable, ::testing::Values(Shard{"T620", Column::Slow, 1, 3}));
INSTANTIATE_TEST_SUITE_P(T620Slow2, StopTable, ::testing::Values(Shard{"T620", Column::Slow, 2, 3}));
INSTANTIATE_TEST_SUITE_P(T620AtOnce, StopTable, ::testing::Values(Shard{"T620", Column::AtOnce, 0, 1}));
INSTANTIATE_TEST_SUITE_P(T630Slow0, StopTable, ::testing::Values(Shard{"T630", Column::Slow, 0, 3}));
INSTANTIATE_TEST_SUITE_P(T630Slow1, StopTable, ::testing::Values(Shard{"T630", Column::Slow, 1, 3}));
INSTANTIATE_TEST_SUITE_P(T630Slow2, StopTable, ::testing::Values(Shard{"T630", Column::Slow, 2, 3}));
INSTANTIATE_TEST_SUITE_P(T630AtOnce, StopTable, ::testing::Values(Shard{"T630", Column::AtOnce, 0, 1}));
INSTANTIATE_TEST_SUITE_P(T640Slow0, StopTable, ::testing::Values(Shard{"T640", Column::Slow, 0, 2}));
INSTANTIATE_TEST_SUITE_P(T640Slow1, StopTable, ::testing::Values(Shard{"T640", Column::Slow, 1, 2}));
INSTANTIATE_TEST_SUITE_P(T640AtOnce, StopTable, ::testing::Values(Shard{"T640", Column::AtOnce, 0, 1}));
INSTANTIATE_TEST_SUITE_P(T650Slow0, StopTable, ::testing::Values(Shard{"T650", Column::Slow, 0, 2}));
INSTANTIATE_TEST_SUITE_P(T650Slow1, StopTable, ::testing::Values(Shard{"T650", Column::Slow, 1, 2}));
INSTANTIATE_TEST_SUITE_P(T650AtOnce, StopTable, ::testing::Values(Shard{"T650", Column::AtOnce, 0, 1}));
INSTANTIATE_TEST_SUITE_P(T660Slow0, StopTable, ::testing::Values(Shard{"T660", Column::Slow, 0, 2}));
INSTANTIATE_TEST_SUITE_P(T660Slow1, StopTable, ::testing::Values(Shard{"T660", Column::Slow, 1, 2}));
INSTANTIATE_TEST_SUITE_P(T660AtOnce, StopTable, ::testing::Values(Shard{"T660", Column::AtOnce, 0, 1}));
INSTANTIATE_TEST_SUITE_P(T670Slow0, StopTable, ::testing::Values(Shard{"T670", Column::Slow, 0, 2}));
INSTANTIATE_TEST_SUITE_P(T670Slow1, StopTable, ::testing::Values(Shard{"T670", Column::Slow, 1, 2}));
INSTANTIATE_TEST_SUITE_P(T670AtOnce, StopTable, ::testing::Values(Shard{"T670", Column::AtOnce, 0, 1}));
INSTANTIATE_TEST_SUITE_P(T680Slow, StopTable, ::testing::Values(Shard{"T680", Column::Slow, 0, 1}));
INSTANTIATE_TEST_SUITE_P(T680AtOnce, StopTable, ::testing::Values(Shard{"T680", Column::AtOnce, 0, 1}));

}  // namespace
}  // namespace enginetest
