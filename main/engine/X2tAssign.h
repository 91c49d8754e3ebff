#pragma once
#include <string>
#include <utility>
#include <vector>

struct UpdateSettingKey;

// The widget-free rules behind the X2T editor and its assignment dialogs: the number a TAC2TEST
// entry stores, the recent lists kept in updatesetting.ini, and the system check boxes of a
// TECH2TEST or HEALTH2TEST entry.

// --- stored digits of a TAC2TEST number

// The choices of the "Stored digits" list, in list order.
enum StoredDigits { kDigitsTac = 0, kDigitsAll = 1, kDigitsUser = 2 };

// The number as stored: the first 8 characters (kDigitsTac), the first n (kDigitsUser), else all.
std::string TrimNumber(const std::string& number, int choice, int n);

// What the dialog must ask before it stores a number.
enum class NumberQuestion {
  None,
  // Shorter than the choice asks for: "Number is too short! \n Continue anyway?".
  TooShort,
  // Nothing given: the entry would match every phone, so the user confirms the catch-all.
  Empty,
};
NumberQuestion NumberQuestionFor(const std::string& number, int choice, int n);

constexpr const char* kNumberHint = "Insert a valid number";
constexpr const char* kTooShortQuestion = "Number is too short! \n Continue anyway?";
constexpr const char* kEmptyNumberQuestion = "No number given: this entry will match every phone. Continue anyway?";

// --- recent lists: "title;path;title;path..." newest first

// Element counts kept: five X2T files, ten scripts per dialog.
constexpr size_t kRecentFileElements = 10;
constexpr size_t kRecentScriptElements = 20;

// The (title, path) pairs of a recent text; a last element without a partner is dropped.
std::vector<std::pair<std::string, std::string>> RecentPairs(const std::string& text);
// Puts the pair in front (an existing pair for the same path stays) and keeps the first
// keepElements elements.
std::string AddRecentEntry(const std::string& text, const std::string& title, const std::string& path,
                           size_t keepElements);
// Removes the first element equal to path (exact) with the title before it.
std::string RemoveRecentEntry(const std::string& text, const std::string& path, size_t keepElements);

// The same over a key of updatesetting.ini (kX2TFile, kTac2Test, kTech2Test).
void AddRecentSetting(const UpdateSettingKey& key, const std::string& title, const std::string& path,
                      size_t keepElements);
void RemoveRecentSetting(const UpdateSettingKey& key, const std::string& path, size_t keepElements);

// The file name of a path: the text after the last '\' or '/'.
std::string FileTitleOf(const std::string& path);

// --- systems of a TECH2TEST / HEALTH2TEST entry

// The scope's systems, split at ",", one check box each.
std::vector<std::string> ScopeSystems(const std::string& scope);
// Which of the systems the "+"-joined combination names (exact comparison).
std::vector<bool> CheckedSystems(const std::vector<std::string>& systems, const std::string& combination);
// The checked systems in list order joined by "+"; empty when none is checked.
std::string JoinCheckedSystems(const std::vector<std::string>& systems, const std::vector<bool>& checked);

// The technologies a new TECH2TEST or HEALTH2TEST file can name: from the band catalogue's lines
// "#B,name" and "#F,name", each name once, in file order.
std::vector<std::string> CatalogueTechnologies(const std::string& catalogueText);

constexpr const char* kNoSystemMessage = "Please select at least one system";
constexpr const char* kNoScriptMessage = "Please select a script file";
