#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stringhelpers.h"

namespace {

using List = std::vector<std::string>;

TEST(FindSeparator, RemovesBlanksAroundTheSeparatorFound) {
  struct Case {
    std::string text, separator;
    int start;
    bool found;
    std::string after;
    int position;
  } cases[] = {
      {"Name = Value", "=", 0, true, "Name=Value", 4},
      {"=  x", "=", 0, true, "=  x", 0},  // at position 0 nothing is removed
      {"a  =b", "=", 0, true, "a=b", 1},
      {"a = b = c", "=", 2, true, "a=b = c", 1},
      {"a = b", "=", 4, false, "a = b", -1},  // not at or after the start
      {"a = b", "=", 99, false, "a = b", -1},
      // A longer separator: position + 1 is its own second character, so only blanks before go.
      {"x  ab  y", "ab", 0, true, "xab  y", 1},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    int position = 7;
    EXPECT_EQ(FindSeparator(text, c.separator, c.start, position), c.found) << c.text;
    EXPECT_EQ(text, c.after) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
  }
}

TEST(MarkerHelpers, CutAndReplaceBetweenMarkers) {
  EXPECT_EQ(GetTextBetween("=", ";", "KEY = 12 ; X", 0), "12");
  EXPECT_EQ(GetTextBetween("<a>", "</a>", "x<a>body", 0), "body");  // end missing: to the end
  EXPECT_EQ(GetTextBetween("<a>", "</a>", "x body</a>", 0), "");    // start missing
  // The end marker is searched from one past the start of the start marker.
  EXPECT_EQ(GetTextBetween("Name=", "=", "Name=\"x\"", 0), "");
  EXPECT_EQ(GetTextFromMarker("Name=", "=", "Name=\"x\"", 0), "Name");
  EXPECT_EQ(GetTextFromMarker("[B]", "[", "[A]1\n[B]2\n[C]", 0), "[B]2\n");
  EXPECT_EQ(GetTextBetween("[", "]", "[A] [B]", 1), "B");

  std::string text = "keep[DEL]gone[END]tail";
  EXPECT_EQ(DeleteFromMarker("[DEL]", "[END]", text, 0), 13);
  EXPECT_EQ(text, "keep[END]tail");
  text = "keep[DEL]gone";
  EXPECT_EQ(DeleteFromMarker("[DEL]", "[END]", text, 0), 4);
  EXPECT_EQ(text, "keep");
  text = "nothing here";
  EXPECT_EQ(DeleteFromMarker("[DEL]", "[END]", text, 0), 0);
  EXPECT_EQ(text, "nothing here");

  EXPECT_EQ(ReplaceBetween("[S]", "[T]", "new\n", "a\n[S]old\n[T]rest"), "a\nnew\n[T]rest");
  EXPECT_EQ(ReplaceBetween("[S]", "[T]", "new", "a[S]old"), "anew");
  EXPECT_EQ(ReplaceBetween("[S]", "[T]", "new", "no marker"), "");
  EXPECT_EQ(ReplaceAfterMarker("[S]", "[T]", "new", "a[S]old[T]r"), "a[S]new[T]r");
  EXPECT_EQ(ReplaceAfterMarker("[S]", "[T]", "new", "no marker"), "");
}

TEST(MarkerHelpers, FieldMarkersEqualsBlanksAndCounts) {
  std::string text = "A = 1\nB  =  2\n=C";
  StripBlanksAroundEquals(text);
  EXPECT_EQ(text, "A=1\nB=2\n=C");
  // The same as finding every "=" in turn: one at the start keeps the blanks after it, blanks
  // between two "=" go, and leading blanks go with those before the first "=".
  for (std::string text : {"=  x", "= = x", "  = x", "a =  = b ", "==", "   ", "x  =", "TST=     A.RBT\nPIC = b"}) {
    std::string once = text, inTurn = text;
    StripBlanksAroundEquals(once);
    for (int pos = 0, found; FindSeparator(inTurn, "=", pos, found);) pos = found + 1;
    EXPECT_EQ(once, inTurn) << text;
  }

  struct Case {
    std::string field;
    int code;
    std::string name;
  } cases[] = {
      {"Level %", 2, "Level"}, {"Name$", 1, "Name"},  {"Flag &", 3, "Flag"},  {"Sel \xA7", 4, "Sel"},
      {"Ask?", 5, "Ask"},      {"Plain", 0, "Plain"}, {"Both$%", 1, "Both%"},  // the first marker in the order wins
  };
  for (const Case& c : cases) {
    std::string name = "old";
    EXPECT_EQ(GetFieldTypeMarker(c.field, name), c.code) << c.field;
    EXPECT_EQ(name, c.name) << c.field;
  }
  EXPECT_EQ(CountOccurrences("aa", "aaaa"), 3);
  EXPECT_EQ(CountOccurrences("x", "aaaa"), 0);
}

TEST(Splitting, FamiliesTreatEmptyFieldsDifferently) {
  List list = {"stale"};
  int count = -1;
  SplitString("a,,b,", list, ',', count);
  EXPECT_EQ(list, (List{"a", "b"}));
  EXPECT_EQ(count, 2);
  SplitStringKeepEmpty("a,,b,", list, ',', count);
  EXPECT_EQ(list, (List{"a", "", "b", ""}));
  EXPECT_EQ(count, 4);
  SplitStringKeepEmpty("a", list, ',', count);
  EXPECT_EQ(list, List{"a"});
  SplitStringKeepEmpty("", list, ',', count);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(count, 0);

  list = {"kept"};
  SplitAtAnyChar("a,b;", list, ",;");
  EXPECT_EQ(list, (List{"kept", "a", "b", ""}));
  list.clear();
  SplitAtAnyChar("", list, ",");
  EXPECT_EQ(list, List{""});

  list = {"x"};
  Tokenize(",a,,b,", ",", list);
  EXPECT_EQ(list, (List{"a", "b"}));
}

TEST(Splitting, SplitBySeparatorAppendsOnlyWhenTheSeparatorOccurs) {
  List list = {"old"};
  EXPECT_EQ(SplitBySeparator("abc", ",", list, true), 0);
  EXPECT_EQ(list, List{"old"});
  EXPECT_EQ(SplitBySeparator(",a", ",", list, true), 1);
  EXPECT_EQ(list, (List{"old", "", "a"}));
  list.clear();
  EXPECT_EQ(SplitBySeparator("a::b::::c::", "::", list, false), 4);
  EXPECT_EQ(list, (List{"a", "b", "c"}));
  list.clear();
  EXPECT_EQ(SplitBySeparator("a::b::", "::", list, true), 2);
  EXPECT_EQ(list, (List{"a", "b", ""}));
  EXPECT_EQ(SplitBySeparator("", "::", list, true), 0);
  EXPECT_EQ(SplitBySeparator("a", "", list, true), 0);
}

TEST(Splitting, ValueListKeepsTheFirst65Entries) {
  std::string line = "Levels=";
  for (int i = 0; i < 70; ++i) line += std::to_string(i) + ",";
  List list;
  SplitValueList(line, list);
  ASSERT_EQ(list.size(), 65u);
  EXPECT_EQ(list.front(), "0");
  EXPECT_EQ(list.back(), "64");
  SplitValueList("1,,2", list);  // no "=": the whole line
  EXPECT_EQ(list, (List{"1", "2"}));
}

TEST(Cutting, TakeFieldsAndValueParts) {
  std::string text = "12;rest";
  EXPECT_EQ(TakeNextInt(text, ';', ""), 12);
  EXPECT_EQ(text, "rest");
  text = "12";
  EXPECT_EQ(TakeNextInt(text, ';', ""), -1);
  EXPECT_EQ(text, "12");
  text = "BAUD=9600,XONOFF=0,";
  EXPECT_EQ(TakeNextInt(text, ',', "BAUD="), 9600);
  EXPECT_EQ(TakeNextInt(text, ',', "XONOFF="), 0);
  EXPECT_EQ(text, "");
  text = "ADDR=10.0.0.5,PORT=5025&";
  EXPECT_EQ(TakeNextField(text, ',', "ADDR="), "10.0.0.5");
  EXPECT_EQ(TakeNextField(text, ',', "x"), "");
  EXPECT_EQ(text, "PORT=5025&");

  EXPECT_EQ(GetNameBeforeEquals("KEY=1=2"), "KEY");
  EXPECT_EQ(GetNameBeforeEquals("no equals"), "");
  EXPECT_EQ(GetValuePart("KEY=1,2"), "1,2");
  EXPECT_EQ(GetValuePart("a,b"), "b");
  EXPECT_EQ(GetValuePart("KEY="), "");
  EXPECT_EQ(GetValuePart("plain"), "");
}

TEST(Substrings, BoundsFollowTheirOwnRules) {
  EXPECT_EQ(StrLeft("abc", 2), "ab");
  EXPECT_EQ(StrLeft("abc", 5), "abc");
  EXPECT_EQ(StrRight("abc", 2), "bc");
  EXPECT_EQ(StrRight("abc", 3), "");  // the whole length gives empty
  EXPECT_EQ(StrRight("abc", 0), "");
  EXPECT_EQ(StrMid("abcdef", 2, 3), "cde");
  EXPECT_EQ(StrMid("abcdef", 4, 9), "ef");
  EXPECT_EQ(StrMid("abcdef", -1, 2), "");
  EXPECT_EQ(StrMid("abcdef", 6, 2), "");
  EXPECT_EQ(RemoveBlanks(" a b\tc "), "ab\tc");
  EXPECT_TRUE(IsSingleChar("x", 'x'));
  EXPECT_FALSE(IsSingleChar("xx", 'x'));
  EXPECT_FALSE(IsSingleChar("", 'x'));
  EXPECT_TRUE(IsSameText("Abc", "Abc"));
  EXPECT_FALSE(IsSameText("abc", "Abc"));
  EXPECT_FALSE(IsSameText(nullptr, ""));
}

}  // namespace
