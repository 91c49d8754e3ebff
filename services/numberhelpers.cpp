#include "numberhelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/text/numtext.h"
#include "scrambler.h"

namespace {

// Cuts trailing zeros after the decimal point, keeping one digit after it.
void cutTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (text.size() >= 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
}

void dropPointZero(std::string& text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
}

std::tm localNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Whole days of a time of day, for the "end earlier in the day" comparison.
bool earlierInDay(const SYSTEMTIME& end, const SYSTEMTIME& start) {
  if (end.wHour != start.wHour) return end.wHour < start.wHour;
  if (end.wMinute != start.wMinute) return end.wMinute < start.wMinute;
  if (end.wSecond != start.wSecond) return end.wSecond < start.wSecond;
  return end.wMilliseconds < start.wMilliseconds;
}

std::string twoDigits(long long value) {
  std::string text = std::to_string(value);
  return text.size() == 1 ? "0" + text : text;
}

}  // namespace

std::string DoubleToString(double value) {
  std::string text = platform::formatC("%.6f", value);
  cutTrailingZeros(text);
  dropPointZero(text);
  return text;
}

std::string DoubleToStringPrec(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  int digits = decimals < 10 ? decimals : 0;
  std::string text = platform::formatC("%.*f", digits, value);
  if (decimals > 1 && decimals < 10)
    cutTrailingZeros(text);
  else if (decimals == 1)
    dropPointZero(text);
  return text;
}

int RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  int whole = static_cast<int>(value);
  if (value - whole > 0.5) ++whole;
  return whole;
}

double ParseScaledNumber(const std::string& text, int unitCode) {
  double value = platform::atofC(text.c_str());
  switch (unitCode) {
    case 172:
      return value / 100.0;
    case 174:
      return value * 1e3;
    case 175:
      return value * 1e6;
    case 176:
      return value * 1e9;
    case 179:
      return value / 1e6;
    case 180:
      return value / 1e3;
    default:
      return value;
  }
}

void IsHexNumber(const std::string& text, int& result) {
  result = 0;
  if (text.size() < 14 || text.size() > 16) {
    result = -1;
    return;
  }
  for (char c : text) {
    char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F'))) result = -1;
  }
}

std::string GetTimeString() {
  std::tm t = localNow();
  return platform::formatC("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
}

void GetDateOrTimeString(char* buffer, int mode) {
  std::tm t = localNow();
  std::string text = mode == 97 ? platform::formatC("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec)
                                : platform::formatC("%02d.%02d.%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  size_t n = std::min<size_t>(text.size(), 10);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string FormatDuration(double seconds) {
  long long whole = static_cast<long long>(seconds);
  long long hours = whole / 3600;
  long long rest = whole - hours * 3600;
  return twoDigits(hours) + ":" + twoDigits(rest / 60) + ":" + twoDigits(rest % 60);
}

SYSTEMTIME GetLocalSystemTime() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm t{};
  localtime_r(&now.tv_sec, &t);
  SYSTEMTIME st;
  st.wYear = static_cast<uint16_t>(t.tm_year + 1900);
  st.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
  st.wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
  st.wDay = static_cast<uint16_t>(t.tm_mday);
  st.wHour = static_cast<uint16_t>(t.tm_hour);
  st.wMinute = static_cast<uint16_t>(t.tm_min);
  st.wSecond = static_cast<uint16_t>(t.tm_sec);
  st.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
  return st;
}

int DaysBetween(const SYSTEMTIME& start, const SYSTEMTIME& end) {
  int flag = earlierInDay(end, start) ? 1 : 0;
  int startDay = DayOfYear(start.wDay, start.wMonth, start.wYear);
  int endDay = DayOfYear(end.wDay, end.wMonth, end.wYear);
  if (end.wYear == start.wYear) return endDay - startDay - flag;
  if (end.wYear < start.wYear) return -1;
  int days = endDay - flag + DaysInYear(start.wYear) - startDay;
  for (int year = start.wYear + 1; year < end.wYear; ++year) days += DaysInYear(year);
  return days;
}

int DayOfYear(int day, int month, int year) {
  if (month < 1 || month > 12) return -1;
  int days = day;
  for (int m = 1; m < month; ++m) days += DaysInMonth(m, year);
  return days;
}

int DaysInMonth(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

bool IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

std::string ScrambleText(const std::string& text, const std::string& key) {
  // The keystream of the data-file scrambler, cut to the text's length, gives the same bytes.
  return descrambleText(text, key);
}
