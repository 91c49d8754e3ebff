// Tokens, keyword matching and the protected-line transform.
#include <gtest/gtest.h>

#include "interpimpl.h"
#include "protectedscrambler.h"
#include "recordinghost.h"

namespace {

using basic::Scanner;

struct Tok {
  int code;
  int length;
};

std::vector<Tok> tokens(const std::string& text, int* error = nullptr) {
  interptest::RecordingHost host;
  BasicInterpreter::Impl impl(host, nullptr);
  g_scriptRunState = 0;
  Scanner s = BasicInterpreter::Impl::looseScanner(text, 1);
  std::vector<Tok> out;
  for (int guard = 0; guard < 20; ++guard) {
    int t = impl.nextToken(s);
    out.push_back({t, s.length});
    if (t == basic::T_EOL) break;
    impl.skipToken(s);
  }
  if (error) *error = impl.lastError;
  return out;
}

std::vector<int> codes(const std::string& text) {
  std::vector<int> c;
  for (const Tok& t : tokens(text)) c.push_back(t.code);
  return c;
}

TEST(Scanner, TokenTable) {
  auto t = tokens("  x1 = 5");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].code, 103);
  EXPECT_EQ(t[0].length, 2);
  EXPECT_EQ(t[1].code, 111);
  EXPECT_EQ(t[2].code, 101);
  t = tokens("&h1F");
  EXPECT_EQ(t[0].code, 128);
  EXPECT_EQ(t[0].length, 4);
  t = tokens("&B102");
  EXPECT_EQ(t[0].code, 126);
  EXPECT_EQ(t[0].length, 4);
  EXPECT_EQ(codes("1.5E3"), (std::vector<int>{101, 110, 101, 103, 100}));
  EXPECT_EQ(codes("a<>b"), (std::vector<int>{103, 120, 103, 100}));
  EXPECT_EQ(codes("a< >b"), (std::vector<int>{103, 116, 118, 103, 100}));
  EXPECT_EQ(codes("a<=b>=c"), (std::vector<int>{103, 117, 103, 119, 103, 100}));
  EXPECT_EQ(codes("PRINTOUT PRINT1"), (std::vector<int>{207, 103, 100}));
  EXPECT_EQ(codes("END  IF"), (std::vector<int>{59, 30, 100}));
  EXPECT_EQ(codes("END IF"), (std::vector<int>{35, 100}));
  EXPECT_EQ(codes("CASE ELSE"), (std::vector<int>{11, 100}));
  EXPECT_EQ(codes("ON ERROR RESUME NEXT"), (std::vector<int>{54, 100}));
  EXPECT_EQ(codes("HEX HEX$"), (std::vector<int>{85, 86, 100}));
  EXPECT_EQ(codes("w dbm db WATTS"), (std::vector<int>{181, 178, 177, 103, 100}));
  EXPECT_EQ(codes("jump Quit zero"), (std::vector<int>{103, 103, 103, 100}));
  EXPECT_EQ(codes("\\ % ; # :"), (std::vector<int>{130, 172, 122, 123, 121, 100}));
  t = tokens("LEFT$(");
  EXPECT_EQ(t[0].code, 90);
  EXPECT_EQ(t[0].length, 5);
}

// A keyword matches only where the whole keyword stands in the text and the scanned name is no
// longer than it: a keyword that begins a longer name, or a name that begins a keyword, is a name.
TEST(Scanner, KeywordsAndNamesThatShareTheirBeginning) {
  struct Case {
    const char* text;
    int code;
    int length;
  } cases[] = {
      {"TOTAL = 1", 103, 5},
      {"TOTALRESULTS", 103, 12},
      {"FORM", 103, 4},
      {"CASEELSE", 103, 8},
      {"case else", 11, 9},
      {"left$(", 90, 5},
      {"LEFT (", 103, 4},
      {"ON ERRORS", 103, 2},
      {"EXIT FORX", 19, 8},
      {"_", 125, 1},
      {"__BREAK__IF", 34, 11},
      {"_X", 103, 2},
      {"W1", 103, 2},
      {"Next", 18, 4},
      {"SETAUTOCOUPLINGPROGRESSX", 103, 24},
      {"SetAutoCouplingProgress", 229, 23},
  };
  for (const Case& c : cases) {
    auto t = tokens(c.text);
    ASSERT_FALSE(t.empty()) << c.text;
    EXPECT_EQ(t[0].code, c.code) << c.text;
    EXPECT_EQ(t[0].length, c.length) << c.text;
  }
}

TEST(Scanner, AmpersandNeedsBase) {
  int error = 0;
  tokens("&Z", &error);
  EXPECT_EQ(error, 8);
}

TEST(Scanner, StringLiteralsAndLineStart) {
  interptest::RecordingHost host;
  BasicInterpreter::Impl impl(host, nullptr);
  std::string text = "\"a\"\"b\"\"c\" rest";
  Scanner s = BasicInterpreter::Impl::looseScanner(text, 1);
  ASSERT_EQ(impl.nextToken(s), basic::T_QUOTE);
  ASSERT_TRUE(impl.scanStringLiteral(s));
  EXPECT_EQ(s.length, 9);
  std::string open = "\"runs off";
  Scanner o = BasicInterpreter::Impl::looseScanner(open, 1);
  impl.nextToken(o);
  EXPECT_FALSE(impl.scanStringLiteral(o));
  basic::ProgramLine line;
  line.text = "100 PRINT x";
  EXPECT_EQ(impl.beginLineScan(s, &line), basic::K_PRINT);
}

TEST(ProtectedLines, TransformIsItsOwnInverseAndStepsCycle) {
  std::string plain = "PRINT #1, \"Total: \"; A(3) + 10 MHZ ' end~";
  signed char a = 1, b = 1;
  std::string line = plain;
  descrambleProtectedLine(line, a);
  EXPECT_NE(line, plain);
  for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c <= 127);
  descrambleProtectedLine(line, b);
  EXPECT_EQ(line, plain);
  EXPECT_EQ(a, 5);

  // Non-ASCII bytes pass and do not move the offset.
  std::string withUmlaut = "A\xB5" "B";
  std::string without = "AB";
  signed char s1 = 1, s2 = 1;
  descrambleProtectedLine(withUmlaut, s1);
  descrambleProtectedLine(without, s2);
  EXPECT_EQ(withUmlaut[1], '\xB5');
  EXPECT_EQ(withUmlaut[0], without[0]);
  EXPECT_EQ(withUmlaut[2], without[1]);

  // An empty line still advances the step; after step 17 the next line uses step 4 again.
  signed char st = 1;
  std::string empty;
  descrambleProtectedLine(empty, st);
  EXPECT_EQ(st, 5);
  signed char last = 17;
  std::string x = "x";
  descrambleProtectedLine(x, last);
  EXPECT_EQ(last, 4);

  // Plain files stay unchanged.
  signed char plainState = 0;
  std::string keep = plain;
  descrambleProtectedLine(keep, plainState);
  EXPECT_EQ(keep, plain);
}

TEST(ProtectedLines, WriterAndLineReaderAgree) {
  // Blanks scramble to 32 + offset with the offsets of step 4: 0, 4, 8.
  std::string text = "   \nsecond line\n";
  std::string file = makeProtectedFileText(text);
  ASSERT_EQ(file.substr(0, 21), "PROTECTED VOSKA FILE\n");
  EXPECT_EQ(file.substr(21, 3), std::string("\x20\x24\x28"));
  signed char state = 1;
  size_t pos = 21;
  std::string restored;
  while (pos < file.size()) {
    size_t end = file.find('\n', pos);
    std::string line = file.substr(pos, end - pos);
    descrambleProtectedLine(line, state);
    restored += line + "\n";
    pos = end + 1;
  }
  EXPECT_EQ(restored, text);
}

}  // namespace
