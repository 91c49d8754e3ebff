// Loading program files into statement lines, and the preparation pass.
#include <fstream>
#include <sstream>

#include "interpimpl.h"
#include "platform/fs/paths.h"
#include "protectedscrambler.h"
#include "platform/profile/atomicfile.h"

using namespace basic;

namespace {

struct SourceFile {
  std::vector<std::string> lines;
  std::vector<bool> hasLineEnd;
  size_t next = 0;
  int fileNumber = 0;
  int32_t currentId = 0;
  signed char protection = -1;  // -1 not yet known, 0 plain, otherwise the rolling state
};

bool readSourceFile(const std::string& path, SourceFile& f) {
  std::string all;
  if (!platform::readWholeFile(platform::resolvePathFrom(std::string(), path), all)) return false;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    bool lineEnd = end != std::string::npos;
    if (!lineEnd) end = all.size();
    std::string line = all.substr(pos, end - pos);
    if (lineEnd && !line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(line);
    f.hasLineEnd.push_back(lineEnd);
    pos = end + 1;
  }
  return true;
}

void trimTrailing(std::string& s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) >= 1 && static_cast<unsigned char>(s.back()) <= 32)
    s.pop_back();
}

}  // namespace

bool BasicInterpreter::Impl::addProgramLine(const std::string& text, int32_t id) {
  size_t b = 0, e = text.size();
  auto blank = [](char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  if (b == e) return false;
  auto line = std::make_unique<ProgramLine>();
  line->text = text.substr(b, e - b);
  line->id = id;
  ProgramLine* raw = line.get();
  lineStore.push_back(std::move(line));
  if (lastLine) lastLine->next = raw;
  else firstLine = raw;
  lastLine = raw;
  return true;
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::findLabel(const std::string& name) {
  for (ProgramLine* l : labels)
    if (equalsIgnoreCase(l->text, name)) return l;
  return nullptr;
}

BasicInterpreter::Impl::ProgramLine* BasicInterpreter::Impl::findFunction(const std::string& nameUpper) {
  for (ProgramLine* f : functions) {
    const std::string& t = f->text;  // "FUNCTION NAME(..."
    size_t n = nameUpper.size();
    if (t.size() > 9 + n && t[9 + n] == '(' && equalsIgnoreCase(t.substr(9, n), nameUpper)) return f;
  }
  return nullptr;
}

void BasicInterpreter::Impl::loadProgramLines() {
  std::vector<SourceFile> stack;
  stack.emplace_back();
  if (!readSourceFile(programPath, stack.back())) {
    reportScriptError(nullptr, 2);
    return;
  }
  int chainCount = 0;
  dimFlags.assign(256, false);

  while (errorNumber == 0) {
    SourceFile& f = stack.back();
    if (f.next >= f.lines.size()) {
      if (stack.size() == 1) break;
      addProgramLine("__BREAK__CHAIN", f.currentId);
      stack.pop_back();
      continue;
    }
    std::string line = f.lines[f.next];
    bool lineEnd = f.hasLineEnd[f.next];
    ++f.next;
    if (f.protection == -1) {
      if (lineEnd && line == kProtectedFileHeader) {
        f.protection = 1;
        continue;
      }
      f.protection = 0;
    }
    int32_t id = f.fileNumber * 1000000 + static_cast<int32_t>(f.next);
    f.currentId = id;
    descrambleProtectedLine(line, f.protection);
    if (line.size() + 1 >= 2047) {
      raiseSyntaxError(line, id, 9);
      break;
    }
    trimTrailing(line);
    bool joined = false;
    bool failed = false;
    while (line.size() >= 2 && line.back() == '_' && GetCharClass(line[line.size() - 2]) == 0) {
      if (f.next >= f.lines.size()) {
        raiseSyntaxError(line, id, 9);
        failed = true;
        break;
      }
      std::string more = f.lines[f.next++];
      descrambleProtectedLine(more, f.protection);
      line.pop_back();
      line += more;
      joined = true;
      if (line.size() + 1 >= 2047) {
        raiseSyntaxError(line, id, 9);
        failed = true;
        break;
      }
      trimTrailing(line);
    }
    if (failed) break;

    Scanner s = looseScanner(line, id);
    int t = nextToken(s);
    if (t == K_CHAIN) {
      if (stack.size() >= 4) {
        raiseSyntaxError(line, id, 46);
        break;
      }
      skipToken(s);
      std::string rest(s.pos);
      size_t nb = rest.find_first_not_of(" \t");
      rest = nb == std::string::npos ? std::string() : rest.substr(nb);
      // A program path with a folder part takes the name relative to the main program's folder.
      size_t cut = programPath.find_last_of("\\/");
      std::string path = hostPath(cut == std::string::npos ? rest : programPath.substr(0, cut + 1) + rest);
      bool known = path == programPath;
      for (ProgramLine* c : fileList)
        if (c->text.size() > 6 && c->text.substr(6) == path) known = true;
      if (known) continue;
      SourceFile chained;
      if (!readSourceFile(path, chained)) {
        raiseSyntaxError(line, id, 47);
        break;
      }
      chained.fileNumber = ++chainCount;
      chained.currentId = chained.fileNumber * 1000000;
      if (addProgramLine("CHAIN " + path, id)) fileList.push_back(lastLine);
      stack.push_back(std::move(chained));
      continue;
    }
    if (t == K_SUB || t == K_FUNCTION) {
      bool isFunction = t == K_FUNCTION;
      skipToken(s);
      if (nextToken(s) != T_NAME) {
        raiseSyntaxError(line, id, 80);
        break;
      }
      std::string name = tokenText(s);
      skipToken(s);
      bool isString = false;
      if (isFunction && *s.pos == '$') {
        isString = true;
        name += '$';
        ++s.pos;
      }
      if (nextToken(s) != T_LPAREN) {
        raiseSyntaxError(line, id, 80);
        break;
      }
      if (name.size() >= 100) {
        name.resize(99);
        if (isString) name[98] = '$';
      }
      std::string keyword = isFunction ? "FUNCTION" : "SUB";
      std::string header = keyword + " " + name + std::string(s.pos);
      std::string key = upperCopy(name) + "(";
      bool exists = false;
      for (auto* list : {&subs, &functions}) {
        for (ProgramLine* h : *list) {
          size_t sp = h->text.find(' ');
          std::string after = h->text.substr(sp + 1);
          if (after.size() >= key.size() && equalsIgnoreCase(after.substr(0, key.size()), key)) exists = true;
        }
      }
      if (exists) {
        raiseSyntaxError(line, id, 81);
        break;
      }
      addProgramLine("__BREAK__MAIN", id);
      addProgramLine(header, id);
      if (isFunction) {
        functions.insert(functions.begin(), lastLine);
        globalNames.insert(upperCopy(name));
      } else {
        subs.insert(subs.begin(), lastLine);
      }
      continue;
    }

    // Ordinary line: an optional label, then statements cut at ':'.
    if (t == T_NAME) {
      Scanner c = s;
      skipToken(c);
      if (nextToken(c) == T_COLON) {
        std::string label = tokenText(s);
        if (findLabel(label)) {
          raiseSyntaxError(line, id, 54);
          break;
        }
        if (addProgramLine(label, -id)) labels.insert(labels.begin(), lastLine);
        skipToken(c);
        s = c;
      }
    }
    const char* segStart = s.pos;
    int singleIfs = 0;
    bool first = true;
    bool stop = false;
    auto emit = [&](const char* from, const char* to) { addProgramLine(std::string(from, to), id); };
    while (!stop && errorNumber == 0) {
      int tok = nextToken(s);
      switch (tok) {
        case T_EOL:
          emit(segStart, s.pos);
          stop = true;
          break;
        case K_REM:
        case T_APOSTROPHE:
          if (joined) {
            raiseSyntaxError(line, id, 17);
            stop = true;
            break;
          }
          emit(segStart, s.pos);
          stop = true;
          break;
        case T_QUOTE:
          if (!scanStringLiteral(s)) {
            raiseSyntaxError(line, id, 7);
            stop = true;
            break;
          }
          skipToken(s);
          first = false;
          break;
        case K_THEN: {
          skipToken(s);
          emit(segStart, s.pos);
          segStart = s.pos;
          int n = nextToken(s);
          if (n != T_EOL && n != K_REM && n != T_APOSTROPHE) ++singleIfs;
          first = false;
          break;
        }
        case T_COLON:
          emit(segStart, s.pos);
          skipToken(s);
          segStart = s.pos;
          break;
        default:
          if (tok == K_DIM) dimFlags[static_cast<size_t>(f.fileNumber & 0xFF)] = true;
          if (tok == K_CASE || tok == K_ELSEIF) {
            if (!first) {
              raiseSyntaxError(line, id, tok == K_CASE ? 24 : 32);
              stop = true;
              break;
            }
            addProgramLine(tok == K_CASE ? "__BREAK__CASE" : "__BREAK__IF", id);
          }
          if (tok == K_ELSE && singleIfs > 0) {
            emit(segStart, s.pos);
            addProgramLine("ELSE", id);
            skipToken(s);
            segStart = s.pos;
            first = false;
            break;
          }
          if (s.length == 0) s.length = 1;
          skipToken(s);
          first = false;
          break;
      }
    }
    if (errorNumber != 0) break;
    for (int i = 0; i < singleIfs; ++i) addProgramLine("END IF", id);
  }
}

// ---- preparation pass ----

void BasicInterpreter::Impl::pushBlock(ProgramLine* line, int code, Scanner* s) {
  if (blockStack.size() >= 300) {
    reportScriptError(s, 63);
    return;
  }
  blockStack.emplace_back(code, line);
}

int BasicInterpreter::Impl::popBlock(ProgramLine* line, int code, Scanner* s) {
  if (blockStack.empty()) {
    reportScriptError(s, 64);
    return 0;
  }
  if (code == 0) return 1;
  auto top = blockStack.back();
  blockStack.pop_back();
  if (std::abs(top.first) != code) {
    reportScriptError(s, 65);
    return 0;
  }
  top.second->link = line->next;
  return top.first;
}

void BasicInterpreter::Impl::insertBlockExit(ProgramLine* line, int code, Scanner* s) {
  for (size_t i = blockStack.size(); i-- > 0;) {
    if (std::abs(blockStack[i].first) == std::abs(code)) {
      blockStack.insert(blockStack.begin() + static_cast<long>(i) + 1, {code, line});
      return;
    }
  }
  reportScriptError(s, 64);
}

void BasicInterpreter::Impl::prepareProgram() {
  blockStack.clear();
  std::vector<int32_t> openSelects;
  int openRoutine = 0;
  auto currentSelect = [&]() { return openSelects.empty() ? 0 : openSelects.back(); };
  // Pops entries until one with a positive code; returns that entry's line.
  auto popUntilOpener = [&](ProgramLine* line, int code, Scanner* s) -> ProgramLine* {
    while (g_scriptRunState == 0) {
      if (blockStack.empty()) {
        reportScriptError(s, 64);
        return nullptr;
      }
      ProgramLine* entryLine = blockStack.back().second;
      int c = popBlock(line, code, s);
      if (c == 0) return nullptr;
      if (c > 0) return entryLine;
    }
    return nullptr;
  };
  // Type check of SELECT CASE / CASE / CASE ELSE; kind 0 checks only that a SELECT is open.
  auto checkCaseType = [&](Scanner& s, ProgramLine* line, int32_t value, int kind) -> int32_t {
    if (value == 0) {
      reportScriptError(&s, 20);
      return 0;
    }
    if (kind) {
      skipToken(s);
      int type = getExpressionType(s);
      if (type == TYPE_NUMERIC) {
        if (kind == K_CASE && value < 0) reportScriptError(&s, 21);
      } else if (type == TYPE_STRING) {
        if (kind == K_SELECT_CASE) value = -value;
        else if (value > 0) reportScriptError(&s, 22);
      } else {
        reportScriptError(&s, 3);
      }
    }
    line->selectTag = value;
    return value;
  };
  auto resolveLabelLink = [&](Scanner& s, ProgramLine* line) {
    if (nextToken(s) != T_NAME) {
      reportScriptError(&s, 52);
      return;
    }
    std::string rest(s.pos);
    if (ProgramLine* label = findLabel(rest)) line->link = label->next;
    else reportScriptError(&s, 53);
  };

  for (ProgramLine* line = firstLine; line && g_scriptRunState == 0; line = line->next) {
    if (line->id < 0) continue;
    Scanner s;
    int t = beginLineScan(s, line);
    switch (t) {
      case K_IF: pushBlock(line, 30, &s); break;
      case K_ELSE:
      case K_BREAK_IF: {
        int c = popBlock(line, 30, &s);
        if (c) pushBlock(line, c, &s);
        break;
      }
      case K_ELSEIF: pushBlock(line, -30, &s); break;
      case K_END_IF: popUntilOpener(line, 30, &s); break;
      case K_SELECT_CASE: {
        int32_t v = checkCaseType(s, line, line->id, K_SELECT_CASE);
        openSelects.push_back(v);
        pushBlock(line, 12, &s);
        break;
      }
      case K_CASE:
        checkCaseType(s, line, currentSelect(), K_CASE);
        pushBlock(line, -12, &s);
        break;
      case K_CASE_ELSE:
      case K_BREAK_CASE: {
        checkCaseType(s, line, currentSelect(), 0);
        int c = popBlock(line, 12, &s);
        if (c) pushBlock(line, c, &s);
        break;
      }
      case K_END_SELECT:
        checkCaseType(s, line, currentSelect(), 0);
        popUntilOpener(line, 12, &s);
        if (!openSelects.empty()) openSelects.pop_back();
        break;
      case K_FOR: pushBlock(line, 15, &s); break;
      case K_EXIT_FOR: insertBlockExit(line, -15, &s); break;
      case K_NEXT: {
        ProgramLine* forLine = popUntilOpener(line, 15, &s);
        if (!forLine) break;
        line->link = forLine->next;
        Scanner f;
        beginLineScan(f, forLine);
        skipToken(f);
        nextToken(f);
        Scanner n = s;
        skipToken(n);
        nextToken(n);
        if (n.length != f.length || !equalsIgnoreCase(std::string(n.pos, n.length), std::string(f.pos, f.length)) ||
            GetCharClass(*n.pos) < 102 || GetCharClass(*n.pos) > 103)
          reportScriptError(&n, 40);
        break;
      }
      case K_DO: pushBlock(line, 60, &s); break;
      case K_EXIT_DO: insertBlockExit(line, -60, &s); break;
      case K_LOOP: {
        ProgramLine* doLine = popUntilOpener(line, 60, &s);
        if (doLine) line->link = doLine;
        break;
      }
      case K_GOTO:
      case K_GOSUB:
        skipToken(s);
        resolveLabelLink(s, line);
        break;
      case K_ON_ERROR_GOTO: {
        skipToken(s);
        nextToken(s);
        if (std::string(s.pos) == "0") break;
        resolveLabelLink(s, line);
        break;
      }
      case K_RESUME: {
        skipToken(s);
        int n = nextToken(s);
        if (n == T_EOL) break;
        if (n == K_NEXT) {
          skipToken(s);
          if (nextToken(s) != T_EOL) reportScriptError(&s, 10);
          break;
        }
        resolveLabelLink(s, line);
        break;
      }
      case K_BREAK_MAIN:
        if (!blockStack.empty()) reportScriptError(&s, 83);
        pushBlock(line, 58, &s);
        break;
      case K_FUNCTION:
      case K_SUB:
        if (openRoutine) reportScriptError(&s, 83);
        openRoutine = t;
        break;
      case K_EXIT_FUNCTION:
      case K_EXIT_SUB:
        if (openRoutine != (t == K_EXIT_SUB ? K_SUB : K_FUNCTION)) reportScriptError(&s, 85);
        break;
      case K_END_FUNCTION:
      case K_END_SUB:
        popBlock(line, 58, &s);
        if (g_scriptRunState == 0 && openRoutine != (t == K_END_SUB ? K_SUB : K_FUNCTION)) reportScriptError(&s, 84);
        openRoutine = 0;
        break;
      default:
        break;
    }
    if (g_scriptRunState == 0) executeStatement(line);
  }
  if (g_scriptRunState == 0 && !blockStack.empty()) {
    int code = std::abs(blockStack.back().first);
    int number = code == 30 ? 30 : code == 60 ? 37 : code == 15 ? 41 : code == 12 ? 23 : code == 58 ? 86 : 99;
    reportScriptError(nullptr, number);
  }
  blockStack.clear();
}
