#pragma once
#include <string>
#include <vector>

// The texts of the phone databases in Data\CPL_DB: the TAC lists (TAC6USER.DAT) and the model
// databases, whose records open with "[model]", sit in "{group}" blocks in the grouped user files
// and hold coupler blocks opened by "(tag)" lines. Names, keys and tags compare in capitals.

// The user databases (MPUSER.DAT, MPCUSER.DAT, MPTUSER.DAT, in any case and with any blanks) are
// plain text; every other model database is stored through the data-file line scrambler.
bool isUserDatabase(const std::string& fileName);
// The coupler tag (without parentheses) of the station's coupler text ("C716XY" for "C716 Antenna
// Coupler (XY Shuttle)"); empty when the text names no known coupler.
std::string phoneDbCouplerTag(const std::string& couplerType);
// The text in capitals (ASCII) without its blanks, the form in which names and tags are compared.
std::string phoneDbCompact(const std::string& text);

// The names of the records of a database text in file order (blanks around them dropped), the
// REMARKS record left out.
std::vector<std::string> RecordNames(const std::string& text);
// The group block that opens with the text opening ("{GROUP}" or its start): from there up to the
// next "{" or the end; empty when there is none.
std::string GroupBlock(const std::string& text, const std::string& opening);

// How a writer found a user file.
enum class UserFileState { Read, Missing, Unreadable };
// Reads a user file for a rewrite: each line without the blanks around its first "=" and its
// first ",", "\r" removed, all in capitals. A missing file counts as empty; a file that exists but
// cannot be read must not be rewritten.
UserFileState ReadUserFileForRewrite(const std::string& path, std::string& text);

// Where a record lies in a text: "[" at begin, key lines from keys up to end (the next "[" or the
// end of the range).
struct RecordSpan {
  size_t begin = 0, keys = 0, end = 0;
};
// Finds the record named name (compared in capitals) between from and to (npos: the end) of text.
// Every "[" and "]" passed loses the blanks beside it in text, as the writers store it.
bool FindRecord(std::string& text, const std::string& name, RecordSpan& span, size_t from = 0,
                size_t to = std::string::npos);

// The TAC list with the entry "tac,model": the line that starts with the TAC is replaced in place;
// otherwise the entry goes directly before the first line that starts with "-6," (first line
// without one).
std::string InsertTacEntry(const std::string& text, const std::string& tac, const std::string& model);
