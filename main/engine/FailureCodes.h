#pragma once
#include <string>
#include <vector>

// The failure reasons of FailureCodes.ini (Data\Init): one reason a line, the code as failure-code
// lists write it ("9-0"), ";" and the description (the rest of the line, ";" included). Lines
// without ";" are ignored, blanks around a line too.
class FailureCodes {
 public:
  // One row of the "Failure Reasons" list: group, "-", number, description.
  struct Row {
    std::string group, dash, number, description;
  };

  // Reads the file; false when it cannot be read.
  bool Load(const std::string& path);
  // Loads Data\Init\FailureCodes.ini.
  bool LoadDefault();
  // The description of the first line whose text before its first ";" is the code (exact, letter
  // case included); empty when none.
  std::string LookupDescription(const std::string& code) const;
  // The rows of a failure-code list: every code that a ";" ends (blanks around ";" dropped), in
  // list order; codes without "-" give none. The text after the last ";" is not shown.
  std::vector<Row> Rows(const std::string& codeList) const;

 private:
  std::vector<std::string> lines_;
};
