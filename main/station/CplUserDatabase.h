#pragma once
#include <string>
#include <vector>

// The CPL tab's edits of MPUSER.DAT (plain text, held in capitals with "\n" line ends): the phone
// list, a phone's record with its pictures, instruction and comment, the record rewritten with
// edited coupler blocks, and coupler blocks deleted (the last one takes the phone and its TAC
// lines with it).

// The phone names of the database text, sorted, without REMARKS.
std::vector<std::string> CplPhoneNames(const std::string& databaseText);
// The text after "[name]" up to the next "[", blanks around every "=" removed; empty when missing.
std::string CplRecordText(const std::string& databaseText, const std::string& name);
// The rest of the record's line that starts with key ("NORMALPIC=") or contains it; empty when none.
std::string CplRecordValue(const std::string& recordText, const std::string& key);
// The comma-separated non-empty names of a picture list text.
std::vector<std::string> CplPictureNames(const std::string& pictureText);

// The edits a save writes into the phone's record.
struct CplRecordEdits {
  std::string bandList;     // "BANDS=" value
  std::string pictures;     // the picture names joined with ","
  std::string instruction;  // "USERINSTRUCT=" value
  std::string comment;      // "COMMENT=" value
  std::string blocksText;   // every coupler block: "(TAG)\n" and its lines
};
enum class CplSaveOutcome { PhoneMissing, NotWritten, Changed };
// The database text (read for a rewrite) with the phone's record rewritten; NotWritten when the
// record has neither instruction nor AUDIO line, or no coupler tag.
CplSaveOutcome CplSaveRecord(std::string& text, const std::string& name, const CplRecordEdits& edits);

// The database text without the coupler block of tag in the phone's record (its picture list
// rewritten first); phoneDeleted tells that no block remained and the phone went too.
CplSaveOutcome CplDeleteCoupler(std::string& text, const std::string& name, const std::string& tag,
                                const std::string& pictures, bool& phoneDeleted);
// A TAC list without the lines that end with "," + name (every kept line ended with "\n").
std::string CplRemoveTacLines(const std::string& text, const std::string& name);
