#pragma once
#include <string>

#include "platform/clock/systemtime.h"

// Number, date and short-text helpers for result lines, dialogs and reports. Numbers become text
// in the C locale whatever locale the process runs in.

// "%.6f" with trailing zeros cut (at least one digit after the point), then a final ".0" dropped:
// 2.5 -> "2.5", 3 -> "3", 1e-7 -> "0".
std::string DoubleToString(double value);
// n decimals (n >= 10 gives none); for n > 1 trailing zeros are cut down to one digit after the
// point; for n == 1 a final ".0" is dropped; n == 0 is left as formatted.
std::string DoubleToStringPrec(double value, int decimals);
// Truncated toward zero, plus 1 when the rest is above 0.5 (2.5 -> 2, -2.7 -> -2).
int RoundToInt(double value);
// The leading decimal number of text scaled by an interpreter unit code: 172 (%) / 100,
// 174 (kHz) * 1e3, 175 (MHz) * 1e6, 176 (GHz) * 1e9, 179 (uW) / 1e6, 180 (mW) / 1e3; others as read.
double ParseScaledNumber(const std::string& text, int unitCode);
// result 0 for 14 to 16 hexadecimal digits (any letter case), else -1.
void IsHexNumber(const std::string& text, int& result);

// Local time as "hh:mm:ss".
std::string GetTimeString();
// Mode 97 ('a'): the time "hh:mm:ss"; any other mode: the date "dd.mm.yyyy". buffer holds at
// least 11 bytes.
void GetDateOrTimeString(char* buffer, int mode);
// Whole seconds as "hh:mm:ss", hours not limited to two digits (360000 -> "100:00:00").
std::string FormatDuration(double seconds);
// The current local time as a system time record.
SYSTEMTIME GetLocalSystemTime();

// Whole days from start to end (negative within one year when end is earlier; -1 when end's year
// is before start's).
int DaysBetween(const SYSTEMTIME& start, const SYSTEMTIME& end);
// Day of the year; -1 for a month outside 1-12.
int DayOfYear(int day, int month, int year);
// Days of the month; 0 for a month outside 1-12.
int DaysInMonth(int month, int year);
int DaysInYear(int year);
bool IsLeapYear(int year);

// Symmetric scrambler of short texts (the data-file scrambler's keystream: the key, then the key
// lowered by 1, by 2, ...; low five bits XORed). Applied twice with the same key gives the text.
std::string ScrambleText(const std::string& text, const std::string& key);
