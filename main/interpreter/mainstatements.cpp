// Statements that reach the main program: result rows, progress, boxes, failure codes, coupling.
#include <array>

#include "interpimpl.h"
#include "platform/fs/paths.h"

using namespace basic;

namespace {
std::vector<std::string> splitWithoutEmpty(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}
}  // namespace

void BasicInterpreter::Impl::executeMainStatement(Scanner& s, int code) {
  auto requireText = [&]() -> std::string {
    if (getExpressionType(s) != TYPE_STRING) {
      reportScriptError(&s, 3);
      return std::string();
    }
    return stringExpression(s);
  };
  auto optionalText = [&]() -> std::string {
    if (nextToken(s) != T_COMMA) return std::string();
    skipToken(s);
    return requireText();
  };
  switch (code) {
    case K_CLS: {
      skipToken(s);
      if (nextToken(s) != T_EOL) {
        numericExpression(s, 10);
        if (nextToken(s) == T_COMMA) {
          skipToken(s);
          numericExpression(s, 10);
          if (nextToken(s) == T_COMMA) {
            skipToken(s);
            stringExpression(s);
          }
        }
      }
      if (!running()) return;
      selectConsole();
      host.clearResultList();
      host.resetFailCounter();
      host.clearResultText();
      return;
    }
    case K_DECISION:
    case K_CONTINUE: {
      if (!running()) return;
      skipToken(s);
      std::string text = stringExpression(s);
      if (!running()) return;
      std::string question = text, first, second;
      std::string entry;
      if (text == "Would you like to print the results ?")
        entry = host.specialUserEntry("DecisionBoxes", "Print Result", "Would you like to print the results ?;Yes;No");
      else if (text == "Would you like to save the results to the hard drive ?")
        entry = host.specialUserEntry("DecisionBoxes", "Hard Drive",
                                      "Would you like to save the results to the hard drive ?;Yes;No;");
      if (!entry.empty()) {
        auto parts = splitWithoutEmpty(entry, ';');
        question = parts.size() > 0 ? parts[0] : std::string();
        if (parts.size() > 1) first = parts[1];
        if (parts.size() > 2) second = parts[2];
      }
      host.showDecision(question, first, second, code == K_CONTINUE);
      return;
    }
    case K_BITMAP: {
      skipToken(s);
      std::string path = requireText();
      std::string text = optionalText();
      if (running() && !path.empty()) host.showPicture(path, text);
      return;
    }
    case K_PRINTINFO: {
      skipToken(s);
      std::string text = requireText();
      if (running()) host.showInfoScreen(text);
      return;
    }
    case K_CLINFO:
      if (running()) host.closeInfoScreen();
      return;
    case K_PRINTOUT: {
      skipToken(s);
      if (!expectToken(s, T_LPAREN, 11)) return;
      std::string folder = requireText();
      if (!expectToken(s, T_COMMA, 13)) return;
      std::string file = requireText();
      expectToken(s, T_RPAREN, 12);
      if (running()) host.printTextFile(folder, file);
      return;
    }
    case K_TOTALRESULT:
    case K_SETPHONEIMEI:
    case K_SETSTORAGEPATH: {
      skipToken(s);
      std::string text = requireText();
      if (!running()) return;
      if (code == K_TOTALRESULT) host.setResultText(text);
      else if (code == K_SETPHONEIMEI) host.setCurrentImei(text);
      else host.setStopwatchName(text);
      return;
    }
    case K_SETCURRENTPROGRESS:
    case K_SETPROGRESS: {
      skipToken(s);
      if (!expectToken(s, T_LPAREN, 11)) return;
      int32_t n = toInt32(numericExpression(s, 10).v);
      std::string text = optionalText();
      expectToken(s, T_RPAREN, 12);
      if (!running()) return;
      bool step = code == K_SETCURRENTPROGRESS;
      if (n == -1) {
        if (step) host.resetStepProgress(), host.setStepProgressText(std::string());
        else host.resetCompleteProgress(), host.setCompleteProgressText(std::string());
      } else {
        if (step) host.setStepProgress(n, 100), host.setStepProgressText(text);
        else host.setCompleteProgress(n, 100), host.setCompleteProgressText(text);
      }
      return;
    }
    case K_SENDRESULT: {
      if (!running()) return;
      skipToken(s);
      if (nextToken(s) == T_EOL) return;
      std::array<std::string, 6> fields;
      size_t i = 0;
      for (;;) {
        if (nextToken(s) != T_COMMA) {
          std::string f = stringExpression(s);
          size_t cut = f.find_first_of("\r\n");
          if (cut != std::string::npos) f.resize(cut);
          fields[i] = f;
        }
        ++i;
        if (i < 6 && nextToken(s) == T_COMMA) {
          skipToken(s);
          continue;
        }
        break;
      }
      if (running()) host.addResult(fields);
      return;
    }
    case K_SETPHONEDUT: {
      skipToken(s);
      std::string info = requireText();
      if (!expectToken(s, T_COMMA, 13)) return;
      if (!running()) return;
      std::string path = stringExpression(s);
      if (!running()) return;
      if (path.find_first_of("\\/") == std::string::npos)
        path = platform::resolvePath("Data\\CPL_DB\\Pictures\\" + path);
      host.setPhoneInfoText(info);
      host.setPhonePicture(path);
      return;
    }
    case K_SETFAILURECODES: {
      if (!running()) return;
      skipToken(s);
      std::string text = stringExpression(s);
      if (!running()) return;
      for (char& c : text)
        if (c == ',') c = ';';
      host.setFailureCodes(text);
      size_t last = text.rfind(';');
      std::string tail = last == std::string::npos ? text : text.substr(last + 1);
      if (tail == "1" || tail == "2") host.showFailureCodes(text);
      return;
    }
    case K_SETAUTOCPLDATA: {
      if (!running()) return;
      skipToken(s);
      std::string text = stringExpression(s);
      if (!running()) return;
      int mode = host.couplingMode();
      if (mode == 1 || mode == 2) host.setAutoCouplingData(mode, text);
      return;
    }
    case K_SETAUTOCOUPLINGPROGRESS: {
      skipToken(s);
      if (!expectToken(s, T_LPAREN, 11)) return;
      int32_t current = toInt32(numericExpression(s, 10).v);
      if (!expectToken(s, T_COMMA, 13)) return;
      std::string text = requireText();
      if (!expectToken(s, T_COMMA, 13)) return;
      int32_t total = toInt32(numericExpression(s, 10).v);
      expectToken(s, T_RPAREN, 12);
      if (!running()) return;
      int mode = host.couplingMode();
      if (mode == 1 || mode == 2) host.setAutoCouplingProgress(current, text, total);
      return;
    }
    default:
      return;
  }
}
