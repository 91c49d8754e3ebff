// Result rows with the stop-after-fail rule, the end-of-run report and the print program.
#include <log4cxx/logger.h>

#include <algorithm>
#include <utility>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "PrintProgramHost.h"
#include "ProductModule.h"
#include "ReportSummary.h"
#include "ResultFormatSettings.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "SectionVerdicts.h"
#include "TechnologyInterfaces.h"
#include "basicinterpreter.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/profile/profile.h"
#include "platform/text/numtext.h"

namespace {

log4cxx::LoggerPtr reportLogger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

// A typed identity becomes part of a file name: letters, digits, '-', '_' and '.', not first.
bool validFileNameIdentity(const std::string& text) {
  if (text.empty() || text[0] == '.') return false;
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

// What the result list and the report summary's comment say of a print-out that the Stop left
// unwritten.
constexpr const char* kNoPrintout = "no print-out written: the Stop ended the print program";

// Set while a failed result's AGPS_STOP runs: a FAIL row that this stop itself writes (its
// "not supported" line when the technician cancels the box) does not dispatch it again.
bool stoppingAgpsAfterFail = false;

}  // namespace

void RunController::AddResult(const std::array<std::string, 6>& row) {
  display.addResultRow(row);
  if (row[5] != "FAIL") return;
  const std::string& item = row[0];
  int mode = state.stopOnFailMode;
  bool stop = mode == 1 || (mode == 2 && !(item == "Bluetooth" || item.find("WiFi") != std::string::npos));
  if (stop) {
    if (currentCommon != nullptr) rundatanames::stopFlag(*currentCommon) = true;
    // Shown before the reset and the call's end, which may take a while: a Stop during them shows
    // "USER BREAK" after it, which stays the run's text.
    display.setResultText("StopOnFail");
    // Never inside a wait on the link this row came through: the reset follows once it is free.
    if (currentCommon != nullptr && !state.t790InUse) resetAfterStoppingFailure();
    // A T790 call that may be up ends with the run: the phone is detached and the cell deleted.
    const auto& detachAndDeleteCell = couplingMeasurement().t790.detachAndDeleteCell;
    if (detachAndDeleteCell) detachAndDeleteCell();
  } else {
    ++state.failedResultCount;
    display.setResultText(platform::formatC("FAIL (%d)", state.failedResultCount));
  }
  if (mode != 0 && currentProduct != nullptr && currentProduct->getModuleName() == "T610" &&
      hasStepHandler("AGPS_STOP") && !stoppingAgpsAfterFail) {
    stoppingAgpsAfterFail = true;
    try {
      dispatchScriptCommand("AGPS_STOP", nullptr);
    } catch (...) {
      stoppingAgpsAfterFail = false;
      throw;
    }
    stoppingAgpsAfterFail = false;
  }
}

std::string RunController::askFileNameIdentity(const std::string& prompt, const std::string& current) {
  for (;;) {
    std::string answer = current;
    bool ok = AskInput(prompt, &answer, "");
    // Cancelled, left empty, or no run to ask in: the text stays as it was. A text that cannot
    // name a file is asked for again; the operator ends that by cancelling or leaving it empty.
    if (!ok || state.scriptRunning == 0 || answer.empty()) return current;
    if (validFileNameIdentity(answer)) return answer;
  }
}

void RunController::reportGeneration() {
  try {
    CommonTechnology& common = *currentCommon;
    WriteResultFileHeader();
    std::string folder;
    GetAppDirectory(folder);
    MoveResultFolder(folder + "Data\\Temp", rundatanames::resultStoragePath(common), true);

    std::string& tei = rundatanames::teiText(common);
    std::string& identity = rundatanames::phoneIdentity(common);
    if (rundatanames::runningNetwork(common).find("TETRA") != std::string::npos) {
      int format = rundatanames::tetraResultFileFormat(common);
      if (tei == "unknown" && format != 9 && format != 10) tei = askFileNameIdentity("Please, enter TEI: ", tei);
      if (!tei.empty()) SetCurrentImei(tei);
    } else {
      int format = rundatanames::gsmWcdmaResultFileFormat(common);
      if (format == 9 || format == 10) {
        if (identity.empty()) identity = askFileNameIdentity("Please enter a name for the test result file:", identity);
        SetCurrentImei(identity);
        tei = identity;
      }
    }

    LOG4CXX_INFO(reportLogger(), "generate the Final report");
    FinishTestRun();

    std::string contents;
    if (ReadIniText(state.resultFilePath, contents))
      LOG4CXX_INFO(reportLogger(), contents);
    else
      LOG4CXX_INFO(reportLogger(), "!result file could not be read!");

    if (rundatanames::userBreakFlag(common) == 0 && !rundatanames::stopFlag(common) && state.resultSmsMode != 9 &&
        rundatanames::runningNetwork(common).find("GSM") != std::string::npos) {
      SYSTEMTIME now = GetLocalSystemTime();
      const std::string& codes = rundatanames::failureCodes(common);
      std::string sms = std::string(rundatanames::failCount(common) == 0 ? "PASS" : "FAIL") + "\r" +
                        (codes.empty() ? std::string("0-0") : codes) + "\r" +
                        platform::formatC("%d-%02d-%02d", now.wYear, now.wMonth, now.wDay) + "\r" + GetTimeString() +
                        "\r" + state.scriptName + "\r" + state.headerUserName;
      std::string modeText = DoubleToString(state.resultSmsMode);
      currentProduct->selectTechnology("GSM");
      auto* gsm = static_cast<GSMTechnology*>(currentProduct->getModuleReference());
      if (gsm != nullptr) gsm->GSM_SendSmsAfterTest(modeText, sms, "1234567890", state.runResults);
    }
  } catch (BasicException* e) {
    delete e;
    LOG4CXX_ERROR(reportLogger(), "Error in CMenueDlg::reportGeneration()");
  } catch (...) {
    LOG4CXX_ERROR(reportLogger(), "Error in CMenueDlg::reportGeneration()");
  }
}

void RunController::WriteResultFileHeader() {
  TxtFileFormat format;
  format.Load(TxtFileFormatPath());
  state.headerUserName.clear();
  if (format.user) {
    std::string name = format.userName;
    std::string marker;
    for (char c : name)
      if (c != ' ') marker.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (marker == "<WINLOGIN>") {
      name.clear();
      GetNetworkUserName(name);
    }
    state.headerUserName = name;
  }
  state.headerCompany = format.company ? format.companyText : std::string();
  state.headerAdditional = format.additional ? format.additionalText : std::string();
  state.headerDateFormat = format.date;
  state.headerCplInfo = format.cplInfo;
  state.headerCplFactors = format.cplFactor;
  state.headerCalibration = format.calibration;
}

int RunController::RunBasicProgram(const std::string& programName) {
  bool dropped = false;
  return runProgram(programName, &dropped);
}

int RunController::runProgram(const std::string& programName, bool* dropped) {
  PrintProgramHost host(*this);
  BasicInterpreter interpreter(host, &host);
  int result = 0;
  {
    // The outermost program marks the run's place while it runs.
    struct ProgramUnderWay {
      RunController& run;
      bool outer;
      ~ProgramUnderWay() {
        if (outer) run.moveRun(RunEvent::ProgramEnded);
      }
    } running{*this, !life_.programRunning()};
    if (running.outer) moveRun(RunEvent::ProgramBegun);
    result = interpreter.RunBasicProgram(programName);
  }
  *dropped = interpreter.outputDroppedByStop();
  state.scriptRunState = g_scriptRunState;
  // A Stop's reset that the program's end did not send goes out now that the link is free.
  if (!life_.programRunning() && !life_.stopBeingHandled() && !runhooks::ReplyWait::underWay())
    finishPendingResets();
  return result;
}

void RunController::FinishTestRun() {
  state.scriptName = display.selectedScript();
  display.setCurrentTestText(state.scriptName);
  variablesInitDone = 0;
  if (display.resultText().empty()) display.setResultText("PASS");
  bool printoutDropped = false;
  runProgram("Utils\\wa_PRT.rbs", &printoutDropped);
  if (printoutDropped) {
    // The Stop ended the program before its print-out was whole, and nothing of it took the result
    // file's name: the row says so, with the steps' verdict and failure codes as the program would
    // have passed them on (the error the Stop gave the program is no error of the run).
    std::string codes = currentCommon != nullptr ? rundatanames::failureCodes(*currentCommon) : std::string();
    std::replace(codes.begin(), codes.end(), ',', ';');
    state.failureCodeText = reportsummary::RowFailureCodes(codes);
    state.resultFilePath.clear();
    display.addResultRow({"Print-out", "", "", kNoPrintout, "", ""});
  } else if (state.stopwatchInUse && !state.printoutEvaluated) {
    WriteSectionVerdicts(state.resultFilePath, op);
  }
  if (state.scriptRunState != 2 || printoutDropped) {
    display.addReportRow(state.phoneSerialNumber, display.selectedGroup(), display.selectedSubgroup(),
                         state.resultFilePath, state.failureCodeText, state.phoneText,
                         printoutDropped ? kNoPrintout : std::string());
    state.phoneSerialNumber.clear();
  }
  if (currentCommon != nullptr) rundatanames::runActive(*currentCommon) = false;
  state.scriptRunState = 3;
}
