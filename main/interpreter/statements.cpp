// Assignment, blocks, declarations, SUB calls, the file-system statements, WAIT and COPY.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "interpimpl.h"
#include "platform/fs/programfolder.h"
#include "platform/fs/removal.h"
#include "platform/profile/inplacefile.h"
#include "platform/text/numtext.h"
#include "platform/profile/atomicfile.h"

using namespace basic;

bool BasicInterpreter::Impl::isAssignmentLine(Scanner s, bool indexedTest) {
  nextToken(s);
  skipToken(s);
  if (nextToken(s) == T_DOLLAR) skipToken(s);
  if (indexedTest) return nextToken(s) == T_LPAREN;
  int depth = 0;
  int t;
  for (;;) {
    t = nextToken(s);
    if (t == T_EOL) break;
    if (t == T_LPAREN) ++depth;
    if (depth == 0) break;
    if (t == T_RPAREN) --depth;
    if (t == T_QUOTE && scanStringLiteral(s)) {
      skipToken(s);
      continue;
    }
    if (s.length == 0) s.length = 1;
    skipToken(s);
  }
  return t == T_EQ;
}

void BasicInterpreter::Impl::executeAssignment(Scanner& s, int type) {
  nextToken(s);
  Scanner nameScanner = s;
  int targetType = type;
  VarElement* target = resolveVariable(s, targetType);
  if (running()) {
    AssignmentNames names = assignmentNames(nameScanner);
    if (variablesInitDone == 0 && !names.htmlFilePath) {
      if (!names.predefined.empty() && definePredefinedVariables(names.predefined, target, nameScanner, targetType))
        return;
    } else if (variablesInitDone == 1 && names.htmlFilePath) {
      Scanner c = nameScanner;
      int t = TYPE_ANY;
      resolveVariable(c, t);
      if (expectToken(c, T_EQ, 14)) {
        std::string path = stringExpression(c);
        if (running()) exportResultFileAsHtml(path);
      }
    }
  }
  if (!expectToken(s, T_EQ, 14)) return;
  if (targetType == TYPE_STRING) {
    std::string v = stringExpression(s);
    setStringValue(target, v);
  } else {
    Value v = numericExpression(s, 10);
    setNumberValue(target, v);
  }
  if (type == TYPE_ANY) expectEndOfStatement(s);
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::findSub(Scanner& s) {
  nextToken(s);
  std::string key = upperCopy(std::string(s.pos, std::min(s.length, 99))) + "(";
  for (ProgramLine* h : subs) {
    std::string after = h->text.substr(4);
    if (after.size() >= key.size() && equalsIgnoreCase(after.substr(0, key.size()), key)) return h;
  }
  reportScriptError(&s, 82);
  return nullptr;
}

void BasicInterpreter::Impl::callSub(Scanner& s, bool withCall) {
  if (nextToken(s) != T_NAME) {
    reportScriptError(&s, 4);
    return;
  }
  ProgramLine* sub = findSub(s);
  if (!sub) return;
  const Scanner name = s;
  skipToken(s);
  bool parenthesised = false;
  if (withCall && nextToken(s) != T_EOL) {
    if (!expectToken(s, T_LPAREN, 11)) return;
    parenthesised = true;
  }
  std::unique_ptr<VarList> owner;
  VarList* params = bindArguments(s, sub, K_SUB, owner);
  VarList empty;
  runProgramLines(sub->next, params ? params : &empty, &name);
  if (parenthesised) expectToken(s, T_RPAREN, 12);
  expectEndOfStatement(s);
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::executeIf(Scanner& s, ProgramLine* line) {
  skipToken(s);
  Value v = numericExpression(s, 10);
  expectToken(s, K_THEN, 31);
  if (!running()) return line->next;
  return v.v != 0.0 ? line->next : line->link;
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::executeSelectCase(Scanner& s, ProgramLine* line,
                                                                              bool select) {
  int32_t tag = line->selectTag;
  int32_t absTag = tag < 0 ? -tag : tag;
  int32_t i1 = absTag / 1000000, i2 = absTag % 1000000;
  if (i2 > 32764) {
    i1 += (i2 / 32765) * 100;
    i2 %= 32765;
  }
  VarElement* tested = running() ? globalElement("CASE", i1, i2) : dummyElement();
  skipToken(s);
  if (select) {
    if (tag < 0) {
      std::string v = stringExpression(s);
      setStringValue(tested, v);
    } else {
      Value v = numericExpression(s, 10);
      setNumberValue(tested, v);
    }
    return running() ? line->link : line->next;
  }
  for (;;) {
    bool match = false;
    if (tag < 0) {
      std::string v = stringExpression(s);
      match = running() && v == tested->text;
    } else {
      Value v = numericExpression(s, 10);
      match = running() && v.v == tested->value.v && v.tag == tested->value.tag;
    }
    if (match) return line->next;
    if (nextToken(s) != T_COMMA) break;
    skipToken(s);
  }
  expectEndOfStatement(s);
  return running() ? line->link : line->next;
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::executeFor(Scanner& s, ProgramLine* line) {
  skipToken(s);
  if (nextToken(s) != T_NAME) {
    reportScriptError(&s, 4);
    return line->next;
  }
  if (g_scriptRunState == 0 && isAssignmentLine(s, true)) {
    reportScriptError(&s, 60);
    return line->next;
  }
  Scanner nameScanner = s;
  executeAssignment(s, TYPE_NUMERIC);
  if (!expectToken(s, K_TO, 42)) return line->next;
  Value limit = numericExpression(s, 10);
  Value step = MakeValue(1, TAG_WHOLE);
  if (nextToken(s) == K_STEP) {
    skipToken(s);
    step = numericExpression(s, 10);
  }
  expectEndOfStatement(s);
  if (!running()) return line->next;
  int type = TYPE_NUMERIC;
  VarElement* control = resolveVariable(nameScanner, type);
  if (!running() || !control || !control->owner) return line->next;
  findOrAddElement(control->owner, kHiddenIndex, 0)->value = limit;
  findOrAddElement(control->owner, kHiddenIndex, 1)->value = step;
  double v = control->value.v;
  bool enter = (step.v >= 0 && v <= limit.v) || (step.v < 0 && v > limit.v);
  return enter ? line->next : line->link;
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::executeNext(Scanner& s, ProgramLine* line) {
  skipToken(s);
  if (nextToken(s) != T_NAME) {
    reportScriptError(&s, 4);
    return line->next;
  }
  int type = TYPE_NUMERIC;
  VarElement* control = resolveVariable(s, type);
  expectEndOfStatement(s);
  if (!running() || !control || !control->owner) return line->next;
  Value limit = findOrAddElement(control->owner, kHiddenIndex, 0)->value;
  Value step = findOrAddElement(control->owner, kHiddenIndex, 1)->value;
  double v = control->value.v + step.v;
  control->value = MakeValue(v, TAG_WHOLE);
  bool leave = step.v == 0 || (step.v > 0 && v > limit.v + step.v / 10000) ||
               (step.v < 0 && v < limit.v - step.v / 10000);
  return leave ? line->next : line->link;
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::executeDoLoop(Scanner& s, ProgramLine* line, bool isDo) {
  skipToken(s);
  int t = nextToken(s);
  if (t == T_EOL) {
    if (isDo || !running()) return line->next;
    return line->link;
  }
  if (t != K_WHILE && t != K_UNTIL) {
    reportScriptError(&s, 38);
    return line->next;
  }
  skipToken(s);
  Value v = numericExpression(s, 10);
  expectEndOfStatement(s);
  if (!running()) return line->next;
  bool c = v.v != 0.0;
  bool go = t == K_WHILE ? c : !c;
  if (isDo) return go ? line->next : line->link;
  return go ? line->link : line->next;
}

void BasicInterpreter::Impl::declareVariables(Scanner& s, int mode) {
  VarList* savedLocals = locals;
  if (mode == DECL_GLOBAL && running()) locals = &globals;
  for (;;) {
    int t = nextToken(s);
    if (mode == DECL_PARAM) {
      if (t == T_RPAREN || t == T_EOL) break;
      if (t == K_BYVAL || t == K_BYREF) skipToken(s);
    }
    declMode = mode;
    int type = TYPE_ANY;
    resolveVariable(s, type);
    declMode = 0;
    if (nextToken(s) == T_LPAREN) {
      skipToken(s);
      for (int bound = 0; bound < 2; ++bound) {
        numericExpression(s, 10);
        if (nextToken(s) == K_TO) {
          skipToken(s);
          numericExpression(s, 10);
        }
        if (bound == 0 && nextToken(s) == T_COMMA) {
          skipToken(s);
          continue;
        }
        break;
      }
      expectToken(s, T_RPAREN, 12);
    }
    if (nextToken(s) != T_COMMA) break;
    skipToken(s);
  }
  locals = savedLocals;
  if (mode != DECL_PARAM) expectEndOfStatement(s);
}

void BasicInterpreter::Impl::eraseVariable(Scanner& s) {
  skipToken(s);
  if (nextToken(s) != T_NAME) {
    reportScriptError(&s, 4);
    return;
  }
  int type = TYPE_ERASE;
  resolveVariable(s, type);
  expectEndOfStatement(s);
}

void BasicInterpreter::Impl::dumpVariables(Scanner& s) {
  skipToken(s);
  int kind = 0;
  if (nextToken(s) == T_HASH) {
    skipToken(s);
    int32_t n = integerExpression(s);
    if (running()) kind = toInt32(globalElement("OPEN", n, kNoIndex)->value.v);
  }
  if (!running()) return;
  selectConsole();
  outputKind = kind == 3 ? 0 : kind;  // no channel carries a file: the dump goes to the console
  auto dumpList = [&](VarList& list) {
    for (auto& r : list) {
      appendToPrintBuffer(r->name);
      auto dumpElement = [&](const VarElement& e, bool first) {
        if (!first) appendToPrintBuffer(platform::formatC("  Index: %d,%d:  ", e.i1, e.i2));
        appendToPrintBuffer(FormatNumber(e.value, std::string()) + " : ");
        appendToPrintBuffer(r->aliasOf ? std::string("__BYREF__") : e.text);
        appendToPrintBuffer("\n");
      };
      dumpElement(r->self, true);
      for (auto& e : r->elements) dumpElement(*e, false);
    }
  };
  appendToPrintBuffer("\n----- GLOBAL Variables -----");
  appendToPrintBuffer("\n");
  dumpList(globals);
  appendToPrintBuffer("----- LOCAL Variables -----");
  appendToPrintBuffer("\n");
  if (locals) dumpList(*locals);
  flushPrintBuffer(&s);
}

bool BasicInterpreter::Impl::switchDeclarationScope(bool open) {
  if (g_scriptRunState != 0) return false;
  if (open) scopes.emplace_back();
  else if (scopes.size() > 1) scopes.pop_back();
  return true;
}

void BasicInterpreter::Impl::executeFileCommand(Scanner& s, int code) {
  skipToken(s);
  std::string path = stringExpression(s);
  std::string newName;
  if (code == K_NAME) {
    if (!expectToken(s, K_AS, 72)) return;
    newName = stringExpression(s);
  }
  if (path.empty() || (code == K_NAME && newName.empty())) {
    if (g_scriptRunState == 0) expectEndOfStatement(s);
    else if (running()) reportScriptError(&s, 122);
    return;
  }
  if (!running()) return;
  int result = 0;
  switch (code) {
    case K_MKDIR: ::mkdir(hostPath(path).c_str(), 0777); break;
    case K_CHDIR: if (::chdir(hostPath(path).c_str()) != 0) {} break;
    case K_RMDIR: ::rmdir(hostPath(path).c_str()); break;
    case K_KILL: {
      // The file may be a large one: removed as such, off the window's thread.
      auto unlinked = std::make_shared<std::atomic<bool>>(false);
      const bool ended = platform::runRemoval(
          [unlinked, name = hostPath(path)] { unlinked->store(::unlink(name.c_str()) == 0); });
      result = ended && unlinked->load() ? 0 : -1;
      break;
    }
    case K_NAME: result = std::rename(hostPath(path).c_str(), hostPath(newName).c_str()) == 0 ? 0 : -1; break;
    case K_SHELL: {
      flushPrintBuffer(&s);
      std::fflush(nullptr);
      result = std::system(path.c_str()) == -1 ? -1 : 0;  // runs "/bin/sh -c" and waits
      break;
    }
    default: break;
  }
  raiseFileError(&s, result, errno);
}

void BasicInterpreter::Impl::executeWait(Scanner& s) {
  skipToken(s);
  Value v = numericExpression(s, 10);
  expectEndOfStatement(s);
  if (!running()) return;
  int32_t ms = toInt32(v.v);
  // A Stop taken in the wait ends the program before its next line (the run state says so).
  if (ms > 0) host.waitMs(static_cast<uint32_t>(ms));
}

namespace {
std::string programRelative(std::string path) {
  size_t b = path.find_first_not_of(' '), e = path.find_last_not_of(' ');
  path = b == std::string::npos ? std::string() : path.substr(b, e - b + 1);
  if (path.find(".\\") == std::string::npos) return path;
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '.' && i + 1 < path.size() && path[i + 1] == '\\') {
      ++i;
      continue;
    }
    out += path[i];
  }
  return platform::programFolderText() + out;
}
}  // namespace

void BasicInterpreter::Impl::copyTextFile(Scanner& s) {
  skipToken(s);
  if (!expectToken(s, T_LPAREN, 11)) return;
  std::string source = stringExpression(s);
  expectToken(s, T_COMMA, 13);
  std::string destination = stringExpression(s);
  expectToken(s, T_RPAREN, 12);
  if (!running()) return;
  std::string text, bytes;
  if (platform::readWholeFile(hostPath(programRelative(source)), bytes)) {
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      text += line + "\n";
    }
  }
  platform::FileWriteStream out(hostPath(programRelative(destination)), std::ios::binary | std::ios::trunc);
  out << text;
}
