#pragma once
// The HTML trace of one report object: a file in UserReports named by the moment of creation,
// head lines on creation, one CR LF line per write, the closing line on destruction. Texts are
// written unchanged (callers pass mark-up).
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pdreport.h"

namespace pdreport {

// The local time the report objects name their files by; tests may replace it (an empty function
// restores the system clock).
std::tm reportClock();
void setReportClock(std::function<std::tm()> clock);

// "18-Dec-2026 09.05.07": day, English month abbreviation, year, then hour, minute and second.
std::string fileStamp(const std::tm& t);

// The UserReports folder beside the program folder (not created here).
std::filesystem::path userReportsFolder();

class ClsTrace {
 public:
  // Creates UserReports when missing and opens a new trace file; fails (Failure) when either
  // cannot be done. A file of the same name from another object gets " (2)", " (3)" ... instead.
  ClsTrace();
  ~ClsTrace();
  ClsTrace(const ClsTrace&) = delete;
  ClsTrace& operator=(const ClsTrace&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Lines are buffered; flush() puts them on disk (the report objects do so at the end of every
  // call, so the file is complete between calls).
  void Output(const std::string& text);
  void flush();
  void DebugOutput(const std::string&) {}
  void OutputLine(const std::string& text) { Output(text + "<BR>"); }
  void DebugOutputLine(const std::string&) {}
  void OutputValue(const std::string& title, const std::string& value);
  void OutputH2(const std::string& text) { Output("<H2>" + text + "</H2>"); }
  void StartTable(const std::vector<Variant>& headings);
  void EndTable() { Output("</TABLE>"); }
  void AddTableRow(const std::vector<Variant>& cells);

 private:
  std::filesystem::path file_;
  std::FILE* out_ = nullptr;
};

}  // namespace pdreport
