/*
 * Writes an HTML log through one C stream and supplies the clock, time stamp and folder that name
 * the report files. The constructor finds a free file name, opens the file and writes the head;
 * later text is appended through Output, which turns a failed write into a Failure, and flush
 * brings the buffered lines to disk. StartTable, AddTableRow and EndTable must be called in that
 * order, as nothing checks the nesting. The destructor adds the closing tags.
 */
#include "report/trace.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/inplacefile.h"
#include "report/support.h"

namespace pdreport {

namespace {

// Names are spelled out here so that stamps and dates stay English whatever locale the process
// uses.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::mutex clockMutex;
// The static is created on first use. Callers must hold clockMutex, because the returned reference
// is shared by all threads.
std::function<std::tm()>& clockOverride() {
  static std::function<std::tm()> clock;
  return clock;
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

std::tm reportClock() {
  {
    std::lock_guard<std::mutex> lock(clockMutex);
    // The replacement clock runs while the lock is held, so it must not call reportClock or
    // setReportClock itself.
    if (clockOverride()) return clockOverride()();
  }
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  // localtime_r fills the caller's own structure, so threads do not share a result buffer as they
  // would with localtime.
  localtime_r(&now, &t);
  return t;
}

void setReportClock(std::function<std::tm()> clock) {
  std::lock_guard<std::mutex> lock(clockMutex);
  clockOverride() = std::move(clock);
}

std::string fileStamp(const std::tm& t) {
  // tm_mon counts from 0 and tm_year from 1900, so 11 gives "Dec" and 126 gives 2026. The time
  // uses dots because a colon is not allowed in Windows file names.
  return two(t.tm_mday) + "-" + kMonths[t.tm_mon % 12] + "-" + std::to_string(t.tm_year + 1900) + " " + two(t.tm_hour) +
         "." + two(t.tm_min) + "." + two(t.tm_sec);
}

std::filesystem::path userReportsFolder() {
  return platform::resolvePath(platform::programFolderText() + "..\\UserReports\\");
}

ClsTrace::ClsTrace() {
  const std::filesystem::path folder = userReportsFolder();
  std::error_code ec;
  // The folder is tested again when creation fails, since another object may have made it in
  // between; that case counts as success.
  if (!std::filesystem::is_directory(folder, ec)) {
    // Only the last level is created: the program folder's parent is expected to exist.
    if (!std::filesystem::create_directory(folder, ec) && !std::filesystem::is_directory(folder))
      fail("", "Path not found: " + folder.string());
  }
  const std::tm created = reportClock();
  const std::string base = "Trace " + fileStamp(created);
  file_ = folder / (base + ".html");
  // If the existence test itself fails it returns false, which ends the search and leaves the
  // error to the opening below.
  for (int n = 2; std::filesystem::exists(file_, ec); ++n)
    file_ = folder / (base + " (" + std::to_string(n) + ").html");
  out_ = platform::openCFileForWriting(file_.string());
  if (out_ == nullptr) fail("", "Unable to create the trace file " + file_.string() + " (" + platform::lastWriteError() + ")");
  Output("<HTML><TITLE>pdreport Debug Output</TITLE>");
  Output("<STYLE>");
  Output("body {font-family: tahoma; font-size: 10pt}");
  Output("h1 {font-family:tahoma; font-size: 16pt; color:#4444ff}");
  Output("h2 {font-family:tahoma; font-size: 12pt; font-weight:bold; color:#000066}");
  Output("td {font-size: 10pt; background-color:#eeeeff}");
  Output("</STYLE>");
  Output("<BODY>");
  Output("<H1>pdreport Debug Trace</h1>");
  const std::tm date = reportClock();
  const std::string longDate = std::string(kDayNames[date.tm_wday % 7]) + ", " + two(date.tm_mday) + " " +
                               kMonthNames[date.tm_mon % 12] + " " + std::to_string(date.tm_year + 1900);
  const std::tm time = reportClock();
  const std::string longTime = two(time.tm_hour) + ":" + two(time.tm_min) + ":" + two(time.tm_sec);
  Output("Generated on " + longDate + " at " + longTime + "<BR><BR>");
  // Puts the head on disk at once, so the file is readable before the first operation writes to
  // it.
  flush();
}

ClsTrace::~ClsTrace() {
  if (out_ == nullptr) return;
  // Written directly and not through Output, because Output can throw and an exception leaving a
  // destructor ends the program.
  std::fputs("</BODY></HTML>\r\n", out_);
  std::fclose(out_);
}

void ClsTrace::Output(const std::string& text) {
  // The length is passed explicitly, so a zero byte inside the text does not cut the line short.
  // As the stream is buffered, a full disk may only show up at a later write or at flush.
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fputs("\r\n", out_) == EOF)
    fail("", "Unable to write the trace file " + file_.string());
}

void ClsTrace::flush() {
  if (std::fflush(out_) != 0) fail("", "Unable to write the trace file " + file_.string());
}

void ClsTrace::OutputValue(const std::string& title, const std::string& value) {
  Output(title + ": <font color=#aa0000><b>" + value + "</b></font><br>");
}

void ClsTrace::StartTable(const std::vector<Variant>& headings) {
  Output("<TABLE><TR>");
  for (const Variant& h : headings) Output("<TD width=100><B><font color=#990000>" + toText(h) + "</font><B></TD>");
  Output("</TR>");
}

// The number of cells is not compared with the headings. A cell that cannot be converted to text
// fails after the row has been opened, and the cells before it stay in the file.
void ClsTrace::AddTableRow(const std::vector<Variant>& cells) {
  Output("<TR>");
  for (const Variant& c : cells) Output("<TD>" + toText(c) + "</TD>");
  Output("</TR>");
}

}  // namespace pdreport
