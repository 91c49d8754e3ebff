// The step-script reader: one step per line keyed by its line index, fields split at every comma.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptParser.h"
#include "protectedscrambler.h"
#include "tests/support/logcapture.h"
#include "tests/support/tempdir.h"

namespace {

using vs = std::vector<std::string>;

// A step as "key:command|p1|p2...".
vs describe(const ScriptStepMap& steps) {
  vs out;
  // The expected lists are written in key order, so the comparisons rely on the map handing out
  // its steps by ascending key.
  for (const auto& [key, step] : steps) {
    std::string text = std::to_string(key) + ":" + step.command;
    // The bar is added for an empty parameter too, so "a,,c" reads "a||c" and a trailing comma
    // leaves a bar at the end.
    for (const std::string& p : step.parameters) text += "|" + p;
    out.push_back(text);
  }
  return out;
}

// The content is the whole file with its line ends, and the name becomes the suffix of the test's
// name, so it must be unique and hold only letters, digits or underscores.
struct ParseCase {
  const char* name;
  std::string content;
  vs expected;
};

class ParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParserCases, GivesTheSteps) {
  testsupport::TempDir dir;
  auto path = dir.write("s.rbt", GetParam().content);
  ScriptStepMap steps;
  ASSERT_EQ(ScriptParser(path.string()).ParseScript(steps), 1);
  EXPECT_EQ(describe(steps), GetParam().expected);
}

// An empty first field makes the line a USER_COMMENT step without its text, yet the line still
// uses up a key, as an empty line does. Blanks are kept everywhere except at the end of a last
// line that has no line end: there "b  " becomes "b", and a line of blanks alone gives no step.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParserCases,
    ::testing::Values(
        ParseCase{"EmptyField", "SCPI_CMD,a,,c\n", {"0:SCPI_CMD|a||c"}},
        ParseCase{"TrailingComma", "LIMIT,std.lim,\n", {"0:LIMIT|std.lim|"}},
        ParseCase{"Comment", "WAIT,1\n,comment, with fields\nEND\n", {"0:WAIT|1", "1:USER_COMMENT", "2:END"}},
        ParseCase{"BlanksBeforeCommaAreACommand", "  ,x\n", {"0:  |x"}},
        ParseCase{"LoneLineFeed", "WAIT,1\n\nEND\n", {"0:WAIT|1", "1:", "2:END"}},
        ParseCase{"CrLfIsOneLineEnd", "WAIT,1\r\nEND\r\n", {"0:WAIT|1", "1:END"}},
        ParseCase{"TrailingBlanksKeptBeforeALineEnd", "FIXTEXT,a  \nFIXTEXT,b  ", {"0:FIXTEXT|a  ", "1:FIXTEXT|b"}},
        ParseCase{"BlankLastLineWithoutLineEnd", "END\n   ", {"0:END"}},
        ParseCase{"WordAlone", "Repeat\n", {"0:Repeat"}},
        ParseCase{"CaseAndBlanksKept", " tx_Power , 5 \n", {"0: tx_Power | 5 "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptParser, ALongLineIsReadInPieces) {
  testsupport::TempDir dir;
  std::string line = "FIXTEXT," + std::string(2992, 'x');  // 3,000 characters
  auto path = dir.write("s.rbt", line + "\nEND\n");
  ScriptStepMap steps;
  ASSERT_EQ(ScriptParser(path.string()).ParseScript(steps), 1);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].command, "FIXTEXT");
  // A piece holds 2047 characters; the 8 of "FIXTEXT," leave 2039 for the parameter.
  EXPECT_EQ(steps[0].parameters[0].size(), 2047u - 8u);
  // The other 953 characters hold no comma, so they become the command of a step of their own and
  // END moves from key 1 to key 2.
  EXPECT_EQ(steps[1].command, std::string(3000 - 2047, 'x'));
  EXPECT_EQ(steps[2].command, "END");
}

// A CR LF pair is one line end before the line is cut into pieces, also where a piece ends.
TEST(ScriptParser, PiecesCountACrLfAsOneCharacter) {
  struct Case {
    size_t length;  // characters before the CR LF
    vs expected;
  } cases[] = {
      {2046, {"0:" + std::string(2046, 'x'), "1:END"}},
      {2047, {"0:" + std::string(2047, 'x'), "1:", "2:END"}},
      {2048, {"0:" + std::string(2047, 'x'), "1:x", "2:END"}},
  };
  // With 2046 characters the line end still fits in the piece. With 2047 it is left over and reads
  // as an empty step 1, and with 2048 it follows the one "x" left over.
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    auto path = dir.write("s.rbt", std::string(c.length, 'x') + "\r\nEND\r\n");
    ScriptStepMap steps;
    ASSERT_EQ(ScriptParser(path.string()).ParseScript(steps), 1);
    EXPECT_EQ(describe(steps), c.expected) << c.length;
  }
}

TEST(ScriptParser, MissingAndEmptyFiles) {
  testsupport::TempDir dir;
  // The step put in beforehand shows that neither a missing file (result 0) nor an empty one
  // (result 1) clears the caller's map.
  ScriptStepMap steps{{7, ScriptStep{{}, "KEPT"}}};
  EXPECT_EQ(ScriptParser((dir.path() / "none.rbt").string()).ParseScript(steps), 0);
  EXPECT_EQ(describe(steps), vs{"7:KEPT"});
  auto empty = dir.write("empty.rbt", "");
  EXPECT_EQ(ScriptParser(empty.string()).ParseScript(steps), 1);
  EXPECT_EQ(describe(steps), vs{"7:KEPT"});
}

TEST(ScriptParser, ProtectedScriptsByExtensionInAnyCaseOrByHeader) {
  testsupport::TempDir dir;
  std::string text = makeProtectedFileText("SCPI_CMD,:SYST:BEEP,1\n,note\nEND");
  // The last name has the plain extension, so only the header line in the text can mark that file
  // as protected. The header is itself step 0, which moves the script's own steps up by one.
  for (const char* name : {"a.RBE", "b.rbe", "c.Rbe", "d.rbt"}) {
    auto path = dir.write(name, text);
    ScriptStepMap steps;
    ASSERT_EQ(ScriptParser(path.string()).ParseScript(steps), 1) << name;
    EXPECT_EQ(describe(steps), (vs{"0:PROTECTED VOSKA FILE", "1:SCPI_CMD|:SYST:BEEP|1", "2:USER_COMMENT", "3:END"}))
        << name;
  }
  // A plain script named .rbe is de-scrambled all the same (its name says it is protected).
  auto plain = dir.write("plain.rbe", "HEADER\nEND\n");
  ScriptStepMap steps;
  ScriptParser(plain.string()).ParseScript(steps);
  // The first line is taken as it stands even here; the change shows from the second line on.
  EXPECT_EQ(steps[0].command, "HEADER");
  EXPECT_NE(steps[1].command, "END");
  EXPECT_TRUE(ScriptParser::hasProtectedExtension("C:\\x\\S.RbE"));
  // Only the end of the path counts, not a folder whose name ends in ".rbe".
  EXPECT_FALSE(ScriptParser::hasProtectedExtension("C:\\x.rbe\\S"));
}

TEST(ScriptParser, LogsEveryLineAsRead) {
  testsupport::TempDir dir;
  auto path = dir.write("s.rbt", "WAIT,1\r\nEND");
  testsupport::LogCapture log;
  ScriptStepMap steps;
  ScriptParser(path.string()).ParseScript(steps);
  EXPECT_EQ(log.messages("Menue", "INFO"), (vs{"Script line(0):WAIT,1", "Script line(1):END"}));
}

}  // namespace
