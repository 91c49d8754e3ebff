// Numeric and string expressions, literals and the number conversion of VAL and INPUT.
#include <cmath>
#include <cstdlib>

#include "interpimpl.h"
#include "platform/text/numtext.h"

using namespace basic;

namespace {

int operatorLevel(int t) {
  switch (t) {
    case T_STAR: case T_SLASH: case T_BACKSLASH: case K_MOD: return 2;
    case T_PLUS: case T_MINUS: return 3;
    case T_EQ: case T_LT: case T_LE: case T_GT: case T_GE: case T_NE: return 4;
    case K_AND: case K_OR: case K_XOR: return 5;
    default: return 0;
  }
}

int unitGroup(uint8_t tag) {
  if (tag >= K_HZ && tag <= K_GHZ) return 1;
  if (tag == K_DB || tag == K_DBM) return 2;
  if (tag >= K_UW && tag <= K_W) return 3;
  if (tag == K_DEG) return 4;
  return 0;
}

bool isUnitToken(int t) { return t == T_PERCENT || (t >= K_HZ && t <= K_DEG); }

double applyUnit(double v, int unit) {
  switch (unit) {
    case T_PERCENT: return v / 100.0;
    case K_KHZ: return v * 1000.0;
    case K_MHZ: return v * 1000000.0;
    case K_GHZ: return v * 1000000000.0;
    case K_UW: return v / 1000000.0;
    case K_MW: return v / 1000.0;
    default: return v;
  }
}

// Length of a decimal number text at p: digits, fraction, exponent. fraction is set when the
// digits are followed by a decimal point.
size_t decimalLength(const char* p, bool& fraction) {
  size_t i = 0;
  while (p[i] >= '0' && p[i] <= '9') ++i;
  fraction = false;
  if (p[i] == '.') {
    fraction = true;
    ++i;
    while (p[i] >= '0' && p[i] <= '9') ++i;
  }
  if (i > 0 && (p[i] == 'e' || p[i] == 'E')) {
    size_t j = i + 1;
    if (p[j] == '+' || p[j] == '-') ++j;
    if (p[j] >= '0' && p[j] <= '9') {
      while (p[j] >= '0' && p[j] <= '9') ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

BasicInterpreter::Impl::Value BasicInterpreter::Impl::numericExpression(Scanner& s, int limit) {
  int t = nextToken(s);
  if (limit == 12) {
    if (t != T_LPAREN) {
      reportScriptError(&s, 11);
      return Value{};
    }
    skipToken(s);
    Value v = numericExpression(s, 10);
    expectToken(s, T_RPAREN, 12);
    return v;
  }
  int prefix = 0;
  if (t == T_PLUS || t == T_MINUS || t == K_NOT) {
    prefix = t;
    skipToken(s);
    t = nextToken(s);
  }
  if (getExpressionType(s) == TYPE_STRING) {
    if (prefix) {
      reportScriptError(&s, 50);
      return Value{};
    }
    if (limit == 10 && (t == T_QUOTE || t == T_NAME)) return stringComparison(s);
    reportScriptError(&s, 51);
    return Value{};
  }
  Value v = numericPrimary(s);
  if (prefix == K_NOT) v = MakeValue(v.v == 0.0 ? 1.0 : 0.0, TAG_WHOLE);
  else if (prefix == T_MINUS) v.v = -v.v;
  for (;;) {
    int op = nextToken(s);
    int level = operatorLevel(op);
    if (level == 0 || !(level == 2 || level < limit)) return v;
    skipToken(s);
    Value r = numericExpression(s, level);
    v = applyOperator(op, v, r, s);
    if (limit != 10) return v;
  }
}

BasicInterpreter::Impl::Value BasicInterpreter::Impl::applyOperator(int op, Value a, Value b, Scanner& s) {
  if (!running()) return Value{};
  int ga = unitGroup(a.tag), gb = unitGroup(b.tag);
  switch (op) {
    case T_PLUS:
    case T_MINUS: {
      if (ga != gb) {
        reportScriptError(&s, 109);
        return Value{};
      }
      uint8_t tag = a.tag;
      if ((a.tag == TAG_WHOLE && (b.tag == TAG_FRACTION || b.tag == TAG_PERCENT)) ||
          (b.tag == TAG_WHOLE && (a.tag == TAG_FRACTION || a.tag == TAG_PERCENT)))
        tag = TAG_FRACTION;
      return MakeValue(op == T_PLUS ? a.v + b.v : a.v - b.v, tag);
    }
    case T_STAR: {
      if (ga && gb) {
        reportScriptError(&s, 109);
        return Value{};
      }
      uint8_t tag;
      if (gb) tag = b.tag;
      else if (b.tag == TAG_FRACTION) tag = TAG_FRACTION;
      else if (b.tag == TAG_PERCENT) tag = a.tag == TAG_PERCENT ? TAG_PERCENT : TAG_FRACTION;
      else tag = a.tag;
      return MakeValue(a.v * b.v, tag);
    }
    case T_SLASH:
    case T_BACKSLASH:
    case K_MOD: {
      if (gb && gb != ga) {
        reportScriptError(&s, 109);
        return Value{};
      }
      if (op == T_SLASH) {
        if (b.v == 0.0) {
          reportScriptError(&s, 104);
          return Value{};
        }
        return MakeValue(a.v / b.v, b.tag == TAG_PERCENT ? a.tag : TAG_FRACTION);
      }
      int64_t x = toInt32(a.v), y = toInt32(b.v);
      if (y == 0) {
        reportScriptError(&s, 104);
        return Value{};
      }
      int64_t r = op == T_BACKSLASH ? x / y : x % y;
      return MakeValue(static_cast<double>(static_cast<int32_t>(r)), b.tag == TAG_PERCENT ? a.tag : TAG_WHOLE);
    }
    case T_EQ: case T_LT: case T_LE: case T_GT: case T_GE: case T_NE: {
      if (ga != gb) {
        reportScriptError(&s, 109);
        return Value{};
      }
      bool r = false;
      switch (op) {
        case T_EQ: r = a.v == b.v; break;
        case T_LT: r = a.v < b.v; break;
        case T_LE: r = a.v <= b.v; break;
        case T_GT: r = a.v > b.v; break;
        case T_GE: r = a.v >= b.v; break;
        default: r = a.v != b.v; break;
      }
      return MakeValue(r ? 1.0 : 0.0, TAG_WHOLE);
    }
    case K_AND: case K_OR: case K_XOR: {
      if (ga || gb) {
        reportScriptError(&s, 109);
        return Value{};
      }
      int32_t x = toInt32(a.v), y = toInt32(b.v);
      int32_t r = op == K_AND ? (x & y) : op == K_OR ? (x | y) : (x ^ y);
      return MakeValue(r, TAG_WHOLE);
    }
    default:
      return Value{};
  }
}

BasicInterpreter::Impl::Value BasicInterpreter::Impl::stringComparison(Scanner& s) {
  std::string a = stringExpression(s);
  int op = nextToken(s);
  if (op != T_EQ && op != T_LT && op != T_LE && op != T_GT && op != T_GE && op != T_NE) {
    reportScriptError(&s, 66);
    return Value{};
  }
  skipToken(s);
  std::string b = stringExpression(s);
  if (!running()) return Value{};
  int c = a.compare(b);
  bool r = op == T_EQ ? c == 0 : op == T_LT ? c < 0 : op == T_LE ? c <= 0 : op == T_GT ? c > 0 : op == T_GE ? c >= 0 : c != 0;
  return MakeValue(r ? 1.0 : 0.0, TAG_WHOLE);
}

BasicInterpreter::Impl::Value BasicInterpreter::Impl::numberLiteral(Scanner& s) {
  bool fraction = false;
  size_t len = decimalLength(s.pos, fraction);
  double v = platform::parseDoubleC(std::string_view(s.pos, len));
  s.pos += len;
  s.length = 0;
  Value result = MakeValue(v, fraction ? TAG_FRACTION : TAG_WHOLE);
  int t = nextToken(s);
  if (isUnitToken(t)) {
    skipToken(s);
    result.v = applyUnit(result.v, t);
    result.tag = static_cast<uint8_t>(t);
  }
  return result;
}

BasicInterpreter::Impl::Value BasicInterpreter::Impl::parseRadixNumber(Scanner& s, int base) {
  uint32_t v = 0;
  for (int i = 2; i < s.length; ++i) {
    char c = upperAscii(s.pos[i]);
    uint32_t d = c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>(c - 'A' + 10);
    v = v * static_cast<uint32_t>(base) + d;
  }
  skipToken(s);
  return MakeValue(static_cast<int32_t>(v), TAG_WHOLE);
}

BasicInterpreter::Impl::Value BasicInterpreter::Impl::stringToValue(const std::string& text, Scanner* s) {
  if (text.empty()) return MakeValue(0, TAG_WHOLE);
  const char* p = text.c_str();
  size_t i = 0;
  while (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r')) ++i;
  size_t start = i;
  if (p[i] == '+' || p[i] == '-') ++i;
  bool fraction = false;
  size_t len = decimalLength(p + i, fraction);
  bool anyDigit = false;
  for (size_t k = i; k < i + len; ++k)
    if (p[k] >= '0' && p[k] <= '9') anyDigit = true;
  if (len == 0 || !anyDigit) {
    if (s) reportScriptError(s, 103);
    else reportScriptError(nullptr, 103);
    return Value{};
  }
  double v = platform::parseDoubleC(std::string_view(p + start, i + len - start));
  Value result = MakeValue(v, fraction ? TAG_FRACTION : TAG_WHOLE);
  std::string rest(p + i + len);
  Scanner u = looseScanner(rest, -1);
  int t = nextToken(u);
  if (isUnitToken(t)) {
    result.v = applyUnit(result.v, t);
    result.tag = static_cast<uint8_t>(t);
  }
  return result;
}

int32_t BasicInterpreter::Impl::integerExpression(Scanner& s) { return toInt32(numericExpression(s, 10).v); }

BasicInterpreter::Impl::Value BasicInterpreter::Impl::parenNumeric(Scanner& s) { return numericExpression(s, 12); }

std::string BasicInterpreter::Impl::parenString(Scanner& s) { return stringExpression(s, true); }

bool BasicInterpreter::Impl::appendChecked(Scanner& s, std::string& target, const std::string& add) {
  if (!running() || add.empty()) return false;
  if (target.size() + add.size() > 65535) {
    reportScriptError(&s, 108);
    return false;
  }
  target += add;
  return true;
}

std::string BasicInterpreter::Impl::stringExpression(Scanner& s, bool parenthesised) {
  if (parenthesised && !expectToken(s, T_LPAREN, 11)) return std::string();
  std::string result = stringTerm(s);
  if (result.size() > 65535) {
    reportScriptError(&s, 108);
    result.clear();
  }
  while (nextToken(s) == T_PLUS) {
    skipToken(s);
    std::string term = stringTerm(s);
    appendChecked(s, result, term);
  }
  if (parenthesised) expectToken(s, T_RPAREN, 12);
  if (!running()) return std::string();
  return result;
}
