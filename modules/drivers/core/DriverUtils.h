#pragma once
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/wholenumber.h"

// Small stateless helpers shared by the driver's sources: text slicing and cleaning, numbers with
// unit scaling, key=value settings lines, folders and files under the program folder, the box texts
// a site may override in SpecialUserEntries.ini, and the data-file line descrambler.

// ---- Text ----
std::string stringRight(std::string text, int n);         // last n when 0 < n < length, else ""
std::string stringLeft(std::string text, int n);          // first n; the whole text when n >= length
std::string stringMid(std::string text, int pos, int n);  // "" when pos < 0 or pos >= length
std::string keepPrintable(std::string text);              // drops every byte outside 0x20-0x7E
std::string removeAllSpaces(std::string text);            // drops every blank (0x20) only
std::string withoutBlanks(const std::string& text);       // drops every blank and tab
std::string upperAscii(std::string text);                 // a-z to A-Z, other bytes unchanged
std::string replaceAll(std::string text, std::string from, std::string to);
// Fills parts with the non-empty pieces between any of the delimiter characters.
void tokenize(std::string text, std::string delimiters, std::vector<std::string>& parts);
// A step's argument at a position; empty when the step gave fewer.
std::string argumentAt(const std::vector<std::string>& args, size_t index);

// ---- Numbers (C locale) ----
std::string doubleToString(double x);                     // "%.6f" without trailing zeros (and '.')
std::string doubleToFixedString(double x, int decimals);  // "%.<decimals>f" for 0-9, else "%.0f"
// The leading decimal number of the text (platform::parseDoubleC: 0 when none, so "0x10", "NAN" and
// "INF" read 0) times the factor of the unit code: 1 -> 0.01, 3 -> 1e3, 4 -> 1e6, 5 -> 1e9,
// 8 -> 1e-6, 9 -> 1e-3, any other code -> 1.
double stringToDouble(std::string text, int unitCode);
// The number an instrument answer starts with (blanks before it skipped); NaN when it starts with
// none (no answer, an error text). Every measured value that is judged against limits is read with
// it, so an unreadable measurement fails instead of reading as 0.
double numberOrNaN(const std::string& answer);
// Whether a number read from a step's word or a settings file lies from low to high (bounds
// included). A word whose magnitude is beyond a double's range ("1e999") reads as an infinity, and
// a value computed from words can be one too (or NaN): such a value lies in no range.
inline bool finiteInRange(double x, double low, double high) { return std::isfinite(x) && x >= low && x <= high; }
int roundToInt(double x);  // truncation, +1 when the fraction is above 0.5
// The checked conversion of a number to an integer (platform/text/wholenumber.h).
using platform::wholeNumber;
// The checked whole part of the number a text starts with (stringToDouble, unit code 0).
std::optional<int> wholeNumberOf(const std::string& text);
// The checked whole part of an instrument's answer to a query (a status register); a std::runtime_error
// thrown by pointer, naming the query and the answer, when it has none. The routines' wrappers log it
// and end the step with their module error.
int wholeAnswer(const std::string& answer, const std::string& query);
double absValue(double x);
double randomUnit();            // the Windows-range generator / 32767
std::string currentTimeText();  // local time of day, "HH:MM:SS"

// ---- Settings lines (key=value1,value2,...) ----
std::string settingKey(std::string line);
std::string settingValue(std::string line);
// At most maxValues values (15 unless a model keeps fewer).
void splitSettingValues(std::string line, std::vector<std::string>& values, size_t maxValues = 15);
// One data-file line descrambled with the key (the same call scrambles).
std::string descrambleLine(std::string line, std::string key);
// The key of the protected data files is the main program's dataFileKey() (scrambler.h).

// ---- Folders and files ----
std::string getModuleDirectory();               // the program folder, with a final separator
std::string getInitFilePath(std::string name);  // getModuleDirectory() + "Data\Init\" + name
void setCurrentDir(std::string path);
void stripTrailingSeparators(std::string& path);
bool fileExists(const std::string& folder, const std::string& name);  // name may hold * and ?
// The box text of section/key from SpecialUserEntries.ini (default when missing), every piece
// between '*' characters ended by a line break.
std::string getSpecialUserEntry(std::string section, std::string key, std::string defaultText);
