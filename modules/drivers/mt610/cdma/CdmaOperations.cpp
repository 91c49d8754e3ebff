// The operations of the CDMA interface that have routines: each checks its word count and fills in
// the defaults of its arguments, then runs its routine.
#include "CdmaRoutines.h"

using vs = std::vector<std::string>;

// Gives the routines a member to call; the row itself is built by the free function of the same
// name, which gets this object as its first argument.
void MT610::evCdmaResultsBufferAdd(std::string name, std::string b, std::string c, std::string d, std::string e,
                                   vs& results) {
  cdma::evCdmaResultsBufferAdd(*this, name, b, c, d, e, results);
}

void TechRoutine<TechOp::CDMA_setCarr>::run(MT610& m, const char*, std::string carrier) { m.setCarr(carrier); }

void TechRoutine<TechOp::CDMA_cdmaNetwork>::run(MT610& m, const char*, vs& results) { m.evCdmaNet(results); }

void TechRoutine<TechOp::CDMA_changeCcch>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 7) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  // The words are band, channel, SID, level, MCC, MNC and NID. An empty word is allowed and keeps
  // the present setting, but it still has to be there to be counted.
  m.evCdmaCcch(a[0], a[1], a[2], a[3], a[4], a[5], a[6], results);
}

void TechRoutine<TechOp::CDMA_cdmaTraf>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 4) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  // Band, then channel, then radio configuration with service option. Each step runs only while
  // stopFlag is clear, so a step that sets it keeps the later ones from running.
  m.evCdmaSetTrafBand(a[0], results);
  if (!m.stopFlag) m.evCdmaSetTrafChan(a[1], results);
  if (!m.stopFlag) m.evCdmaSetTrafRadioConAndServOption(a[2], a[3], results);
}

void TechRoutine<TechOp::CDMA_cdmaLevel>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 1) {
    m.PrintParameterErrorMessage(word, 1);
    return;
  }
  m.evCdmaSetBaseLevel(a[0], results);
}

// Takes its two words without counting them; a step with fewer gets the parameter-error report.
void TechRoutine<TechOp::CDMA_setAwgn>::run(MT610& m, const char*, vs a, vs& results) {
  // Only a shortage is refused, since a[0] and a[1] are read below; words after the second are
  // ignored.
  if (a.size() < 2) {
    m.PrintParameterErrorMessage("SET_AWGN", 2);
    return;
  }
  m.evCdmaSetAwgn(a[0], a[1], results);
}

void TechRoutine<TechOp::CDMA_cdmaDRate>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 1) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evCdmaSetDataRate(a[0], results);
}

void TechRoutine<TechOp::CDMA_measurementHeaders>::run(MT610& m, const char*, std::string name, vs& results) {
  cdma::CDMA_measurementHeaders(m, name, results);
}

// Runs the same routine as CDMA_measurementHeaders, so a change to that routine shows in both
// operations.
void TechRoutine<TechOp::CDMA_boxNew>::run(MT610& m, const char*, std::string name, vs& results) {
  cdma::CDMA_measurementHeaders(m, name, results);
}
