#pragma once
#include <string>

// Protected text files (interpreter programs, ".RBE" step scripts): a plain header line
// "PROTECTED VOSKA FILE" followed by lines whose printable ASCII characters are mirrored with a
// rolling offset. The transform is its own inverse; the reader and every writer use the parameters
// below, so a file written by one is read back by the other.

// The header line of a protected file (without its line end).
extern const char* const kProtectedFileHeader;

// Parameters of the line transform.
constexpr int kProtectedInitialStep = 4;
constexpr int kProtectedMaximumStep = 17;
constexpr int kProtectedMirror = 160;
constexpr int kProtectedOffsetLimit = 64;
constexpr int kProtectedOffsetReduction = 63;

// Transforms one NUL-terminated line in place and advances the state for the next line.
// State 0: plain file, nothing changes. State 1: first protected line (taken as the initial step).
// Otherwise the state is the line step of this line. Bytes below 32 and above 127 pass unchanged
// and do not move the offset. Scrambling and unscrambling are the same call.
void descrambleProtectedLine(char* line, signed char& state);

// The same for one line held in a string.
void descrambleProtectedLine(std::string& line, signed char& state);

// Scrambles (or unscrambles) a whole NUL-terminated text in place: the steps start at the initial
// step and advance at every line feed, exactly as reading the text line by line does.
void ScrambleProtectedScript(char* buffer);

// The text of a protected file for the given plain lines joined by '\n' (header included).
std::string makeProtectedFileText(const std::string& plainText);
