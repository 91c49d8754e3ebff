#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "RunDisplayModel.h"
#include "platform/clock/systemtime.h"

// The report summary without its window: one row per finished run (date, test script, serial
// number, phone manufacturer, phone model, group, subgroup, result, failure codes, comment, result
// file path), the summary files it is appended to (a dated or a fixed file, comma-separated or a
// bar table, with a copy per manufacturer), their reader, and the two exports of "Save as...".
// The Report Summary tab keeps the rows in its list and calls these; the Configuration tab uses the
// storage texts and reloads the tab when they change.

using ReportRow = std::array<std::string, 11>;

namespace reportcolumn {
constexpr int kDate = 0, kScript = 1, kSerial = 2, kMaker = 3, kModel = 4, kGroup = 5, kSubgroup = 6, kResult = 7,
              kFailureCodes = 8, kComment = 9, kPath = 10;
}

// Where and how the summary is stored: the folder (with or without a trailing "\") and the
// storage code 1 to 7 (0 until the configuration has been read).
struct ReportSummarySettings {
  std::string folder;
  int mode = 0;
};

namespace reportsummary {

constexpr int kMaxRows = 200;
constexpr const char* kCantSaveText = "Can't save report summary file!";

// The failure codes a summary row carries from a list as the print program's SETFAILURECODES
// passes it (';' between the codes): the list without its last field.
std::string RowFailureCodes(const std::string& list);
// The storage code of a "Report Summary Storage" text; any other text keeps previous.
int StorageCode(const std::string& text, int previous);
// The configuration text of a storage code (its first spelling); empty for a code outside 1-7.
std::string StorageText(int code);
// Every storage text in code order, both spellings where a code has two.
const std::vector<std::string>& StorageTexts();

// "Report Summary Path" (a leading ".\" meaning the program folder) and "Report Summary Storage" of
// the station's configuration. The one place that reads them.
ReportSummarySettings ReadSettings();

// The summary file's name for the mode: the date "YYYY-MM-DD" or "report summary" with ".csv" or
// ".txt"; empty for mode 5 and for codes outside 1-7.
std::string FileName(int mode, const SYSTEMTIME& now);
// The folder, "\" and the file name.
std::string FilePath(const ReportSummarySettings& settings, const SYSTEMTIME& now);
// Modes 2 and 3 write the bar table; the others comma-separated text.
bool BarTableMode(int mode);

// The Date column: "%m/%d/%y %H:%M:%S".
std::string DateText(const SYSTEMTIME& now);
// The title of a printed summary: "Test Report  " and the date as "%d %B %Y" (English months).
std::string PrintTitle(const SYSTEMTIME& now);

// The run's verdict from the Running tab's rows: "PASS" unless a verdict is neither "PASS" nor
// empty; none for a run without rows (it leaves no report row).
std::optional<std::string> RunVerdict(const std::vector<RunDisplayModel::Row>& rows);

// What a finished run gives the report row.
struct RunFacts {
  std::string serialNumber, group, subgroup, resultFilePath, failureCodes, phoneText, script;
  // The row's comment when it is written (the technician edits it later).
  std::string comment;
};
// The row of a finished run with its verdict and the run's comment; the phone text's first word is the
// manufacturer, its second the model.
ReportRow MakeRow(const RunFacts& run, const std::string& verdict, const SYSTEMTIME& now);

// The per-manufacturer folder name: the phone type's first word, else the group, with "\" and "/"
// as blanks; none when that leaves "", "." or "..", so no copy lands outside the summary folder.
std::optional<std::string> MakerFolder(const std::string& phoneType, const std::string& group);

// Column widths of the bar tables: 5, 11, 14, 19, 14, 19, 11, 7, 14, 8, each raised to a cell's
// length + 1.
std::array<int, 10> TextColumnWidths(const std::vector<ReportRow>& rows);

// Lines without their line end.
std::string CsvHeader();       // the summary file's
std::string MakerCsvHeader();  // the manufacturer copy's and the export's
std::string CsvLine(const ReportRow& row);
// The header and the rule line of a bar table (the export's labels with exportLabels).
std::string BarHeaderLine(const std::array<int, 10>& widths, bool exportLabels);
std::string BarRuleLine(const std::array<int, 10>& widths);
// A summary file's bar row: the eleven values right-aligned in fixed widths.
std::string BarLine(const ReportRow& row);

// Appends the row to the summary file (and the manufacturer copy for modes 6 and 7); listRows are
// the rows the list holds with this one, for the bar table's header widths. False when the file
// cannot be created or appended to (the window shows kCantSaveText); logged at ERROR with the
// reason. A row that cannot be written whole (a full disk) is taken back: the file keeps the
// length it had before, and a file the row would have started is not left behind.
bool StoreRow(const ReportSummarySettings& settings, const ReportRow& row, const std::vector<ReportRow>& listRows,
              const std::string& phoneType, const SYSTEMTIME& now);

// The last kMaxRows rows of the current summary file (none for mode 5 or an unreadable file).
std::vector<ReportRow> LoadRows(const ReportSummarySettings& settings, const SYSTEMTIME& now);
// The rows of a summary file's text (lines ended by "\n") in the file's form.
std::vector<ReportRow> ParseRows(std::string text, bool barTable);

// "Save as...": the comma-separated export (".csv" in the lower-cased name) or the text export
// (".txt"); none for any other name.
std::optional<std::string> ExportText(const std::string& fileName, const std::vector<ReportRow>& rows);

// The local time the summary uses; tests pin it.
using ClockFunction = SYSTEMTIME (*)();
void setClock(ClockFunction clock);
SYSTEMTIME now();

}  // namespace reportsummary
