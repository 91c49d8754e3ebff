// The CPL tab's coupling rows and saved blocks, its BANDS list, the presets of a stored coupler,
// and its rewrites of MPUSER.DAT: saved records, deleted couplers and the phone's TAC lines.
#include <gtest/gtest.h>

#include "CouplerBlocks.h"
#include "CplUserDatabase.h"

namespace cpluserdbtest {

// Six lines give five rows, since REF is hidden. When the block is written back, UEPWRCLS and REF
// come first from the old text, then the other rows in order, so REF moves from fifth to second
// place.
TEST(CplCouplingRows, RefHiddenPowerClassKeptAndPairsDeleted) {
  const std::string block = "UEPWRCLS=3\nPOSITION=4B\nRX900=1.5,1.6,1.7\nTX900=1.4,1.5,1.6\nREF=9\nDLLTE7=1,2,3\n";
  std::vector<CouplingValueRow> rows = CplCouplingRows(block);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].key, "UEPWRCLS");
  // A line with one value puts it in low; mid and high are for the lines with three.
  EXPECT_EQ(rows[0].low, "3");
  EXPECT_EQ(rows[1].low, "4B");
  EXPECT_EQ(rows[4].key, "DLLTE7");
  // The saved block starts with the kept lines; the power-class row is not written again.
  rows[2].mid = "9.9";
  EXPECT_EQ(CplBlockOfRows(rows, block, [] { return true; }),
            "UEPWRCLS=3\nREF=9\nPOSITION=4B\nRX900=1.5,9.9,1.7\nTX900=1.4,1.5,1.6\nDLLTE7=1,2,3\n");
  // A changed position asks; Cancel keeps the old line.
  rows[1].low = "5B";
  // Counts the questions, so that a repeated prompt for one changed position would be noticed.
  int asked = 0;
  // Searching for the old line at exactly this offset proves two things at once: the refused
  // change was not written, and the line still follows the kept ones.
  EXPECT_EQ(CplBlockOfRows(rows, block,
                           [&asked] {
                             ++asked;
                             return false;
                           })
                .find("POSITION=4B\n"),
            std::string("UEPWRCLS=3\nREF=9\n").size());
  EXPECT_EQ(asked, 1);
  // Deleting the TX900 row takes its RX partner; the POSITION row is never deleted.
  const std::vector<CouplingValueRow> plain = CplCouplingRows("POSITION=4B\nRX900=1,1,1\nTX900=2,2,2\n");
  // The result is the index of the pair's first row. Row 2 (TX900) and row 1 (RX900) both give 1,
  // while -1 means nothing to delete, for the POSITION row as for no selection.
  EXPECT_EQ(CouplingPairStart(plain, 2), 1);
  EXPECT_EQ(CouplingPairStart(plain, 1), 1);
  EXPECT_EQ(CouplingPairStart(plain, 0), -1);
  EXPECT_EQ(CouplingPairStart(plain, -1), -1);
}

TEST(CplCouplingRows, BandListOfTheBlockKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"RX900=1\nTX900=1\nRXE900=1\nTXE900=1\n", "GSM900"},
      {"RX850=1\nRX1800=1\nRX1900=1\n", "GSM850,GSM1800,GSM1900"},
      {"DLWCDMA=1\nDLWCDMA2=1\nDLWCDMA10=1\n", "WCDMABANDI,WCDMABANDII,WCDMABANDX"},
      {"DLLTE7=1\nULLTE7=1\nDLLTE41=1\n", "LTEBAND7,LTEBAND41"},
      {"POSITION=3\n", ""},
  };
  for (const auto& [block, bands] : cases) EXPECT_EQ(CplBandList(block), bands) << block;
}

TEST(CplCouplingRows, PresetsOfTheStoredCoupler) {
  // The indices are the coupler kinds of the method page. Two tags can share one, as "C714XY" and
  // "USER" both give 4.
  const std::pair<const char*, int> tags[] = {{"C716", 0},         {"C716XY", 1},       {"C716SBC721", 2},
                                              {"C716SBC721XY", 3}, {"C718SBC721XY", 7}, {"SBC733", 8},
                                              {"SBC73132TCK", 9},  {"C714XY", 4},       {"USER", 4}};
  for (const auto& [tag, index] : tags) EXPECT_EQ(CplPresetCoupler(tag), index) << tag;
  // Phone A has the same tag with another position, so a search that ignored the phone's section
  // would return 9 instead of 2.
  const std::string compact = "[A](C716)POSITION=9\n[B]\n(C716)\nPOSITION=2\n(C716XY)\nPOSITION=4CB\n";
  CouplerPresets presets = StoredCouplerPresets(compact, "B", "C716XY", 1);
  EXPECT_EQ(presets.coupler, 1);
  EXPECT_EQ(presets.position, 4);
  EXPECT_EQ(presets.letter, 1);  // "B" is tested before "C"
  presets = StoredCouplerPresets(compact, "B", "C716", 0);
  EXPECT_EQ(presets.position, 2);
  // "POSITION=2" has no letter, which is reported as -1 and not as the first list entry.
  EXPECT_EQ(presets.letter, -1);
  presets = StoredCouplerPresets(compact, "Z", "C716", 0);
  EXPECT_EQ(presets.position, 0);
}

// PHONE B stands before PHONE A to show the sorting of the names. PHONE A has neither BANDS nor
// NORMALPIC and holds two couplers, which the save and delete tests rely on.
const std::string kDatabase =
    "[REMARKS]\nA=1\n[PHONE B]\nBANDS=GSM850\nAUDIO=1\nNORMALPIC=B.JPG\n(C716)\nPOSITION=4B\nRX900=1,1,1\n"
    "[PHONE A]\nAUDIO=1\n(C716XY)\nPOSITION=2A\n(C716)\nPOSITION=3\n";

TEST(CplUserDatabase, PhoneListRecordAndPictures) {
  EXPECT_EQ(CplPhoneNames(kDatabase), (std::vector<std::string>{"PHONE A", "PHONE B"}));
  // Spaces around the equals sign are dropped, the empty name between two commas is skipped, and a
  // missing key reads as an empty string.
  const std::string record = CplRecordText("[X]\nBANDS = GSM900\nNORMALPIC =A.JPG,,B.JPG\n", "X");
  EXPECT_EQ(CplRecordValue(record, "BANDS="), "GSM900");
  EXPECT_EQ(CplPictureNames(CplRecordValue(record, "NORMALPIC=")), (std::vector<std::string>{"A.JPG", "B.JPG"}));
  EXPECT_EQ(CplRecordValue(record, "COMMENT="), "");
}

TEST(CplUserDatabase, SavedRecordRewritesBandsAndInsertsInstructionAndComment) {
  std::string text = kDatabase;
  CplRecordEdits edits{"GSM900", "B.JPG,C.JPG", "PUT IN", "NOTE", "(C716)\nPOSITION=4B\nRX900=2,2,2\n"};
  // The phone is found although the case differs, and its section name stays as stored.
  ASSERT_EQ(CplSaveRecord(text, "Phone B", edits), CplSaveOutcome::Changed);
  // Comparing the whole text also shows that the records before and after the changed one are
  // untouched.
  EXPECT_EQ(text,
            "[REMARKS]\nA=1\n[PHONE B]\nBANDS=GSM900\nAUDIO=1\nUSERINSTRUCT=PUT IN\nCOMMENT=NOTE\n"
            "NORMALPIC=B.JPG,C.JPG\n(C716)\nPOSITION=4B\nRX900=2,2,2\n"
            "[PHONE A]\nAUDIO=1\n(C716XY)\nPOSITION=2A\n(C716)\nPOSITION=3\n");
  // A record without BANDS gets none; without NORMALPIC it gets one before the blocks.
  text = kDatabase;
  edits.blocksText = "(C716XY)\nPOSITION=2A\n";
  ASSERT_EQ(CplSaveRecord(text, "PHONE A", edits), CplSaveOutcome::Changed);
  EXPECT_NE(text.find("[PHONE A]\nAUDIO=1\nUSERINSTRUCT=PUT IN\nCOMMENT=NOTE\nNORMALPIC=B.JPG,C.JPG\n(C716XY)\n"
                      "POSITION=2A\n"),
            std::string::npos);
  EXPECT_EQ(text.find("BANDS=GSM900"), std::string::npos);
  // Refusals: no instruction and no AUDIO line; no coupler tag; no such phone.
  std::string silent = "[P]\nBANDS=X\n(C716)\n";
  EXPECT_EQ(CplSaveRecord(silent, "P", edits), CplSaveOutcome::NotWritten);
  std::string untagged = "[P]\nAUDIO=1\n";
  EXPECT_EQ(CplSaveRecord(untagged, "P", edits), CplSaveOutcome::NotWritten);
  std::string missing = kDatabase;
  EXPECT_EQ(CplSaveRecord(missing, "PHONE C", edits), CplSaveOutcome::PhoneMissing);
  EXPECT_EQ(missing, kDatabase);
}

TEST(CplUserDatabase, DeletingCouplersAndTheLastTakesThePhone) {
  std::string text = kDatabase;
  // Starts as true so that the false below must have been set by the call.
  bool phoneDeleted = true;
  ASSERT_EQ(CplDeleteCoupler(text, "PHONE A", "C716XY", "", phoneDeleted), CplSaveOutcome::Changed);
  EXPECT_FALSE(phoneDeleted);
  EXPECT_EQ(text.substr(text.find("[PHONE A]")), "[PHONE A]\nAUDIO=1\n(C716)\nPOSITION=3\n");
  // C716 is PHONE B's only coupler, so its whole record goes, and the next attempt reports the
  // phone as missing.
  ASSERT_EQ(CplDeleteCoupler(text, "PHONE B", "C716", "B.JPG,Z.JPG", phoneDeleted), CplSaveOutcome::Changed);
  EXPECT_TRUE(phoneDeleted);
  EXPECT_EQ(text, "[REMARKS]\nA=1\n[PHONE A]\nAUDIO=1\n(C716)\nPOSITION=3\n");
  EXPECT_EQ(CplDeleteCoupler(text, "PHONE B", "C716", "", phoneDeleted), CplSaveOutcome::PhoneMissing);
  // Names must match in full, so PHONE BB stays. The last line is removed even without a line
  // break, and the remaining ones end in a plain line feed.
  EXPECT_EQ(CplRemoveTacLines("-6,X\r\n35111111,PHONE B\n35222222,PHONE BB\n35333333,PHONE B", "PHONE B"),
            "-6,X\n35222222,PHONE BB\n");
}

}  // namespace cpluserdbtest
