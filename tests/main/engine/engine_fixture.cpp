/*
 * Sets up the temporary program folder that engine tests run in and drives the run controller over
 * it. The write functions put settings, configuration, scripts and the print program where a run
 * looks for them. The EngineTest constructor installs the test clock, registers the fake modules
 * and writes a default set of files, which a test may write again before it connects. runScript
 * then writes a script, selects it, connects if needed and starts the run; operations() reads back
 * what the fake common interface recorded.
 */
#include "engine_fixture.h"

#include <fstream>

#include "CommonTechnology.h"
#include "RunHooks.h"
#include "filehelpers.h"
#include "scrambler.h"

namespace enginetest {

namespace {

// The stream does not create missing folders, so they are made first. Binary mode keeps scrambled
// bytes and the CR LF ends from being translated.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

void writeDeviceSettings(const testsupport::TempDir& dir, const std::string& product, const std::string& transport,
                         const std::string& more) {
  dir.write("Config/Settings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
            "    <DefaultProduct>" +
                product + "</DefaultProduct>\n    <DefaultTransport>" + transport +
                "</DefaultTransport>\n  </Devices>\n" + more + "  <GUIConfig></GUIConfig>\n</Settings>\n");
}

void writeGpsSessionSettings(const testsupport::TempDir& dir, const std::string& generatorPort) {
  dir.write("Config/Settings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
            "    <Device_1_Product>T610</Device_1_Product>\n    <Device_1_Transport>TCP</Device_1_Transport>\n"
            "    <Device_1_Settings>\"TCPIP:addr=192.168.0.20,port=49200\"</Device_1_Settings>\n"
            "    <DefaultDevice>Device_1</DefaultDevice>\n    <DefaultProduct>T610</DefaultProduct>\n"
            "    <DefaultTransport>TCP</DefaultTransport>\n  </Devices>\n  <Add_Ext_Device>\n"
            "    <Vexor_1000_Settings>\"TCPIP:addr=192.168.0.30,port=" +
                generatorPort +
                "\"</Vexor_1000_Settings>\n"
                "  </Add_Ext_Device>\n  <GUIConfig></GUIConfig>\n</Settings>\n");
}

void writeConfig(const testsupport::TempDir& dir, const std::vector<std::string>& lines) {
  // Each line is converted by itself and its CR LF is added afterwards, so the line ends stay
  // plain in the file.
  std::string bytes = descrambleText("[General]", kDefaultDataFileKey) + "\r\n";
  for (const std::string& line : lines) bytes += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  writeFile(dir.path() / "Data/Init/config.ini", bytes);
}

std::vector<std::string> basicConfig() { return {"Result Folder Path$=.\\Results\\"}; }

std::string writeScript(const testsupport::TempDir& dir, const std::string& name,
                        const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return dir.write("Data/Scripts/" + name, text).string();
}

// Events.def is expanded with an EV that walks the list at name_head, so the counts come out in
// the order of that file's entries. An empty list gives 0.
std::vector<int> recordsPerSlot(CommonTechnology& c) {
  std::vector<int> counts;
  auto count = [](auto* head) {
    int n = 0;
    for (auto* node = head; node != nullptr; node = node->next) ++n;
    return n;
  };
#define EV(no, name, R, params, args) counts.push_back(count(c.name##_head));
#include "Events.def"
#undef EV
  return counts;
}

void writePrintProgram(const testsupport::TempDir& dir, const std::string& program) {
  dir.write("Data/Utils/wa_PRT.rbs", program);
}

// The body runs after the members are built, run included, so these files serve only what reads
// them later, such as connect().
EngineTest::EngineTest() {
  runhooks::setClock(&TestClock::read);
  modules.products = {{"T610", &product}};
  modules.transports = {{"TCP", &tcp}, {"GPIB", &gpib}};
  writeDeviceSettings(dir, "T610", "none");
  writeConfig(dir, basicConfig());
  writePrintProgram(dir, "' the print-out of a test run\nEND\n");
}

// The hooks live outside the fixture. They are cleared here, before the members are destroyed, so
// that none set by a test outlives what it refers to.
EngineTest::~EngineTest() {
  runhooks::setClock(nullptr);
  runhooks::setSleeper(nullptr);
  setMessagePumpHook(nullptr);
}

void EngineTest::selectScript(const std::string& path, const std::string& more) { display.selection = path + more; }

void EngineTest::runScript(const std::vector<std::string>& lines) {
  selectScript(writeScript(dir, "TEST.RBT", lines));
  // A second script in the same test keeps the registry and connection of the first.
  if (!run.hasRegistry()) connect();
  run.OnRunTestScript();
}

std::vector<std::string> EngineTest::operations(const std::vector<std::string>& skip) const {
  std::vector<std::string> out;
  for (const std::string& call : common.calls) {
    // Only the part before the first '|' is compared with skip; a call without '|' is compared
    // whole. What is returned is the full recorded call.
    std::string name = call.substr(0, call.find('|'));
    bool skipped = false;
    for (const std::string& s : skip) skipped = skipped || s == name;
    if (!skipped) out.push_back(call);
  }
  return out;
}

}  // namespace enginetest
