// The operations of the EV-DO interface that have routines: each checks its word count and fills in
// the defaults of its arguments, then runs its routine.
#include "DriverUtils.h"
#include "EvdoRoutines.h"

using vs = std::vector<std::string>;

void TechRoutine<TechOp::EVDO_evdoNetwook>::run(MT610& m, const char*) { m.evdoCdmaNet(); }

void TechRoutine<TechOp::EVDO_EvdoShutdown>::run(MT610& m, const char*) { m.sendSCPICmd(":CONF:CSYS NONE"); }

void TechRoutine<TechOp::EVDO_setCarr>::run(MT610& m, const char*, std::string carrier) { m.setCarr(carrier); }

void TechRoutine<TechOp::EVDO_evdoUseStatusWait>::run(MT610& m, const char*, std::string value) {
  m.evdoUseStatusWait() = stringToDouble(value, 0) == 1.0 ? 1 : 0;
}

// The slot gets no command word: a wrong count names the list's second word, or the command itself
// when the list has fewer than two.
void TechRoutine<TechOp::EVDO_evdoChangeCch>::run(MT610& m, const char*, vs a, vs& results) {
  if (a.size() != 9) {
    m.PrintParameterErrorMessage(a.size() >= 2 ? a[1] : std::string("EVDO_CHANGE_CCH"), 4);
    return;
  }
  m.evdoCdmaCcch(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], results);
}

void TechRoutine<TechOp::EVDO_evdoLevel>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 1) {
    m.PrintParameterErrorMessage(word, 1);
    return;
  }
  m.evdoCdmaSetBaseLvl(a[0], results);
}

void TechRoutine<TechOp::EVDO_EvdoMeasurmentHeaders>::run(MT610& m, const char*, vs& results) {
  m.evCdmaResultsBufferAdd("EVDO_MEASUREMENT_HEADERS", "", "", "", "", results);
}

void TechRoutine<TechOp::EVDO_evdoConnect>::run(MT610& m, const char*, vs a, vs& results) {
  if (a.size() == 2) {
    m.evdoConnect(a[0], a[1], results);
  } else {
    m.evdoConnect("25", "RTAP", results);
  }
}

void TechRoutine<TechOp::EVDO_evdoCloseConnect>::run(MT610& m, const char*, vs a, vs& results) {
  m.evdoCloseConnect(a.size() == 1 ? a[0] : std::string("DEF"), results);
}

void TechRoutine<TechOp::EVDO_evdoFtapParams>::run(MT610& m, const char*, vs a, vs& results) {
  if (a.size() == 4) m.EvdoSetFTAP(a[0], a[1], a[2], a[3], results);
}

// Band, channel, FTAP and RTAP rates and power class; a step that stops the test ends the sequence.
void TechRoutine<TechOp::EVDO_evdoTraf>::run(MT610& m, const char*, vs a, std::string word, vs& results) {
  if (a.size() != 5) {
    m.PrintParameterErrorMessage(word, 4);
    return;
  }
  m.evdoCdmaSetTrafBand(a[0], "TCH", results);
  if (!m.stopFlag) m.evdoCdmaSetTrafChan(a[1], "TCH", results);
  if (!m.stopFlag) m.evdoSetFtapDRat(a[2], results);
  if (!m.stopFlag) m.evdoSetRtapDRat(a[3], results);
  if (!m.stopFlag) m.evdoSetPowClass(a[4], results);
}

void TechRoutine<TechOp::EVDO_evdoTxWqu>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 5 && a.size() != 6) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evdoMeasTxWqu(a[0], a[1], a[2], a[3], a[4], a.size() == 6 ? a[5] : std::string("0"), results);
}

void TechRoutine<TechOp::EVDO_evdoPerSetup>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 4) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evdoSetPerParams(a[0], a[1], a[2], a[3], results);
}

void TechRoutine<TechOp::EVDO_evdoPer>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 5) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evdoMeasPER(a[0], a[1], a[2], a[3], a[4], results);
}

void TechRoutine<TechOp::EVDO_EvdoHoff>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() != 2) {
    m.PrintParameterErrorMessage(word, 0);
    return;
  }
  m.evdoHandoff(a[0], a[1], results);
}

void TechRoutine<TechOp::EVDO_EvdoOpenSession>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() > 4) {
    m.PrintParameterErrorMessage(word, 2);
    return;
  }
  a.resize(4);
  m.evdoOpenSession(a[0], a[1], a[2], a[3], results);
}

void TechRoutine<TechOp::EVDO_evdoCloseSession>::run(MT610& m, const char*, std::string word, vs a, vs& results) {
  if (a.size() > 1) {
    m.PrintParameterErrorMessage(word, 2);
    return;
  }
  m.evdoCloseSession(a.empty() ? std::string() : a[0], results);
}

void TechRoutine<TechOp::EVDO_evdoMobileId>::run(MT610& m, const char*, vs a, vs& results) {
  // A model without check digits reads the print word alone and ignores any further word.
  if (!m.rows().evdoMobileIdCheckDigit) {
    m.evdoGetMobileInfo(a.empty() ? std::string("DEF") : a[0], "0", results);
  } else if (a.size() == 1) {
    m.evdoGetMobileInfo(a[0], "0", results);
  } else if (a.size() == 2) {
    m.evdoGetMobileInfo(a[0], a[1], results);
  } else {
    m.evdoGetMobileInfo("DEF", "0", results);
  }
}

void TechRoutine<TechOp::EVDO_IDNotZeros>::run(MT610& m, const char*, vs& results) { m.evdoIDNotZeros(results); }

void TechRoutine<TechOp::EVDO_IDNotFs>::run(MT610& m, const char*, vs& results) { m.evdoIDNotFs(results); }
