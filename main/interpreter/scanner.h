#pragma once
#include <cstdint>

// Token and keyword codes of the print-program language, and the character-level helpers of the
// scanner that need no interpreter state.
namespace basic {

enum Token : int {
  T_NONE = 0,
  // statements and words inside statements
  K_LET = 1, K_CALL = 2, K_CHAIN = 3, K_REM = 4, K_CLS = 5, K_DIM = 7, K_GLOBAL = 8, K_ERASE = 9,
  K_SELECT_CASE = 10, K_CASE_ELSE = 11, K_CASE = 12, K_BREAK_CASE = 13, K_END_SELECT = 14, K_FOR = 15,
  K_TO = 16, K_STEP = 17, K_NEXT = 18, K_EXIT_FOR = 19, K_STOP = 20, K_FUNCTION = 21,
  K_EXIT_FUNCTION = 22, K_END_FUNCTION = 23, K_SUB = 24, K_EXIT_SUB = 25, K_END_SUB = 26,
  K_BYVAL = 27, K_BYREF = 28, K_WAIT = 29, K_IF = 30, K_THEN = 31, K_ELSE = 32, K_ELSEIF = 33,
  K_BREAK_IF = 34, K_END_IF = 35, K_OPEN = 36, K_APPEND = 37, K_BINARI = 38, K_OUTPUT = 39,
  K_RANDOM = 40, K_ACCESS = 41, K_LOCK = 42, K_SHARED = 43, K_AS = 44, K_CLOSE = 45, K_INPUT = 46,
  K_PRINT = 47, K_READ = 48, K_WRITE = 49, K_GOTO = 50, K_GOSUB = 51, K_RETURN = 52,
  K_ON_ERROR_GOTO = 53, K_ON_ERROR_RESUME_NEXT = 54, K_RESUME = 55, K_ERROR = 56, K_VARIABLE = 57,
  K_BREAK_MAIN = 58, K_END = 59, K_DO = 60, K_WHILE = 61, K_LOOP = 62, K_UNTIL = 63, K_EXIT_DO = 64,
  K_BREAK_CHAIN = 65, K_PROPERTY = 66, K_PARENT = 67, K_CONST = 68, K_SOFTKEYS = 69, K_CONTINUE = 70,
  K_MSGBOX = 71,
  // functions
  K_ABS = 72, K_ASC = 73, K_BIN = 74, K_BIN_S = 75, K_CHR_S = 76, K_CINT = 77, K_DATE_S = 78, K_EOF = 79,
  K_ERR = 80, K_ERL = 81, K_EVENTWAIT = 82, K_EVENTSTATUS = 83, K_FREEFILE = 84, K_HEX = 85,
  K_HEX_S = 86, K_INKEY = 87, K_INKEYWAIT = 88, K_INSTR = 89, K_LEFT_S = 90, K_LEN = 91, K_MID_S = 92,
  K_OCT = 93, K_OCT_S = 94, K_RIGHT_S = 95, K_SPACE_S = 96, K_TIME_S = 97, K_VAL = 98, K_VAL_S = 99,
  // scanner tokens
  T_EOL = 100, T_NUMBER = 101, T_NAME = 103, T_APOSTROPHE = 104, T_QUOTE = 105, T_DOLLAR = 106,
  T_LPAREN = 107, T_RPAREN = 108, T_COMMA = 109, T_DOT = 110, T_EQ = 111, T_PLUS = 112, T_MINUS = 113,
  T_STAR = 114, T_SLASH = 115, T_LT = 116, T_LE = 117, T_GT = 118, T_GE = 119, T_NE = 120,
  T_COLON = 121, T_SEMICOLON = 122, T_HASH = 123, T_AMP = 124, K_UNDERSCORE = 125, T_BIN = 126,
  T_OCT = 127, T_HEX = 128, K_NOT = 129, T_BACKSLASH = 130, K_MOD = 131, K_AND = 132, K_OR = 133,
  K_XOR = 134, TYPE_NUMERIC = 135, TYPE_STRING = 136,
  K_ISFLOAT = 137, K_CAST_FLOAT_TO_INT = 138, K_CAST_INT_TO_FLOAT = 139, K_LOG = 140, K_LGT = 141,
  K_SIN = 142, K_COS = 143, K_TAN = 144, K_ATAN = 145, K_SQRT = 146, K_RND = 147, K_RANDOMIZE = 148,
  K_SGN = 149, K_DIR_S = 150, K_MKDIR = 151, K_CHDIR = 152, K_RMDIR = 153, K_KILL = 154, K_NAME = 155,
  K_SHELL = 156, K_CLOCK = 157, K_CURDIR_S = 158, K_CMDLINE_S = 159, K_USING = 160, K_TAB = 161,
  K_BYTE = 162, K_SEARCHPATH_S = 163, K_SCPISTB = 168, K_IB_CALL = 169, K_CFLOAT = 170,
  // '%' and unit words (also the unit tags of values)
  T_PERCENT = 172, K_HZ = 173, K_KHZ = 174, K_MHZ = 175, K_GHZ = 176, K_DB = 177, K_DBM = 178,
  K_UW = 179, K_MW = 180, K_W = 181, K_DEG = 182,
  // colours
  K_BLACK = 184, K_WHITE = 185, K_GREY = 186, K_MGREY = 187, K_DGREY = 188, K_RED = 189, K_GREEN = 190,
  K_BLUE = 191, K_YELLOW = 192, K_MAGENTA = 193, K_CYAN = 194, K_DGREEN = 195, K_DCYAN = 196,
  K_DBLUE = 197, K_BROWN = 198, K_PURPLE = 199,
  // statements and functions that reach the main program
  K_BITMAP = 205, K_FINDFILE = 206, K_PRINTOUT = 207, K_TOTALRESULT = 208, K_DSPCOM = 209,
  K_LISTBOX = 210, K_SETPROGRESS = 211, K_LISTBOXENTRY = 212, K_SETPHONEIMEI = 213, K_SETPHONEDUT = 214,
  K_GETTESTFILE = 215, K_SENDRESULT = 216, K_DECISION = 217, K_SETCURRENTPROGRESS = 218,
  K_APPDIR_S = 219, K_PRINTINFO = 220, K_CLINFO = 221, K_GETAUTOCPLDATA = 224, K_SETAUTOCPLDATA = 225,
  K_SETSTORAGEPATH = 227, K_GETPHONES = 228, K_SETAUTOCOUPLINGPROGRESS = 229, K_GETCDMAPARAMETER = 230,
  K_IMEICOMPAREFAILSURE = 231, K_COPY = 232, K_SETFAILURECODES = 233,
};

// Unit tags of values: 170 fraction, 171 whole number, 172 per cent, 173..182 the unit words.
constexpr uint8_t TAG_FRACTION = 170;
constexpr uint8_t TAG_WHOLE = 171;
constexpr uint8_t TAG_PERCENT = 172;

// Character class (letters compared upper-cased).
int GetCharClass(char c);

// The keyword at text whose scanned name is nameLength characters long: its code and its length,
// or 0 when the name is no keyword.
int LookupKeyword(const char* text, int nameLength, int& keywordLength);

// True when the keyword matches at text for a scanned name of nameLength characters.
bool MatchKeyword(const char* keyword, const char* text, int nameLength);

// ASCII upper case (bytes 128 and above unchanged).
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace basic
