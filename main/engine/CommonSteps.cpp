// Steps carried out by the product module's common interface, and the steps that only set one of
// its shared members.
#include "CommonTechnology.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "StepTables.h"

namespace {

std::vector<std::string>& results(StepCall& c) { return c.run.state.runResults; }

// FIXTEXT: three fields become "<FIRST>,<SECOND>," with blanks removed and letters in capitals,
// followed by the third as written; a "SPLIT" marks the run as using the stopwatch sections.
void fixText(StepCall& c) {
  std::string text;
  if (c.fields.size() == 3) {
    std::string head = c.fields[0] + "," + c.fields[1] + ",";
    for (char ch : head)
      if (ch != ' ') text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    text += c.fields[2];
    if (text.find("SPLIT") != std::string::npos) c.run.state.stopwatchInUse = true;
  } else {
    text = c.field(1);
  }
  c.common().COMMON_fixText(text, results(c));
}

void scpiCommand(StepCall& c) {
  std::string command;
  for (size_t i = 0; i < c.fields.size(); ++i) command += (i ? "," : "") + c.fields[i];
  c.common().COMMON_ScpiCmd(command);
}

void end(StepCall& c) {
  c.run.SetTestStepProgress(-1, "");
  rundatanames::stopFlag(c.common()) = true;
  rundatanames::testFinishedMark(c.common()) = true;
}

}  // namespace

const std::vector<StepEntry>& commonInterfaceSteps() {
  static const std::vector<StepEntry> table = {
      {"AUDIOOPTION", 2, [](StepCall& c) { c.common().COMMON_audioOption("1", c.field(1), c.field(2), results(c)); }},
      {"BATTERY_TEST", 0, [](StepCall& c) { c.common().COMMON_BatteryTest(results(c)); }},
      {"CHECK_VERSION", 0, [](StepCall& c) { c.common().COMMON_checkVersion(c.fields); }},
      {"CHECKOPTION", 0, [](StepCall& c) { c.common().svCheckOption(); }},
      {"CONTINUE_STOPWATCH", 0, [](StepCall& c) { c.common().COMMON_continueStopWatch(); }},
      {"COUPLING_DATA", 0, [](StepCall& c) { c.common().COMMON_couplingData(c.fields, results(c)); }},
      {"COUPLING_LOSS", 1, [](StepCall& c) { c.common().COMMON_couplingLoss(c.field(1), results(c)); }},
      {"CDMA_COUPLING_LOSS", 1, [](StepCall& c) { c.common().COMMON_couplingLoss(c.field(1), results(c)); }},
      {"EVDO_COUPLING_LOSS", 1, [](StepCall& c) { c.common().COMMON_couplingLoss(c.field(1), results(c)); }},
      {"DESCRIPTION", 1, [](StepCall& c) { c.common().COMMON_description(c.field(1)); }},
      {"FIXTEXT", 1, fixText},
      {"GET_LOC", 0, [](StepCall& c) { c.common().COMMON_getLocal(results(c)); }},
      {"IMEI_RDCMP", 0, [](StepCall& c) { c.common().COMMON_imeiRdcmp(results(c)); }},
      {"INITPROGRAM", 0, [](StepCall& c) { c.common().InitProgram(); }},
      {"LAP", 2, [](StepCall& c) { c.common().COMMON_lap(c.fields, results(c)); }},
      {"LIMIT", 1, [](StepCall& c) { c.common().COMMON_limit(c.field(1)); }},
      {"MESSAGE", 1, [](StepCall& c) { c.common().COMMON_message(c.field(1)); }},
      {"ORDER_NR", 1, [](StepCall& c) { c.common().COMMON_orderNr(c.fields, results(c)); }},
      {"USER_INPUT", 1, [](StepCall& c) { c.common().COMMON_orderNr(c.fields, results(c)); }},
      {"PAUSE", 0, [](StepCall& c) { c.common().COMMON_pause(); }},
      {"PAUSE_STOPWATCH", 0, [](StepCall& c) { c.common().COMMON_pauseStopWatch(); }},
      {"POW_MEAS", 1, [](StepCall& c) { c.common().COMMON_powMeas(c.field(1), results(c)); }},
      {"POW_SUPPLY", 1, [](StepCall& c) { c.common().COMMON_powSupply(c.field(1)); }},
      {"POW_VOLT", 1, [](StepCall& c) { c.common().COMMON_powVolt(c.field(1)); }},
      {"REM", 0, [](StepCall& c) { c.common().COMMON_rem(""); }},
      {"RESET_STOPWATCH", 0, [](StepCall& c) { c.common().COMMON_resetStopWatch(); }},
      {"RESETDEVICE", 0, [](StepCall& c) { c.common().svReset(); }},
      {"SCPI_ASK", 1, [](StepCall& c) { c.common().COMMON_ScpiAsk(c.field(1)); }},
      {"SCPI_CMD", 0, scpiCommand},
      {"STOP", 0, [](StepCall& c) { c.common().COMMON_stop(); }},
      {"STORAGE_PATH", 0,
       [](StepCall& c) {
         if (!c.fields.empty()) c.common().COMMON_StoragePath(c.field(1));
       }},
      {"TEST_CHANNEL", 1, [](StepCall& c) { c.common().COMMON_channel(c.field(1)); }},
      {"TIME_STAMP", 1, [](StepCall& c) { c.common().COMMON_timeStamp(c.field(1), results(c)); }},
      {"WAIT", 1, [](StepCall& c) { c.common().COMMON_wait(c.field(1)); }},
      // Steps that only set a shared member.
      {"BAR_CODE_PRINT", 1, [](StepCall& c) { rundatanames::barCodePrinterName(c.common()) = c.field(1); }},
      {"END", 0, end},
      {"HEALTH_CHECK", 1, [](StepCall& c) { rundatanames::healthTestMode(c.common()) = c.field(1) == "ON"; }},
      {"NEW_PAGE", 0,
       [](StepCall& c) {
         ++c.run.state.pageCounter;
         results(c).push_back("NEW_PAGE,");
       }},
      {"PUSH_RESULT", 0, [](StepCall& c) { c.run.state.callSetupCount = 0; }},
  };
  return table;
}
