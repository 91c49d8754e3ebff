#pragma once
#include <string>
#include <vector>

// Writes a failed phone's failure into its bar-code label file: the template beside the result
// file, named like it with "_BC.txt" in place of ".txt", whose fields stand between "^FD" and "^FS".
namespace barmaker {

struct Codes {
  std::string code1, code2, code3;
};

// Splits at separator; element 0 is piece 1. Each piece loses a leading CR or LF (the rest of a CR LF
// separator), and its last character when it holds a CR or LF after its first.
std::vector<std::string> splitString(const std::string& text, const std::string& separator);

std::string trimCode(const std::string& text);

Codes classifyFailure(const std::string& line);

// The whole job on the command line's result file name. True when the label file was rewritten;
// false (nothing touched) when a condition is not met or the file cannot be written.
bool writeLabel(std::string resultName);

}  // namespace barmaker
