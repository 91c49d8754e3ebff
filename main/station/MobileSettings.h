#pragma once
#include <string>

#include "SettingRows.h"

// mobilesettings.ini in Data\Init, scrambled line by line: group blocks "[G]" (up to the next line
// that begins with "["), subgroup blocks "(S)" inside them (up to the next line that begins with
// "(" or "["), and their setting lines. [DEFAULT](DEFAULT) and [TETRADEFAULT](TETRADEFAULT) hold
// what new CDMA and TETRA entries start with. Loading repairs blocks of older files (the EV-DO
// settings every non-TETRA block carries) and groups a file without group blocks by the catalogue.
namespace mobilesettings {

std::string FilePath();

// The text with the EV-DO and CDMA settings added to every non-TETRA subgroup block that lacks
// them; changed says whether anything was added or replaced.
std::string Repaired(std::string text, bool& changed);
// A text without "[" grouped by the catalogue text: each subgroup block under every group that
// lists it, (DEFAULT) under [DEFAULT]; a subgroup no group lists under a group of its own name.
std::string Regrouped(const std::string& text, const std::string& catalogue);

// The block of header inside text: from the newline that ends the header's line up to the next
// line that begins with endMarker (or the end). Empty when the header does not occur.
std::string Block(const std::string& text, const std::string& header, char endMarker);

// Reads, repairs and (when ungrouped) regroups the file, writing it when it changed (with
// "<file>.bak" before a regrouping); text receives the whole text, rows the settings of the
// subgroup in the group (headers with their brackets, any case). False when it cannot be read.
bool Load(const std::string& path, const std::string& groupHeader, const std::string& subgroupHeader,
          const std::string& catalogue, std::string& text, SettingRows& rows);

// The text with the block of subgroup in group replaced by the lines (added at the end of the
// group, or in a new group at the end).
std::string SavedText(std::string text, const std::string& group, const std::string& subgroup,
                      const std::vector<std::string>& lines);
bool Save(const std::string& path, const std::string& text, const std::string& group, const std::string& subgroup,
          const std::vector<std::string>& lines);

// The text without the block of group, or of subgroup inside group.
std::string RemoveGroup(std::string text, const std::string& group);
std::string RemoveSubgroup(std::string text, const std::string& group, const std::string& subgroup);

// Writes the text scrambled.
bool WriteText(const std::string& path, const std::string& text);

}  // namespace mobilesettings
