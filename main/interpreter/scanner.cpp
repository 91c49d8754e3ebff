#include "scanner.h"

#include <string_view>

namespace basic {

int GetCharClass(char raw) {
  char c = upperAscii(raw);
  switch (c) {
    case '\0': case '\n': case '\r': return 100;
    case '\'': return 104;
    case '"': return 105;
    case '$': return 106;
    case '(': return 107;
    case ')': return 108;
    case ',': return 109;
    case '.': return 110;
    case '=': return 111;
    case '+': return 112;
    case '-': return 113;
    case '*': return 114;
    case '/': return 115;
    case '<': return 116;
    case '>': return 118;
    case ':': return 121;
    case ';': return 122;
    case '#': return 123;
    case '&': return 124;
    case '\\': return 130;
    case '%': return 172;
    case '_': return 103;
    default: break;
  }
  if (c >= '0' && c <= '9') return 101;
  if (c >= 'A' && c <= 'F') return 102;
  if (c >= 'G' && c <= 'Z') return 103;
  return 0;
}

namespace {

// The length of a keyword's leading name part: the letters, digits and underscores a scanned name
// can hold ("CASE ELSE" 4, "LEFT$" 4, "GOTO" 4).
constexpr int leadingNameLength(std::string_view text) {
  int n = 0;
  while (n < static_cast<int>(text.size())) {
    char c = text[static_cast<size_t>(n)];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) break;
    ++n;
  }
  return n;
}

// A keyword with its lengths, computed once when the tables are built (at compile time). A scanned
// name is the longest run of name characters, so only keywords whose name part is exactly as long
// can match it.
struct Keyword {
  constexpr Keyword(const char* t, int c) : text(t ? t : ""), code(c), nameLength(leadingNameLength(text)) {}
  std::string_view text;
  int code;
  int nameLength;
};

// Keyword groups by first character, each in lookup order (the first match wins).
const Keyword kA[] = {{"AND", 132}, {"APPEND", 37}, {"ACCESS", 41}, {"AS", 44}, {"ABS", 72}, {"ASC", 73},
                      {"ATAN", 145}, {"APPDIR$", 219}, {nullptr, 0}};
const Keyword kB[] = {{"BINARI", 38}, {"BYREF", 28}, {"BYVAL", 27}, {"BIN$", 75}, {"BIN", 74}, {"BYTE", 162},
                      {"BITMAP", 205}, {"BLACK", 184}, {"BLUE", 191}, {"BROWN", 198}, {nullptr, 0}};
const Keyword kC[] = {{"CASE ELSE", 11}, {"CASE", 12}, {"CALL", 2}, {"CHAIN", 3}, {"CINT", 77},
                      {"CFLOAT", 170}, {"CHR$", 76}, {"CLOSE", 45}, {"CLS", 5}, {"CONST", 68}, {"CYAN", 194},
                      {"CAST_FLOAT_TO_INT", 138}, {"CAST_INT_TO_FLOAT", 139}, {"COS", 143}, {"CHDIR", 152},
                      {"CLOCK", 157}, {"CURDIR$", 158}, {"CMDLINE$", 159}, {"CLINFO", 221}, {"CONTINUE", 70},
                      {"COPY", 232}, {nullptr, 0}};
const Keyword kD[] = {{"DO", 60}, {"DIM", 7}, {"DATE$", 78}, {"DEG", 182}, {"DB", 177}, {"DBM", 178},
                      {"DIR$", 150}, {"DSPCOM", 209}, {"DECISION", 217}, {"DBLUE", 197}, {"DCYAN", 196},
                      {"DGREEN", 195}, {"DGREY", 188}, {nullptr, 0}};
const Keyword kE[] = {{"ELSE", 32}, {"ELSEIF", 33}, {"END IF", 35}, {"END SELECT", 14}, {"END FUNCTION", 23},
                      {"END SUB", 26}, {"END", 59}, {"ERASE", 9}, {"ERROR", 56}, {"EOF", 79}, {"ERR", 80},
                      {"ERL", 81}, {"EVENTWAIT", 82}, {"EVENTSTATUS", 83}, {"EXIT SUB", 25},
                      {"EXIT FUNCTION", 22}, {"EXIT DO", 64}, {"EXIT FOR", 19}, {nullptr, 0}};
const Keyword kF[] = {{"FOR", 15}, {"FUNCTION", 21}, {"FREEFILE", 84}, {"FINDFILE", 206}, {nullptr, 0}};
const Keyword kG[] = {{"GOTO", 50}, {"GOSUB", 51}, {"GLOBAL", 8}, {"GHZ", 176}, {"GREEN", 190}, {"GREY", 186},
                      {"GETTESTFILE", 215}, {"GETAUTOCPLDATA", 224}, {"GETPHONES", 228},
                      {"GETCDMAPARAMETER", 230}, {nullptr, 0}};
const Keyword kH[] = {{"HEX$", 86}, {"HEX", 85}, {"HZ", 173}, {nullptr, 0}};
const Keyword kI[] = {{"IF", 30}, {"INPUT", 46}, {"INKEY", 87}, {"INKEYWAIT", 88}, {"INSTR", 89},
                      {"IB_CALL", 169}, {"ISFLOAT", 137}, {"IMEICOMPAREFAILSURE", 231}, {nullptr, 0}};
const Keyword kK[] = {{"KHZ", 174}, {"KILL", 154}, {nullptr, 0}};
const Keyword kL[] = {{"LOOP", 62}, {"LET", 1}, {"LOCK", 42}, {"LEFT$", 90}, {"LEN", 91}, {"LISTBOX", 210},
                      {"LISTBOXENTRY", 212}, {"LOG", 140}, {"LGT", 141}, {nullptr, 0}};
const Keyword kM[] = {{"MOD", 131}, {"MID$", 92}, {"MHZ", 175}, {"MW", 180}, {"MKDIR", 151}, {"MSGBOX", 71},
                      {"MAGENTA", 193}, {"MGREY", 187}, {nullptr, 0}};
const Keyword kN[] = {{"NOT", 129}, {"NEXT", 18}, {"NAME", 155}, {nullptr, 0}};
const Keyword kO[] = {{"OPEN", 36}, {"OR", 133}, {"OUTPUT", 39}, {"ON ERROR GOTO", 53},
                      {"ON ERROR RESUME NEXT", 54}, {"OCT$", 94}, {"OCT", 93}, {nullptr, 0}};
const Keyword kP[] = {{"PRINT", 47}, {"PROPERTY", 66}, {"PARENT", 67}, {"PURPLE", 199}, {"PRINTOUT", 207},
                      {"PRINTINFO", 220}, {nullptr, 0}};
const Keyword kR[] = {{"REM", 4}, {"RETURN", 52}, {"RANDOM", 40}, {"READ", 48}, {"RESUME", 55}, {"RIGHT$", 95},
                      {"RND", 147}, {"RANDOMIZE", 148}, {"RMDIR", 153}, {"RED", 189}, {nullptr, 0}};
const Keyword kS[] = {{"SELECT CASE", 10}, {"STEP", 17}, {"SUB", 24}, {"SHARED", 43}, {"SPACE$", 96},
                      {"SOFTKEYS", 69}, {"STOP", 20}, {"SIN", 142}, {"SQRT", 146}, {"SGN", 149},
                      {"SHELL", 156}, {"SCPISTB", 168}, {"SEARCHPATH$", 163}, {"SETPROGRESS", 211},
                      {"SETAUTOCOUPLINGPROGRESS", 229}, {"SETCURRENTPROGRESS", 218}, {"SETPHONEIMEI", 213},
                      {"SETPHONEDUT", 214}, {"SENDRESULT", 216}, {"SETAUTOCPLDATA", 225},
                      {"SETSTORAGEPATH", 227}, {"SETFAILURECODES", 233}, {nullptr, 0}};
const Keyword kT[] = {{"THEN", 31}, {"TO", 16}, {"TIME$", 97}, {"TAN", 144}, {"TAB", 161},
                      {"TOTALRESULT", 208}, {nullptr, 0}};
const Keyword kU[] = {{"UNTIL", 63}, {"UW", 179}, {"USING", 160}, {nullptr, 0}};
const Keyword kV[] = {{"VARIABLE", 57}, {"VAL$", 99}, {"VAL", 98}, {nullptr, 0}};
const Keyword kW[] = {{"WAIT", 29}, {"WHILE", 61}, {"WRITE", 49}, {"W", 181}, {"WHITE", 185}, {nullptr, 0}};
const Keyword kX[] = {{"XOR", 134}, {nullptr, 0}};
const Keyword kY[] = {{"YELLOW", 192}, {nullptr, 0}};
const Keyword kUnderscore[] = {{"_", 125}, {"__BREAK__CASE", 13}, {"__BREAK__IF", 34}, {"__BREAK__MAIN", 58},
                               {"__BREAK__CHAIN", 65}, {nullptr, 0}};

const Keyword* groupFor(char first) {
  switch (upperAscii(first)) {
    case 'A': return kA;
    case 'B': return kB;
    case 'C': return kC;
    case 'D': return kD;
    case 'E': return kE;
    case 'F': return kF;
    case 'G': return kG;
    case 'H': return kH;
    case 'I': return kI;
    case 'K': return kK;
    case 'L': return kL;
    case 'M': return kM;
    case 'N': return kN;
    case 'O': return kO;
    case 'P': return kP;
    case 'R': return kR;
    case 'S': return kS;
    case 'T': return kT;
    case 'U': return kU;
    case 'V': return kV;
    case 'W': return kW;
    case 'X': return kX;
    case 'Y': return kY;
    case '_': return kUnderscore;
    default: return nullptr;
  }
}

}  // namespace

namespace {

bool matchesAt(std::string_view keyword, const char* text, int nameLength) {
  if (static_cast<int>(keyword.size()) < nameLength) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (text[i] == '\0' || upperAscii(text[i]) != keyword[i]) return false;
  }
  return true;
}

}  // namespace

bool MatchKeyword(const char* keyword, const char* text, int nameLength) {
  return matchesAt(keyword, text, nameLength);
}

int LookupKeyword(const char* text, int nameLength, int& keywordLength) {
  const Keyword* group = groupFor(text[0]);
  if (!group) return 0;
  for (const Keyword* k = group; k->code; ++k) {
    if (k->nameLength == nameLength && matchesAt(k->text, text, nameLength)) {
      keywordLength = static_cast<int>(k->text.size());
      return k->code;
    }
  }
  return 0;
}

}  // namespace basic
