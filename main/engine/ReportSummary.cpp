#include "ReportSummary.h"

#include <fcntl.h>
#include <log4cxx/logger.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "BlankTrim.h"
#include "ConfigIniDocument.h"
#include "ConfigLookup.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/inplacefile.h"
#include "platform/text/numtext.h"
#include "settingsfiles.h"
#include "stringhelpers.h"

namespace fs = std::filesystem;

namespace reportsummary {
namespace {

log4cxx::LoggerPtr logger() {
  static log4cxx::LoggerPtr menue = log4cxx::Logger::getLogger("Menue");
  return menue;
}

ClockFunction g_clock = nullptr;

constexpr std::array<int, 10> kStartWidths = {5, 11, 14, 19, 14, 19, 11, 7, 14, 8};
constexpr std::array<const char*, 10> kFileLabels = {
    "Date ",  "TestScript ", "Serial Number ", "Phone Manufact. ", "Phone Model ",
    "Group ", "Subgroup ",   "Result ",        "Failure Codes ",   "Comment "};
constexpr std::array<const char*, 10> kExportLabels = {
    "Date ",  "TestScript ", "Serial Number ", "Phone Manufacturer ", "Phone Model ",
    "Group ", "Subgroup ",   "Result ",        "Failure Codes ",      "Comment "};

std::string joinPath(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

std::string padRight(const std::string& text, int width) {
  std::string out = text;
  if (static_cast<int>(out.size()) < width) out.append(width - out.size(), ' ');
  return out;
}

bool isBlankOrDots(const std::string& name) {
  const std::string trimmed = TrimBlanks(name);
  return trimmed.empty() || trimmed == "." || trimmed == "..";
}

// Appends a line in one write: a kill leaves it whole or absent, and a row an earlier kill left
// without its line end is ended before it. A full disk may take part of the write and refuse the
// rest: that part is taken back, so the file keeps the length it had (a file this append created
// is removed again) and no broken row stays to be read or joined by the next one. False (errno and
// lastWriteError kept) when the line cannot be appended whole.
bool appendWholeOrNothing(const std::string& real, const std::string& line) {
  struct stat before {};
  const bool existed = ::stat(real.c_str(), &before) == 0;
  if (platform::appendLineWhole(real, line)) return true;
  const int saved = errno;
  const std::string why = platform::lastWriteError();
  platform::InPlaceWrite append;
  append.append = true;
  if (!existed) {
    ::unlink(real.c_str());
  } else if (const int fd = platform::openFileForWriting(real, append); fd >= 0) {
    struct stat after {};
    if (::fstat(fd, &after) == 0 && after.st_dev == before.st_dev && after.st_ino == before.st_ino &&
        after.st_size > before.st_size && ::ftruncate(fd, before.st_size) != 0)
      LOG4CXX_ERROR(logger(), "Can't take the broken row back out of " << real << ": " << std::strerror(errno));
    ::close(fd);
  }
  platform::setLastWriteError(why);
  errno = saved;
  return false;
}

// Creates a missing file with its header lines; an existing one is left as it is. False when it
// cannot be created.
bool createWithHeader(const std::string& path, const std::vector<std::string>& header) {
  std::string real = platform::resolvePath(path);
  std::error_code ec;
  if (fs::exists(real, ec)) return true;
  std::string text;
  for (const std::string& line : header) text += (text.empty() ? "" : "\r\n") + line;
  return appendWholeOrNothing(real, text);
}

bool appendLine(const std::string& path, const std::string& line) {
  std::string real = platform::resolvePath(path);
  std::error_code ec;
  if (fs::is_directory(real, ec)) {
    platform::setLastWriteError("cannot append to " + real + ": it is a folder");
    return false;
  }
  return appendWholeOrNothing(real, line);
}

void storeMakerCopy(const ReportSummarySettings& settings, const ReportRow& row, const std::string& phoneType,
                    const SYSTEMTIME& now) {
  std::optional<std::string> maker = MakerFolder(phoneType, row[reportcolumn::kGroup]);
  if (!maker) {
    LOG4CXX_ERROR(logger(), "No manufacturer copy of the report summary: the group \"" << row[reportcolumn::kGroup]
                                                                                       << "\" names no folder");
    return;
  }
  std::string folder = joinPath(settings.folder, *maker);
  CreateFolderPath(folder);
  std::string name = settings.mode == 6 ? platform::formatC("%d-%02d-%02d.csv", now.wYear, now.wMonth, now.wDay)
                                        : std::string("report summary.csv");
  std::string path = joinPath(folder, name);
  if (!createWithHeader(path, {MakerCsvHeader()}) || !appendLine(path, CsvLine(row)))
    LOG4CXX_ERROR(logger(), "Can't save the manufacturer copy of the report summary: "
                                << path << " (" << platform::lastWriteError() << ")");
}

}  // namespace

std::string RowFailureCodes(const std::string& list) {
  const size_t last = list.rfind(';');
  return last == std::string::npos ? list : list.substr(0, last);
}

int StorageCode(const std::string& text, int previous) {
  const int code = StorageCodeFromText(text);
  return code != 0 ? code : previous;
}

std::string StorageText(int code) { return StorageTextFromCode(code); }

const std::vector<std::string>& StorageTexts() {
  static const std::vector<std::string> texts = StorageTextsInCodeOrder();
  return texts;
}

ReportSummarySettings ReadSettings() {
  ReportSummarySettings settings;
  std::vector<std::string> sections;
  if (!LoadConfigIni(sections)) return settings;
  ConfigTable table;
  table.refreshed(sections);
  settings.folder = table.lookup("Report Summary Path", false);
  if (settings.folder.rfind(".\\", 0) == 0) {
    std::string program;
    GetAppDirectory(program);
    settings.folder = program + settings.folder.substr(2);
  }
  settings.mode = StorageCode(table.lookup("Report Summary Storage", false), 0);
  return settings;
}

std::string FileName(int mode, const SYSTEMTIME& now) {
  std::string date = platform::formatC("%d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
  switch (mode) {
    case 1:
    case 6:
      return date + ".csv";
    case 2:
      return date + ".txt";
    case 3:
      return "report summary.txt";
    case 4:
    case 7:
      return "report summary.csv";
    default:
      return std::string();
  }
}

std::string FilePath(const ReportSummarySettings& settings, const SYSTEMTIME& now) {
  return joinPath(settings.folder, FileName(settings.mode, now));
}

bool BarTableMode(int mode) { return mode == 2 || mode == 3; }

std::string DateText(const SYSTEMTIME& now) {
  return platform::formatC("%02d/%02d/%02d %02d:%02d:%02d", now.wMonth, now.wDay, now.wYear % 100, now.wHour,
                           now.wMinute, now.wSecond);
}

std::string PrintTitle(const SYSTEMTIME& now) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  const char* month = now.wMonth >= 1 && now.wMonth <= 12 ? kMonths[now.wMonth - 1] : "";
  return platform::formatC("Test Report  %02d %s %d", now.wDay, month, now.wYear);
}

std::optional<std::string> RunVerdict(const std::vector<RunDisplayModel::Row>& rows) {
  if (rows.empty()) return std::nullopt;
  for (const RunDisplayModel::Row& row : rows)
    if (!row[5].empty() && row[5] != "PASS") return std::string("FAIL");
  return std::string("PASS");
}

ReportRow MakeRow(const RunFacts& run, const std::string& verdict, const SYSTEMTIME& now) {
  std::vector<std::string> words;
  Tokenize(run.phoneText, " ", words);
  ReportRow row;
  row[reportcolumn::kDate] = DateText(now);
  row[reportcolumn::kScript] = run.script;
  row[reportcolumn::kSerial] = run.serialNumber;
  row[reportcolumn::kMaker] = words.empty() ? std::string() : words[0];
  row[reportcolumn::kModel] = words.size() < 2 ? std::string() : words[1];
  row[reportcolumn::kGroup] = run.group;
  row[reportcolumn::kSubgroup] = run.subgroup;
  row[reportcolumn::kResult] = verdict;
  row[reportcolumn::kFailureCodes] = run.failureCodes;
  row[reportcolumn::kComment] = run.comment;
  row[reportcolumn::kPath] = run.resultFilePath;
  return row;
}

std::optional<std::string> MakerFolder(const std::string& phoneType, const std::string& group) {
  auto blanked = [](std::string name) {
    std::replace(name.begin(), name.end(), '\\', ' ');
    std::replace(name.begin(), name.end(), '/', ' ');
    return name;
  };
  std::vector<std::string> words;
  Tokenize(phoneType, " ", words);
  if (!words.empty()) {
    std::string word = blanked(words[0]);
    if (!isBlankOrDots(word)) return word;
  }
  std::string fromGroup = blanked(group);
  if (isBlankOrDots(fromGroup)) return std::nullopt;
  return fromGroup;
}

std::array<int, 10> TextColumnWidths(const std::vector<ReportRow>& rows) {
  std::array<int, 10> widths = kStartWidths;
  for (const ReportRow& row : rows)
    for (size_t c = 0; c < widths.size(); ++c) widths[c] = std::max(widths[c], static_cast<int>(row[c].size()) + 1);
  return widths;
}

std::string CsvHeader() {
  return "Date, TestScript, Serial Number,Phone Manufacturer, Phone Model, Group, Subgroup, Result, Failure Codes, "
         "Comment";
}

std::string MakerCsvHeader() {
  return "Date, TestScript, Serial Number, Phone Manufacturer, Phone Model,Group, Subgroup, Result, Failure Codes, "
         "Comment";
}

std::string CsvLine(const ReportRow& row) {
  std::string line;
  for (size_t c = 0; c < row.size(); ++c) line += (c ? "," : "") + row[c];
  return line;
}

std::string BarHeaderLine(const std::array<int, 10>& widths, bool exportLabels) {
  const auto& labels = exportLabels ? kExportLabels : kFileLabels;
  std::string line;
  for (size_t c = 0; c < widths.size(); ++c) line += "|" + padRight(labels[c], widths[c]);
  return line + "|";
}

std::string BarRuleLine(const std::array<int, 10>& widths) {
  std::string line;
  for (int width : widths) line += "|" + std::string(width, '=');
  return line + "|";
}

std::string BarLine(const ReportRow& r) {
  return platform::formatC("|%18s|%11s|%16s|%16s|%16s|%19s|%19s|%7s|%14s|%8s|%8s|", r[0].c_str(), r[1].c_str(),
                           r[2].c_str(), r[3].c_str(), r[4].c_str(), r[5].c_str(), r[6].c_str(), r[7].c_str(),
                           r[8].c_str(), r[9].c_str(), r[10].c_str());
}

bool StoreRow(const ReportSummarySettings& settings, const ReportRow& row, const std::vector<ReportRow>& listRows,
              const std::string& phoneType, const SYSTEMTIME& now) {
  if (settings.mode == 5) return true;
  std::string path = FilePath(settings, now);
  bool bar = BarTableMode(settings.mode);
  std::vector<std::string> header;
  if (bar) {
    std::array<int, 10> widths = TextColumnWidths(listRows);
    header = {BarHeaderLine(widths, false), BarRuleLine(widths)};
  } else {
    header = {CsvHeader()};
  }
  if (FileName(settings.mode, now).empty())
    platform::setLastWriteError("the storage code " + std::to_string(settings.mode) + " names no file");
  if (FileName(settings.mode, now).empty() || !createWithHeader(path, header)) {
    LOG4CXX_ERROR(logger(),
                  "Can't create the report summary file: " << path << " (" << platform::lastWriteError() << ")");
    return false;
  }
  if (!appendLine(path, bar ? BarLine(row) : CsvLine(row))) {
    LOG4CXX_ERROR(logger(), "Can't append to the report summary file: " << path << " (" << platform::lastWriteError()
                                                                        << "); the file is kept as it was");
    return false;
  }
  if (settings.mode == 6 || settings.mode == 7) storeMakerCopy(settings, row, phoneType, now);
  return true;
}

std::vector<ReportRow> ParseRows(std::string text, bool barTable) {
  auto removeToLineEnd = [&text](const std::string& marker) {
    size_t start = text.find(marker);
    if (start == std::string::npos) return;
    size_t end = text.find('\n', start);
    text.erase(start, end == std::string::npos ? std::string::npos : end - start);
  };
  removeToLineEnd("Date");
  if (barTable) {
    removeToLineEnd("|");
    removeToLineEnd("|");
  }
  std::vector<ReportRow> rows;
  size_t pos = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; pos = nl + 1, nl = text.find('\n', pos)) {
    const std::string line = TrimBlanks(text.substr(pos, nl - pos));
    if (line.empty()) continue;
    std::vector<std::string> values;
    int count = 0;
    SplitStringKeepEmpty(line, values, barTable ? '|' : ',', count);
    if (barTable) {
      if (!values.empty() && line.front() == '|') values.erase(values.begin());
      if (!values.empty() && line.back() == '|') values.pop_back();
    }
    static constexpr int kEightColumns[] = {0, 1, 2, 5, 6, 7, 8, 9, 10};
    ReportRow row;
    size_t n = values.size();
    if (n == 8 || n == 9) {
      for (size_t i = 0; i < n; ++i) row[kEightColumns[i]] = values[i];
    } else if (n == 10 || n == 11) {
      for (size_t i = 0; i < n; ++i) row[i] = values[i];
    } else {
      continue;
    }
    if (rows.size() == static_cast<size_t>(kMaxRows)) rows.erase(rows.begin());
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ReportRow> LoadRows(const ReportSummarySettings& settings, const SYSTEMTIME& now) {
  if (settings.mode == 5) return {};
  std::string name = FileName(settings.mode, now);
  std::string text;
  if (name.empty() || !ReadTextFile(joinPath(settings.folder, name), text)) return {};
  return ParseRows(std::move(text), BarTableMode(settings.mode));
}

std::optional<std::string> ExportText(const std::string& fileName, const std::vector<ReportRow>& rows) {
  std::string lower = fileName;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string text;
  if (lower.find(".csv") != std::string::npos) {
    text = MakerCsvHeader() + "\r\n";
    for (const ReportRow& row : rows) text += CsvLine(row) + "\r\n";
    return text;
  }
  if (lower.find(".txt") == std::string::npos) return std::nullopt;
  std::array<int, 10> widths = TextColumnWidths(rows);
  text = BarHeaderLine(widths, true) + "\r\n" + BarRuleLine(widths) + "\r\n";
  for (const ReportRow& row : rows) {
    for (size_t c = 0; c < widths.size(); ++c) text += "|" + padRight(row[c], widths[c]);
    text += "|\r\n";
  }
  return text;
}

void setClock(ClockFunction clock) { g_clock = clock; }
SYSTEMTIME now() { return g_clock ? g_clock() : GetLocalSystemTime(); }

}  // namespace reportsummary
