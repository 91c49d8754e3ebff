// The output file, the print buffer with its print zones, and operator input.
#include <log4cxx/logger.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "interpimpl.h"

using namespace basic;

namespace {
constexpr size_t kPrintBufferSize = 4081;
}

void BasicInterpreter::Impl::appendToPrintBuffer(const std::string& text) {
  if (!running() || text.empty()) return;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t room = kPrintBufferSize - printBuffer.size();
    size_t take = std::min(room, text.size() - pos);
    printBuffer.append(text, pos, take);
    pos += take;
    if (printBuffer.size() >= kPrintBufferSize) flushPrintBuffer(nullptr);
  }
}

void BasicInterpreter::Impl::padToNextPrintZone() {
  if (!running()) return;
  size_t target = (printBuffer.size() / 8 + 1) * 8;
  if (target >= kPrintBufferSize + 1) {
    flushPrintBuffer(nullptr);
    target = 8;
  }
  printBuffer.append(target - printBuffer.size(), ' ');
}

void BasicInterpreter::Impl::flushPrintBuffer(Scanner* s) {
  if (printBuffer.empty()) return;
  if (outputKind == 3 && outputFile) {
    std::string out;
    out.reserve(printBuffer.size() + 16);
    for (char c : printBuffer) {
      if (c == '\n') out += '\r';
      out += c;
    }
    size_t written = std::fwrite(out.data(), 1, out.size(), outputFile);
    if (written != out.size() || std::fflush(outputFile) != 0) {
      int err = errno;
      printBuffer.clear();
      // A file cut off part-way (a full disk) would pass for a whole result: it is removed, and
      // later output to it is discarded until the next OPEN.
      std::fclose(outputFile);
      outputFile = nullptr;
      std::remove(outputPath.c_str());
      LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), "The output file " << outputPath << " cannot be written ("
                                                                            << std::strerror(err)
                                                                            << "): it is removed");
      raiseFileError(s, -1, err);
      return;
    }
  }
  printBuffer.clear();
}

// A file that is no longer selected is never written again (only OPEN selects a file), so it is
// closed at once: a program that switches to the console in a loop does not pile up open files.
void BasicInterpreter::Impl::selectConsole() {
  flushPrintBuffer(nullptr);
  if (outputFile) std::fclose(outputFile);
  outputFile = nullptr;
  outputKind = 0;
}

void BasicInterpreter::Impl::closeAllOutput() {
  flushPrintBuffer(nullptr);
  if (outputFile) std::fclose(outputFile);
  outputFile = nullptr;
  outputKind = 0;
}

void BasicInterpreter::Impl::executeOpen(Scanner& s) {
  if (!running()) return;
  skipToken(s);
  std::string name = stringExpression(s);
  if (!running()) return;
  flushPrintBuffer(&s);
  if (outputFile) {
    std::fclose(outputFile);
    outputFile = nullptr;
  }
  outputPath = hostPath(name);
  FILE* f = std::fopen(outputPath.c_str(), "wb");
  if (!f) {
    int err = errno;
    outputKind = 0;
    raiseFileError(&s, -1, err);
    return;
  }
  outputFile = f;
  outputKind = 3;
}

void BasicInterpreter::Impl::executeClose() {
  if (!running()) return;
  flushPrintBuffer(nullptr);
  if (outputFile) std::fclose(outputFile);
  outputFile = nullptr;
}

void BasicInterpreter::Impl::executePrint(Scanner& s) {
  if (!running()) return;
  skipToken(s);
  if (nextToken(s) == T_HASH) {
    skipToken(s);
    numericExpression(s, 10);
    if (!expectToken(s, T_COMMA, 13)) return;
  } else {
    selectConsole();
  }
  std::string format;
  bool anyItem = false;
  for (;;) {
    int t = getExpressionType(s);
    if (t == T_EOL) {
      if (!anyItem) appendToPrintBuffer("\n");
      flushPrintBuffer(&s);
      return;
    }
    if (t == T_COMMA || t == T_SEMICOLON) {
      // no item before the separator
    } else if (t == TYPE_STRING) {
      appendToPrintBuffer(stringExpression(s));
    } else if (t == TYPE_NUMERIC) {
      Value v = numericExpression(s, 10);
      if (running()) appendToPrintBuffer(FormatNumber(v, format));
    } else if (t == K_USING) {
      skipToken(s);
      format = stringExpression(s);
    } else if (t == K_TAB) {
      skipToken(s);
      int32_t column = toInt32(numericExpression(s, 10).v);
      if (column > 255) column = 255;
      if (running() && column > static_cast<int32_t>(printBuffer.size()))
        appendToPrintBuffer(std::string(static_cast<size_t>(column) - printBuffer.size(), ' '));
    } else if (t == K_BYTE) {
      flushPrintBuffer(&s);
      skipToken(s);
      numericExpression(s, 10);
    } else if (t == K_PROPERTY) {
      if (outputKind == 3 && outputFile) return;
      flushPrintBuffer(&s);
      skipToken(s);
      stringExpression(s);
      return;
    } else {
      reportScriptError(&s, 3);
      return;
    }
    if (!running()) return;
    int sep = nextToken(s);
    if (sep == T_EOL) break;
    if (sep == T_COMMA) padToNextPrintZone();
    else if (sep != T_SEMICOLON) {
      reportScriptError(&s, 61);
      return;
    }
    skipToken(s);
    anyItem = true;
  }
  appendToPrintBuffer("\n");
  flushPrintBuffer(&s);
}

void BasicInterpreter::Impl::executeInput(Scanner& s) {
  skipToken(s);
  std::string prompt;
  bool password = false;
  int t = nextToken(s);
  if (t == T_EOL) {
  } else if (t == T_HASH) {
    skipToken(s);
    int32_t n = integerExpression(s);
    if (running()) globalElement("OPEN", n, kNoIndex);
  } else if (t == T_STAR) {
    skipToken(s);
    if (nextToken(s) == T_COMMA) {
      skipToken(s);
      prompt = stringExpression(s);
      password = true;
    }
  } else {
    prompt = stringExpression(s);
  }
  VarElement* target = nullptr;
  int type = TYPE_ANY;
  if (nextToken(s) == T_COMMA) {
    skipToken(s);
    target = resolveVariable(s, type);
  }
  expectEndOfStatement(s);
  if (!running()) return;
  std::optional<std::string> answer = host.inputDialog(prompt, password);
  if (g_scriptRunState != 1) {
    handlerKind = HandlerKind::None;
    handlerLine = nullptr;
    if (g_scriptRunState == 2) g_scriptRunState = 3;
    reportScriptError(&s, 199);
    return;
  }
  std::string text = answer.value_or(std::string());
  size_t cut = text.find_first_of("\r\n");
  if (cut != std::string::npos) text.resize(cut);
  if (!target) return;
  if (type == TYPE_STRING) {
    setStringValue(target, text);
  } else {
    Value v = stringToValue(text, &s);
    setNumberValue(target, v);
  }
}
