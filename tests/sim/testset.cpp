/*
 * Simulates a SCPI instrument from a table of rules. The constructor loads a model table and,
 * after it, its chain of base tables into one rule list. receive() then takes a line, cuts it into
 * units and passes the valid ones to handle(), where the first matching rule decides. Rules answer
 * with text, read or write settings, or run '@' actions on the error queue and the event status
 * register. Tests put their own rules and faults in front of older ones. One mutex guards this
 * shared state, and the observer is called outside it.
 */
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "scpipattern.h"
#include "scpisim.h"

#ifndef SCPISIM_MODEL_DIR
#define SCPISIM_MODEL_DIR "tests/sim/models"
#endif
#ifndef SCPISIM_GPIB_LIBRARY
#define SCPISIM_GPIB_LIBRARY "libsimgpib.so"
#endif

namespace sim {

// Named, not anonymous: TestSet::Impl holds these types, and a unity build includes this file.
namespace testsetparts {

constexpr size_t kErrorQueueSize = 32;
const char* const kNoError = "0,\"No error\"";
const char* const kQueueOverflow = "-350,\"Queue overflow\"";

// Event status register bits.
constexpr int kOpc = 0x01, kQye = 0x04, kDde = 0x08, kExe = 0x10, kCme = 0x20;

// Either a setting (state true; initial and value count) or an answer rule (answer or actions
// count). A rule with a non-empty action list ignores its literal answer.
struct Rule {
  ScpiPattern pattern;
  bool state = false;                // a setting: the command sets it, the query reads it
  std::string answer;                // literal answer (answer rules)
  std::vector<std::string> actions;  // '@' actions instead of the literal answer
  std::string initial;               // start value of a setting
  std::string value;                 // current value of a setting
};

struct FaultRule {
  ScpiPattern pattern;
  Fault fault;
};

// "\r", "\n", "\t", "\\" and "\xHH" in the model file's answers.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and stays as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    if (c == 'r')
      out += '\r';
    else if (c == 'n')
      out += '\n';
    else if (c == 't')
      out += '\t';
    else if (c == 'x' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      // "\x41" gives the one character 'A' (hex 41). With fewer than two hex digits after it, the
      // 'x' goes through the last branch instead.
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      // An escape not listed above loses its backslash: "\q" becomes "q". This is also how "\\"
      // becomes one backslash.
      out += c;
    }
  }
  return out;
}

std::vector<std::string> splitBlanks(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The short form of a mnemonic no table knows: its first four letters, or three when the fourth
// is a vowel.
std::string shortFormByRule(const std::string& m) {
  // Common commands such as "*IDN" and mnemonics of up to four letters are their own short form.
  if (m.size() <= 4 || m[0] == '*') return m;
  std::string s = m.substr(0, 4);
  // "FREQUENCY" is cut to "FREQ" and stays so; "POWER" is cut to "POWE", whose fourth letter is a
  // vowel, and becomes "POW". Only upper-case vowels count.
  if (std::string("AEIOU").find(s[3]) != std::string::npos) s.pop_back();
  return s;
}

// The answer of a setting's query: a value "a|b|c" is a sequence that answers its pieces in turn,
// one per query, and then keeps answering the last one.
std::string takeValue(std::string& value) {
  // Reading uses up the stored value: "a|b|c" answers "a" and leaves "b|c", then answers "b" and
  // leaves "c", which has no bar and so stays for good.
  size_t bar = value.find('|');
  if (bar == std::string::npos) return value;
  std::string first = value.substr(0, bar);
  value.erase(0, bar + 1);
  return first;
}

}  // namespace testsetparts
using namespace testsetparts;

struct TestSet::Impl {
  mutable std::mutex mutex;
  std::string model;
  // Order is meaning here: lookups stop at the first match, so a rule hides the later ones that
  // match the same unit.
  std::vector<Rule> rules;                       // tests' rules first, then the model's
  // Marks the end of the tests' part of the list; it must grow with each insertion at the front,
  // or setAnswer() would search the wrong range.
  size_t testRules = 0;                          // how many of the first rules came from setAnswer
  // Shared by the rules, so that key() can bring long and short spellings of a known mnemonic to
  // one settings key.
  std::map<std::string, std::string> mnemonics;  // long and short form -> short form
  std::map<std::string, std::string> settings;   // settings of commands no rule names
  // Sent only when a line gave no answer text and at least one of its commands was processed.
  std::string ack;
  bool hasAck = false;
  std::string undefinedHeader = "-113,\"Undefined header\"";
  std::string missingParameter = "-109,\"Missing parameter\"";
  std::deque<std::string> errors;
  int esr = 0;
  std::vector<std::string> received;
  std::vector<FaultRule> faults;                // newest first
  std::optional<std::string> everyQueryAnswer;  // answers the queries nothing else answers
  std::function<void(const std::string&)> observer;

  // Loads a model table; a base table (depth > 0) adds its rules after those already loaded and
  // gives its ack, model and undefined-header entry only where the tables before it gave none.
  void load(const std::string& path, int depth = 0);
  // These flags are members, not locals of load(), because the recursive calls for base tables
  // must see what an earlier table already gave.
  bool ackGiven = false;
  bool modelGiven = false;
  bool undefinedHeaderGiven = false;
  Rule makeRule(const std::string& pattern, const std::string& answer, bool escapes);
  void push(const std::string& entry);
  std::string key(const ScpiUnit& unit) const;
  int registerValue(const std::string& header) const;
  // The value of the setting a header names (a state rule or a remembered command); created empty
  // when create is set, else nullptr when there is none.
  std::string* settingOf(const ScpiUnit& unit, bool create);
  // One unit; appends answer text to `texts`, sets `ack` for a command that was processed.
  void handle(const ScpiUnit& unit, std::vector<std::string>& texts, bool& ack);
  bool runActions(const Rule& rule, const ScpiUnit& unit, std::vector<std::string>& texts);
  const FaultRule* findFault(const std::string& line) const;
};

// Model files pass escapes as true; setAnswer() passes false, so a backslash in a test's answer
// stays literal. Text that starts with '@' is split at blanks into actions, so an action's value
// can't contain a blank.
Rule TestSet::Impl::makeRule(const std::string& pattern, const std::string& answer, bool escapes) {
  Rule rule{ScpiPattern(pattern), false, {}, {}, {}, {}};
  std::string a = escapes ? unescape(answer) : answer;
  if (!a.empty() && a[0] == '@') {
    rule.actions = splitBlanks(a);
    for (const std::string& action : rule.actions) {
      static const char* const known[] = {"@none", "@err:next", "@err:count", "@err:all", "@err:clear",
                                          "@cls",  "@reset",    "@esr",       "@stb",     "@opc"};
      // "@set:" and "@toggle:" must contain '=', since runActions() cuts them at its position
      // without checking again.
      bool ok = action.rfind("@set:", 0) == 0 || action.rfind("@toggle:", 0) == 0
                    ? action.find('=') != std::string::npos
                    : action.rfind("@read:", 0) == 0;
      for (const char* k : known) ok = ok || action == k;
      // load() turns this exception into one that names the file and line; from setAnswer() it
      // reaches the caller as it is.
      if (!ok) throw std::invalid_argument("unknown action " + action);
    }
  } else {
    rule.answer = a;
  }
  rule.pattern.addMnemonics(mnemonics);
  return rule;
}

// Reads the whole table first and its base last, wherever the base line stands. The base's rules
// thus come later in the list, and this table's rules win over them.
void TestSet::Impl::load(const std::string& path, int depth) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("test-set model not found: " + path);
  std::string line;
  int number = 0;
  std::string base;
  int baseLine = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline stops at '\n' and leaves the '\r' of a CRLF line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    try {
      size_t arrow = t.find(" -> ");
      // Trimming has removed the blank after an arrow that ends the line, so an empty answer needs
      // the second test: "*CLS ->" has 7 characters, and the first 4 are the pattern. The arrow is
      // tested before the directives, so a line containing " -> " is taken as a rule whatever word
      // it starts with.
      if (arrow != std::string::npos || (t.size() > 3 && t.compare(t.size() - 3, 3, " ->") == 0)) {
        std::string pattern = t.substr(0, arrow == std::string::npos ? t.size() - 3 : arrow);
        std::string answer = arrow == std::string::npos ? "" : trim(t.substr(arrow + 4));
        rules.push_back(makeRule(pattern, answer, true));
      } else if (t.rfind("state ", 0) == 0) {
        std::string rest = trim(t.substr(6));
        size_t eq = rest.find(" = ");
        std::string header = trim(eq == std::string::npos ? rest : rest.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : unescape(trim(rest.substr(eq + 3)));
        // The value is stored twice: as the start value, which "@reset" restores, and as the
        // current one.
        Rule rule{ScpiPattern(header), true, {}, {}, value, value};
        if (rule.pattern.query()) throw std::invalid_argument("a setting is written without '?'");
        rule.pattern.addMnemonics(mnemonics);
        rules.push_back(std::move(rule));
      } else if (t.rfind("base ", 0) == 0) {
        if (!base.empty()) throw std::invalid_argument("a second base");
        base = trim(t.substr(5));
        baseLine = number;
      } else if (t.rfind("ack ", 0) == 0 || t == "ack") {
        std::string text = trim(t.substr(3));
        if (!ackGiven) {
          // A bare "ack" sets an empty acknowledgement, which is still a reply; "ack @none" means
          // that no reply is sent.
          hasAck = text != "@none";
          ack = hasAck ? unescape(text) : "";
        }
        ackGiven = true;
      } else if (t.rfind("model ", 0) == 0) {
        if (!modelGiven) model = trim(t.substr(6));
        modelGiven = true;
      } else if (t.rfind("undefined-header ", 0) == 0) {
        if (!undefinedHeaderGiven) undefinedHeader = trim(t.substr(17));
        undefinedHeaderGiven = true;
      } else {
        throw std::invalid_argument("neither a rule nor a directive");
      }
    } catch (const std::invalid_argument& e) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
    }
  }
  if (base.empty()) return;
  // The base table lies beside this one.
  const size_t slash = path.find_last_of('/');
  const std::string basePath = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + base + ".txt";
  // The depth limit ends a chain of tables that name each other as base, which would otherwise
  // recurse without end. The message points at the base line of the table that asked.
  if (depth >= 8 || !std::ifstream(basePath, std::ios::binary))
    throw std::runtime_error(path + ":" + std::to_string(baseLine) + ": base model not found: " + basePath);
  load(basePath, depth + 1);
}

// Queues an error and sets the event status bit for the class of its leading number: "-113,..."
// falls in -199 to -100 and sets kCme, "-222,..." sets kExe. Positive codes count as kDde; zero
// sets no bit.
void TestSet::Impl::push(const std::string& entry) {
  int code = std::atoi(entry.c_str());
  if (code <= -100 && code > -200)
    esr |= kCme;
  else if (code <= -200 && code > -300)
    esr |= kExe;
  else if (code <= -300 && code > -400)
    esr |= kDde;
  else if (code <= -400 && code > -500)
    esr |= kQye;
  else if (code > 0)
    esr |= kDde;
  // With 32 entries queued, a 33rd is dropped and the last one becomes the overflow entry, so the
  // oldest errors survive. The dropped entry's status bit has been set by then.
  if (errors.size() >= kErrorQueueSize) {
    errors.back() = kQueueOverflow;
    return;
  }
  errors.push_back(entry);
}

// Builds the name under which a command without a state rule is remembered. With no table entry
// for either node, FREQUENCY:CENTER and FREQ:CENT both give "FREQ:CENT", so one spelling reads
// what the other set.
std::string TestSet::Impl::key(const ScpiUnit& unit) const {
  std::string k;
  for (const std::string& node : unit.nodes) {
    auto it = mnemonics.find(node);
    if (!k.empty()) k += ':';
    k += it != mnemonics.end() ? it->second : shortFormByRule(node);
  }
  return k;
}

// Reads a setting as a number without using up a '|' sequence: "4|8" counts as 4. A setting that
// doesn't exist counts as 0.
int TestSet::Impl::registerValue(const std::string& header) const {
  ScpiUnit unit = parseUnit(header);
  for (const Rule& rule : rules)
    if (rule.state && rule.pattern.matchesHeader(unit)) return std::atoi(rule.value.c_str());
  auto it = settings.find(key(unit));
  return it == settings.end() ? 0 : std::atoi(it->second.c_str());
}

// The pointer leads into rules or settings, so use it before either is changed. With create set it
// is never null, which the "@set" and "@toggle" actions rely on.
std::string* TestSet::Impl::settingOf(const ScpiUnit& unit, bool create) {
  for (Rule& rule : rules)
    if (rule.state && rule.pattern.matchesHeader(unit)) return &rule.value;
  std::string k = key(unit);
  auto it = settings.find(k);
  if (it != settings.end()) return &it->second;
  return create ? &settings[k] : nullptr;
}

// Runs the actions in the order written, so later ones see the effects of earlier ones. Returns
// whether "@none" was among them; that action doesn't stop the rest, it only makes handle()
// withhold the acknowledgement.
bool TestSet::Impl::runActions(const Rule& rule, const ScpiUnit& unit, std::vector<std::string>& texts) {
  bool none = false;
  for (const std::string& a : rule.actions) {
    if (a.rfind("@set:", 0) == 0) {
      size_t eq = a.find('=');
      // In "@set:FREQ=5" the '=' is at index 9, so the header is the 4 characters from index 5 and
      // the value is "5". Only the first '=' cuts, so the value may contain more.
      ScpiUnit target = parseUnit(a.substr(5, eq - 5));
      if (target.valid) *settingOf(target, true) = a.substr(eq + 1);
    } else if (a.rfind("@toggle:", 0) == 0) {
      // "@toggle:HEADER=A,B": the setting becomes B when it holds A, else A.
      size_t eq = a.find('=');
      const std::string values = a.substr(eq + 1);
      const size_t comma = values.find(',');
      const std::string first = values.substr(0, comma);
      const std::string second = comma == std::string::npos ? first : values.substr(comma + 1);
      ScpiUnit target = parseUnit(a.substr(8, eq - 8));
      if (target.valid) {
        std::string& value = *settingOf(target, true);
        // A setting created just now is empty, so with a non-empty A it starts at A. Without a
        // comma both choices are A.
        value = value == first ? second : first;
      }
    } else if (a.rfind("@read:", 0) == 0) {
      ScpiUnit target = parseUnit(a.substr(6));
      std::string* value = target.valid ? settingOf(target, false) : nullptr;
      // A missing setting still adds an empty text, so the line gets a reply.
      texts.push_back(value ? takeValue(*value) : std::string());
    } else if (a == "@none") {
      none = true;
    } else if (a == "@err:next") {
      if (errors.empty()) {
        texts.push_back(kNoError);
      } else {
        texts.push_back(errors.front());
        errors.pop_front();
      }
    } else if (a == "@err:count") {
      texts.push_back(std::to_string(errors.size()));
    } else if (a == "@err:all") {
      std::string all;
      for (const std::string& e : errors) all += (all.empty() ? "" : ",") + e;
      texts.push_back(all.empty() ? kNoError : all);
      errors.clear();
    } else if (a == "@err:clear") {
      errors.clear();
    } else if (a == "@cls") {
      errors.clear();
      esr = 0;
    } else if (a == "@reset") {
      // Answer rules pass through this loop unchanged, as both of their fields are empty. The
      // error queue and the event status register are not part of a reset.
      for (Rule& r : rules) r.value = r.initial;
      settings.clear();
    } else if (a == "@esr") {
      // Reading the register clears it, so a second read gives 0 unless something new happened.
      texts.push_back(std::to_string(esr));
      esr = 0;
    } else if (a == "@stb") {
      // The order matters: bit 0x40 is worked out from the bits set before it. With an error
      // queued, esr 32, *ESE 32 and *SRE 32, the byte goes from 4 to 36, and 36 & 32 then adds 64
      // to give 100.
      int stb = errors.empty() ? 0 : 0x04;
      if (esr & registerValue("*ESE")) stb |= 0x20;
      if (stb & registerValue("*SRE")) stb |= 0x40;
      texts.push_back(std::to_string(stb));
    } else if (a == "@opc") {
      esr |= kOpc;
    }
  }
  (void)unit;
  return none;
}

// The value a set gives a setting: a setting whose start value is quoted answers in quotes, so an
// unquoted parameter is stored quoted (":CONF:...:SEL UP" reads back "UP" with its quotes).
static std::string settingValue(const Rule& rule, const std::string& params) {
  // The length check keeps a lone quote character from counting as both the opening and the
  // closing quote.
  const bool quotedStart = rule.initial.size() >= 2 && rule.initial.front() == '"' && rule.initial.back() == '"';
  const bool quoted = params.size() >= 2 && params.front() == '"' && params.back() == '"';
  return quotedStart && !quoted ? "\"" + params + "\"" : params;
}

// Exactly one outcome per unit: the first matching rule ends the search, and the part after the
// loop is reached only when none matched.
void TestSet::Impl::handle(const ScpiUnit& unit, std::vector<std::string>& texts, bool& acked) {
  for (Rule& rule : rules) {
    if (rule.state) {
      // A setting is matched by header alone, so one rule serves both the command and its query;
      // answer rules are matched against the whole unit.
      if (!rule.pattern.matchesHeader(unit)) continue;
      if (unit.query) {
        texts.push_back(takeValue(rule.value));
      } else if (unit.params.empty()) {
        push(missingParameter);
        // The command counts as processed although it queued an error, so a model with an
        // acknowledgement still sends it.
        acked = true;
      } else {
        rule.value = settingValue(rule, unit.params);
        acked = true;
      }
      return;
    }
    if (!rule.pattern.matches(unit)) continue;
    if (!rule.actions.empty()) {
      size_t before = texts.size();
      bool none = runActions(rule, unit, texts);
      // The count taken before the actions shows whether they produced text. A command that
      // produced none is acknowledged unless "@none" was there; a query is never acknowledged
      // here.
      if (!none && !unit.query && texts.size() == before) acked = true;
    } else {
      // An empty literal answer is added too, so the client gets an empty reply, not the
      // acknowledgement.
      texts.push_back(rule.answer);
    }
    return;
  }
  // No rule: a command with parameters is remembered as a setting that its query reads back.
  std::string k = key(unit);
  // A remembered value comes before the catch-all answer; the undefined-header error is queued
  // only when neither exists.
  if (unit.query) {
    auto it = settings.find(k);
    if (it != settings.end())
      texts.push_back(takeValue(it->second));
    else if (everyQueryAnswer)
      texts.push_back(*everyQueryAnswer);
    else
      push(undefinedHeader);
  } else {
    // An unknown command without parameters is accepted but leaves nothing to read back.
    if (!unit.params.empty()) settings[k] = unit.params;
    acked = true;
  }
}

// Faults are the outer loop, so the newest matching fault wins, whichever unit of the line it
// matches. The pointer leads into faults and holds only while the caller keeps the lock and leaves
// the list alone.
const FaultRule* TestSet::Impl::findFault(const std::string& line) const {
  std::vector<ScpiUnit> units;
  for (const std::string& u : splitUnits(line)) units.push_back(parseUnit(u));
  for (const FaultRule& f : faults) {
    if (f.pattern.matchesAnything()) return &f;
    for (const ScpiUnit& unit : units)
      if (f.pattern.matches(unit)) return &f;
  }
  return nullptr;
}

std::string modelDirectory() {
  const char* env = std::getenv("SCPISIM_MODEL_DIR");
  // An environment variable that is set but empty counts as not set.
  return env && *env ? env : SCPISIM_MODEL_DIR;
}

std::string simGpibLibraryPath() { return SCPISIM_GPIB_LIBRARY; }

TestSet::TestSet(const std::string& model) : impl_(std::make_unique<Impl>()) {
  std::string path = model;
  // A name with a '/' is used as a path unchanged; a bare name "x" becomes "x.txt" in the model
  // directory.
  if (model.find('/') == std::string::npos) path = modelDirectory() + "/" + model + ".txt";
  // Must come before load(), which replaces this name when a table has a model line.
  impl_->model = model;
  impl_->load(path);
}

TestSet::~TestSet() = default;

std::optional<std::string> TestSet::receive(const std::string& line) {
  std::function<void(const std::string&)> observer;
  std::optional<std::string> reply;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->received.push_back(line);
    // Copied under the lock and called after its release: an observer may call back into this
    // object, as injectPersistingFault() does with pushError(), and would block forever on a mutex
    // this thread still held.
    observer = impl_->observer;
    std::vector<std::string> texts;
    bool acked = false;
    // After a ';' a header without a leading ':' continues the path of the header before it
    // (":CALL:MSINFO:IMSI?;IMEI?" asks CALL:MSINFO:IMEI?); common commands ("*OPC?") keep the path.
    std::vector<std::string> path;
    for (const std::string& text : splitUnits(line)) {
      std::string t = trim(text);
      if (t.empty()) continue;
      const bool common = t[0] == '*';
      const bool relative = !common && t[0] != ':';
      ScpiUnit unit = parseUnit(t);
      if (!unit.valid) {
        // A bad unit queues an error but neither ends the line nor changes the path for the units
        // after it.
        impl_->push(impl_->undefinedHeader);
        continue;
      }
      if (relative && !path.empty()) unit.nodes.insert(unit.nodes.begin(), path.begin(), path.end());
      // Taken after the earlier path was put in front, so it is complete for the next relative
      // header: ":A:B;C:D;E" handles A:B, then A:C:D, then A:C:E.
      if (!common) path.assign(unit.nodes.begin(), unit.nodes.end() - 1);
      impl_->handle(unit, texts, acked);
    }
    // Answer text takes precedence over the acknowledgement: texts "1" and "2" give "1;2" even if
    // a command on the same line was processed. With neither, the result is empty and there is no
    // reply.
    if (!texts.empty()) {
      std::string joined;
      for (size_t i = 0; i < texts.size(); ++i) joined += (i ? ";" : "") + texts[i];
      reply = joined;
    } else if (acked && impl_->hasAck) {
      reply = impl_->ack;
    }
  }
  if (observer) observer(line);
  return reply;
}

std::vector<std::string> TestSet::commands() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->received;
}

void TestSet::clearCommands() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->received.clear();
}

void TestSet::answerEveryQuery(const std::string& answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->everyQueryAnswer = answer;
}

// Replaces a test's rule with the same pattern text where it stands, without moving it forward; a
// new pattern goes to the front. A model rule with the same text is kept and merely hidden.
void TestSet::setAnswer(const std::string& pattern, const std::string& answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Rule rule = impl_->makeRule(pattern, answer, false);
  for (size_t i = 0; i < impl_->testRules; ++i) {
    if (impl_->rules[i].pattern.text() == rule.pattern.text()) {
      impl_->rules[i] = std::move(rule);
      return;
    }
  }
  impl_->rules.insert(impl_->rules.begin(), std::move(rule));
  ++impl_->testRules;
}

void TestSet::pushError(const std::string& entry) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->push(entry);
}

std::vector<std::string> TestSet::errors() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return {impl_->errors.begin(), impl_->errors.end()};
}

// Unlike setAnswer(), setting a known pattern again removes the old entry and puts the new one
// first, with a fresh count.
void TestSet::setFault(const std::string& pattern, const Fault& fault) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  ScpiPattern p(pattern);
  auto& faults = impl_->faults;
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->pattern.text() == p.text()) {
      faults.erase(it);
      break;
    }
  }
  faults.insert(faults.begin(), FaultRule{p, fault});
}

void TestSet::clearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
}

// Looks without counting, so it doesn't use up a limited fault as takeFault() does.
Fault TestSet::faultFor(const std::string& line) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  const FaultRule* f = impl_->findFault(line);
  return f ? f->fault : Fault{};
}

Fault TestSet::takeFault(const std::string& line) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  const FaultRule* f = impl_->findFault(line);
  if (!f) return Fault{};
  // Copied first, because the erase below would leave f dangling. The caller sees the count before
  // this use: with times 2, the calls return 2, then 1, and the fault is gone. A count of zero or
  // less never runs out.
  Fault fault = f->fault;
  if (fault.times > 0) {
    auto& faults = impl_->faults;
    auto it = faults.begin() + (f - faults.data());
    if (--it->fault.times == 0) faults.erase(it);
  }
  return fault;
}

// Gives the stored value without using up a sequence, so "a|b" comes back whole. No value means a
// malformed header or a setting that is not known.
std::optional<std::string> TestSet::stateOf(const std::string& header) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  ScpiUnit unit = parseUnit(header);
  if (!unit.valid) return std::nullopt;
  for (const Rule& rule : impl_->rules)
    if (rule.state && rule.pattern.matchesHeader(unit)) return rule.value;
  auto it = impl_->settings.find(impl_->key(unit));
  if (it == impl_->settings.end()) return std::nullopt;
  return it->second;
}

void TestSet::setState(const std::string& header, const std::string& value) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  ScpiUnit unit = parseUnit(header);
  if (!unit.valid) throw std::invalid_argument("not a SCPI header: " + header);
  for (Rule& rule : impl_->rules) {
    if (rule.state && rule.pattern.matchesHeader(unit)) {
      // Stored exactly as given: no quotes are added, unlike a value set through receive(), and a
      // '|' sequence may be passed.
      rule.value = value;
      return;
    }
  }
  impl_->settings[impl_->key(unit)] = value;
}

std::string TestSet::model() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->model;
}

void TestSet::setObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->observer = std::move(observer);
}

// Uses the set's single observer slot, so it replaces an observer set earlier, and a later
// setObserver() ends the fault.
void injectPersistingFault(TestSet& set, const std::string& trigger, const std::string& entry) {
  // The observer runs on the serving thread, after the line was handled and before its reply goes:
  // the entry is in the queue when the client reads the reply.
  auto faulty = std::make_shared<std::atomic<bool>>(false);
  // The flag is held by shared pointer because std::function needs a copyable callable, which an
  // atomic member would prevent, and because receive() runs a copy that must share the same flag.
  set.setObserver([&set, trigger, entry, faulty](const std::string& line) {
    if (line.find(trigger) != std::string::npos) *faulty = true;
    if (line.find("REBoot") != std::string::npos) *faulty = false;
    // The order of the checks decides: a line with the trigger queues the entry at once, later
    // "*RST" lines queue it again, and a line with "REBoot" clears the flag first and queues
    // nothing, even if it has the trigger too.
    if (*faulty && (line.find(trigger) != std::string::npos || line.find("*RST") != std::string::npos))
      set.pushError(entry);
  });
}

}  // namespace sim
