// The scanner operations that may report errors.
#include <cctype>

#include "interpimpl.h"

using namespace basic;

int BasicInterpreter::Impl::nextToken(Scanner& s) {
  while (*s.pos == ' ' || *s.pos == '\t') ++s.pos;
  s.length = 0;
  const char* p = s.pos;
  int cls = GetCharClass(*p);
  if (cls == 124) {
    char n = upperAscii(p[1]);
    int code;
    if (n == 'B') code = T_BIN;
    else if (n == 'O') code = T_OCT;
    else if (n == 'H') code = T_HEX;
    else {
      s.length = 1;
      reportScriptError(&s, 8);
      return T_AMP;
    }
    int len = 2;
    for (;;) {
      char c = upperAscii(p[len]);
      bool digit = (code == T_BIN && (c == '0' || c == '1')) || (code == T_OCT && c >= '0' && c <= '7') ||
                   (code == T_HEX && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')));
      if (!digit) break;
      ++len;
    }
    s.length = len;
    return code;
  }
  if (cls == 101) {
    int len = 0;
    while (p[len] >= '0' && p[len] <= '9') ++len;
    s.length = len;
    return T_NUMBER;
  }
  if (cls == 102 || cls == 103) {
    int len = 0;
    while (std::isalnum(static_cast<unsigned char>(p[len])) || p[len] == '_') ++len;
    s.length = len;
    int kwLen = 0;
    int code = LookupKeyword(p, len, kwLen);
    if (code) {
      s.length = kwLen;
      return code;
    }
    return T_NAME;
  }
  if (cls == 100) {
    s.length = 1;
    return T_EOL;
  }
  if (cls == 116 && p[1] == '>') {
    s.length = 2;
    return T_NE;
  }
  if ((cls == 116 || cls == 118) && p[1] == '=') {
    s.length = 2;
    return cls == 116 ? T_LE : T_GE;
  }
  s.length = 1;
  return cls;
}

bool BasicInterpreter::Impl::scanStringLiteral(Scanner& s) {
  const char* p = s.pos + 1;
  for (;;) {
    if (*p == '\0' || *p == '\n' || *p == '\r') return false;
    if (*p == '"') {
      if (p[1] == '"') {
        p += 2;
        continue;
      }
      s.length = static_cast<int>(p + 1 - s.pos);
      return true;
    }
    ++p;
  }
}

int BasicInterpreter::Impl::getExpressionType(Scanner& s) {
  int t = nextToken(s);
  switch (t) {
    case K_BIN_S: case K_CHR_S: case K_DATE_S: case K_HEX_S: case K_LEFT_S: case K_MID_S: case K_OCT_S:
    case K_RIGHT_S: case K_SPACE_S: case K_TIME_S: case K_VAL_S: case T_QUOTE: case K_DIR_S:
    case K_CURDIR_S: case K_CMDLINE_S: case K_SEARCHPATH_S: case K_LISTBOXENTRY: case K_GETTESTFILE:
    case K_APPDIR_S: case K_GETAUTOCPLDATA: case K_GETPHONES: case K_GETCDMAPARAMETER:
      return TYPE_STRING;
    case T_NAME:
      return s.pos[s.length] == '$' ? TYPE_STRING : TYPE_NUMERIC;
    case K_ABS: case K_ASC: case K_BIN: case K_CINT: case K_EOF: case K_ERR: case K_ERL: case K_EVENTWAIT:
    case K_EVENTSTATUS: case K_FREEFILE: case K_HEX: case K_INKEY: case K_INKEYWAIT: case K_INSTR:
    case K_LEN: case K_OCT: case K_VAL: case T_NUMBER: case T_BIN: case T_OCT: case T_HEX:
    case T_LPAREN: case T_PLUS: case T_MINUS: case K_NOT: case K_ISFLOAT: case K_CAST_FLOAT_TO_INT:
    case K_CAST_INT_TO_FLOAT: case K_LOG: case K_LGT: case K_SIN: case K_COS: case K_TAN: case K_ATAN:
    case K_SQRT: case K_RND: case K_SGN: case K_CLOCK: case K_SCPISTB: case K_CFLOAT: case K_FINDFILE:
    case K_LISTBOX: case K_IMEICOMPAREFAILSURE:
      return TYPE_NUMERIC;
    default:
      if (t >= K_BLACK && t <= K_PURPLE) return TYPE_NUMERIC;
      return t;
  }
}

int BasicInterpreter::Impl::beginLineScan(Scanner& s, ProgramLine* line) {
  s = Scanner{};
  s.line = line;
  s.pos = line->text.c_str();
  int t = nextToken(s);
  if (t == T_NUMBER) {
    skipToken(s);
    t = nextToken(s);
  }
  return t;
}

Scanner BasicInterpreter::Impl::looseScanner(const std::string& text, int32_t id) {
  Scanner s;
  s.pos = text.c_str();
  s.looseText = &text;
  s.looseId = id;
  return s;
}
