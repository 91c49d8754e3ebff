// Primaries, string terms and the built-in functions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>

#include "interpimpl.h"
#include "platform/fs/programfolder.h"
#include "platform/text/numtext.h"

using namespace basic;
namespace fs = std::filesystem;

namespace {

int32_t colourValue(int code) {
  struct C { int code, r, g, b; };
  static const C table[] = {{K_BLACK, 0, 0, 0},       {K_WHITE, 255, 255, 255}, {K_GREY, 192, 192, 192},
                            {K_MGREY, 144, 144, 144}, {K_DGREY, 96, 96, 96},    {K_RED, 255, 0, 0},
                            {K_GREEN, 0, 255, 0},     {K_BLUE, 0, 0, 255},      {K_YELLOW, 255, 255, 0},
                            {K_MAGENTA, 255, 0, 255}, {K_CYAN, 0, 255, 255},    {K_DGREEN, 0, 160, 0},
                            {K_DCYAN, 0, 128, 160},   {K_DBLUE, 0, 0, 160},     {K_BROWN, 96, 54, 0},
                            {K_PURPLE, 133, 0, 182}};
  for (const auto& c : table)
    if (c.code == code) return c.r * 65536 + c.g * 256 + c.b;
  return 0;
}

// The text read as an integer in a base: leading blanks and a sign allowed, reading stops at the
// first character that is no digit of the base.
int32_t readIntegerInBase(const std::string& text, int base) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t v = 0;
  for (; i < text.size(); ++i) {
    char c = upperAscii(text[i]);
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'Z') ? c - 'A' + 10 : 99;
    if (d >= base) break;
    v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(negative ? 0u - v : v);
}

std::string digitsInBase(uint32_t v, int base, int minDigits) {
  std::string out;
  while (v) {
    int d = static_cast<int>(v % static_cast<uint32_t>(base));
    out.insert(out.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
    v /= static_cast<uint32_t>(base);
  }
  while (static_cast<int>(out.size()) < minDigits) out.insert(out.begin(), '0');
  return out;
}

}  // namespace

void BasicInterpreter::Impl::closeSearch() {
  searchOpen = false;
  searchEntries.clear();
  searchIndex = 0;
}

BasicInterpreter::Impl::Value BasicInterpreter::Impl::numericPrimary(Scanner& s) {
  int t = nextToken(s);
  switch (t) {
    case T_NUMBER:
      return numberLiteral(s);
    case T_BIN: return parseRadixNumber(s, 2);
    case T_OCT: return parseRadixNumber(s, 8);
    case T_HEX: return parseRadixNumber(s, 16);
    case T_NAME: {
      int type = TYPE_NUMERIC;
      VarElement* e = resolveVariable(s, type);
      if (!running() || !e) return Value{};
      return e->value;
    }
    case T_LPAREN: {
      skipToken(s);
      Value v = numericExpression(s, 10);
      expectToken(s, T_RPAREN, 12);
      return v;
    }
    default:
      if (t >= K_BLACK && t <= K_PURPLE) {
        skipToken(s);
        return MakeValue(colourValue(t), TAG_WHOLE);
      }
      return numericFunction(s, t);
  }
}

BasicInterpreter::Impl::Value BasicInterpreter::Impl::numericFunction(Scanner& s, int code) {
  auto fraction = [](double v) { return MakeValue(v, TAG_FRACTION); };
  auto whole = [](double v) { return MakeValue(v, TAG_WHOLE); };
  switch (code) {
    case K_ABS: case K_CINT: case K_CFLOAT: case K_ISFLOAT: case K_CAST_FLOAT_TO_INT: case K_CAST_INT_TO_FLOAT:
    case K_LOG: case K_LGT: case K_SIN: case K_COS: case K_TAN: case K_ATAN: case K_SQRT: case K_SGN: {
      skipToken(s);
      Value x = parenNumeric(s);
      if (!running()) return Value{};
      switch (code) {
        case K_ABS: return MakeValue(std::fabs(x.v), x.tag);
        case K_CINT: {
          double cut = std::trunc(x.v);
          return whole(x.v - cut >= 0.5 ? cut + 1 : cut);
        }
        case K_CFLOAT: return fraction(x.v);
        case K_ISFLOAT: return whole(x.tag == TAG_WHOLE ? 0 : 1);
        case K_CAST_FLOAT_TO_INT: {
          float f = static_cast<float>(x.v);
          int32_t i;
          std::memcpy(&i, &f, sizeof i);
          return whole(i);
        }
        case K_CAST_INT_TO_FLOAT: {
          int32_t i = toInt32(x.v);
          float f;
          std::memcpy(&f, &i, sizeof f);
          return fraction(f);
        }
        case K_LOG: return fraction(std::log(x.v));
        case K_LGT: return fraction(std::log10(x.v));
        case K_SIN: return fraction(std::sin(x.v));
        case K_COS: return fraction(std::cos(x.v));
        case K_TAN: return fraction(std::tan(x.v));
        case K_ATAN: return fraction(std::atan(x.v));
        case K_SQRT: return fraction(std::sqrt(x.v));
        default: return whole(x.v < 0 ? -1 : 1);
      }
    }
    case K_ASC: case K_BIN: case K_OCT: case K_HEX: case K_LEN: case K_VAL: {
      skipToken(s);
      std::string a = parenString(s);
      if (!running()) return Value{};
      switch (code) {
        case K_ASC: return whole(a.empty() ? 0 : static_cast<unsigned char>(a[0]));
        case K_BIN: return whole(readIntegerInBase(a, 2));
        case K_OCT: return whole(readIntegerInBase(a, 8));
        case K_HEX: return whole(readIntegerInBase(a, 16));
        case K_LEN: return whole(static_cast<double>(a.size()));
        default: return stringToValue(a, &s);
      }
    }
    case K_RND:
      skipToken(s);
      if (!running()) return Value{};
      return fraction(rng.next() / 32767.0);
    case K_INSTR: {
      skipToken(s);
      if (!expectToken(s, T_LPAREN, 11)) return Value{};
      int32_t start = 1;
      if (getExpressionType(s) != TYPE_STRING) {
        start = integerExpression(s);
        expectToken(s, T_COMMA, 13);
      }
      std::string a = stringExpression(s);
      expectToken(s, T_COMMA, 13);
      std::string p = stringExpression(s);
      expectToken(s, T_RPAREN, 12);
      if (!running()) return Value{};
      if (start < 1) start = 1;
      if (a.empty() || static_cast<size_t>(start) > a.size()) return whole(0);
      if (p.empty()) return whole(1);
      size_t at = a.find(p, static_cast<size_t>(start - 1));
      return whole(at == std::string::npos ? 0 : static_cast<double>(at + 1));
    }
    case K_EOF: {
      skipToken(s);
      Value n = parenNumeric(s);
      if (!running()) return Value{};
      globalElement("OPEN", toInt32(n.v), kNoIndex);
      return whole(1);  // no channel has a file in this system
    }
    case K_FREEFILE: {
      skipToken(s);
      if (!running()) return Value{};
      for (int32_t n = 1; n < kNoIndex; ++n) {
        VarElement* e = globalElement("OPEN", n, kNoIndex);
        if (e && e->value.v == 0) return whole(n);
      }
      return whole(0);
    }
    case K_ERR: skipToken(s); return whole(running() ? errorNumber : 0);
    case K_ERL: skipToken(s); return whole(running() ? errorId : 0);
    case K_CLOCK:
      skipToken(s);
      if (!running()) return Value{};
      return fraction(static_cast<double>(platform::msSinceStart() - startClock) / 1000.0);
    case K_EVENTSTATUS:
    case K_SCPISTB:
      skipToken(s);
      return whole(0);
    case K_INKEY:
    case K_INKEYWAIT: {
      skipToken(s);
      if (!running()) return Value{};
      int value = 0;
      if (code == K_INKEY) {
        host.sleepMs(1);
        host.pumpMessages();
        return whole(host.takePendingEvent());
      }
      // INKEYWAIT waits for an event through the one wait, which pumps the window; a Stop ends it.
      while ((value = host.takePendingEvent()) == 0 && g_scriptRunState == 1)
        if (!host.waitMs(1)) break;
      return whole(value);
    }
    case K_EVENTWAIT: {
      skipToken(s);
      Value x = parenNumeric(s);
      (void)toInt32(x.v);
      if (!running()) return Value{};
      host.pumpMessages();
      return whole(host.takePendingEvent());
    }
    case K_FINDFILE: {
      skipToken(s);
      if (!expectToken(s, T_LPAREN, 11)) return Value{};
      std::string dir = stringExpression(s);
      expectToken(s, T_COMMA, 13);
      std::string name = stringExpression(s);
      expectToken(s, T_RPAREN, 12);
      if (!running()) return Value{};
      closeSearch();
      if (dir.empty()) return whole(0);
      std::error_code ec;
      for (fs::directory_iterator it(hostPath(dir), ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (entry == "." || entry == "..") continue;
        if (equalsIgnoreCase(entry, name)) return whole(1);
      }
      return whole(0);
    }
    case K_LISTBOX: {
      skipToken(s);
      int index = 0;
      std::string entry;
      listDialog(s, index, entry);
      return whole(running() ? index : 0);
    }
    case K_IMEICOMPAREFAILSURE: {
      skipToken(s);
      if (!expectToken(s, T_LPAREN, 11)) return Value{};
      std::string a = stringExpression(s);
      expectToken(s, T_COMMA, 13);
      std::string b = stringExpression(s);
      expectToken(s, T_COMMA, 13);
      std::string c = stringExpression(s);
      expectToken(s, T_RPAREN, 12);
      if (!running()) return Value{};
      return whole(host.showImeiCompare(a, b, c) ? 1 : 0);
    }
    default:
      reportScriptError(&s, 51);
      return Value{};
  }
}

bool BasicInterpreter::Impl::listDialog(Scanner& s, int& index, std::string& entry) {
  index = 0;
  entry.clear();
  std::string title = stringExpression(s);
  if (title.size() > 255) reportScriptError(&s, 108);
  std::vector<std::string> entries;
  while (nextToken(s) == T_COMMA) {
    skipToken(s);
    std::string list = stringExpression(s);
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find('~', start);
      if (end == std::string::npos) end = list.size();
      std::string part = list.substr(start, end - start);
      if (!part.empty()) {
        if (part.size() > 50) reportScriptError(&s, 108);
        else if (entries.size() >= 9999) reportScriptError(&s, 89);
        else entries.push_back(part);
      }
      start = end + 1;
    }
  }
  if (!running()) return false;
  int chosen = 0;
  std::string text;
  if (!host.showListBox(title, entries, chosen, text)) return false;
  index = chosen;
  entry = text.substr(0, 50);
  return true;
}

std::string BasicInterpreter::Impl::stringTerm(Scanner& s) {
  int t = nextToken(s);
  switch (t) {
    case T_QUOTE: {
      if (!scanStringLiteral(s)) {
        s.length = static_cast<int>(std::strlen(s.pos));
        reportScriptError(&s, 7);
        skipToken(s);
        return std::string();
      }
      std::string out;
      if (running()) {
        for (int i = 1; i < s.length - 1; ++i) {
          out += s.pos[i];
          if (s.pos[i] == '"') ++i;
        }
      }
      skipToken(s);
      return out;
    }
    case T_NAME: {
      int type = TYPE_STRING;
      VarElement* e = resolveVariable(s, type);
      if (!running() || !e) return std::string();
      return e->text;
    }
    default:
      return stringFunction(s, t);
  }
}

std::string BasicInterpreter::Impl::stringFunction(Scanner& s, int code) {
  switch (code) {
    case K_CHR_S: case K_SPACE_S: {
      skipToken(s);
      Value n = parenNumeric(s);
      if (!running()) return std::string();
      int32_t v = toInt32(n.v);
      if (code == K_CHR_S) {
        char c = static_cast<char>(v & 0xFF);
        return c ? std::string(1, c) : std::string();
      }
      if (v <= 0) return std::string();
      if (v > 65535) {
        reportScriptError(&s, 108);
        return std::string();
      }
      return std::string(static_cast<size_t>(v), ' ');
    }
    case K_LEFT_S: case K_RIGHT_S: case K_MID_S: {
      skipToken(s);
      if (!expectToken(s, T_LPAREN, 11)) return std::string();
      std::string a = stringExpression(s);
      expectToken(s, T_COMMA, 13);
      int32_t n = integerExpression(s);
      bool haveCount = false;
      int32_t count = 0;
      if (code == K_MID_S && nextToken(s) == T_COMMA) {
        skipToken(s);
        count = integerExpression(s);
        haveCount = true;
      }
      expectToken(s, T_RPAREN, 12);
      if (!running()) return std::string();
      int32_t len = static_cast<int32_t>(a.size());
      if (code == K_LEFT_S) return (n < 0 || n >= len) ? a : a.substr(0, static_cast<size_t>(n));
      if (code == K_RIGHT_S) {
        if (n >= len) return a;
        if (n <= 0) return std::string();
        return a.substr(static_cast<size_t>(len - n));
      }
      int32_t p = n < 1 ? 1 : n;
      if (p > len) return std::string();
      std::string rest = a.substr(static_cast<size_t>(p - 1));
      if (haveCount) {
        if (count <= 0) return std::string();
        if (static_cast<size_t>(count) < rest.size()) rest.resize(static_cast<size_t>(count));
      }
      return rest;
    }
    case K_BIN_S: case K_HEX_S: case K_OCT_S: case K_VAL_S: {
      skipToken(s);
      if (!expectToken(s, T_LPAREN, 11)) return std::string();
      Value x = numericExpression(s, 10);
      bool haveN = false;
      int32_t n = 0;
      if (nextToken(s) == T_COMMA) {
        skipToken(s);
        n = integerExpression(s);
        haveN = true;
      }
      expectToken(s, T_RPAREN, 12);
      if (!running()) return std::string();
      if (code == K_VAL_S) {
        if (haveN && n >= 0 && n <= 9) return platform::formatC("%.*f", static_cast<int>(n), x.v);
        if (x.tag == TAG_WHOLE) return platform::formatC("%.0f", x.v);
        std::string t = platform::formatC("%.6f", x.v);
        if (!haveN) {
          while (t.size() > 1 && t.back() == '0' && t[t.size() - 2] != '.') t.pop_back();
        }
        return t;
      }
      uint32_t v = static_cast<uint32_t>(toInt32(x.v));
      if (code == K_BIN_S) return digitsInBase(v, 2, (n > 32 || n < 0) ? 0 : n);
      int digits = (n >= 0 && n <= 9) ? n : 0;
      return digitsInBase(v, code == K_HEX_S ? 16 : 8, digits);
    }
    case K_DATE_S:
    case K_TIME_S: {
      skipToken(s);
      if (!running()) return std::string();
      std::time_t now = std::time(nullptr);
      std::tm tm{};
      localtime_r(&now, &tm);
      if (code == K_DATE_S) return platform::formatC("%02d.%02d.%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
      return platform::formatC("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
    case K_DIR_S: {
      skipToken(s);
      bool withFolder = false;
      std::string folder;
      if (nextToken(s) == T_LPAREN) {
        folder = parenString(s);
        withFolder = true;
      }
      if (!running()) return std::string();
      if (withFolder) {
        closeSearch();
        searchOpen = true;
        // The listing of a folder starts with "." and ".."; the first entry is passed over.
        searchEntries = {".", ".."};
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(hostPath(folder), ec), end; !ec && it != end; it.increment(ec))
          names.push_back(it->path().filename().string());
        if (ec && names.empty()) searchEntries.clear();
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
          return upperCopy(a) < upperCopy(b);
        });
        searchEntries.insert(searchEntries.end(), names.begin(), names.end());
        searchIndex = 1;
      }
      if (!searchOpen || searchIndex >= searchEntries.size()) return std::string();
      std::string entry = searchEntries[searchIndex++];
      if (entry == "." || entry == "..") return std::string();
      return entry;
    }
    case K_CURDIR_S: {
      skipToken(s);
      if (!running()) return std::string();
      char buf[257];
      if (!getcwd(buf, sizeof buf)) return std::string();
      return buf;
    }
    case K_APPDIR_S:
      skipToken(s);
      return running() ? platform::programFolderText() : std::string();
    case K_CMDLINE_S:
      skipToken(s);
      return std::string();
    case K_SEARCHPATH_S: {
      skipToken(s);
      std::string folder = parenString(s);
      if (!running()) return std::string();
      std::string chosen = host.chooseFolder(folder);
      return chosen.empty() ? folder : chosen;
    }
    case K_GETTESTFILE:
      skipToken(s);
      return running() ? host.runSelection() : std::string();
    case K_GETPHONES: {
      skipToken(s);
      std::string name = parenString(s);
      if (!running()) return std::string();
      auto text = host.readPhoneDatabase(name);
      if (!text) return std::string();
      std::string out;
      size_t pos = 0;
      while (pos < text->size()) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(pos, end - pos);
        pos = end + 1;
        size_t open = line.find_first_not_of(" \t");
        if (open == std::string::npos || line[open] != '[') continue;
        size_t close = line.find(']', open);
        if (close == std::string::npos) continue;
        std::string section = line.substr(open + 1, close - open - 1);
        if (section == "REMARKS") continue;
        if (!appendChecked(s, out, section + "~")) break;
      }
      return out;
    }
    case K_GETAUTOCPLDATA: {
      skipToken(s);
      if (!running()) return std::string();
      int mode = host.couplingMode();
      if (mode == 2) return host.couplingPageBands(2);
      if (mode == 1) return host.couplingPageBands(1) + (host.couplingSecondPageFlag() == 0 ? ",AUTO" : "");
      return std::string();
    }
    case K_GETCDMAPARAMETER: {
      skipToken(s);
      if (!running() || host.couplingMode() != 2) return std::string();
      std::string out = host.modelEditorSelectedBands() + ";";
      out += host.couplingCableOption() ? "Cable + Coupler" : "Coupler only";
      out += ";";
      auto values = host.couplingCdmaValues();
      for (int set = 0; set < 2; ++set) {
        for (int i = 0; i < 6; ++i) {
          out += std::to_string(toInt32(values[static_cast<size_t>(set * 6 + i)]));
          out += i < 5 ? "," : ";";
        }
      }
      return out + host.couplingPageFieldText();
    }
    case K_LISTBOXENTRY: {
      skipToken(s);
      int index = 0;
      std::string entry;
      listDialog(s, index, entry);
      return running() ? entry : std::string();
    }
    default:
      reportScriptError(&s, 16);
      return std::string();
  }
}
