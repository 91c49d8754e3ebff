#pragma once
// What the tests of the client libraries' export tables share: the caller's out variables of one
// generated call, the sample values the rows pass and the server answers, the "Executing" and
// marshalling entries of one call, and a library's exported names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "signaturetable.h"
#include "t790sim.h"

namespace rapitest {

// The caller's out variables of one call, each a fresh one so that every out can be counted.
struct RowOuts {
  std::deque<int32_t> integers;
  std::deque<float> floats;
  std::deque<double> reals;
  std::deque<std::array<char, 7>> texts;
  std::deque<std::array<double, 7>> arrays;
  int32_t* integer() { return &integers.emplace_back(-1); }
  float* single() { return &floats.emplace_back(-1); }
  double* real() { return &reals.emplace_back(-1); }
  char* text() { return texts.emplace_back().data(); }
  double* array() { return arrays.emplace_back().data(); }
};

// The rows pass a text "abc" with its length 3, every other int 7, reals 2.5; `firstInt` replaces
// the first value when it is an int (a result call's remote id).
inline std::vector<t790sim::Value> rowArguments(const std::string& kinds, int firstInt = 7) {
  using t790sim::Value;
  std::vector<Value> values;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const char previous = i == 0 ? ' ' : kinds[i - 1];
    switch (kinds[i]) {
      case 's':
        values.push_back(Value::str("abc"));
        break;
      case 'f':
        values.push_back(Value::float32(2.5f));
        break;
      case 'd':
        values.push_back(Value::float64(2.5));
        break;
      default:
        values.push_back(Value::int32(i == 0 ? firstInt : previous == 's' ? 3 : 7));
    }
  }
  return values;
}

// The reply's outs: int32 41, reals 4.5, text "out", arrays {1.5, 2.5}.
inline std::vector<t790sim::Value> rowOuts(const std::string& kinds) {
  using t790sim::Value;
  std::vector<Value> values;
  for (char kind : kinds) {
    values.push_back(kind == 'i'   ? Value::int32(41)
                     : kind == 'f' ? Value::float32(4.5f)
                     : kind == 'd' ? Value::float64(4.5)
                     : kind == 's' ? Value::str("out")
                                   : Value::doubleArray({1.5, 2.5}));
  }
  return values;
}

// Every out of rowOuts(kinds) reached a caller variable of its kind (ints other than 41 are checked
// by the caller when `checkIntegers` is false).
inline void expectRowOuts(const RowOuts& caller, const std::string& kinds, bool checkIntegers = true) {
  size_t ints = 0, floats = 0, reals = 0, texts = 0, arrays = 0;
  for (char kind : kinds)
    (kind == 'i' ? ints : kind == 'f' ? floats : kind == 'd' ? reals : kind == 's' ? texts : arrays)++;
  EXPECT_EQ(caller.integers.size(), ints);
  EXPECT_EQ(caller.floats.size(), floats);
  EXPECT_EQ(caller.reals.size(), reals);
  EXPECT_EQ(caller.texts.size(), texts);
  EXPECT_EQ(caller.arrays.size(), arrays);
  if (checkIntegers) {
    for (int32_t value : caller.integers) EXPECT_EQ(value, 41);
  }
  for (float value : caller.floats) EXPECT_EQ(value, 4.5f);
  for (double value : caller.reals) EXPECT_EQ(value, 4.5);
  for (const auto& text : caller.texts) EXPECT_STREQ(text.data(), "out");
  for (const auto& array : caller.arrays) {
    EXPECT_EQ(array[0], 1.5);
    EXPECT_EQ(array[1], 2.5);
    EXPECT_EQ(array[2], 0.0) << "behind the values received";
  }
}

// One call's entries hold its "Executing" text, and a "Marshalling" / "Unmarshalling" entry exactly
// when it sends / reads values.
inline void expectCallEntries(const std::vector<std::string>& entries, const std::string& executing, bool sends,
                              bool reads) {
  EXPECT_NE(std::find(entries.begin(), entries.end(), executing), entries.end()) << executing;
  auto count = [&](const char* head) {
    return std::count_if(entries.begin(), entries.end(), [&](const std::string& e) { return e.rfind(head, 0) == 0; });
  };
  EXPECT_EQ(count("Marshalling "), sends ? 1 : 0);
  EXPECT_EQ(count("Unmarshalling "), reads ? 1 : 0);
}

// One row of a library's export table against the simulator's table: the simulator answers the
// export with rowOuts, `call` makes it with the row's sample values into `caller`, and exactly one
// call arrives with rowArguments (an installation's: the same callback id twice), its "Executing"
// entry says "with <waitText>" and its marshalling entries follow what it sends and reads.
// `entriesFrom(n)` gives the export entries of the client log from index n on; `logSize()` its size.
inline void expectRowCall(t790sim::T790Server& sim, const t790sim::SignatureTable& table, const std::string& name,
                          const std::function<int32_t(RowOuts&)>& call, RowOuts& caller, const std::string& waitText,
                          const std::function<size_t()>& logSize,
                          const std::function<std::vector<std::string>(size_t)>& entriesFrom, int firstInt = 7) {
  const t790sim::ExportSignature& signature = table.of(name);
  table.script(sim, name, 0, rowOuts(signature.outs));
  const size_t from = sim.calls().size();
  const size_t logBefore = logSize();
  ASSERT_EQ(call(caller), 0);
  std::vector<t790sim::RecordedCall> calls = sim.calls();
  ASSERT_EQ(calls.size(), from + 1);
  const t790sim::RecordedCall& made = calls.back();
  EXPECT_EQ(made.name, signature.wireName);
  if (signature.wireName.find("_Install_") != std::string::npos) {
    ASSERT_EQ(made.args.size(), 2u);
    EXPECT_EQ(made.args[0], made.args[1]) << "the callback id, twice";
  } else {
    EXPECT_EQ(made.args, rowArguments(signature.args, firstInt));
  }
  expectCallEntries(entriesFrom(logBefore), "Executing " + name + " with " + waitText, !signature.args.empty(),
                    !signature.outs.empty());
}

// The names a shared library exports (nm -D).
inline std::set<std::string> exportedNames(const std::string& library) {
  std::set<std::string> exported;
  FILE* pipe = popen(("nm -D --defined-only --format=posix '" + library + "'").c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run nm";
    return exported;
  }
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    exported.insert(text.substr(0, text.find(' ')));
  }
  EXPECT_EQ(pclose(pipe), 0);
  return exported;
}

}  // namespace rapitest
