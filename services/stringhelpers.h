#pragma once
#include <string>
#include <vector>

// Text helpers for cutting, searching and rewriting byte strings (system code page). Positions and
// lengths are in bytes, starting at 0; a blank is the space character only; markers and
// separators are found with a plain, case-sensitive search. None of them keeps state.

// --- Marker helpers. All of them find their markers through FindSeparator, so the blanks around
// every marker they find are removed from the text they search.

// Finds separator at or after start. Unless it stands at position 0, the blanks at position + 1
// are deleted, then the blanks before it (position moves left). position: its place in the
// changed text, -1 when not found (text unchanged, result false).
bool FindSeparator(std::string& text, const std::string& separator, int start, int& position);

// The text after startMarker (found from start, at p1) up to endMarker (found from p1 + 1), or
// to the end when endMarker is missing; empty when startMarker is missing. Works on a copy.
std::string GetTextBetween(const std::string& startMarker, const std::string& endMarker, const std::string& text,
                           int start);
// As GetTextBetween, but beginning with startMarker itself.
std::string GetTextFromMarker(const std::string& startMarker, const std::string& endMarker, const std::string& text,
                              int start);
// Deletes from startMarker (included) up to endMarker (kept) or to the end; returns the new
// length, or 0 with the text untouched when startMarker is missing.
int DeleteFromMarker(const std::string& startMarker, const std::string& endMarker, std::string& text, int start);
// The text with everything from startMarker up to endMarker (kept) replaced by newText; with
// endMarker missing the rest is dropped. Empty when startMarker is missing.
std::string ReplaceBetween(const std::string& startMarker, const std::string& endMarker, const std::string& newText,
                           const std::string& text);
// As ReplaceBetween, but startMarker is kept before newText.
std::string ReplaceAfterMarker(const std::string& startMarker, const std::string& endMarker, const std::string& newText,
                               const std::string& text);
// Every "=" of the text loses the blanks directly around it.
void StripBlanksAroundEquals(std::string& text);
// Type code of a configuration field name by its first marker: "$" 1, "%" 2, "&" 3, section sign
// (byte 0xA7) 4, "?" 5, none 0. name receives the field name without the marker.
int GetFieldTypeMarker(const std::string& fieldName, std::string& name);
// Occurrences of searched in text, overlapping ones included.
int CountOccurrences(const std::string& searched, const std::string& text);

// --- Splitting and cutting.

// Fields between separator characters, empty ones skipped; list cleared first; count = entries.
void SplitString(const std::string& text, std::vector<std::string>& list, char separator, int& count);
// As SplitString, empty fields kept ("a,,b," gives a, "", b, ""); an empty text gives none.
void SplitStringKeepEmpty(const std::string& text, std::vector<std::string>& list, char separator, int& count);
// Pieces between any of the separator characters, appended (list not cleared), empty ones too;
// an empty text gives one empty piece.
void SplitAtAnyChar(const std::string& text, std::vector<std::string>& list, const std::string& separators);
// Pieces between non-overlapping occurrences of separator, appended; nothing appended and 0
// returned when the text or separator is empty or the separator does not occur. Empty pieces only
// with keepEmpty. Result: the number of separators found.
int SplitBySeparator(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                     bool keepEmpty);
// Tokens between any delimiter characters, empty ones dropped; list cleared first.
void Tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& list);
// The comma list after the first "=" (the whole line without one), empty entries dropped, at most
// the first 65 entries; list cleared first.
void SplitValueList(const std::string& line, std::vector<std::string>& list);
// Cuts the part before the first separator (and the separator) off text and returns the part with
// every occurrence of remove deleted; without the separator: empty result, text unchanged.
std::string TakeNextField(std::string& text, char separator, const std::string& remove);
// As TakeNextField, returning the part as a decimal integer (atoi rules); -1 without separator.
int TakeNextInt(std::string& text, char separator, const std::string& remove);
// The text before the first "=" (empty without one).
std::string GetNameBeforeEquals(const std::string& line);
// The text after the first "=", or without one after the first ","; empty otherwise.
std::string GetValuePart(const std::string& line);

// --- Substrings and comparisons.

std::string StrLeft(const std::string& text, int n);
// The last n characters when 0 < n < length, otherwise empty (n == length gives empty).
std::string StrRight(const std::string& text, int n);
std::string StrMid(const std::string& text, int start, int n);
std::string RemoveBlanks(const std::string& text);
// a-z become A-Z; every other byte stays (station texts are single-byte).
std::string AsciiUpper(std::string text);
// The text without the blanks and tabs at its start and its end.
std::string TrimBlanksAndTabs(const std::string& text);
bool IsSingleChar(const std::string& text, char c);
bool IsSameText(const char* a, const std::string& b);
