// The routing of a technology word: the work before the routing, the first candidate that the
// module supports (and that is the current technology where the route asks for it), the call of
// the chosen technology's operation, and the work after the call. A word without a passing
// candidate is marked "isn't supported"; the module is not told anything.
#include "TechnologySteps.h"

#include <stdexcept>
#include <unordered_map>

#include "CommonTechnology.h"

namespace techsteps {

void becomesGsm(StepCall& c, const std::string&) { c.run.state.currentTechnology = "GSM"; }

// The coupling steps leave the phone-recognition display off for the rest of the run ("Never").
void phoneRecognitionOff(StepCall& c, const std::string&) { c.common().displayPhoneRecognition = 0; }

}  // namespace techsteps

const std::vector<TechnologyWord>& technologyWords() {
  static const std::vector<TechnologyWord> words = [] {
    std::vector<TechnologyWord> all;
    for (const auto* family : {&gsmFamilyWords(), &wcdmaFamilyWords(), &cdmaFamilyWords()})
      all.insert(all.end(), family->begin(), family->end());
    return all;
  }();
  return words;
}

namespace {

const TechnologyWord& wordOf(const std::string& word) {
  static const std::unordered_map<std::string, const TechnologyWord*> index = [] {
    std::unordered_map<std::string, const TechnologyWord*> map;
    for (const TechnologyWord& w : technologyWords())
      if (!map.emplace(w.word, &w).second) throw std::logic_error(std::string("technology word twice: ") + w.word);
    return map;
  }();
  return *index.at(word);
}

void routeTechnologyWord(StepCall& c) {
  const TechnologyWord& word = wordOf(c.word);
  if (word.before != nullptr) word.before(c);
  std::vector<StepCall::Candidate> candidates;
  candidates.reserve(word.routes.size());
  for (const TechnologyRoute& route : word.routes) candidates.push_back({route.technology, route.mustBeCurrent});
  std::string chosen;
  void* technologyInterface = c.route(candidates, &chosen);
  if (technologyInterface == nullptr) return;
  for (const TechnologyRoute& route : word.routes) {
    if (chosen != route.technology) continue;
    route.call(c, technologyInterface);
    break;
  }
  if (word.after != nullptr) word.after(c, chosen);
}

}  // namespace

const std::vector<StepEntry>& technologySteps() {
  static const std::vector<StepEntry> table = [] {
    std::vector<StepEntry> entries;
    for (const TechnologyWord& w : technologyWords()) entries.push_back({w.word, w.fields, routeTechnologyWord});
    return entries;
  }();
  return table;
}
