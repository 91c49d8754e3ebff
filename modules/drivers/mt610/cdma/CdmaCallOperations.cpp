// The CDMA and AMPS operations of registration, identity checks, calls, releases, voice checks and
// hand-offs: each checks its word count and fills in the defaults of its arguments, then runs its
// routine.
#include <cstdlib>

#include "CdmaRoutines.h"
#include "DriverUtils.h"

namespace {

using cdmaops_vs = std::vector<std::string>;

// Word k of a step when it is there and not empty, else the default.
int cdmaIntArg(const cdmaops_vs& a, size_t k, int fallback) {
  return a.size() > k && !a[k].empty() ? std::atoi(a[k].c_str()) : fallback;
}
std::string cdmaTextArg(const cdmaops_vs& a, size_t k) { return a.size() > k ? a[k] : std::string(); }

}  // namespace

void TechRoutine<TechOp::CDMA_msReg>::run(MT610& m, const char*, cdmaops_vs a, cdmaops_vs& results) {
  const int timeout = cdmaIntArg(a, 0, 199);
  // A model without the second channel reads at most two numbers; further words change nothing.
  if (!m.rows().cdmaRegistrationSecondChannel) {
    m.evCdmaRegisterMobile(timeout, cdmaIntArg(a, 1, 0), "", "", "", timeout, results);
    return;
  }
  m.evCdmaRegisterMobile(timeout, cdmaIntArg(a, 1, 0), cdmaTextArg(a, 2), cdmaTextArg(a, 3), cdmaTextArg(a, 4),
                         cdmaIntArg(a, 5, timeout), results);
}

void TechRoutine<TechOp::CDMA_callByBs>::run(MT610& m, const char*, std::string word, cdmaops_vs a,
                                             cdmaops_vs& results) {
  if (a.size() > 3) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evCdmaCallByBS(a.empty() ? "0" : a[0], cdmaTextArg(a, 1), a.size() == 3 ? a[2] : "120", results);
}

void TechRoutine<TechOp::CDMA_cdmaCallByMs>::run(MT610& m, const char*, std::string word, cdmaops_vs a,
                                                 cdmaops_vs& results) {
  if (a.empty() || a.size() > 3) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evCdmaCallByMS(a[0], a.size() >= 2 ? a[1] : "120", a.size() == 3 ? a[2] : "0", results);
}

void TechRoutine<TechOp::CDMA_cdmaRelByBs>::run(MT610& m, const char*, std::string, cdmaops_vs& results) {
  m.evCdmaRelByBS(results);
}

void TechRoutine<TechOp::CDMA_cdmaRelByMs>::run(MT610& m, const char*, cdmaops_vs a, std::string, cdmaops_vs& results) {
  m.evCdmaRelByMS(0, a.empty() ? "60" : a[0], results);
}

void TechRoutine<TechOp::CDMA_cdmaVoiceCheck>::run(MT610& m, const char*, cdmaops_vs a, std::string word,
                                                   cdmaops_vs& results) {
  if (!a.empty()) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evCdmaVoice(results);
}

void TechRoutine<TechOp::CDMA_cdmaVoiceCheck_3Btn>::run(MT610& m, const char*, cdmaops_vs a, std::string word,
                                                        cdmaops_vs& results) {
  cdma::CDMA_cdmaVoiceCheck_3Btn(m, a, word, results);
}

void TechRoutine<TechOp::CDMA_cdmaHoffTraf>::run(MT610& m, const char*, std::string word, cdmaops_vs a,
                                                 cdmaops_vs& results) {
  if (a.size() != 4) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  m.evCdmaPerformHandoff(a[0], a[1], a[2], a[3], results);
}

void TechRoutine<TechOp::CDMA_ESNNotZeros>::run(MT610& m, const char*, cdmaops_vs& results) {
  cdma::evCdmaESNNotZeros(m, results);
}

void TechRoutine<TechOp::CDMA_ESNNotFs>::run(MT610& m, const char*, cdmaops_vs& results) {
  cdma::evCdmaESNNotFs(m, results);
}

void TechRoutine<TechOp::CDMA_CheckAreaCode>::run(MT610& m, const char*, cdmaops_vs a, std::string word,
                                                  cdmaops_vs& results) {
  if (a.size() > 1) {
    m.PrintParameterErrorMessage(word, 1);
    return;
  }
  m.evCdmaCheckAreaCode(a.empty() ? "0" : a[0], results);
}

// Runs only for a phone whose band list names AMPS; a step with fewer than its three words gets the
// parameter-error report.
void TechRoutine<TechOp::AMPS_ampsHoff>::run(MT610& m, const char*, cdmaops_vs a, cdmaops_vs& results) {
  if (m.cdmaPhoneBands.find("AMPS") == std::string::npos) return;
  if (a.size() < 3) {
    m.PrintParameterErrorMessage("AMPS_HOFF", 3);
    return;
  }
  m.evAmpsHandoff(a[0], a[1], a[2], results);
}
