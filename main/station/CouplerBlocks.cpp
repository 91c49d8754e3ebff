/*
 * Takes coupler records out of a text database, makes them editable and puts them back, and works
 * out which coupler, position and bands belong to a record. GroupedRecordText finds a record,
 * CouplerBlocks::Split parts it into tags and blocks, and CouplingRows turns a block into rows.
 * The way back is CouplingBlockOfRows, Text and ReplaceRecordBlocks. The Cpl functions wrap the
 * row steps for blocks that also hold UEPWRCLS and REF lines. Everything works on plain strings
 * and no state is kept between calls but the tags and blocks of a CouplerBlocks.
 */
#include "CouplerBlocks.h"

#include <algorithm>
#include <cstdlib>

#include "stringhelpers.h"

namespace couplerblocks {

namespace {

bool isSingleKey(const std::string& key, const std::vector<std::string>& singleKeys) {
  return std::find(singleKeys.begin(), singleKeys.end(), key) != singleKeys.end();
}

// The line of the block whose key is key, with its "\n" ("" when there is none).
std::string keyLine(const std::string& block, const std::string& key) {
  for (size_t start = 0; start < block.size();) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    const std::string line = block.substr(start, end - start);
    // The key must begin the line and be followed directly by "=", so "POSITION" does not match
    // "XPOSITION=1" or "POSITION =1". The first match wins.
    if (line.rfind(key + "=", 0) == 0) return line + "\n";
    start = end + 1;
  }
  return std::string();
}

}  // namespace

}  // namespace couplerblocks

// "(A)\nTX=1,2,3\n(B)\n" gives the tags "A" and "B" and the blocks "TX=1,2,3\n" and "". Text
// before the first "(" is not kept; ReplaceRecordBlocks takes it from the database instead. A "("
// without a ")" ends the split.
void CouplerBlocks::Split(const std::string& recordText) {
  tags.clear();
  blocks.clear();
  for (size_t open = recordText.find('('); open != std::string::npos;) {
    const size_t close = recordText.find(')', open);
    if (close == std::string::npos) break;
    tags.push_back(recordText.substr(open + 1, close - open - 1));
    const size_t lineEnd = recordText.find('\n', close);
    const size_t next = recordText.find('(', close);
    std::string block;
    // A block begins on the line after its tag. If another "(" comes before the line break, or
    // there is none, the tag has an empty block.
    if (lineEnd != std::string::npos && (next == std::string::npos || lineEnd < next)) {
      const std::string body =
          recordText.substr(lineEnd + 1, next == std::string::npos ? std::string::npos : next - lineEnd - 1);
      for (size_t start = 0; start < body.size();) {
        const size_t end = body.find('\n', start);
        if (end == std::string::npos) break;  // a last line without its line break is dropped
        const std::string line = body.substr(start, end - start);
        if (line.find('=') != std::string::npos) block += line + "\n";
        start = end + 1;
      }
    }
    // Pushed for empty blocks too, so tags and blocks keep the same length and index.
    blocks.push_back(block);
    open = next;
  }
}

std::string CouplerBlocks::Text() const {
  std::string text;
  // Tags without a block are written with their line alone, so a tag added by a caller needs no
  // block yet.
  for (size_t i = 0; i < tags.size(); ++i) text += "(" + tags[i] + ")\n" + (i < blocks.size() ? blocks[i] : "");
  return text;
}

// "TX=1,2,3" becomes low "1", mid "2" and high "3"; a single key puts its whole value in low,
// commas included. Lines without "=" are skipped.
std::vector<CouplingValueRow> CouplingRows(const std::string& block, const std::vector<std::string>& singleKeys) {
  std::vector<CouplingValueRow> rows;
  for (size_t start = 0; start < block.size();) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    const std::string line = block.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    CouplingValueRow row;
    row.key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (couplerblocks::isSingleKey(row.key, singleKeys)) {
      row.low = value;
    } else {
      const size_t first = value.find(',');
      if (first != std::string::npos) {
        row.low = value.substr(0, first);
        const size_t second = value.find(',', first + 1);
        row.mid = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        // High takes all that is left: "1,2,3,4" gives "3,4", which is written back unchanged.
        if (second != std::string::npos) row.high = value.substr(second + 1);
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Rebuilds the block in the order of the rows. singleKeys must be the list the rows were read
// with, or a single value would be written with two commas added.
std::string CouplingBlockOfRows(const std::vector<CouplingValueRow>& rows, const std::vector<std::string>& singleKeys,
                                const std::string& oldBlock, const std::function<bool()>& keepNewPosition) {
  const std::string oldPosition = couplerblocks::keyLine(oldBlock, "POSITION");
  std::string block;
  for (const CouplingValueRow& row : rows) {
    if (row.key == "POSITION") {
      const std::string line = "POSITION=" + row.low + "\n";
      // The question is asked only if the position really changed. On a no the old line returns,
      // which is empty if the old block had none, so no POSITION line is written then.
      block += line == oldPosition || keepNewPosition() ? line : oldPosition;
    } else if (couplerblocks::isSingleKey(row.key, singleKeys)) {
      block += row.key + "=" + row.low + "\n";
    } else {
      block += row.key + "=" + row.low + "," + row.mid + "," + row.high + "\n";
    }
  }
  return block;
}

// Row 0 belongs to no pair, so it gives -1 like a row out of range or a key without a direction. A
// TX or UL row is the second of its pair: at row 3 the result is 2, while an RX or DL row at 2
// gives 2 itself. The neighbour's key is not looked at.
int CouplingPairStart(const std::vector<CouplingValueRow>& rows, int row) {
  if (row < 1 || row >= static_cast<int>(rows.size())) return -1;
  const std::string& key = rows[static_cast<size_t>(row)].key;
  auto has = [&key](const char* part) { return key.find(part) != std::string::npos; };
  if (!has("TX") && !has("RX") && !has("DL") && !has("UL")) return -1;
  if ((has("TX") || has("UL")) && row > 1) return row - 1;
  return row;
}

std::string GroupedRecordText(const std::string& databaseText, const std::string& group, const std::string& subgroup) {
  const std::string groupBlock = GetTextBetween("{" + group + "}", "{", databaseText, 0);
  std::string record = GetTextBetween("[" + subgroup + "]", "[", groupBlock, 0);
  // The parsers look for "KEY=" without blanks, so they depend on this step.
  StripBlanksAroundEquals(record);
  return record;
}

// Swaps everything from the record's first "(" to the next "[" or the end of the group, and keeps
// the record's head and all other text. A missing group, subgroup or tag gives an empty text, so
// the caller must test the result before storing it. blocksText should end with a line break, as
// Text() leaves it, because the next "[" follows directly.
std::string ReplaceRecordBlocks(const std::string& databaseText, const std::string& group, const std::string& subgroup,
                                const std::string& blocksText) {
  const std::string groupHeader = "{" + group + "}";
  const size_t groupAt = databaseText.find(groupHeader);
  if (groupAt == std::string::npos) return std::string();
  // The search starts one character on, past the header's own "{". For the last group find gives
  // npos, which min turns into the text's length.
  const size_t groupEnd = std::min(databaseText.find('{', groupAt + 1), databaseText.size());
  const std::string block = databaseText.substr(groupAt, groupEnd - groupAt);
  const size_t recordAt = block.find("[" + subgroup + "]");
  if (recordAt == std::string::npos) return std::string();
  const size_t recordEnd = std::min(block.find('[', recordAt + 1), block.size());
  const std::string record = block.substr(recordAt, recordEnd - recordAt);
  const size_t firstTag = record.find('(');
  if (firstTag == std::string::npos) return std::string();
  return databaseText.substr(0, groupAt) + block.substr(0, recordAt) + record.substr(0, firstTag) + blocksText +
         block.substr(recordEnd) + databaseText.substr(groupEnd);
}

// REF lines are hidden from the rows; CplBlockOfRows takes them from the old block again.
std::vector<CouplingValueRow> CplCouplingRows(const std::string& block) {
  std::string shown;
  for (size_t start = 0; start < block.size();) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    const std::string line = block.substr(start, end - start);
    if (line.find("REF=") == std::string::npos) shown += line + "\n";
    start = end + 1;
  }
  return CouplingRows(shown, {"POSITION", "UEPWRCLS"});
}

// UEPWRCLS and REF lines come unchanged from the old block and go to the front. A UEPWRCLS row is
// therefore left out of the written rows: it would appear twice, and an edit to it has no effect.
std::string CplBlockOfRows(const std::vector<CouplingValueRow>& rows, const std::string& oldBlock,
                           const std::function<bool()>& keepNewPosition) {
  std::string kept;
  for (size_t start = 0; start < oldBlock.size();) {
    size_t end = oldBlock.find('\n', start);
    if (end == std::string::npos) end = oldBlock.size();
    const std::string line = oldBlock.substr(start, end - start);
    if (line.find("UEPWRCLS=") != std::string::npos || line.find("REF=") != std::string::npos) kept += line + "\n";
    start = end + 1;
  }
  std::vector<CouplingValueRow> written;
  for (const CouplingValueRow& row : rows)
    if (row.key != "UEPWRCLS") written.push_back(row);
  return kept + CouplingBlockOfRows(written, {"POSITION"}, oldBlock, keepNewPosition);
}

// The bands come in the fixed order of the tests, not that of the text: a block with "LTE7=",
// "WCDMA2=" and "E900" gives "GSM900,WCDMABANDII,LTEBAND7".
std::string CplBandList(const std::string& blockText) {
  auto has = [&blockText](const std::string& part) { return blockText.find(part) != std::string::npos; };
  std::string list;
  auto add = [&list](const std::string& band) { list += band + ","; };
  if (has("850")) add("GSM850");
  if (has("X900") || has("E900")) add("GSM900");
  if (has("1800")) add("GSM1800");
  if (has("1900")) add("GSM1900");
  if (has("WCDMA=")) add("WCDMABANDI");
  static const char* const kRoman[] = {"II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
  for (int n = 2; n <= 10; ++n)
    if (has("WCDMA" + std::to_string(n) + "=")) add(std::string("WCDMABAND") + kRoman[n - 2]);
  for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 17, 18, 19, 20, 21, 25, 26, 28, 38, 40, 41})
    if (has("LTE" + std::to_string(n) + "=")) add("LTEBAND" + std::to_string(n));
  // Removes the last comma; the test is needed because pop_back on an empty string is undefined.
  if (!list.empty()) list.pop_back();
  return list;
}

// The tag must match in full; one that is not listed gives 4.
int CplPresetCoupler(const std::string& tag) {
  static const std::pair<const char*, int> kTags[] = {{"C716", 0},         {"C716XY", 1},       {"C716SBC721", 2},
                                                      {"C716SBC721XY", 3}, {"C718SBC721XY", 7}, {"SBC733", 8},
                                                      {"SBC73132TCK", 9}};
  for (const auto& [name, index] : kTags)
    if (tag == name) return index;
  return 4;
}

// A model without a section still gets the given coupler, with position and letter at their
// defaults.
CouplerPresets StoredCouplerPresets(const std::string& compactDatabase, const std::string& model,
                                    const std::string& tag, int couplerIndex) {
  const size_t header = compactDatabase.find("[" + model + "]");
  if (header == std::string::npos) {
    CouplerPresets presets;
    presets.coupler = couplerIndex;
    return presets;
  }
  return CouplerPresetsAfter(compactDatabase, header, tag, couplerIndex);
}

CouplerPresets CouplerPresetsAfter(const std::string& compactDatabase, size_t from, const std::string& tag,
                                   int couplerIndex) {
  CouplerPresets presets;
  presets.coupler = couplerIndex;
  const size_t tagAt = compactDatabase.find(tag, from);
  const size_t position = tagAt == std::string::npos ? std::string::npos : compactDatabase.find("POSITION=", tagAt);
  if (position == std::string::npos) return presets;
  // 9 is the length of "POSITION=".
  const size_t valueAt = position + 9;
  // On a last line without a line break the length becomes huge and substr stops at the end of the
  // text.
  const std::string value = compactDatabase.substr(valueAt, compactDatabase.find('\n', valueAt) - valueAt);
  size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  // "12B" gives position 12 and letter 1; "B" has no leading digits and gives position 0.
  presets.position = digits == 0 ? 0 : std::atoi(value.substr(0, digits).c_str());
  const char* const kLetters[] = {"A", "B", "C", "D", "E"};
  // The letters are tried from A to E, so the lowest one present wins, not the first in the text:
  // "12CB" gives B.
  for (int i = 0; i < 5; ++i)
    if (value.find(kLetters[i]) != std::string::npos) {
      presets.letter = i;
      break;
    }
  return presets;
}

// By hand, the technology alone picks the table: without cdma "C714XY" gives 5, but "C716" gives
// 4. Not by hand, the tag decides as well, and "C716" gives 0.
int ModelEditorPresetCoupler(const std::string& tag, bool cdma, bool byHand) {
  struct Tag {
    const char* name;
    int index;
  };
  static const Tag kStandard[] = {{"C716", 0},         {"C716XY", 1}, {"C716SBC721", 2},
                                  {"C716SBC721XY", 3}, {"SBC733", 8}, {"SBC73132TCK", 9}};
  static const Tag kTetra[] = {{"C714XY", 5}, {"C714SBC721XY", 6}, {"SBC733", 8}, {"SBC73132TCK", 9}};
  auto find = [&tag](const auto& table, int other) {
    for (const Tag& entry : table)
      if (tag == entry.name) return entry.index;
    return other;
  };
  if (!byHand) return !cdma && (tag == "C714XY" || tag == "C714SBC721XY") ? find(kTetra, 4) : find(kStandard, 4);
  // The one case that can give -1, for a tag neither "USER" nor in the table, so callers must test
  // before using the result as an index.
  if (cdma) return tag == "USER" ? 4 : find(kStandard, -1);
  return find(kTetra, 4);
}
