#pragma once
#include <string>
#include <vector>

// The step-order check of Compile and Save: each step line is tested against rule tables that know
// which set-up a command needs (network type, channel, levels, a call, an attach ...) and what it
// sets up itself. The flags carry that state from row to row.

namespace editing {

class StepOrderChecker {
 public:
  // Flags of the set-up reached so far.
  bool m_bGsmType = false, m_bGprsType = false, m_bEgprsType = false, m_bWcdmaType = false, m_bHsdpaType = false,
       m_bTdscdmaType = false, m_bChannelSet = false, m_bBcchSet = false, m_bMsLevelSet = false, m_bBsLevelSet = false,
       m_bGsmCall = false, m_bBerLoop = false, m_bBlerRunning = false, m_bGprsTestRunning = false,
       m_bGprsAttached = false, m_bEgprsAttached = false, m_bEgprsTestRunning = false, m_bLoopbackCall = false,
       m_bSpeechCall = false, m_bRegistered = false, m_bHsdpaAttached = false, m_bInitCmdOpen = false,
       m_bHandoverPrepared = false, m_bTetraSystemSet = false, m_bTetraType = false, m_bTetraTtmOrT1m = false,
       m_bTetraChannelSet = false, m_bTetraCall = false;

  void ResetStepOrderFlags() { *this = StepOrderChecker(); }

  // 0 when the step is acceptable after the rows before it, else the number of its error text.
  // Mode 1: GSM, GPRS, EGPRS, WCDMA, HSDPA and TD-SCDMA rules; mode 2: TETRA rules.
  int CheckStepOrder(const std::string& line, int mode);

  static int ruleCount(int mode);
};

// 0: no check (a row begins with CDMA, EVDO or AMPS, any letter case); 2: a row begins with TETRA;
// 1 otherwise.
int stepOrderMode(const std::vector<std::string>& rows);

// The question after a failed check: the error text of the result (a line of Checkerroreng.ini,
// "Step order error <r>" when the file has no such line) and whether to save anyway.
std::string stepOrderQuestion(const std::vector<std::string>& errorTexts, int result);

}  // namespace editing
