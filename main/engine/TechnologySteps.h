#pragma once
// The technology words of the step scripts: one routing table from every word to the technology
// interfaces of the product module that carry it out. A word has its candidates in the order they
// are tried (each may require the script's current technology), the call of the operation for each
// candidate with the step's converted fields, and the work before the routing and after a call
// that returned. The dispatcher finds the word; technologySteps() routes it through this table.
#include <string>
#include <vector>

#include "RunController.h"
#include "StepTables.h"
#include "TechnologyInterfaces.h"

// One way a word can go: the technology, whether the script must be in it, and the call of its
// operation on the interface that the module hands out for it.
struct TechnologyRoute {
  const char* technology;
  bool mustBeCurrent;
  void (*call)(StepCall& c, void* technologyInterface);
};

// One technology word: the fields every route reads (fewer fields: the missing-parameter line and
// nothing else), the work before the routing (may be null), the routes in order, and the work after
// a call that returned (may be null; it gets the technology that was chosen).
struct TechnologyWord {
  const char* word;
  size_t fields;
  void (*before)(StepCall& c);
  std::vector<TechnologyRoute> routes;
  void (*after)(StepCall& c, const std::string& technology);
};

// The words by family: GSM, GPRS and EDGE (with the words that try a 2G technology first); WCDMA,
// HSDPA and TD-SCDMA; CDMA, AMPS, EV-DO and TETRA. Each word stands in exactly one of them.
const std::vector<TechnologyWord>& gsmFamilyWords();
const std::vector<TechnologyWord>& wcdmaFamilyWords();
const std::vector<TechnologyWord>& cdmaFamilyWords();
// All three, in that order.
const std::vector<TechnologyWord>& technologyWords();

namespace techsteps {

inline std::vector<std::string>& results(StepCall& c) { return c.run.state.runResults; }
inline void* channelHandle(StepCall& c) { return c.run.commandChannel().handle(); }
inline bool channelCrLf(StepCall& c) { return c.run.commandChannel().appendsLineEnd(); }
// Field 1, or the default when the step has no field.
inline std::string fieldOr(StepCall& c, const std::string& defaultText) {
  return c.fields.empty() ? defaultText : c.field(1);
}

inline GSMTechnology& gsm(void* i) { return *static_cast<GSMTechnology*>(i); }
inline GPRSTechnology& gprs(void* i) { return *static_cast<GPRSTechnology*>(i); }
inline EDGETechnology& edge(void* i) { return *static_cast<EDGETechnology*>(i); }
inline WCDMATechnology& wcdma(void* i) { return *static_cast<WCDMATechnology*>(i); }
inline TDSCDMATechnology& tdscdma(void* i) { return *static_cast<TDSCDMATechnology*>(i); }
inline CDMATechnology& cdma(void* i) { return *static_cast<CDMATechnology*>(i); }
inline EVDOTechnology& evdo(void* i) { return *static_cast<EVDOTechnology*>(i); }
inline AMPSTechnology& amps(void* i) { return *static_cast<AMPSTechnology*>(i); }
inline TETRATechnology& tetra(void* i) { return *static_cast<TETRATechnology*>(i); }

// After-effects shared by several words.
void becomesGsm(StepCall& c, const std::string&);
void phoneRecognitionOff(StepCall& c, const std::string&);

}  // namespace techsteps
