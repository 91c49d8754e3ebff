#pragma once
#include <string>

// The start-up maintenance of the working data files: delivered files that an update drops into
// Data\Merge are folded into the working copies in Data\Init, keeping what the user changed there,
// and the user TAC file gets its header line.

// The merge rules on the files' texts (unscrambled, every line ended by "\n"):
// The phone list: sections and items only the working file has stay, items present in both keep
// the working text, new items go to the end of their section and new sections to the end.
std::string MergePhoneList(std::string merge, const std::string& working);
// The configuration: the merge file gives the structure; a key present in both keeps the working
// line when both value lists have as many entries, else the user's selection (the first value)
// stays first before the new choices.
std::string MergeConfiguration(std::string merge, const std::string& working);
// The user texts: the working sections as the user left them, plus the keys only the merge file
// has.
std::string MergeUserEntries(std::string merge, const std::string& working);
// The user TAC file's text with "-9,SUWN" before its first "-2,USERTAC.DAT" (or at the start);
// unchanged when it already has it.
std::string WithTacUserHeader(const std::string& text);

// Merges Data\Merge\phones.ini, config.ini and SpecialUserEntries.ini into their working files,
// then removes the merge folder. A working file that cannot be written keeps its merge file, and
// the folder is then left in place.
void MergeDataFiles();
// Gives Data\CPL_DB\TAC6USER.DAT its header line.
void CheckTacUserFiles();
