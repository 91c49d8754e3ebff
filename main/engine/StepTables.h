#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

class CommonTechnology;
class RunController;

// A step that reads a field it does not have.
class MissingField : public std::out_of_range {
 public:
  explicit MissingField(size_t field) : std::out_of_range("missing parameter " + std::to_string(field)) {}
};

// One call of a step handler: the upper-cased command word, the step's fields (field 1 is the first
// after the word; handlers that are given the list by reference may change it), the result and the
// "isn't supported" mark of the call. Everything a handler keeps lives here, so the dispatcher can
// be re-entered while a handler runs.
class StepCall {
 public:
  StepCall(RunController& run, std::string word, std::vector<std::string>& fields)
      : run(run), word(std::move(word)), fields(fields) {}

  RunController& run;
  const std::string word;
  std::vector<std::string>& fields;
  int result = 0;
  bool notSupported = false;

  // Field n (from 1); MissingField when the step has fewer fields.
  const std::string& field(size_t n) const;
  bool hasField(size_t n) const { return n >= 1 && n <= fields.size(); }
  // Field n converted with atoi rules.
  int number(size_t n) const;
  // Field n with atoi rules when present and numeric (digits, blanks, '.', '-', '+'; empty counts),
  // else the default.
  int optionalNumber(size_t n, int defaultValue) const;
  // The connected product's common interface (the run keeps it while it is active).
  CommonTechnology& common() const;

  // Routing of a technology word: the first candidate that the product supports (and that is the
  // script's current technology where the candidate asks for it) is selected and its interface
  // returned, its name in chosen. None: the call is marked "isn't supported" and null is returned.
  struct Candidate {
    const char* technology;
    bool mustBeCurrent;
  };
  void* route(std::initializer_list<Candidate> candidates, std::string* chosen = nullptr);
  void* route(const std::vector<Candidate>& candidates, std::string* chosen = nullptr);
  // A list that a handler prepares before the routing for its operation (AUDIO's start list).
  std::vector<std::string> preparedList;
};

using StepHandler = void (*)(StepCall&);

// One word of the step vocabulary: the fields its handler reads at least (a step with fewer fields
// records "<WORD>: missing parameter" and does nothing else), and the handler. A routed word that
// finds no handler fails its step with "<WORD> has no handler".
struct StepEntry {
  const char* word;
  size_t fields;
  StepHandler handler;
};

// The vocabulary, grouped by first letter; within a group the words keep the order in which their
// tables were added. Only words of the letter groups A-I, L-U and W can be found.
class StepTables {
 public:
  // Adds the table's words; the first entry of a word wins.
  void add(const std::vector<StepEntry>& table);
  // The entry of an upper-cased word, or null for an unrecognised word.
  const StepEntry* find(const std::string& word) const;

 private:
  std::array<std::vector<const StepEntry*>, 26> groups_{};
};

// The tables of this engine: the event keys of the run, the steps carried out by the module's
// common interface, the steps carried out by the program itself, the words accepted without
// effect.
const std::vector<StepEntry>& eventKeySteps();
const std::vector<StepEntry>& commonInterfaceSteps();
const std::vector<StepEntry>& programSteps();
const std::vector<StepEntry>& inertSteps();
// The technology words: each routes to the product module's technology interfaces.
const std::vector<StepEntry>& technologySteps();
