/*
 * Gives step handlers checked access to their fields and to the connected product, and keeps the
 * vocabulary through which a command word reaches its entry. A missing field or product is thrown
 * as an exception, while a technology that no candidate can supply only marks the call and yields
 * null.
 */
#include "StepTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "CommonTechnology.h"
#include "ProductModule.h"
#include "RunController.h"

const std::string& StepCall::field(size_t n) const {
  if (!hasField(n)) throw MissingField(n);
  return fields[n - 1];
}

int StepCall::number(size_t n) const { return std::atoi(field(n).c_str()); }

// "12.7" gives 12 and "12a" the default; an empty field passes the character test and gives 0, not
// the default.
int StepCall::optionalNumber(size_t n, int defaultValue) const {
  if (!hasField(n)) return defaultValue;
  for (char c : fields[n - 1])
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '.' || c == '-' || c == '+'))
      return defaultValue;
  return std::atoi(fields[n - 1].c_str());
}

CommonTechnology& StepCall::common() const {
  if (run.currentCommon == nullptr) throw std::logic_error("No product module is connected.");
  return *run.currentCommon;
}

void* StepCall::route(std::initializer_list<Candidate> candidates, std::string* chosen) {
  return route(std::vector<Candidate>(candidates), chosen);
}

// Order decides: a candidate passed over changes nothing, and the first that passes is selected
// before the interface is fetched, since getModuleReference is not told the technology. Without a
// match chosen keeps its old content.
void* StepCall::route(const std::vector<Candidate>& candidates, std::string* chosen) {
  ProductModule* product = run.currentProduct;
  if (product == nullptr) throw std::logic_error("No product module is connected.");
  for (const Candidate& candidate : candidates) {
    if (!product->supportsTechnology(candidate.technology)) continue;
    if (candidate.mustBeCurrent && run.state.currentTechnology != candidate.technology) continue;
    product->selectTechnology(candidate.technology);
    if (chosen != nullptr) *chosen = candidate.technology;
    return product->getModuleReference();
  }
  notSupported = true;
  return nullptr;
}

namespace {

// The letters that have a group of words: A to I, L to U and W.
bool hasGroup(char letter) {
  // These bounds also keep letter - 'A' within the 26 groups.
  return (letter >= 'A' && letter <= 'I') || (letter >= 'L' && letter <= 'U') || letter == 'W';
}

}  // namespace

// Stores pointers into the table, so the table must outlive this object and must not be resized
// afterwards. An empty word has '\0' as its letter and throws like any other word outside the
// groups.
void StepTables::add(const std::vector<StepEntry>& table) {
  for (const StepEntry& entry : table) {
    char letter = entry.word[0];
    if (!hasGroup(letter)) throw std::logic_error(std::string("step word outside the letter groups: ") + entry.word);
    std::vector<const StepEntry*>& group = groups_[static_cast<size_t>(letter - 'A')];
    auto same = std::find_if(group.begin(), group.end(),
                             [&](const StepEntry* known) { return std::strcmp(known->word, entry.word) == 0; });
    if (same == group.end()) group.push_back(&entry);
  }
}

const StepEntry* StepTables::find(const std::string& word) const {
  if (word.empty() || !hasGroup(word[0])) return nullptr;
  for (const StepEntry* entry : groups_[static_cast<size_t>(word[0] - 'A')])
    if (word == entry->word) return entry;
  return nullptr;
}

