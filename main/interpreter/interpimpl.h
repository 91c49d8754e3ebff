#pragma once
// Internal state and operations of the interpreter, shared by its source files.
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basicinterpreter.h"
#include "interpreterhost.h"
#include "platform/clock/clock.h"
#include "scanner.h"

namespace basic {

struct Value {
  double v = 0.0;
  uint8_t tag = TAG_WHOLE;
};
inline Value MakeValue(double v, uint8_t tag) { return Value{v, tag}; }

// What an assignment's text holds of the names that change its meaning: the first predefined name
// in search order (empty when none) and whether it names the HTML export path.
struct AssignmentNames {
  std::string_view predefined;
  bool htmlFilePath = false;
};

struct ProgramLine {
  ProgramLine* next = nullptr;
  ProgramLine* link = nullptr;
  int32_t id = 0;         // file number * 1,000,000 + first physical line; negative for labels
  int32_t selectTag = 0;  // CASE lines: owning SELECT's id, negated for a string SELECT
  std::string text;
  // The names of the assignment that starts at namesAt in text, searched the first time it runs:
  // the text does not change while the program is loaded, so neither does the answer.
  const char* namesAt = nullptr;
  AssignmentNames names;
};

// The scanner: a position in a statement text, the line it belongs to (or loose text with an id).
struct Scanner {
  const char* pos = nullptr;
  ProgramLine* line = nullptr;
  int length = 0;
  const std::string* looseText = nullptr;
  int32_t looseId = -1;
};

constexpr int32_t kNoIndex = 32765;
constexpr int32_t kHiddenIndex = 32766;

struct VarRecord;
struct VarElement {
  int32_t i1 = kNoIndex, i2 = kNoIndex;
  Value value;
  std::string text;
  bool assigned = true;
  VarRecord* owner = nullptr;
};
struct VarRecord {
  std::string name;
  VarElement self;
  std::vector<std::unique_ptr<VarElement>> elements;  // in the order they were first used
  // The elements by their two indices, so that an element is found in constant time.
  std::unordered_map<int64_t, VarElement*> elementAt;
  VarElement* aliasOf = nullptr;  // by-reference parameter: the caller's element
};
using VarList = std::vector<std::unique_ptr<VarRecord>>;

enum class HandlerKind { None, ResumeNext, Goto };

// Types passed to ResolveVariable.
constexpr int TYPE_ANY = 0;
constexpr int TYPE_ERASE = 9;

// Declaration modes.
constexpr int DECL_USE = 0, DECL_DIM = 1, DECL_PARAM = 2, DECL_GLOBAL = 3, DECL_BIND = 4;

}  // namespace basic

class RunDataSource;

struct BasicInterpreter::Impl {
  using Value = basic::Value;
  using Scanner = basic::Scanner;
  using ProgramLine = basic::ProgramLine;
  using VarElement = basic::VarElement;
  using VarRecord = basic::VarRecord;
  using VarList = basic::VarList;

  Impl(InterpreterHost& h, RunDataSource* rd) : host(h), runData(rd) {}

  InterpreterHost& host;
  RunDataSource* runData;
  std::string fallbackFolder = "C:\\Velmora2\\app\\service\\";

  // ---- InterpreterState ----
  std::vector<std::unique_ptr<ProgramLine>> lineStore;
  ProgramLine* firstLine = nullptr;
  ProgramLine* lastLine = nullptr;
  std::vector<ProgramLine*> labels;
  std::vector<ProgramLine*> functions;
  std::vector<ProgramLine*> subs;
  std::vector<ProgramLine*> fileList;  // CHAIN lines in loading order
  basic::HandlerKind handlerKind = basic::HandlerKind::None;
  ProgramLine* handlerLine = nullptr;
  ProgramLine* errorLine = nullptr;
  VarList globals;
  // ERASEd variables, freed when the main program's statement that led to the ERASE ends: until
  // then a statement or a by-reference parameter of a SUB or FUNCTION may hold one of their elements.
  VarList erasedRecords;
  VarList* locals = nullptr;
  int16_t errorNumber = 0;
  int32_t errorId = -1;
  std::string programPath;
  int declMode = 0;
  // declaration lists (loading and preparation only)
  std::set<std::string> globalNames;
  std::vector<std::set<std::string>> scopes;
  std::vector<bool> dimFlags;
  // output
  int outputKind = 0;
  // The output file's descriptor, -1 when none is open. A device (a printer's port) is written
  // without blocking, through the one wait: a device that holds its output holds only that wait.
  int outputFd = -1;
  bool outputIsDevice = false;
  // Whether the Stop ended the last run before it closed its output, which was then dropped.
  bool outputDropped = false;
  // The output file's path as this machine names it; the name it is written under (the path, or
  // the file a link there leads to); and the temporary file beside that name that is written until
  // the file is closed (empty when the file is written under its name).
  std::string outputPath;
  std::string outputTarget;
  std::string outputTemp;
  // What a failed write of a file written under its own name undoes, so that no part of it passes
  // for a whole result: the file removed (a regular file of that name), the file emptied (the file
  // a link names, which is never replaced by another), or nothing (a device, a pipe).
  enum class DirectUndo { Nothing, Remove, Empty };
  DirectUndo outputUndo = DirectUndo::Nothing;
  std::string printBuffer;
  // directory search of DIR$
  bool searchOpen = false;
  std::vector<std::string> searchEntries;
  size_t searchIndex = 0;
  int64_t startClock = 0;
  // block stack: preparation pass, then GOSUB return stack
  std::vector<std::pair<int, ProgramLine*>> blockStack;
  int callDepth = 0;
  platform::WinRand rng;
  VarRecord dummy;  // "%SYNTAXCHECK%"
  // kept after the run
  int lastError = 0;
  int32_t lastErrorId = -1;

  // ---- program run (runloop.cpp) ----
  int runProgram(const std::string& path);
  void clearState();
  // call: the SUB or FUNCTION name of the calling statement (null for the main program), named
  // by error 124 when the calls nest too deep.
  void runProgramLines(ProgramLine* start, VarList* localList, const Scanner* call = nullptr);
  ProgramLine* executeStatement(ProgramLine* line);

  // ---- loader (loader.cpp) ----
  void loadProgramLines();
  bool addProgramLine(const std::string& text, int32_t id);
  void prepareProgram();
  void pushBlock(ProgramLine* line, int code, Scanner* s);
  int popBlock(ProgramLine* line, int code, Scanner* s);
  void insertBlockExit(ProgramLine* line, int code, Scanner* s);
  ProgramLine* findLabel(const std::string& name);
  ProgramLine* findFunction(const std::string& nameUpper);

  // ---- scanner with error reporting (tokens.cpp) ----
  int nextToken(Scanner& s);
  void skipToken(Scanner& s) {
    s.pos += s.length;
    s.length = 0;
  }
  bool scanStringLiteral(Scanner& s);
  int getExpressionType(Scanner& s);
  int beginLineScan(Scanner& s, ProgramLine* line);
  static Scanner looseScanner(const std::string& text, int32_t id);
  std::string tokenText(const Scanner& s) const { return std::string(s.pos, s.length); }

  // ---- errors (errors.cpp) ----
  void reportScriptError(const Scanner* s, int number);
  // The first two halves of reportScriptError: records the error and gives the box's text (empty
  // when an earlier error stands or the number is 0); shows that text in the error box.
  std::string recordScriptError(const Scanner* s, int number);
  void showScriptErrorBox(std::string text);
  void raiseSyntaxError(const std::string& text, int32_t id, int number);
  bool expectToken(Scanner& s, int token, int number);
  void expectEndOfStatement(Scanner& s);
  bool raiseFileError(Scanner* s, int result, int err);
  // The interpreter error of a system error number.
  static int fileErrorNumber(int err);
  std::string pathOfFile(int fileNumber) const;
  bool running() const { return g_scriptRunState == 1; }

  // ---- expressions (expressions.cpp, functions.cpp) ----
  Value numericExpression(Scanner& s, int limit);
  Value numericPrimary(Scanner& s);
  Value applyOperator(int op, Value a, Value b, Scanner& s);
  Value stringComparison(Scanner& s);
  std::string stringExpression(Scanner& s, bool parenthesised = false);
  std::string stringTerm(Scanner& s);
  Value numericFunction(Scanner& s, int code);
  std::string stringFunction(Scanner& s, int code);
  Value numberLiteral(Scanner& s);
  Value parseRadixNumber(Scanner& s, int base);
  Value stringToValue(const std::string& text, Scanner* s);
  bool appendChecked(Scanner& s, std::string& target, const std::string& add);
  int32_t integerExpression(Scanner& s);
  Value parenNumeric(Scanner& s);
  std::string parenString(Scanner& s);
  bool listDialog(Scanner& s, int& index, std::string& entry);
  void closeSearch();

  // ---- variables (variables.cpp) ----
  VarElement* resolveVariable(Scanner& s, int& type);
  VarElement* findVariable(Scanner& s, const std::string& name, int32_t i1, int32_t i2, bool erase, bool globalsOnly);
  VarElement* findOrAddElement(VarRecord* rec, int32_t i1, int32_t i2);
  VarElement* dummyElement();
  void checkDeclaration(Scanner& s, const std::string& name);
  VarList* bindArguments(Scanner& call, ProgramLine* header, int kind, std::unique_ptr<VarList>& owner);
  void setNumberValue(VarElement* e, Value v);
  void setStringValue(VarElement* e, const std::string& text);
  void releaseVariables(VarList& list);
  VarRecord* findRecord(VarList& list, const std::string& name);
  VarElement* globalElement(const std::string& name, int32_t i1, int32_t i2);

  // ---- statements (statements.cpp) ----
  bool isAssignmentLine(Scanner s, bool indexedTest);
  void executeAssignment(Scanner& s, int type);
  void callSub(Scanner& s, bool withCall);
  ProgramLine* findSub(Scanner& s);
  ProgramLine* executeIf(Scanner& s, ProgramLine* line);
  ProgramLine* executeSelectCase(Scanner& s, ProgramLine* line, bool select);
  ProgramLine* executeFor(Scanner& s, ProgramLine* line);
  ProgramLine* executeNext(Scanner& s, ProgramLine* line);
  ProgramLine* executeDoLoop(Scanner& s, ProgramLine* line, bool isDo);
  void declareVariables(Scanner& s, int mode);
  void eraseVariable(Scanner& s);
  void dumpVariables(Scanner& s);
  bool switchDeclarationScope(bool open);
  void executeFileCommand(Scanner& s, int code);
  void executeWait(Scanner& s);
  void copyTextFile(Scanner& s);

  // ---- channels (channels.cpp) ----
  void executeOpen(Scanner& s);
  void executePrint(Scanner& s);
  void executeClose();
  void executeInput(Scanner& s);
  void appendToPrintBuffer(const std::string& text);
  void padToNextPrintZone();
  void flushPrintBuffer(Scanner* s);
  void selectConsole();
  void closeAllOutput();
  bool openOutputFile();
  void finishOutputFile(Scanner* s);
  void outputNotWritten(Scanner* s, int err);
  void dropOutputAfterStop();
  bool stoppedHere();
  void closeOutputDescriptor(bool givenUp);

  // ---- statements that reach the main program (mainstatements.cpp) ----
  void executeMainStatement(Scanner& s, int code);

  // ---- HTML export and predefined variables ----
  void exportResultFileAsHtml(const std::string& path);
  // The names of the assignment whose target starts at s, searched once per statement.
  basic::AssignmentNames assignmentNames(const Scanner& s);
  // Gives target the run's value of the predefined name found in its statement; true when the
  // statement is done (the name was the end marker, or the value was assigned or withheld).
  bool definePredefinedVariables(std::string_view found, VarElement* target, Scanner nameScanner, int type);
  int32_t readSubscriptValue(Scanner& nameScanner, int type);
};

namespace basic {
// Number-to-text rule of PRINT and VARIABLE; format is the text between '%' and 'f' or empty.
std::string FormatNumber(Value v, const std::string& format);
// Fixed-point text of a value with a validated width/precision text ("8.2"); empty when invalid.
bool validNumberFormat(const std::string& format);
int32_t toInt32(double v);
std::string upperCopy(std::string s);
bool equalsIgnoreCase(const std::string& a, const std::string& b);
// A path as the program writes it, on this machine (relative to the current folder).
std::string hostPath(const std::string& path);
}  // namespace basic
