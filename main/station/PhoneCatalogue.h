#pragma once
#include <string>
#include <vector>

// The phone catalogue: phonesall.ini (every group) and phones.ini (the groups the run panel
// offers), both in Data\Init and stored scrambled line by line. A group is "[NAME]" up to the next
// "[", a subgroup inside it "(NAME)" up to the next "(", its entry lines "KEY=value" ("PIC=",
// "TST=", "TECH=", "INF$=", "BLUE$=", "CAR=", "CHSET="). Readers upper-case the text and find
// markers with FindSeparator, so blanks around every bracket they pass are dropped.
namespace phonecatalogue {

// The technology class of a "TECH=" value.
enum class TechClass { Other, Gsm, Cdma, Tetra, Lte };
TechClass ClassifyTechnology(const std::string& tech);

// --- Reading.
// A catalogue file unscrambled, carriage returns removed, upper-cased; false (text empty) when it
// cannot be read.
bool ReadCatalogue(const std::string& path, std::string& text);
// The same without upper-casing.
bool ReadCatalogueRaw(const std::string& path, std::string& text);
// Scrambles the text line by line and writes it as the file's whole content.
bool WriteCatalogue(const std::string& path, const std::string& text);

// The names between each opening and the next closing marker, in text order (text loses the
// blanks around every marker found).
std::vector<std::string> MarkedNames(std::string& text, const std::string& open, const std::string& close);
// The section of a group: after "[group]" up to the next "[" (empty when missing).
std::string GroupSection(const std::string& text, const std::string& group);
// The entry of a subgroup inside a group section: after "(subgroup)" up to the next "(".
std::string SubgroupEntry(const std::string& section, const std::string& subgroup);
// The value of a key: after its first occurrence up to the end of its line; false when missing.
bool KeyValue(const std::string& entry, const std::string& key, std::string& value);
// The items of a list value split at ",", blanks around them dropped, empty items skipped.
std::vector<std::string> ListItems(const std::string& value);

// --- Writing.
// What the Model Editor shows of one subgroup.
struct EntryFields {
  std::vector<std::string> pictures;
  std::vector<std::string> scripts;  // full paths or paths as listed
  std::string technology;
  std::vector<std::string> textLines;  // the "INF$=" / "BLUE$=" lines, without line breaks
  std::string selectedNames;           // ticked carriers or channel setups joined by ","
};
// The entry lines of a subgroup, each ended by "\n". Scripts in scriptsFolder (no trailing
// separator) are written as their file names, scripts below it as ".\" + the rest.
std::string BuildEntryText(const EntryFields& fields, const std::string& scriptsFolder);
// The catalogue text with the entry of subgroup in group replaced (or added at the end of the
// group, or a new group appended at the end of the text). Names in capitals.
std::string SpliceEntry(std::string text, const std::string& group, const std::string& subgroup,
                        const std::string& entryLines);
// The displayed catalogue rebuilt from the full one: each group the displayed text lists, in its
// order, with its block from the full text; groups no longer in the full text drop out.
std::string RefreshedDisplayedText(std::string displayed, const std::string& full);
// The text without "[group]" and its section.
std::string RemoveGroup(std::string text, const std::string& group);
// The text without "(subgroup)" and its entry in the section of group; unchanged without [group].
std::string RemoveSubgroup(std::string text, const std::string& group, const std::string& subgroup);
// The number of subgroups of a group.
size_t SubgroupCount(const std::string& text, const std::string& group);
// The group whose header holds the last "[" before position (empty when none).
std::string GroupAt(const std::string& text, size_t position);

// --- Files.
struct Files {
  std::string fullCatalogue;      // phonesall.ini
  std::string shownCatalogue;     // phones.ini
  std::string mobileSettings;     // mobilesettings.ini
  std::string lteLoss;            // T790-LteCouplingLoss.ini
  std::string cdmaUserDatabase;   // MPCUSER.DAT
  std::string tetraUserDatabase;  // MPTUSER.DAT
};
// The station's files under the program folder.
Files StationFiles();

// Rewrites phones.ini from phonesall.ini; nothing when either cannot be read.
bool RefreshDisplayedCatalogue(const Files& files);

// The user coupling database of a technology class ("" for classes without one).
std::string UserDatabaseOf(const Files& files, TechClass techClass);
// The user database without the block "{group}" (up to the next "{").
std::string RemoveUserGroup(const std::string& text, const std::string& group);
// The user database without the model section of subgroup in "{group}"; a block holding at most
// one model section goes as a whole.
std::string RemoveUserModel(const std::string& text, const std::string& group, const std::string& model);
// Groups an ungrouped MPCUSER.DAT text by the catalogue: each model under every group that lists
// it, "{REMARKS}" for the remarks; the text before the first model and every model no group lists
// stay before the first "{". Empty when the text is already grouped.
std::string GroupedUserDatabase(const std::string& text, const std::string& catalogue);
// Regroups the file when it holds no "{", writing "<file>.bak" first; false when nothing was done.
bool RegroupUserDatabase(const std::string& path, const std::string& catalogue);

}  // namespace phonecatalogue

namespace phonecatalogue {

// The texts the Model Editor holds while it is open: both catalogues and the mobile settings
// (all upper-cased).
struct HeldTexts {
  std::string full, shown, mobile;
  bool mobileRead = true;  // the mobile settings file is written back only when it was read
};

// Deletes a group across the catalogue files, the mobile settings, the LTE coupling-loss file and
// the user coupling database of the shown entry's class, and writes the files it holds.
void DeleteGroup(const Files& files, HeldTexts& texts, const std::string& group, TechClass techClass);
// Deletes a subgroup the same way; the last subgroup of a group deletes the group.
void DeleteSubgroup(const Files& files, HeldTexts& texts, const std::string& group, const std::string& subgroup,
                    TechClass techClass);

}  // namespace phonecatalogue

namespace phonecatalogue {

// The displayed catalogue written by the activation: the ticked groups of the full catalogue (as
// stored, not upper-cased) with their sections, in the order of groups (the full catalogue's).
std::string ActivatedText(const std::string& full, const std::vector<std::string>& groups,
                          const std::vector<bool>& ticked);
// The text without the sections of the groups.
std::string WithoutGroups(std::string text, const std::vector<std::string>& groups);

}  // namespace phonecatalogue
