// Error texts, the error report and the module error texts.
#include <cerrno>
#include <log4cxx/logger.h>

#include "interpimpl.h"

using namespace basic;

namespace {
struct ErrorText {
  int number;
  const char* text;
};
const ErrorText kScriptErrors[] = {
      {1, "No program file argument"},
      {2, "Program file not found"},
      {3, "Expression expected"},
      {4, "Variable expected"},
      {5, "String expected"},
      {6, "Number expected"},
      {7, "String const exceeds line"},
      {8, "(B)in, (O)ct or (H)ex expected"},
      {9, "Program Line too long"},
      {10, "EOL expected"},
      {11, "'(' expected"},
      {12, "')' expected"},
      {13, "',' expected"},
      {14, "'=' expected"},
      {15, "'#' expected"},
      {16, "String expected"},
      {17, "In a comment cannot be a continuation mark ('_') at the end"},
      {20, "CASE, CASE ELSE or END SELECT without SELECT"},
      {21, "CASE Command: Number expected"},
      {22, "CASE Command: String expected"},
      {23, "CASE Command: Missing END SELECT"},
      {24, "CASE only at begin of line"},
      {30, "IF Command: Missing END IF"},
      {31, "IF Command: THEN expected"},
      {32, "IF Command: ELSEIF only at begin of line"},
      {37, "DO Command: Missing LOOP"},
      {38, "DO Command: WHILE or UNTIL expected"},
      {40, "NEXT Variable and FOR Variable are not the same"},
      {41, "FOR Command: Missing NEXT "},
      {42, "FOR Command: TO expected"},
      {46, "CHAIN Stack overflow"},
      {47, "CHAIN File not found"},
      {50, "Expression: NOT,+,- are not allowed here"},
      {51, "Expression: Command or Function is not allowed here"},
      {52, "Label expected"},
      {53, "Label not found"},
      {54, "Label already exists"},
      {58, "Variable not declared"},
      {59, "Variable already declared"},
      {60, "Indexvariables are not allowed here"},
      {61, "PRINT Command: ',' or ';' expected"},
      {62, "Keyword not allowed here"},
      {63, "Stack overflow"},
      {64, "Misplaced argument 1"},
      {65, "Misplaced argument 2"},
      {66, "Compare operand expected"},
      {70, "OPEN command: FOR needs APPEND,BINARI,INPUT,OUTPUT or RANDOM"},
      {71, "OPEN command: ACCESS needs READ, WRITE or READ WRITE"},
      {72, "OPEN command: AS expected"},
      {73, "OPEN command: SHARED, LOCK READ, LOCK WRITE or LOCK READ WRITE expected"},
      {80, "SUB or FUNCTION Header Error"},
      {81, "SUB or FUNCTION already exists"},
      {82, "SUB not declared"},
      {83, "SUB or FUNCTION declaration missplaced"},
      {84, "SUB END or FUNCTION END does not match to header"},
      {85, "SUB EXIT or FUNCTION EXIT does not match to header"},
      {86, "SUB END or FUNCTION END missing"},
      {89, "Too many Arguments"},
      {97, "Parameter"},
      {98, "Command not implemented"},
      {99, "PASS2"},
      {100, "Out of memory"},
      {101, "Too many GOSUBs"},
      {102, "RETURN without GOSUB"},
      {103, "VAL: Number expected"},
      {104, "Division by zero"},
      {105, "Index out of range"},
      {106, "Index out of range"},
      {107, "ON ERROR not allowed in an error handling routine"},
      {108, "String too big"},
      {109, "Dimension Error"},
      {110, "No such file or directory"},
      {111, "Too many open files"},
      {112, "Permission denied"},
      {113, "Invalid access code"},
      {114, "Unexpected file error"},
      {115, "File not open"},
      {116, "Bad file number"},
      {117, "File already exists"},
      {118, "Filesystem Read Only"},
      {119, "A component of Path is not a directory"},
      {120, "Directory busy"},
      {121, "Directory not empty"},
      {122, "Filename must not be empty"},
      {123, "File number already in use"},
      {124, "SUB/FUNCTION Stack overflow, too many Calls"},
      {125, "Open GPIB failed"},
      {126, "SCPI already open"},
      {127, "Input Timeout on COM / USB / TCPIP"},
      {128, "Output Timeout on COM / USB / TCPIP"},
      {129, "GUI already open"},
      {130, "Cannot connect TCPIP Socket"},
      {131, "Cannot connect to TCPIP Server"},
      {132, "TCPIP Server address not found"},
      {133, "TCPIP Parameter ADDR and PORT must be defined"},
      {134, "TCPIP Read only after TCPIP Write"},
      {135, "Cannot connect to COM Port"},
      {136, "Cannot connect to GPIB Port"},
      {199, "USER BREAK"},
};
const ErrorText kEngineErrors[] = {
      {10000, "Error initializing TCP/IP communication"},
      {10001, "Device communication error"},
      {10002, "Unknown error has occured"},
      {10003, "TransportsSettings.xml is missing or invalid, Reinstalling the application can resolve the problem"},
      {10004, "TransportsSettings.xml is missing or invalid, Reinstalling the application can resolve the problem"},
      {10005, "Device not responding"},
      {10035, "Ressource temporary inexistant"},
      {10036, "Operation in progress"},
      {10040, "Message too long"},
      {10050, "Please check your network connection"},
      {10052, "Connection dropped, Trying to reset connection"},
      {10053, "Connection aborted "},
      {10057, "TCP/IP connection dropped"},
      {10058, "TCP/IP connection dropped"},
      {10060, "Device not responding, it may be not existing on the network or busy or turned Off"},
      {10061, "Connection refused. Check the destination port"},
      {10070, "Device on used COM port not available"},
      {10071, "Can't read COM port settings for modification"},
      {10072, "Can't modify COM port settings"},
      {10073, "USB/RS232 communication error"},
      {10074, "USB/RS232 communication errror"},
      {10075, "Error closing COM port"},
      {10076, "Device not responding"},
      {10100, "System error"},
      {10101, "Unknown error"},
      {10102, "NULL Engine Reference"},
      {10103, "No active connection has been defined. Please go to Connection --> Define Interface and establish a connection to your instrument."},
      {10105, "Running Firmware version requires the DHCP TCP/IP property to be ON, please change it to perform the Update."},
      {10109, "Option not fitted!"},
      {10200, "GPIB connection error"},
      {10201, "GPIB write error"},
      {10202, "GPIB read error"},
};
}  // namespace

const char* ScriptErrorText(int number) {
  for (const auto& e : kScriptErrors)
    if (e.number == number) return e.text;
  return "Unknown Errornumber";
}

std::string GetEngineErrorText(int code) {
  std::string text;
  try {
    text = "Unknown Exception";
    for (const auto& e : kEngineErrors)
      if (e.number == code) text = e.text;
  } catch (const std::exception& ex) {
    LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), ex.what());
  } catch (...) {
    LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), "Unknown Exception");
  }
  return text;
}

std::string BasicInterpreter::Impl::pathOfFile(int fileNumber) const {
  if (fileNumber <= 0) return programPath;
  if (static_cast<size_t>(fileNumber) <= fileList.size()) {
    const std::string& t = fileList[fileNumber - 1]->text;
    return t.size() > 6 ? t.substr(6) : std::string();
  }
  return std::string();
}

void BasicInterpreter::Impl::reportScriptError(const Scanner* s, int number) {
  std::string text = recordScriptError(s, number);
  if (text.empty() || handlerKind != HandlerKind::None) return;
  showScriptErrorBox(text);
}

std::string BasicInterpreter::Impl::recordScriptError(const Scanner* s, int number) {
  if (g_scriptRunState == 2) return std::string();
  errorNumber = static_cast<int16_t>(number);
  if (number == 0) return std::string();
  std::string heading = std::string(number <= 100 ? "Syntax Error: " : "Runtime Error: ") + ScriptErrorText(number);
  int32_t id = -1;
  if (s && s->line) id = s->line->id;
  else if (s) id = s->looseId;
  errorId = id;
  lastError = number;
  lastErrorId = id;
  int fileNumber = id / 1000000;
  int lineNumber = id % 1000000;
  char head[128];
  std::snprintf(head, sizeof head, "\nERROR No:  %i  \tin Line: %i,  \tin File:\n", number, lineNumber);
  std::string text = "\n***" + heading + "***" + head + pathOfFile(fileNumber) + "\n";
  if (s && s->line) {
    const std::string& lt = s->line->text;
    size_t at = static_cast<size_t>(s->pos - lt.c_str());
    if (at > lt.size()) at = lt.size();
    size_t len = std::min(static_cast<size_t>(s->length), lt.size() - at);
    text += lt.substr(0, at) + "{" + lt.substr(at, len) + "}" + lt.substr(at + len) + "\n";
  } else if (s && s->looseText) {
    text += *s->looseText + "\n";
  }
  g_scriptRunState = 2;
  return text;
}

void BasicInterpreter::Impl::showScriptErrorBox(std::string text) {
  for (char& c : text)
    if (c == '\t') c = ' ';
  host.showErrorBox(text);
}

void BasicInterpreter::Impl::raiseSyntaxError(const std::string& text, int32_t id, int number) {
  Scanner s = looseScanner(text, id);
  reportScriptError(&s, number);
}

bool BasicInterpreter::Impl::expectToken(Scanner& s, int token, int number) {
  if (nextToken(s) == token) {
    skipToken(s);
    return true;
  }
  reportScriptError(&s, number);
  return false;
}

void BasicInterpreter::Impl::expectEndOfStatement(Scanner& s) {
  if (g_scriptRunState != 0) return;
  if (nextToken(s) != T_EOL) reportScriptError(&s, 10);
}

bool BasicInterpreter::Impl::raiseFileError(Scanner* s, int result, int err) {
  if (result != -1) return true;
  reportScriptError(s, fileErrorNumber(err));
  return false;
}

int BasicInterpreter::Impl::fileErrorNumber(int err) {
  int number;
  switch (err) {
    case ENOENT: number = 110; break;
    case EBADF: number = 116; break;
    case EACCES: number = 112; break;
    case EBUSY: number = 120; break;
    case EEXIST: number = 117; break;
    case ENOTDIR: number = 119; break;
    case EMFILE: number = 111; break;
    case EROFS: number = 118; break;
    case ENOTEMPTY: number = 121; break;
    default: number = 114; break;
  }
  return number;
}
