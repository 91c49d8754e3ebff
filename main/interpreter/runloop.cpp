// The program run: RunBasicProgram, the run loop and statement dispatch.
#include <filesystem>

#include "interpimpl.h"
#include "platform/fs/paths.h"

using namespace basic;

unsigned char g_scriptRunState = 4;
unsigned char variablesInitDone = 0;

BasicInterpreter::BasicInterpreter(InterpreterHost& host, RunDataSource* runData)
    : impl_(std::make_unique<Impl>(host, runData)) {}

BasicInterpreter::~BasicInterpreter() = default;

void BasicInterpreter::setFallbackFolder(const std::string& folder) { impl_->fallbackFolder = folder; }

int BasicInterpreter::lastReportedError() const { return impl_->lastError; }

int32_t BasicInterpreter::lastReportedStatementId() const { return impl_->lastErrorId; }

bool BasicInterpreter::outputDroppedByStop() const { return impl_->outputDropped; }

int BasicInterpreter::RunBasicProgram(const std::string& programName) {
  std::error_code ec;
  bool haveData = std::filesystem::exists(platform::resolvePath("Data"), ec);
  return impl_->runProgram(
      platform::resolvePath(haveData ? "Data\\" + programName : impl_->fallbackFolder + programName));
}

int BasicInterpreter::runProgramFile(const std::string& programPath) { return impl_->runProgram(programPath); }

void BasicInterpreter::Impl::clearState() {
  lineStore.clear();
  firstLine = lastLine = nullptr;
  labels.clear();
  functions.clear();
  subs.clear();
  fileList.clear();
  handlerKind = HandlerKind::None;
  handlerLine = errorLine = nullptr;
  globals.clear();
  erasedRecords.clear();
  locals = nullptr;
  errorNumber = 0;
  errorId = -1;
  programPath.clear();
  declMode = 0;
  globalNames.clear();
  scopes.clear();
  dimFlags.assign(256, false);
  outputKind = 0;
  outputFd = -1;
  outputIsDevice = false;
  outputDropped = false;
  outputTemp.clear();
  printBuffer.clear();
  closeSearch();
  startClock = 0;
  blockStack.clear();
  callDepth = 0;
  lastError = 0;
  lastErrorId = -1;
}

int BasicInterpreter::Impl::runProgram(const std::string& path) {
  g_scriptRunState = 0;
  clearState();
  // The path as this machine names it: the error box shows it and CHAIN files are found beside it.
  programPath = hostPath(path);
  globalNames = {"CASE", "OPEN"};
  scopes.assign(1, {});
  loadProgramLines();
  if (errorNumber == 0) prepareProgram();
  globalNames.clear();
  scopes.clear();
  if (errorNumber == 0 && g_scriptRunState == 0) {
    g_scriptRunState = 1;
    globals.clear();
    startClock = platform::msSinceStart();
    VarList mainLocals;
    runProgramLines(firstLine, &mainLocals);
  }
  // A Stop that ended the program during its last statement leaves its output unfinished: nothing
  // of it takes the output's name.
  if (stoppedHere())
    dropOutputAfterStop();
  else
    flushPrintBuffer(nullptr);
  releaseVariables(globals);
  erasedRecords.clear();
  closeAllOutput();
  lineStore.clear();
  firstLine = lastLine = nullptr;
  labels.clear();
  functions.clear();
  subs.clear();
  fileList.clear();
  closeSearch();
  if (host.userBreakSet()) {
    host.sleepMs(100);
    host.resetTestSetBeforeProgram();
  }
  return errorNumber;
}

void BasicInterpreter::Impl::runProgramLines(ProgramLine* start, VarList* localList, const Scanner* call) {
  if (g_scriptRunState != 1) return;
  if (callDepth >= BasicInterpreter::kMaxCallDepth) {
    reportScriptError(call, 124);
    localList->clear();
    return;
  }
  ++callDepth;
  HandlerKind savedKind = handlerKind;
  ProgramLine* savedHandler = handlerLine;
  ProgramLine* savedErrorLine = errorLine;
  VarList* savedLocals = locals;
  handlerKind = HandlerKind::None;
  handlerLine = nullptr;
  errorLine = nullptr;
  locals = localList;

  ProgramLine* line = start;
  while (g_scriptRunState != 3 && line) {
    ProgramLine* next = line->id < 0 ? line->next : executeStatement(line);
    if (callDepth == 1) erasedRecords.clear();
    if (g_scriptRunState == 2) {
      if (handlerKind == HandlerKind::None) break;
      if (handlerKind == HandlerKind::ResumeNext) {
        next = line->next;
        g_scriptRunState = 1;
      } else if (errorLine) {
        break;
      } else {
        errorLine = line;
        next = handlerLine;
        g_scriptRunState = 1;
      }
    }
    line = next;
  }

  releaseVariables(*localList);
  errorNumber = 0;
  handlerKind = savedKind;
  handlerLine = savedHandler;
  errorLine = savedErrorLine;
  locals = savedLocals;
  --callDepth;
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::executeStatement(ProgramLine* line) {
  host.clearUserBreak();
  Scanner s;
  int t = beginLineScan(s, line);
  ProgramLine* next = line->next;
  switch (t) {
    case T_EOL:
      return next;
    case T_NAME:
      if (isAssignmentLine(s, false))
        executeAssignment(s, TYPE_ANY);
      else
        callSub(s, false);
      return next;
    case K_LET:
      skipToken(s);
      nextToken(s);
      executeAssignment(s, TYPE_ANY);
      return next;
    case K_CALL:
      skipToken(s);
      nextToken(s);
      callSub(s, true);
      return next;
    case K_CHAIN:
      switchDeclarationScope(true);
      return next;
    case K_BREAK_CHAIN:
      switchDeclarationScope(false);
      return next;
    case K_DIM:
    case K_CONST:
      skipToken(s);
      declareVariables(s, DECL_DIM);
      return next;
    case K_GLOBAL:
      skipToken(s);
      declareVariables(s, DECL_GLOBAL);
      return next;
    case K_ERASE:
      eraseVariable(s);
      return next;
    case K_VARIABLE:
      dumpVariables(s);
      return next;
    case K_SELECT_CASE:
      return executeSelectCase(s, line, true);
    case K_CASE:
      return executeSelectCase(s, line, false);
    case K_CASE_ELSE:
    case K_ELSE:
      skipToken(s);
      expectEndOfStatement(s);
      return line->link;
    case K_BREAK_CASE:
    case K_BREAK_IF:
    case K_BREAK_MAIN:
    case K_EXIT_FOR:
    case K_EXIT_DO:
      return line->link;
    case K_END_SELECT:
    case K_END_IF:
      skipToken(s);
      expectEndOfStatement(s);
      return next;
    case K_IF:
    case K_ELSEIF:
      return executeIf(s, line);
    case K_FOR:
      return executeFor(s, line);
    case K_NEXT:
      return executeNext(s, line);
    case K_DO:
    case K_LOOP:
      return executeDoLoop(s, line, t == K_DO);
    case K_GOTO:
      return line->link;
    case K_GOSUB:
      if (!running()) return next;
      if (blockStack.size() >= 300) {
        reportScriptError(&s, 101);
        return next;
      }
      blockStack.emplace_back(0, line->next);
      return line->link;
    case K_RETURN: {
      skipToken(s);
      expectEndOfStatement(s);
      if (!running()) return next;
      if (blockStack.empty()) {
        reportScriptError(&s, 102);
        return next;
      }
      ProgramLine* back = blockStack.back().second;
      blockStack.pop_back();
      return back;
    }
    case K_ON_ERROR_GOTO:
      if (!running()) return next;
      if (errorLine) {
        handlerKind = HandlerKind::None;
        handlerLine = nullptr;
        reportScriptError(&s, 107);
        return next;
      }
      handlerLine = line->link;
      handlerKind = handlerLine ? HandlerKind::Goto : HandlerKind::None;
      return next;
    case K_ON_ERROR_RESUME_NEXT:
      skipToken(s);
      expectEndOfStatement(s);
      if (!running()) return next;
      if (errorLine) {
        handlerKind = HandlerKind::None;
        handlerLine = nullptr;
        reportScriptError(&s, 107);
        return next;
      }
      handlerKind = HandlerKind::ResumeNext;
      return next;
    case K_RESUME: {
      if (!running() || !errorLine) return next;
      skipToken(s);
      int n = nextToken(s);
      ProgramLine* target = n == T_EOL ? errorLine : n == K_NEXT ? errorLine->next : line->link;
      errorLine = nullptr;
      return target;
    }
    case K_ERROR: {
      skipToken(s);
      int32_t number = integerExpression(s);
      expectEndOfStatement(s);
      if (running() && number != 0) reportScriptError(&s, number);
      return next;
    }
    case K_END:
      skipToken(s);
      expectEndOfStatement(s);
      if (running()) g_scriptRunState = 3;
      return nullptr;
    case K_FUNCTION:
    case K_SUB:
      if (!switchDeclarationScope(true)) return nullptr;
      skipToken(s);
      nextToken(s);
      skipToken(s);
      if (nextToken(s) == T_DOLLAR) skipToken(s);
      if (nextToken(s) == T_LPAREN) {
        skipToken(s);
        declareVariables(s, DECL_PARAM);
      }
      return next;
    case K_EXIT_FUNCTION:
    case K_EXIT_SUB:
      skipToken(s);
      expectEndOfStatement(s);
      return nullptr;
    case K_END_FUNCTION:
    case K_END_SUB:
      switchDeclarationScope(false);
      skipToken(s);
      expectEndOfStatement(s);
      return nullptr;
    case K_OPEN:
      executeOpen(s);
      return next;
    case K_PRINT:
    case K_OUTPUT:
      executePrint(s);
      return next;
    case K_CLOSE:
      executeClose();
      return next;
    case K_INPUT:
      executeInput(s);
      return next;
    case K_RANDOMIZE: {
      skipToken(s);
      int32_t seed = integerExpression(s);
      if (running()) rng.seed(static_cast<uint32_t>(seed));
      return next;
    }
    case K_MKDIR:
    case K_CHDIR:
    case K_RMDIR:
    case K_KILL:
    case K_NAME:
    case K_SHELL:
      executeFileCommand(s, t);
      return next;
    case K_COPY:
      copyTextFile(s);
      return next;
    case K_WAIT:
      executeWait(s);
      return next;
    case K_STOP:
    case K_READ:
    case K_WRITE:
    case K_SOFTKEYS:
    case K_MSGBOX:
    case K_IB_CALL:
    case K_DSPCOM:
      return next;
    case K_CLS:
    case K_CONTINUE:
    case K_DECISION:
    case K_BITMAP:
    case K_PRINTOUT:
    case K_TOTALRESULT:
    case K_PRINTINFO:
    case K_CLINFO:
    case K_SETPROGRESS:
    case K_SETCURRENTPROGRESS:
    case K_SETAUTOCOUPLINGPROGRESS:
    case K_SETPHONEIMEI:
    case K_SETPHONEDUT:
    case K_SETSTORAGEPATH:
    case K_SENDRESULT:
    case K_SETFAILURECODES:
    case K_SETAUTOCPLDATA:
      executeMainStatement(s, t);
      return next;
    default:
      reportScriptError(&s, 62);
      return next;
  }
}
