/*
 * Runs test cases against the simulated T790 and compares the bytes sent and the values received
 * with what the signature table predicts. speakText has to script the simulator first.
 * checkAgainstTable then rebuilds the expected groups and out values from each signature's kind
 * letters, where s is text, an upper-case letter an array and any other letter a scalar, and at
 * the end compares the covered names with the whole table.
 */
#include "texttable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace texttable {

using t790sim::text::item;
using t790sim::text::kOutCount;
using t790sim::text::kOutSample;
using t790sim::text::sample;

void speakText(t790sim::T790Server& sim, const std::vector<t790sim::text::Signature>& table) {
  t790sim::Handshake none;
  none.none = true;
  sim.setHandshake(none);
  t790sim::text::scriptAll(sim, table);
}

std::set<std::string> exportedNames(const char* library) {
  std::set<std::string> names;
  std::string command = std::string("nm -D --defined-only --format=posix '") + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // popen only reports that the shell could not start; a missing nm also ends in an empty set.
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    names.insert(text.substr(0, text.find(' ')));
  }
  pclose(pipe);
  return names;
}

void checkAgainstTable(t790sim::T790Server& sim, const std::vector<Case>& cases,
                       const std::vector<t790sim::text::Signature>& table) {
  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(covered.insert(c.name).second) << "two cases";
    const t790sim::text::Signature& s = t790sim::text::signature(c.name);
    // Counted before the run, so that index `before` is the call this case makes: with 3 earlier
    // calls it waits for 4 and reads calls()[3].
    size_t before = sim.calls().size();
    Outcome outcome = c.run();
    EXPECT_EQ(outcome.result, c.expectedResult);
    ASSERT_TRUE(sim.waitForCalls(before + 1, 5000));
    t790sim::RecordedCall call = sim.calls()[before];
    EXPECT_EQ(call.name, s.wireName);

    std::vector<std::string> expected;
    size_t next = 0;
    for (char kind : s.args) {
      // A text group takes sentText and uses up no number of c.sent. When the numbers run out
      // early the expected list stays short, and the comparison with argBytes fails.
      if (kind == 's') {
        expected.push_back(item(t790sim::Value::str(c.sentText)));
      } else if (next < c.sent.size()) {
        bool array = std::isupper(static_cast<unsigned char>(kind)) != 0;
        expected.push_back(item(sample(kind, c.sent[next++], array ? 2 : 0)));
      }
    }
    EXPECT_EQ(next, c.sent.size()) << "the table sends another number of groups";
    EXPECT_EQ(call.argBytes, expected);

    std::vector<std::vector<double>> wanted;
    std::string wantedText;
    for (char kind : s.outs) {
      if (kind == 's') {
        wantedText = std::string(kOutCount, 'x');
      } else if (std::isupper(static_cast<unsigned char>(kind))) {
        // Only the first kOutCount elements get sample values; the others must still hold -1,
        // which shows that the call wrote no further.
        std::vector<double> buffer(kCapacity, kUntouched);
        for (int i = 0; i < kOutCount; ++i) buffer[static_cast<size_t>(i)] = kOutSample + i;
        wanted.push_back(buffer);
      } else {
        wanted.push_back({kOutSample});
      }
    }
    EXPECT_EQ(outcome.outs, wanted);
    if (!wantedText.empty() || !outcome.text.empty()) {
      EXPECT_EQ(outcome.text, wantedText);
    }
  }
  std::set<std::string> all;
  for (const t790sim::text::Signature& s : table) {
    all.insert(s.exportName);
    if (s.wireName.empty()) {
      // An export without a wire name sends nothing, so it counts as covered here; a failed insert
      // means that a case ran it anyway.
      EXPECT_TRUE(covered.insert(s.exportName).second) << s.exportName << " is local";
    }
  }
  EXPECT_EQ(all.size(), table.size()) << "the table names an export twice";
  EXPECT_EQ(covered, all);
}

}  // namespace texttable
