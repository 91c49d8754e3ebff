#include <gtest/gtest.h>

#include "TypedRows.h"
#include "scrambler.h"
#include "scripted_editor.h"

namespace {

using stationtest::cancel;
using stationtest::choose;
using stationtest::EditAnswer;
using stationtest::ScriptedEditor;
using stationtest::typed;
using stationtest::value;

const std::string kFolder = "/station/";

std::vector<std::string> rowsOf(const std::string& section, std::vector<ShownField>* shownOut = nullptr) {
  std::vector<std::string> rows;
  std::vector<ShownField> shown;
  ReadSectionRows(section, rows, shown);
  if (shownOut) *shownOut = shown;
  return rows;
}

TEST(TypedRows, SectionLinesBecomeRowsAndGoBackWithoutBlanksOrNonFields) {
  std::vector<ShownField> shown;
  const std::vector<std::string> rows = rowsOf(
      "\nCDMA BAND & = US800 , USPCS,KPCS,NMT450,AWS,IMT2000\n; a note\nIMSI$=001010123456789\n"
      "Offset\xA7=0.5,-10,10\nLast line without line feed=1",
      &shown);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "3,CDMA BAND,US800,USPCS,KPCS,NMT450,AWS,IMT2000");
  EXPECT_EQ(rows[1], "1,IMSI,001010123456789");
  EXPECT_EQ(rows[2], "4,Offset,0.5,-10,10");
  EXPECT_EQ(shown[0].name, "CDMA BAND");
  EXPECT_EQ(shown[0].value, "US800");
  EXPECT_EQ(shown[2].value, "0.5");
  // The note line (no "=") is gone once the section is stored.
  EXPECT_EQ(StoreSectionRows(rows),
            "\nCDMA BAND&=US800,USPCS,KPCS,NMT450,AWS,IMT2000\nIMSI$=001010123456789\nOffset\xA7=0.5,-10,10\n");
}

TEST(TypedRows, RowsThatCannotBeEditedAreLeftAlone) {
  ScriptedEditor editor;
  for (const char* row : {"3,NOCOMMA", "7,NAME,1", ""})
    EXPECT_FALSE(EditFieldRow(row, editor, kFolder, PasswordScheme::Keyed)) << row;
  EXPECT_TRUE(editor.asked.empty());
}

TEST(TypedRows, ChoosingAnEntryPutsItFirstInTheDialogsListOrder) {
  ScriptedEditor editor;
  editor.answers.push_back(choose("KPCS"));
  auto row = EditFieldRow("3,CDMA BAND,US800,USPCS,KPCS,NMT450,AWS,IMT2000", editor, kFolder, PasswordScheme::Keyed);
  ASSERT_TRUE(row);
  EXPECT_EQ(editor.asked[0].caption, "Edit CDMA BAND");
  EXPECT_EQ(editor.asked[0].mode, typedrows::kChoice);
  EXPECT_EQ(*row, "3,CDMA BAND,KPCS,AWS,IMT2000,NMT450,US800,USPCS");
  EXPECT_EQ(ShownValue(*row), "KPCS");

  editor.answers.push_back(choose("45MHZ"));
  EXPECT_EQ(EditFieldRow("3,DUPLEX SPACING,10MHZ,45MHZ", editor, kFolder, PasswordScheme::Keyed),
            "3,DUPLEX SPACING,45MHZ,10MHZ");
}

// The Edit dialog's refusal of an integer, or nothing when the request's ranges accept it.
std::optional<std::string> refused(const EditRequest& request, int value) {
  return editing::integerRangeRefusal(request.caption, value, request.range);
}

TEST(TypedRows, IntegersKeepTheirRangesAndTheDialogRefusesValuesOutsideThem) {
  ScriptedEditor editor;
  editor.answers.push_back(value(7));
  auto row = EditFieldRow("0,BCC,1,0,63", editor, kFolder, PasswordScheme::Keyed);
  const EditRequest& bcc = editor.asked.back();
  EXPECT_EQ(bcc.caption, "Edit BCC");
  EXPECT_EQ(bcc.value, 1);
  EXPECT_FALSE(refused(bcc, 7));
  EXPECT_EQ(refused(bcc, 70), "Edit BCC:\n\nInsert a value between 0 and 63" + std::string(17, ' '));
  EXPECT_EQ(row, "0,BCC,7,0,63");
  EXPECT_EQ(ShownValue(*row), "7");

  // A value without range takes any number and is stored with the "no range" bounds.
  editor.answers.push_back(value(-12345));
  row = EditFieldRow("0,CDMA MNC,0", editor, kFolder, PasswordScheme::Keyed);
  EXPECT_FALSE(refused(editor.asked.back(), -12345));
  EXPECT_EQ(StoreSectionRows({*row}), "\nCDMA MNC=-12345,-1,-1\n");

  // Further ranges are offered to the dialog and written back as they were read.
  editor.answers.push_back(value(20));
  row = EditFieldRow("0,CHANNEL,5,1,10,2,20,20,30,40", editor, kFolder, PasswordScheme::Keyed);
  const EditRequest& channel = editor.asked.back();
  EXPECT_EQ(channel.range.extraRangeCount, 2);
  EXPECT_FALSE(refused(channel, 20));
  EXPECT_FALSE(refused(channel, 35));
  EXPECT_EQ(refused(channel, 15), "Edit CHANNEL:\n\nInsert a value between 1 and 10" + std::string(17, ' ') +
                                      "\n    or   value         20" + std::string(24, ' ') +
                                      "\n    or a value between 30 and 40" + std::string(17, ' '));
  EXPECT_EQ(row, "0,CHANNEL,20,1,10,2,20,20,30,40");

  // Both bounds negative: no check.
  EditRequest negative;
  negative.range.min = -120;
  negative.range.max = -20;
  EXPECT_FALSE(refused(negative, 5));

  // Cancel changes nothing.
  editor.answers.push_back(cancel());
  EXPECT_FALSE(EditFieldRow("0,BCC,1,0,63", editor, kFolder, PasswordScheme::Keyed));
}

TEST(TypedRows, RealNumbersAreStoredWithTwoDecimals) {
  ScriptedEditor editor;
  editor.answers.push_back(typed("1.234"));
  auto row = EditFieldRow("4,Offset,0.5,-10,10", editor, kFolder, PasswordScheme::Keyed);
  const EditRequest& asked = editor.asked.back();
  EXPECT_EQ(asked.text, "0.5");
  const auto refusedReal = [&asked](const char* text) {
    return editing::realRangeRefusal(asked.caption, editing::listItemRealValue(text), asked.realMinimum,
                                     asked.realMaximum);
  };
  EXPECT_FALSE(refusedReal("-10"));
  EXPECT_EQ(refusedReal("10.5"), "Edit Offset:\nInsert a value between -10.00 and 10.00" + std::string(17, ' '));
  EXPECT_EQ(row, "4,Offset,1.23,-10.00,10.00");
  EXPECT_EQ(ShownValue(*row), "1.23");
}

TEST(TypedRows, FoldersUnderTheProgramFolderAreStoredRelative) {
  ScriptedEditor editor;
  editor.folders = {"/station/Data/Results", "/elsewhere/out", ""};
  EXPECT_EQ(EditFieldRow("2,Result Folder Path,.\\Results", editor, kFolder, PasswordScheme::Keyed),
            "2,Result Folder Path,.\\Data\\Results");
  EXPECT_EQ(editor.folderStarts[0], "/station/Results");
  EXPECT_EQ(EditFieldRow("2,Result Folder Path,/tmp", editor, kFolder, PasswordScheme::Keyed),
            "2,Result Folder Path,/elsewhere/out");
  EXPECT_EQ(editor.folderStarts[1], "/tmp");
  EXPECT_FALSE(EditFieldRow("2,Result Folder Path,/tmp", editor, kFolder, PasswordScheme::Keyed));
}

TEST(TypedRows, TextsLoseControlCharacters) {
  ScriptedEditor editor;
  editor.answers.push_back(typed("a,b\nc"));
  EXPECT_EQ(EditFieldRow("1,IMSI,old", editor, kFolder, PasswordScheme::Keyed), "1,IMSI,a,b c");
}

TEST(TypedRows, KeyedPasswordPaths) {
  const std::string stored = ScrambleLockPassword("secret");
  const std::string row = "5,Password," + stored;
  const std::string mismatch = "The password confirmation does not match. Please enter the password again.";
  struct Case {
    const char* what;
    std::string row;
    std::vector<EditAnswer> answers;
    std::optional<std::string> result;
    std::vector<std::string> captions;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"first password",
       "5,Password,",
       {typed("new"), typed("new")},
       "5,Password," + ScrambleLockPassword("new"),
       {"Enter Password", "Enter Password confirmation"},
       {}},
      {"first prompt cancelled without a password", "5,Password,", {cancel()}, "5,Password,", {"Enter Password"}, {}},
      {"first prompt cancelled with a password", row, {cancel()}, std::nullopt, {"Enter current Password"}, {}},
      {"wrong current password", row, {typed("guess")}, std::nullopt, {"Enter current Password"}, {}},
      {"changed",
       row,
       {typed("secret"), typed("other"), typed("other")},
       "5,Password," + ScrambleLockPassword("other"),
       {"Enter current Password", "Enter new Password", "Enter Password confirmation"},
       {}},
      {"new password cancelled",
       row,
       {typed("secret"), cancel()},
       std::nullopt,
       {"Enter current Password", "Enter new Password"},
       {}},
      {"confirmation differs",
       row,
       {typed("secret"), typed("one"), typed("two")},
       std::nullopt,
       {"Enter current Password", "Enter new Password", "Enter Password confirmation"},
       {mismatch}},
      {"confirmation cancelled",
       row,
       {typed("secret"), typed("one"), cancel()},
       std::nullopt,
       {"Enter current Password", "Enter new Password", "Enter Password confirmation"},
       {}},
  };
  for (const Case& c : cases) {
    ScriptedEditor editor;
    editor.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(EditFieldRow(c.row, editor, kFolder, PasswordScheme::Keyed), c.result) << c.what;
    std::vector<std::string> captions;
    for (const EditRequest& request : editor.asked) {
      captions.push_back(request.caption);
      EXPECT_TRUE(request.mode == typedrows::kPassword && request.text.empty()) << c.what;
    }
    EXPECT_EQ(captions, c.captions) << c.what;
    EXPECT_EQ(editor.messages, c.messages) << c.what;
  }
}

TEST(TypedRows, PasswordsWhoseStoredFormWouldBreakTheFileAreRefused) {
  // A typed character whose stored form is "," (the first key character's low bits flip it).
  std::string breaking;
  for (char c = 32; c < 127 && breaking.empty(); ++c)
    if (ScrambleLockPassword(std::string(1, c)) == ",") breaking = std::string(1, c) + "x";
  ASSERT_FALSE(breaking.empty());
  ScriptedEditor editor;
  editor.answers = {typed(breaking), typed(breaking)};
  EXPECT_FALSE(EditFieldRow("5,Password,", editor, kFolder, PasswordScheme::Keyed));
  EXPECT_EQ(editor.messages, std::vector<std::string>{"Please choose another password."});
  for (const char* stored : {"a,b", "a=b", "[ab", "ab]", "a\nb"}) EXPECT_FALSE(StoredPasswordUsable(stored));
  EXPECT_TRUE(StoredPasswordUsable("Ab!~"));
}

TEST(TypedRows, PositionalPasswordsOfTheTestChannelSets) {
  EXPECT_EQ(ScramblePositionalPassword("AAAA"), std::string("A") + char('A' + 2) + char('A' + 6) + char('A' + 12));
  EXPECT_EQ(ScramblePositionalPassword(std::string(17, '\0'))[16], static_cast<char>((16 * 17) & 0xFF));
  ScriptedEditor editor;
  editor.answers = {typed("abc"), typed("abc")};
  EXPECT_EQ(EditFieldRow("5,Lock,", editor, kFolder, PasswordScheme::Positional),
            "5,Lock," + ScramblePositionalPassword("abc"));
  // A mismatch is silent and keeps what was stored.
  editor.answers = {typed("abc"), typed("new"), typed("other")};
  EXPECT_FALSE(
      EditFieldRow("5,Lock," + ScramblePositionalPassword("abc"), editor, kFolder, PasswordScheme::Positional));
  EXPECT_TRUE(editor.messages.empty());
}

}  // namespace
