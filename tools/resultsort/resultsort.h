#pragma once
#include <string>
#include <vector>

// Sorts a result file in place: blanks after semicolons go, records "A00<d>;" (d 1..9) come first
// grouped by d, other "A00" records follow in file order, then every other record in file order.
namespace resultsort {

// The records of a text read by the free-format rule: per line, leading blanks skipped, a record
// ends at a comma or the line's end, a record in double quotes loses them.
std::vector<std::string> readRecords(const std::string& text);

// The record without the blanks after its semicolons ("a;  b; c" -> "a;b;c"); other blanks and tabs
// stay.
std::string withoutBlanksAfterSemicolons(const std::string& record);

// The sorted file text, each record followed by CR LF.
std::string sortRecords(const std::vector<std::string>& records);

// The whole job on the command line's file name (a leading ".\" removed). False when the name is
// empty, the file is missing or cannot be read, or the new text cannot be written; the file is
// then left as it was.
bool sortResultFile(std::string name);

}  // namespace resultsort
