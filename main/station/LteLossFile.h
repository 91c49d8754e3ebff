#pragma once
#include <string>

#include "SettingRows.h"

// T790-LteCouplingLoss.ini in Data\Init (plain text): group headers "[GROUP]", model headers
// "(SUBGROUP)" and real-number rows "LTE Tx<0xA7>=V,MIN,MAX" per catalogue entry of the CDMA and
// LTE technologies. Empty lines are ignored.
namespace ltelossfile {

std::string FilePath();
// What the Model Editor writes when the file is missing.
std::string DefaultContent();

// The lines after the first occurrence of start: from the newline that ends its line up to the
// next line that begins with end (or the end of the text); just that newline and the next when
// the line after start is empty. Empty when start does not occur.
std::string LinesAfterMarker(const std::string& start, const std::string& end, const std::string& text);

// Appends the rows of the model (headers with brackets; the group header is upper-cased) to rows;
// with no value line (no file, group or model) the two default rows are appended, without stored
// lines.
void Load(const std::string& path, const std::string& groupHeader, const std::string& modelHeader, SettingRows& rows);
// Writes the stored lines as the model's lines; false (nothing written) for empty names or an
// unreadable file.
bool Save(const std::string& path, const std::string& group, const std::string& model,
          const std::vector<std::string>& lines);
// Removes the first group of that name, or the model from the first group of that name holding it;
// false when the file stays unchanged.
bool DeleteGroup(const std::string& path, const std::string& group);
bool DeleteSubgroup(const std::string& path, const std::string& group, const std::string& model);

}  // namespace ltelossfile
