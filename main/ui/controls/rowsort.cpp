/*
 * Gives two comparison functions for cell texts, each returning -1, 0 or 1. One hands both texts
 * to a chain of strict parsers, where an empty result from either side passes the pair on to the
 * next parser and finally to a plain text comparison. The other picks its rule from the first text
 * alone and reads numbers leniently through the leading-integer reader. Nothing is kept between
 * calls except the date patterns, which are built once.
 */
#include "controls/rowsort.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "platform/text/numtext.h"

namespace rowsort {

// Tests fixed character ranges, so the result does not depend on the locale and negative char
// values are allowed, unlike with isspace.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole unsigned hexadecimal number: blanks, a sign and "0x" allowed in front, nothing after.
std::optional<uint32_t> wholeHex(const QByteArray& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The prefix is skipped only when a hex digit follows it; a bare "0x" therefore stops at the x
  // and is rejected below.
  if (i + 2 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && hexDigit(text[i + 2]) >= 0) i += 2;
  const qsizetype start = i;
  uint64_t value = 0;
  bool overflow = false;
  for (; i < n && hexDigit(text[i]) >= 0; ++i) {
    value = value * 16 + static_cast<uint64_t>(hexDigit(text[i]));
    // Pinning the value keeps the 64-bit product from overflowing however long the text is, while
    // the scan goes on so that trailing characters still reject it.
    if (value > UINT32_MAX) {
      overflow = true;
      value = UINT32_MAX;
    }
  }
  if (i == start || i != n) return std::nullopt;
  if (overflow) return UINT32_MAX;
  // A minus sign wraps modulo 2^32: "-1" gives 4294967295.
  return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
}

// A whole decimal floating-point number, optionally followed by one '%'.
std::optional<double> wholeDecimal(const QByteArray& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  const qsizetype start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." and a lone sign do
  // not.
  int digits = 0;
  for (; i < n && isDigit(text[i]); ++i) ++digits;
  if (i < n && text[i] == '.')
    for (++i; i < n && isDigit(text[i]); ++i) ++digits;
  if (digits == 0) return std::nullopt;
  // The exponent is consumed only if it has a digit; for "1e" or "1e+" i stays on the e and the
  // whole-text check fails.
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    qsizetype j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && isDigit(text[j])) {
      while (j < n && isDigit(text[j])) ++j;
      i = j;
    }
  }
  // Marks the end before the percent sign, so "12.5%" is read as 12.5 and not divided by 100.
  const qsizetype end = i;
  if (i < n && text[i] == '%') ++i;
  if (i != n) return std::nullopt;
  return platform::parseDoubleC(std::string_view(text.constData() + start, static_cast<size_t>(end - start)));
}

// A date, a time or both, as days since 30 December 1899 with the time as the fraction. Dates are
// read as year-month-day, day.month.year or day/month/year; times as hours:minutes[:seconds].
std::optional<double> dateValue(const QString& text) {
  // Adds three capture groups (hours, minutes, optional seconds) to each pattern; timeGroup below
  // is the number of the first of them.
  static const QString time = QStringLiteral("(\\d{1,2}):(\\d{2})(?::(\\d{2}))?");
  static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T]+") + time +
                                          QStringLiteral(")?$"));
  // The \2 demands the same separator twice, so "1.2/2024" does not match. That separator group
  // also moves the time from group 4 to group 5.
  static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})([./])(\\d{1,2})\\2(\\d{4})(?:\\s+") + time +
                                           QStringLiteral(")?$"));
  static const QRegularExpression timeOnly(QStringLiteral("^") + time + QStringLiteral("$"));
  const QString trimmed = text.trimmed();
  // Stays in place for a text with only a time, which then counts as day 0: "06:00" gives 0.25.
  QDate date(1899, 12, 30);
  int timeGroup = 0;
  QRegularExpressionMatch match;
  if ((match = isoDate.match(trimmed)).hasMatch()) {
    date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    timeGroup = 4;
  } else if ((match = dayFirst.match(trimmed)).hasMatch()) {
    date = QDate(match.captured(4).toInt(), match.captured(3).toInt(), match.captured(1).toInt());
    timeGroup = 5;
  } else if ((match = timeOnly.match(trimmed)).hasMatch()) {
    timeGroup = 1;
  } else {
    return std::nullopt;
  }
  // The patterns check only the shape; "31.02.2024" matches but is turned away here.
  if (!date.isValid()) return std::nullopt;
  QTime clock(0, 0);
  if (!match.captured(timeGroup).isEmpty()) {
    clock = QTime(match.captured(timeGroup).toInt(), match.captured(timeGroup + 1).toInt(),
                  match.captured(timeGroup + 2).isEmpty() ? 0 : match.captured(timeGroup + 2).toInt());
    if (!clock.isValid()) return std::nullopt;
  }
  // For example, "01.01.1900 12:00" is 2 days plus 0.5, giving 2.5.
  return static_cast<double>(QDate(1899, 12, 30).daysTo(date)) + clock.msecsSinceStartOfDay() / 86400000.0;
}

template <typename T>
int threeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace rowsort

namespace controls {

int leadingInteger(const QString& text) {
  using rowsort::isBlank;
  qsizetype i = 0;
  while (i < text.size() && text[i].unicode() < 128 && isBlank(static_cast<char>(text[i].unicode()))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
    negative = text[i++] == QLatin1Char('-');
  long long value = 0;
  // The cap is one above INT_MAX so that INT_MIN can still be reached after negation; the final
  // clamp brings a positive value back into range.
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
    value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), static_cast<long long>(INT_MAX) + 1);
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace controls

namespace rowsort {

// True for an empty text, which compareSortListTexts thereby treats as the number 0.
bool digitsOnly(const QString& text) {
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// DD/MM/YYYY.
bool isSlashDate(const QString& text) {
  // The length check must come first, as the loop and the caller's mid() calls use fixed
  // positions.
  if (text.size() != 10) return false;
  for (int i = 0; i < 10; ++i) {
    const bool slash = i == 2 || i == 5;
    if (slash ? text[i] != QLatin1Char('/') : (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))) return false;
  }
  return true;
}

}  // namespace rowsort

namespace controls {

int compareReportTexts(const QString& a, const QString& b) {
  if (!a.isEmpty() && !b.isEmpty()) {
    const QByteArray bytesA = a.toLatin1();
    const QByteArray bytesB = b.toLatin1();
    const auto hexA = rowsort::wholeHex(bytesA);
    // The second text is parsed only if the first one fitted; both must fit for a rule to apply.
    // "1.5" against "2" fails here on the point and is settled as decimals.
    const auto hexB = hexA ? rowsort::wholeHex(bytesB) : std::nullopt;
    if (hexA && hexB) return rowsort::threeWay(*hexA, *hexB);
    const auto decimalA = rowsort::wholeDecimal(bytesA);
    const auto decimalB = decimalA ? rowsort::wholeDecimal(bytesB) : std::nullopt;
    if (decimalA && decimalB) return rowsort::threeWay(*decimalA, *decimalB);
    const auto dateA = rowsort::dateValue(a);
    const auto dateB = dateA ? rowsort::dateValue(b) : std::nullopt;
    if (dateA && dateB) return rowsort::threeWay(*dateA, *dateB);
  }
  const int order = a.compare(b, Qt::CaseSensitive);
  return rowsort::threeWay(order, 0);
}

int compareSortListTexts(const QString& a, const QString& b) {
  if (rowsort::digitsOnly(a)) return rowsort::threeWay(leadingInteger(a), leadingInteger(b));
  if (!rowsort::isSlashDate(a)) return rowsort::threeWay(QString::localeAwareCompare(a, b), 0);
  // The second text may be no date: mid() past its end gives an empty text, which reads as 0. A
  // nonzero result ends the comparison, so "05/03/2024" against "20/01/2024" ties on the year and
  // returns 1 on the month.
  if (int year = rowsort::threeWay(leadingInteger(a.mid(6, 4)), leadingInteger(b.mid(6, 4)))) return year;
  if (int month = rowsort::threeWay(leadingInteger(a.mid(3, 2)), leadingInteger(b.mid(3, 2)))) return month;
  return rowsort::threeWay(leadingInteger(a.mid(0, 2)), leadingInteger(b.mid(0, 2)));
}

}  // namespace controls
