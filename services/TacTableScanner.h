#pragma once
#include <log4cxx/logger.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>

// The number at the front of a TAC field (a table line's first field, an IMEI's first six or eight
// characters), the fraction cut toward zero. None for a field that is no number, or no finite
// number below 1e18: such a field equals no TAC, not even TAC 0.
std::optional<long long> readTac(const std::string& field);

// The directives of a TAC table: a line whose first field reads as one of these negative numbers.
enum class TacDirective {
  None = 0,       // a TAC entry (or a line without a number)
  Continue = -1,  // go on at the start of the table named
  UserList = -2,  // search the user-assigned list named, with the 8-digit TAC
  Comment = -3,   // -3 and -5
  Label = -4,     // the label of the database declared last
  Compare6 = -6,  // compare 6-digit TACs from here on
  Database = -7,  // the entries below belong to the database named
  Compare8 = -8,  // compare 8-digit TACs from here on
  Action = -9,    // an action word (TacAction)
};

// The action words of a "-9" line.
enum class TacAction {
  None,
  Assign,             // "ANT": the operator assigns the phone to a model
  Standard,           // "STD": the model "Unknown"
  SwitchToDelivered,  // "SUWN": go on in the delivered table
  SkipNext,           // "SUWS": skip the next line
};

// The label a TAC table gives a database it declares, by the database's file name ("Various" for a
// name it does not know).
std::string tacDatabaseLabel(const std::string& fileName);

// One line of a TAC table, as the phone look-up and the model search read it.
struct TacLine {
  std::string text;  // the line as read, its line end dropped
  // The first comma-separated field read as a decimal number, the fraction cut toward zero.
  // hasNumber is false for a field that is no number, or no finite number below 1e18 (such a
  // field can equal no TAC); number is then 0.
  long long number = 0;
  bool hasNumber = false;

  // The text after the first '=' or, without one, after the first comma; empty without either.
  // Control lines (a negative number) lose their blanks first; TAC lines keep them in the models.
  std::string value() const;
  // The whole line upper-cased from the character after the first comma (empty without a comma).
  std::string model() const;
  // The directive of the line; None for a TAC entry and for a negative number that is no directive.
  TacDirective directive() const;
  // The action word of a "-9" line; None for any other line or word.
  TacAction action() const;
};

// Reads TAC tables line by line: the start table and the tables its control lines continue in.
// Lines are at most 1023 characters; a longer line ends the scan like the end of the table. Each
// table is read at most once per scan: a continuation into a table the scan has read already (a
// "-1" line naming its own or an earlier table, a "-9,SUWN" line inside the table it switches to)
// ends the scan, with one ERROR record naming the file.
class TacTableScanner {
 public:
  static constexpr size_t kMaxLineLength = 1023;

  // path as the system writes it; a table that cannot be opened gives no lines.
  TacTableScanner(log4cxx::LoggerPtr logger, const std::string& path);

  bool isOpen() const { return open_; }
  // The next line; false once the scan has ended.
  bool next(TacLine& line);
  // Reads and drops the next line, whatever its length.
  void skipLine();
  // Goes on with the first line of another table (path as the system writes it); the current one is
  // closed. False when the table was read already in this scan, which ends the scan.
  bool continueWith(const std::string& path);
  // True when the scan ended at a table read twice.
  bool cycled() const { return cycled_; }

 private:
  void open(const std::string& path);

  log4cxx::LoggerPtr logger_;
  std::istringstream in_;
  bool open_ = false;
  std::set<std::string> visited_;
  bool ended_ = false;
  bool cycled_ = false;
};
