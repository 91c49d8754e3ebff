/*
 * Checks whether the steps of a script come in a workable order by simulating the state they build
 * up. Each rule pairs command words with a test of the checker's flags and with the flag changes
 * made when the test passes. CheckStepOrder runs one line through the table for its mode, so the
 * lines of a script must go through the same checker object in script order. stepOrderMode picks
 * the mode from all rows beforehand, and stepOrderQuestion turns an error number into the question
 * put to the user.
 */
#include "steporder.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "valuechecks.h"

namespace editing {
namespace {

using F = StepOrderChecker;

// A word matches when it begins the line; "=WORD" must be the whole line; "@WORD" must stand at the
// line's second character.
struct Rule {
  // An initializer_list only refers to its array. Here the array lives as long as the table,
  // because the rules are brace-initialised at namespace scope; a Rule built inside a function and
  // returned would leave this member dangling.
  std::initializer_list<const char*> words;
  // The error number when the rule fails (0: passes).
  int (*check)(const F& f, const std::string& line);
  // Effects when it passes.
  void (*apply)(F& f, const std::string& line);
};

// Counts TD-SCDMA too, which anyTypeButTdscdma leaves out: after TDSCDMA_TYPE alone, CONFIG_CH and
// SET_CHANNEL pass, while CONFIG_GPRS_CH, CONFIG_BS_LEVEL and CONFIG_TCH_MSLEVEL give 4.
bool anyType(const F& f) {
  return f.m_bGsmType || f.m_bGprsType || f.m_bEgprsType || f.m_bWcdmaType || f.m_bHsdpaType || f.m_bTdscdmaType;
}
bool anyTypeButTdscdma(const F& f) {
  return f.m_bGsmType || f.m_bGprsType || f.m_bEgprsType || f.m_bWcdmaType || f.m_bHsdpaType;
}
// The four settings a GSM call or GPRS attach builds on. No rule clears them again, so one setup
// serves all later calls of the script.
bool levelsAndCell(const F& f) { return f.m_bChannelSet && f.m_bBcchSet && f.m_bMsLevelSet && f.m_bBsLevelSet; }
// Wider than packetAttachOrCall: registration, the two WCDMA calls and an HSDPA attach count as
// well. MS_INFO and the COUPLING steps accept any of these.
bool anyConnection(const F& f) {
  return f.m_bGsmCall || f.m_bGprsAttached || f.m_bEgprsAttached || f.m_bRegistered || f.m_bLoopbackCall ||
         f.m_bSpeechCall || f.m_bHsdpaAttached;
}
bool wcdmaCall(const F& f) { return f.m_bLoopbackCall || f.m_bSpeechCall; }
bool packetAttachOrCall(const F& f) { return f.m_bGsmCall || f.m_bGprsAttached || f.m_bEgprsAttached; }

// Stands for a test that never fails, not for a step that is never allowed.
int never(const F&, const std::string&) { return 0; }
void nothing(F&, const std::string&) {}
// Passes for GSM_TYPE, SET_CHANNEL, SET_BCCH, CONFIG_CH, CALL_BY_BS in that order. A second
// CALL_BY_BS without a TERM step between gives 1, as does a call with any of the settings missing.
int callCheck(const F& f, const std::string&) { return f.m_bGsmCall || !f.m_bGsmType || !levelsAndCell(f) ? 1 : 0; }
void gsmCallUp(F& f, const std::string&) { f.m_bGsmCall = true; }
int needsGsmCall(const F& f, const std::string&) { return f.m_bGsmCall ? 0 : 2; }
int typeForConfig(const F& f, const std::string&) { return anyTypeButTdscdma(f) ? 0 : 4; }
int typeAndCellCheck(const F& f, const std::string&) { return f.m_bGsmType && levelsAndCell(f) ? 0 : 4; }
int needsWcdmaCall(const F& f, const std::string&) { return wcdmaCall(f) ? 0 : 21; }
// Takes the error number as an argument because two groups of steps share the test but report
// differently, 28 for the HSDPA measurements and 23 for the WCDMA error-rate ones. The extra
// argument is why the table wraps it in lambdas.
int needsLoopback(int result, const F& f) { return f.m_bLoopbackCall ? 0 : result; }
int blerOrGprsTest(const F& f, const std::string&) { return f.m_bBlerRunning || f.m_bGprsTestRunning ? 0 : 12; }
int blerRunning(const F& f, const std::string&) { return f.m_bBlerRunning ? 0 : 13; }
// Needs the attach, and neither a GPRS test nor a BLER measurement under way, so the two exclude
// each other: START_BLER_USF followed by START_GPRS_TEST gives 14 until STOP_BLER_USF.
int startGprsCheck(const F& f, const std::string&) {
  return !f.m_bGprsAttached || f.m_bGprsTestRunning || f.m_bBlerRunning ? 14 : 0;
}
// A type step is refused with 3 during a GSM call or a GPRS or EGPRS attach. WCDMA calls and HSDPA
// attaches are not looked at.
int typeChange(const F& f, const std::string&) { return packetAttachOrCall(f) ? 3 : 0; }
// Types add up: GSM_TYPE followed by GPRS_TYPE leaves both flags set. Each test is anchored at the
// start of the line, so "EGPRS_TYPE" does not also set the GPRS flag although it contains that
// word.
void setTypeOfLine(F& f, const std::string& line) {
  if (line.rfind("GSM_TYPE", 0) == 0) f.m_bGsmType = true;
  if (line.rfind("GPRS_TYPE", 0) == 0) f.m_bGprsType = true;
  if (line.rfind("EGPRS_TYPE", 0) == 0) f.m_bEgprsType = true;
  if (line.rfind("WCDMA_TYPE", 0) == 0) f.m_bWcdmaType = true;
}

// Mode 1, in the order the rules are tried.
const Rule kGsmWcdmaRules[] = {
    {{"CALL_BY_BS"}, callCheck, gsmCallUp},
    {{"SMS_SEND"}, typeAndCellCheck, nothing},
    {{"CALL_BY_MS"}, callCheck, gsmCallUp},
    {{"CONFIG_CH"},
     [](const F& f, const std::string&) { return anyType(f) ? 0 : 4; },
     [](F& f, const std::string&) { f.m_bMsLevelSet = f.m_bBsLevelSet = true; }},
    {{"CONFIG_GPRS_CH", "CONFIG_EGPRS_CH"},
     typeForConfig,
     [](F& f, const std::string&) { f.m_bMsLevelSet = f.m_bBsLevelSet = true; }},
    {{"CONFIG_BS_LEVEL"}, typeForConfig, [](F& f, const std::string&) { f.m_bBsLevelSet = true; }},
    {{"CONFIG_TCH_MSLEVEL"}, typeForConfig, [](F& f, const std::string&) { f.m_bMsLevelSet = true; }},
    {{"=TERM_BY_MS", "=TERM_BY_BS"},
     needsGsmCall,
     [](F& f, const std::string&) { f.m_bGsmCall = f.m_bBerLoop = false; }},
    {{"GPRS_ATTACH"},
     [](const F& f, const std::string&) { return f.m_bGprsAttached || !f.m_bGprsType || !levelsAndCell(f) ? 10 : 0; },
     [](F& f, const std::string&) { f.m_bGprsAttached = true; }},
    {{"=GPRS_DETACH"},
     [](const F& f, const std::string&) { return f.m_bGprsAttached ? 0 : 11; },
     [](F& f, const std::string&) { f.m_bGprsAttached = f.m_bBlerRunning = f.m_bGprsTestRunning = false; }},
    {{"EGPRS_ATTACH"},
     [](const F& f, const std::string&) {
       // Asks for type, channel and BCCH but not for the two levels, unlike GPRS_ATTACH, which
       // goes through levelsAndCell.
       return f.m_bEgprsAttached || !f.m_bEgprsType || !f.m_bChannelSet || !f.m_bBcchSet ? 10 : 0;
     },
     [](F& f, const std::string&) { f.m_bEgprsAttached = true; }},
    {{"=EGPRS_DETACH"},
     [](const F& f, const std::string&) { return f.m_bEgprsAttached ? 0 : 11; },
     [](F& f, const std::string&) { f.m_bEgprsAttached = f.m_bEgprsTestRunning = false; }},
    {{"HSDPA_ATTACH"},
     [](const F& f, const std::string&) {
       // BCCH is not required here. A successful attach also counts as registered, so
       // REGISTRATION,CLEAR passes after it.
       return !f.m_bHsdpaType || !f.m_bChannelSet || wcdmaCall(f) || !f.m_bMsLevelSet || !f.m_bBsLevelSet ? 19 : 0;
     },
     [](F& f, const std::string&) { f.m_bHsdpaAttached = f.m_bRegistered = true; }},
    {{"HSDPA_DETACH"},
     [](const F& f, const std::string&) { return f.m_bHsdpaAttached ? 0 : 11; },
     [](F& f, const std::string&) { f.m_bHsdpaAttached = f.m_bRegistered = false; }},
    {{"REGISTRATION,YES", "REGISTRATION_2"},
     [](const F& f, const std::string&) {
       // HSDPA_TYPE satisfies the type test too, because it sets the WCDMA flag along with its
       // own. Being registered already is no obstacle; a running loopback or speech call is.
       return !(f.m_bTdscdmaType || f.m_bWcdmaType) || !f.m_bChannelSet || wcdmaCall(f) || !f.m_bMsLevelSet ||
                      !f.m_bBsLevelSet
                  ? 19
                  : 0;
     },
     [](F& f, const std::string&) { f.m_bRegistered = true; }},
    {{"REGISTRATION,CLEAR"},
     [](const F& f, const std::string&) { return wcdmaCall(f) || f.m_bRegistered ? 0 : 20; },
     [](F& f, const std::string&) { f.m_bRegistered = false; }},
    {{"CALL_BY_NB,LOOPBACK", "CALL_BY_NB,HSDPA-LOOPBACK", "CALL_BY_NB,LOOPBACK_MODE1"},
     [](const F& f, const std::string&) {
       return !(f.m_bTdscdmaType || f.m_bWcdmaType || f.m_bHsdpaType) || wcdmaCall(f) ? 22 : 0;
     },
     [](F& f, const std::string&) { f.m_bLoopbackCall = true; }},
    {{"=OPEN_LOOP"},
     [](const F& f, const std::string&) { return !(f.m_bWcdmaType || f.m_bTdscdmaType) || wcdmaCall(f) ? 22 : 0; },
     [](F& f, const std::string&) { f.m_bLoopbackCall = true; }},
    {{"CALL_BY_NB,SPEECH", "CALL_BY_UE"},
     [](const F& f, const std::string&) { return !f.m_bWcdmaType || wcdmaCall(f) ? 22 : 0; },
     [](F& f, const std::string&) { f.m_bSpeechCall = true; }},
    {{"TERM_BY_NB"},
     [](const F& f, const std::string&) { return wcdmaCall(f) ? 0 : 27; },
     [](F& f, const std::string&) { f.m_bLoopbackCall = f.m_bSpeechCall = false; }},
    {{"GSM_TYPE", "GPRS_TYPE", "EGPRS_TYPE", "WCDMA_TYPE"}, typeChange, setTypeOfLine},
    {{"HSDPA_TYPE"}, typeChange, [](F& f, const std::string&) { f.m_bHsdpaType = f.m_bWcdmaType = true; }},
    {{"TDSCDMA_TYPE"}, never, [](F& f, const std::string&) { f.m_bTdscdmaType = true; }},
    {{"SET_WCDMA_RMC"},
     [](const F& f, const std::string&) { return !f.m_bWcdmaType || wcdmaCall(f) ? 19 : 0; },
     nothing},
    {{"SET_CHANNEL"},
     [](const F& f, const std::string&) { return anyType(f) ? 0 : 4; },
     [](F& f, const std::string&) { f.m_bChannelSet = true; }},
    {{"SET_BCCH"},
     [](const F& f, const std::string&) { return !f.m_bChannelSet || packetAttachOrCall(f) ? 5 : 0; },
     [](F& f, const std::string&) { f.m_bBcchSet = true; }},
    {{"BER_LOOP,0"},
     [](const F& f, const std::string&) { return f.m_bBerLoop && f.m_bGsmCall ? 0 : 6; },
     [](F& f, const std::string&) { f.m_bBerLoop = false; }},
    {{"BER_LOOP"},
     [](const F& f, const std::string&) { return f.m_bBerLoop || !f.m_bGsmCall ? 7 : 0; },
     [](F& f, const std::string&) { f.m_bBerLoop = true; }},
    {{"MS_INFO_ALL"}, [](const F& f, const std::string&) { return f.m_bGsmCall ? 0 : 17; }, nothing},
    {{"MS_INFO"}, [](const F& f, const std::string&) { return anyConnection(f) ? 0 : 16; }, nothing},
    {{"MS_REPORT"}, needsGsmCall, nothing},
    {{"TX_ALL_GPRS", "TX_ALL_USF"}, blerOrGprsTest, nothing},
    {{"TX_ALL_EGPRS", "ACPM_EGPRS"},
     [](const F& f, const std::string&) { return f.m_bBlerRunning || f.m_bEgprsTestRunning ? 0 : 18; },
     nothing},
    {{"START_BLER_USF"}, startGprsCheck, [](F& f, const std::string&) { f.m_bBlerRunning = true; }},
    {{"STOP_BLER_USF"}, blerRunning, [](F& f, const std::string&) { f.m_bBlerRunning = false; }},
    {{"START_GPRS_TEST"}, startGprsCheck, [](F& f, const std::string&) { f.m_bGprsTestRunning = true; }},
    {{"STOP_GPRS_TEST"},
     [](const F& f, const std::string&) { return f.m_bGprsTestRunning ? 0 : 15; },
     [](F& f, const std::string&) { f.m_bGprsTestRunning = false; }},
    {{"START_EGPRS_BLER"},
     [](const F& f, const std::string&) {
       // m_bBlerRunning is shared with START_BLER_USF, so a GPRS BLER measurement still running
       // blocks this one as well.
       return !f.m_bEgprsAttached || f.m_bEgprsTestRunning || f.m_bBlerRunning ? 14 : 0;
     },
     [](F& f, const std::string&) { f.m_bBlerRunning = true; }},
    {{"STOP_EGPRS_BLER"}, blerRunning, [](F& f, const std::string&) { f.m_bBlerRunning = false; }},
    {{"START_EGPRS_TEST"},
     [](const F& f, const std::string&) { return !f.m_bEgprsAttached || f.m_bEgprsTestRunning ? 14 : 0; },
     [](F& f, const std::string&) { f.m_bEgprsTestRunning = true; }},
    {{"STOP_EGPRS_TEST"},
     [](const F& f, const std::string&) { return f.m_bEgprsTestRunning ? 0 : 18; },
     [](F& f, const std::string&) { f.m_bEgprsTestRunning = false; }},
    {{"ACPM_GSM"}, needsGsmCall, nothing},
    {{"ACPM"}, blerOrGprsTest, nothing},
    {{"BLER_USF"}, blerRunning, nothing},
    {{"TX_"}, needsGsmCall, nothing},
    {{"@BER_ALL", "GSM_SENSITIVITY"}, [](const F& f, const std::string&) { return f.m_bBerLoop ? 0 : 9; }, nothing},
    {{"FAST"}, needsGsmCall, nothing},
    {{"AUDIO"}, [](const F& f, const std::string&) { return f.m_bGsmCall || f.m_bSpeechCall ? 0 : 2; }, nothing},
    {{"PHASE_MAX", "=MES_TADV"}, needsGsmCall, nothing},
    {{"COUPLING_AUTO", "COUPLING_MODEL"},
     [](const F& f, const std::string&) { return anyConnection(f) ? 0 : 2; },
     nothing},
    {{"=TRIPLEBAND"}, [](const F& f, const std::string&) { return f.m_bGsmCall ? 3 : 0; }, nothing},
    {{"TCH_TYPE"}, [](const F& f, const std::string&) { return f.m_bGsmCall || !f.m_bGsmType ? 8 : 0; }, nothing},
    {{"IMSI"},
     [](const F& f, const std::string&) {
       // Needs a type other than TD-SCDMA and no GSM call or attach; a mere registration does not
       // block the step.
       return packetAttachOrCall(f) || f.m_bHsdpaAttached || !anyTypeButTdscdma(f) ? 8 : 0;
     },
     nothing},
    {{"SET_TADV"}, [](const F& f, const std::string&) { return f.m_bGsmType ? 0 : 4; }, nothing},
    {{"WORLDHANDOVER_PREPARE"},
     [](const F& f, const std::string&) { return packetAttachOrCall(f) ? 0 : 2; },
     [](F& f, const std::string&) { f.m_bHandoverPrepared = true; }},
    {{"=WORLDHANDOVER"}, [](const F& f, const std::string&) { return f.m_bHandoverPrepared ? 0 : 29; }, nothing},
    {{"ACLR", "CLOSED_LOOP", "INNER_LOOP", "MODULATION_ALL", "OBW", "RSCP", "SEM", "PCDE"}, needsWcdmaCall, nothing},
    {{"HSDPA_MODULATION_ALL", "HSDPA_POWER_MAX", "HSDPA_OBW", "HSDPA_ACLR", "HSDPA_BLER", "THROUGHPUT"},
     [](const F& f, const std::string&) { return needsLoopback(28, f); },
     nothing},
    {{"UL_POWER_"}, needsWcdmaCall, nothing},
    {{"WCDMA_BER", "WCDMA_BLER", "WCDMA_SENSITIVITY"},
     [](const F& f, const std::string&) { return needsLoopback(23, f); },
     nothing},
    {{"WCDMA_Handover_to_GSM", "WCDMA_HANDOVER_TO_GSM", "TDSCDMA_HANDOVER_TO_GSM"},
     [](const F& f, const std::string& line) {
       // "RMC" may stand anywhere in the line and selects the loopback variant. With a speech call
       // up, a line with RMC gives 25; with a loopback call up, a line without it gives 24. With
       // neither call up both variants pass.
       const bool rmc = line.find("RMC") != std::string::npos;
       if (rmc && f.m_bSpeechCall) return 25;
       if (!rmc && f.m_bLoopbackCall) return 24;
       return 0;
     },
     [](F& f, const std::string&) {
       // After the handover the script goes on as a GSM one: the call counts as up and BCCH as
       // set, so TX_ steps and TERM_BY_BS pass without a CALL_BY_BS.
       f.m_bWcdmaType = f.m_bTdscdmaType = false;
       f.m_bGsmType = f.m_bGsmCall = f.m_bBcchSet = true;
     }},
    {{"INIT_CMD"}, never, [](F& f, const std::string&) { f.m_bInitCmdOpen = true; }},
    {{"=END_CMD"}, never, [](F& f, const std::string&) { f.m_bInitCmdOpen = false; }},
    {{"SEND_CMD", "QUERY_CMD"}, [](const F& f, const std::string&) { return f.m_bInitCmdOpen ? 0 : 26; }, nothing},
};

int tetraChannelAndType(const F& f, const std::string&) {
  // The channel is tested first, so a script with neither channel nor type reports 33, not 34.
  if (!f.m_bTetraChannelSet) return 33;
  return f.m_bTetraType ? 0 : 34;
}
int tetraType(const F& f, const std::string&) { return f.m_bTetraType ? 0 : 34; }
// The TETRA steps build on each other: SET_TETRA_SYSTEM, then TETRA_TYPE, then TETRA_CONFIG_CH,
// then a call. TETRA_TYPE before the system step gives 31.
int tetraSystem(const F& f, const std::string&) { return f.m_bTetraSystemSet ? 0 : 31; }
// TETRA_TYPE,T1M sets the call flag together with the type, so TETRA_TX_ALL and TETRA_BER pass
// right after it; TETRA_TYPE,TTM still needs a call step first, or they give 32.
int tetraCall(const F& f, const std::string&) { return f.m_bTetraCall ? 0 : 32; }

// Mode 2 (scripts with TETRA steps); the first failing test gives the result.
const Rule kTetraRules[] = {
    {{"SET_TETRA_SYSTEM"}, never, [](F& f, const std::string&) { f.m_bTetraSystemSet = true; }},
    {{"TETRA_CALL_BY_BS", "TETRA_CALL_BY_MS"},
     tetraChannelAndType,
     [](F& f, const std::string&) { f.m_bTetraCall = true; }},
    {{"TETRA_CONFIG_BS_LEVEL"}, tetraType, nothing},
    {{"TETRA_CONFIG_CH"}, tetraType, [](F& f, const std::string&) { f.m_bTetraChannelSet = true; }},
    {{"COUPLING_AUTO"}, tetraChannelAndType, nothing},
    {{"TETRA_TYPE,TTM"}, tetraSystem, [](F& f, const std::string&) { f.m_bTetraTtmOrT1m = f.m_bTetraType = true; }},
    {{"TETRA_TYPE,T1M"},
     tetraSystem,
     [](F& f, const std::string&) { f.m_bTetraTtmOrT1m = f.m_bTetraType = f.m_bTetraCall = true; }},
    {{"TETRA_TYPE"}, tetraSystem, [](F& f, const std::string&) { f.m_bTetraType = true; }},
    {{"TETRA_TERM_BY_BS", "TETRA_TERM_BY_MS"}, tetraCall, [](F& f, const std::string&) { f.m_bTetraCall = false; }},
    {{"TETRA_TX_ALL"}, tetraCall, nothing},
    {{"TETRA_PAGING_SENSITIVITY"},
     [](const F& f, const std::string& line) {
       const int result = tetraChannelAndType(f, line);
       // Paging is measured without a call, so one that is up gives 35. That includes the flag set
       // by TETRA_TYPE,T1M, which a TETRA_TERM step clears.
       return result ? result : (f.m_bTetraCall ? 35 : 0);
     },
     nothing},
    {{"TETRA_BER"},
     [](const F& f, const std::string& line) { return f.m_bTetraTtmOrT1m ? tetraCall(f, line) : 36; },
     nothing},
};

// Comparison is case-sensitive and a plain word is a mere prefix, so "TX_" covers every line that
// begins with it. "=" is for words where trailing text must not match: "=WORLDHANDOVER" accepts no
// parameters.
bool matches(const Rule& rule, const std::string& line) {
  for (const char* word : rule.words) {
    if (word[0] == '=') {
      if (line == word + 1) return true;
    } else if (word[0] == '@') {
      const std::string w = word + 1;
      // "@BER_ALL" matches "XBER_ALL,5" but not "BER_ALL". The length test comes first because
      // compare throws when its start position lies beyond the end, as it would for an empty line.
      if (line.size() > w.size() && line.compare(1, w.size(), w) == 0) return true;
    } else if (line.rfind(word, 0) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

int StepOrderChecker::ruleCount(int mode) {
  return mode == 2 ? static_cast<int>(std::size(kTetraRules)) : static_cast<int>(std::size(kGsmWcdmaRules));
}

int StepOrderChecker::CheckStepOrder(const std::string& line, int mode) {
  // Every mode other than 2, 0 included, selects the GSM/WCDMA table; ruleCount follows the same
  // split.
  const Rule* begin = mode == 2 ? std::begin(kTetraRules) : std::begin(kGsmWcdmaRules);
  const Rule* end = mode == 2 ? std::end(kTetraRules) : std::end(kGsmWcdmaRules);
  for (const Rule* rule = begin; rule != end; ++rule) {
    // The first matching rule decides alone, so a longer word must stand before its own prefix:
    // "BER_LOOP,0" before "BER_LOOP", "MS_INFO_ALL" before "MS_INFO", "TX_ALL_GPRS" before "TX_".
    // A new rule placed after a shorter prefix would never be reached.
    if (!matches(*rule, line)) continue;
    const int result = rule->check(*this, line);
    // A refused step leaves the flags alone, so later lines are judged as if it were absent: when
    // CALL_BY_BS gives 1 for lack of a channel, a following TERM_BY_BS gives 2.
    if (result == 0) rule->apply(*this, line);
    return result;
  }
  // A line that no rule knows passes and changes nothing.
  return 0;
}

int stepOrderMode(const std::vector<std::string>& rows) {
  // One such row anywhere gives 0, even when TETRA rows are present, since these words are looked
  // for first. Only the beginning of a row counts, so "WCDMA_TYPE" and "TDSCDMA_TYPE" do not match
  // "CDMA".
  for (const char* word : {"CDMA", "EVDO", "AMPS"})
    if (std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return beginsIgnoringCase(row, word); }))
      return 0;
  // An empty script, or one with none of these words, gets mode 1.
  return std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return beginsIgnoringCase(row, "TETRA"); })
             ? 2
             : 1;
}

std::string stepOrderQuestion(const std::vector<std::string>& errorTexts, int result) {
  // The error number is the index itself, so the text for error 1 is the second entry. A number
  // outside the list gets a general text, for example "Step order error 40" when there are fewer
  // than 41 entries; testing for a negative number first keeps the cast to size_t from wrapping.
  const std::string text = result >= 0 && static_cast<size_t>(result) < errorTexts.size()
                               ? errorTexts[static_cast<size_t>(result)]
                               : "Step order error " + std::to_string(result);
  return text + ".   \nSave test script anyway?";
}

}  // namespace editing
