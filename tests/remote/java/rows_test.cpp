// Every native method of each binding, called once from Java with sample values: the right front
// export is reached (the simulator sees its remote call), each Java parameter arrives as its kind
// says, and each out value the server sends lands in the holder of its kind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "javastation.h"
#include "tests/remote/tablerows.h"

namespace javarows {
namespace {

using t790sim::Value;

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) result.push_back(field);
  return result;
}

// The server's outs of every row: int32 41, reals 4.5, text "xxx", bytes 5, 6, 7, arrays 1.5, 2.5.
std::vector<Value> rowOuts(const std::string& kinds) {
  std::vector<Value> outs;
  for (char kind : kinds) {
    outs.push_back(kind == 'i'   ? t790sim::sampleOf('i', 41)
                   : kind == 'f' ? t790sim::sampleOf('f', 4.5)
                   : kind == 'd' ? t790sim::sampleOf('d', 4.5)
                   : kind == 's' ? t790sim::sampleOf('s', 0, 3)
                   : kind == 'B' ? t790sim::sampleOf('B', 5, 3)
                                 : t790sim::sampleOf('D', 1.5, 2));
  }
  return outs;
}

// What the server receives for the Java parameter kinds of Rows (ints 7, reals 2.5, true, "abc",
// the bytes 1, 2, 3, the results handle's remote id 41; an out text offers 4095).
std::vector<Value> expectedArguments(const std::string& javaKinds) {
  std::vector<Value> values;
  for (char kind : javaKinds) {
    switch (kind) {
      case 'i':
        values.push_back(Value::int32(7));
        break;
      case 'f':
        values.push_back(Value::float32(2.5f));
        break;
      case 'd':
        values.push_back(Value::float64(2.5));
        break;
      case 'z':
        values.push_back(Value::int32(-1));
        break;
      case 's':
        values.push_back(Value::str("abc"));
        values.push_back(Value::int32(3));
        break;
      case 'b':
        values.push_back(Value::integerArray(1, {1, 2, 3}));
        values.push_back(Value::int32(3));
        break;
      case 'h':
        values.push_back(Value::int32(41));
        break;
      case 'S':
        values.push_back(Value::int32(4095));
        break;
      default:  // the other outs send nothing; an out array's length is the int that follows it
        break;
    }
  }
  return values;
}

// How Java shows the server's outs (rowOuts) in the holders of its out kinds; arrays have the length 7
// that Rows passes. An out J is a new results handle: the process's next one.
std::vector<std::string> expectedOuts(const std::string& javaKinds, const std::string& wireOuts, int& nextHandle) {
  std::vector<std::string> shown;
  size_t wire = 0;
  for (char kind : javaKinds) {
    switch (kind) {
      case 'Z':
        shown.push_back(wireOuts[wire++] == 'i' ? "true" : "?");
        break;
      case 'I':
        shown.push_back(wireOuts[wire++] == 'i' ? "41" : "?");
        break;
      case 'J':
        shown.push_back(wireOuts[wire++] == 'i' ? std::to_string(nextHandle++) : "?");
        break;
      case 'F':
        shown.push_back(wireOuts[wire++] == 'f' ? "4.5" : "?");
        break;
      case 'D':
        shown.push_back(wireOuts[wire++] == 'd' ? "4.5" : "?");
        break;
      case 'S':
        shown.push_back(wireOuts[wire++] == 's' ? "\"xxx\"" : "?");
        break;
      case 'B':
        shown.push_back(wireOuts[wire++] == 'B' ? "[05060700000000]" : "?");
        break;
      case 'T':
        shown.push_back(
            wireOuts.compare(wire, 2, "DD") == 0 ? "[1.5,2.5,0.0,0.0,0.0,0.0,0.0]/[1.5,2.5,0.0,0.0,0.0,0.0,0.0]" : "?");
        wire += 2;
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(wire, wireOuts.size()) << "every out the server sends has a holder";
  return shown;
}

struct Binding {
  const char* name;
  const char* javaClass;
  const char* prefix;
  size_t rows;       // native methods that make a remote call
  const char* skip;  // a method left out ("": none)
};

void PrintTo(const Binding& binding, std::ostream* out) { *out << binding.name; }

class JavaRows : public ::testing::TestWithParam<Binding> {};

TEST_P(JavaRows, EveryMethodReachesItsExportWithItsKinds) {
  const Binding& binding = GetParam();
  javatest::JavaStation station;
  t790sim::T790Server& server = station.server(binding.prefix);
  for (const t790sim::ExportSignature& s : javatest::JavaStation::table(binding.prefix).all()) {
    if (!s.wireName.empty()) station.script(s.exportName, 0, rowOuts(s.outs));
  }
  std::vector<std::string> rows;
  std::vector<std::string> arguments = {"javatest.Rows", binding.javaClass};
  if (*binding.skip != '\0') arguments.push_back(binding.skip);
  javatest::JavaRun run = station.run(arguments);
  ASSERT_TRUE(run.started) << run.errors;
  ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n"
                             << run.errors << ::testing::PrintToString(run.lines);
  EXPECT_TRUE(javatest::jniClean(run)) << run.errors;
  std::vector<std::string> lifecycle;
  for (const std::string& line : run.lines) {
    if (line.rfind("ROW\t", 0) == 0) rows.push_back(line);
    if (line.rfind("Initialise\t", 0) == 0 || line.rfind("Shutdown\t", 0) == 0) lifecycle.push_back(line);
  }
  EXPECT_EQ(lifecycle, (std::vector<std::string>{"Initialise\t0", "Shutdown\t0"}));
  ASSERT_EQ(rows.size(), binding.rows);

  // The calls came in the order of the rows.
  const std::vector<t790sim::RecordedCall> calls = javatest::callsBetweenLifecycle(server);
  ASSERT_EQ(calls.size(), rows.size());
  int nextHandle = 1;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> row = fields(rows[i]);
    ASSERT_GE(row.size(), 3u) << rows[i];
    if (row.size() == 3) row.push_back("");  // no parameters
    const std::string exportName = binding.prefix + row[1];
    SCOPED_TRACE(exportName);
    const t790sim::ExportSignature& signature = javatest::JavaStation::signature(exportName);
    EXPECT_EQ(calls[i].name, signature.wireName);
    EXPECT_EQ(calls[i].args, expectedArguments(row[3]));
    EXPECT_EQ(row[2], "0");
    EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.end()), expectedOuts(row[3], signature.outs, nextHandle));
  }
}

// Each binding exports its class's native methods and nothing else: the table's methods and
// GetServerVersion (appjava also GetRAPIVersion and GetRAPIVersionLength), no callback installer.
TEST(JavaBindings, ExportOnlyTheirNativeMethods) {
  const struct {
    const char* file;
    const char* prefix;
    size_t count;
  } bindings[] = {{"libappjava.so", "Java_com_kestrova_appfront_appctl_", 29},
                  {"libcelljava.so", "Java_com_kestrova_cellfront_cellctl_", 22},
                  {"libbsejava.so", "Java_com_kestrova_bsefront_bsectl_", 88},
                  {"librrcjava.so", "Java_com_kestrova_rrcfront_rrcctl_", 81}};
  for (const auto& binding : bindings) {
    const std::set<std::string> names = rapitest::exportedNames(std::string(JAVA_TEST_STAGE "/") + binding.file);
    size_t natives = 0;
    for (const std::string& name : names) {
      if (name.rfind(binding.prefix, 0) == 0) {
        ++natives;
        EXPECT_EQ(name.find("Install"), std::string::npos) << name;
      } else {
        ADD_FAILURE() << binding.file << " exports " << name;
      }
    }
    EXPECT_EQ(natives, binding.count) << binding.file;
  }
}

INSTANTIATE_TEST_SUITE_P(Bindings, JavaRows,
                         ::testing::Values(Binding{"appjava", "com.kestrova.appfront.appctl", "appwire_", 24, ""},
                                           Binding{"celljava", "com.kestrova.cellfront.cellctl", "cellwire_", 19, ""},
                                           // The protocol reset settles for 15 s; it takes no parameter.
                                           Binding{"bsejava", "com.kestrova.bsefront.bsectl", "bsewire_", 84,
                                                   "FullProtocolReset"},
                                           Binding{"rrcjava", "com.kestrova.rrcfront.rrcctl", "rrcwire_", 78, ""}),
                         [](const ::testing::TestParamInfo<Binding>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace javarows
