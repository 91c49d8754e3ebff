#pragma once
#include <functional>
#include <string>
#include <vector>

// The coupler blocks of a model record as the coupling-value pages edit them: one entry per tag
// line "(TAG)" of the record, holding the block's lines that contain "=" (each with its "\n"). The
// values list shows a block as rows: POSITION (and AGPS on the Model Editor) with one value, every
// other key with its low, middle and high value.
struct CouplingValueRow {
  std::string key, low, mid, high;
};

class CouplerBlocks {
 public:
  // Reads the tags and blocks of a record text (blanks around "=" already removed).
  void Split(const std::string& recordText);
  // For every tag in order: "(" + tag + ")\n" and its block.
  std::string Text() const;

  std::vector<std::string> tags;
  std::vector<std::string> blocks;
};

// The rows of a block; singleKeys are the keys shown with one value ("POSITION", "AGPS").
std::vector<CouplingValueRow> CouplingRows(const std::string& block, const std::vector<std::string>& singleKeys);
// The block of the rows. A changed POSITION asks keepNewPosition; when it declines, the old
// position line stays.
std::string CouplingBlockOfRows(const std::vector<CouplingValueRow>& rows, const std::vector<std::string>& singleKeys,
                                const std::string& oldBlock, const std::function<bool()>& keepNewPosition);
// Where deleting the band entry of row starts (its RX/DL partner first), or -1 when the row is
// not a band entry that may be deleted. Two rows go from there.
int CouplingPairStart(const std::vector<CouplingValueRow>& rows, int row);

// The record of subgroup in "{group}" of a user database text, blanks around every "=" removed;
// empty when the group or the record is missing.
std::string GroupedRecordText(const std::string& databaseText, const std::string& group, const std::string& subgroup);
// The database text with the coupler blocks of that record replaced by blocksText (the record's
// lines before its first tag stay); empty when the group or the record is missing or the record
// has no tag.
std::string ReplaceRecordBlocks(const std::string& databaseText, const std::string& group, const std::string& subgroup,
                                const std::string& blocksText);

// The CPL tab's form of the rows and the saved block: "REF=" lines are not shown, "POSITION" and
// "UEPWRCLS" have one value, and the kept "UEPWRCLS=" and "REF=" lines open the saved block.
std::vector<CouplingValueRow> CplCouplingRows(const std::string& block);
std::string CplBlockOfRows(const std::vector<CouplingValueRow>& rows, const std::string& oldBlock,
                           const std::function<bool()>& keepNewPosition);
// The "BANDS=" list of a coupler block's keys ("GSM900,GSM1800,WCDMABANDII,LTEBAND7").
std::string CplBandList(const std::string& blockText);

// What the wizard starts with when values are added to a stored model.
struct CouplerPresets {
  int coupler = 4;
  int position = 0;
  int letter = -1;
};
// The coupler index of a tag the CPL tab recognises (4 for any other tag).
int CplPresetCoupler(const std::string& tag);
// The presets of the model's coupler: the stored POSITION value is the one after the model's
// header and the tag in the blank-free database text (model compacted alike).
CouplerPresets StoredCouplerPresets(const std::string& compactDatabase, const std::string& model,
                                    const std::string& tag, int couplerIndex);
// The presets of the first tag at or after from: position and letter of its "POSITION=" value
// (position 0, letter -1 when the tag or the value is missing).
CouplerPresets CouplerPresetsAfter(const std::string& compactDatabase, size_t from, const std::string& tag,
                                   int couplerIndex);
// The coupler index the Model Editor presets for a tag: Add Values (byHand false) or Add Values
// Manually, for a CDMA or a TETRA model.
int ModelEditorPresetCoupler(const std::string& tag, bool cdma, bool byHand);
