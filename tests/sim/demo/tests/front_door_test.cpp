// The README's run command on a fresh checkout: scripts/run started from the checkout's root with
// the relative folders it names, on a build folder made for the test (the staged program folder
// and talvir-demo of this build; installing and building stand in as no-ops), Talvir3 on the
// offscreen platform with an unattended technician (the run driver plug-in) that presses "Run Test
// Script", answers the prompt and the picture and closes the window after the run.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "demostation.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The files a whole demonstration station holds besides the program folder's own.
const char* const kStationFiles[] = {
    "Talvir3",
    "Config/Settings.xml",
    "transports/transportsSettings.xml",
    "Data/Init/phones.ini",
    "Data/Init/phonesall.ini",
    "Data/Init/config.ini",
    "Data/Limits/limit.lim",
    "Data/Scripts/DEMO.RBT",
    "Data/Utils/wa_PRT.rbs",
    "Data/CPL_DB/Pictures/DEMO.BMP",
    demo::kStationMarker,
};

// The folder's files as hard links where the file system allows, as copies otherwise.
void linkTree(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory() && !entry.is_symlink()) {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    if (entry.is_symlink()) {
      fs::copy_symlink(entry.path(), target);
      continue;
    }
    std::error_code linked;
    fs::create_hard_link(entry.path(), target, linked);
    if (linked) fs::copy_file(entry.path(), target);
  }
}

struct Start {
  int exitCode = -1;
  std::string out, err, port;
};

class FrontDoor : public ::testing::Test {
 protected:
  FrontDoor() {
    // The checkout: the real run command; installing and building do nothing (the build is this
    // one, laid out as the command expects it).
    fs::create_directories(root.path() / "scripts");
    fs::copy_file(RUN_SCRIPT, root.path() / "scripts/run");
    root.write("scripts/install-deps", "#!/bin/sh\nexit 0\n");
    root.write("bin/cmake", "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/../cmake-calls.txt\"\n");
    for (const char* program : {"scripts/install-deps", "bin/cmake"})
      fs::permissions(root.path() / program, fs::perms::owner_all);
    linkTree(STAGE_DIR, root.path() / "build/dev/stage");
    fs::create_directories(root.path() / "build/dev/tests/sim/demo");
    fs::copy_file(TALVIR_DEMO, root.path() / "build/dev/tests/sim/demo/talvir-demo");
    fs::create_directories(root.path() / "home");
  }

  // scripts/run with the arguments, from the checkout's root, as a technician types it.
  Start start(const QStringList& arguments = {}) {
    const fs::path out = root.path() / ("driver" + std::to_string(++starts));
    fs::create_directories(out);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString::fromStdString((root.path() / "bin").string()) + ":" + env.value("PATH"));
    env.insert("HOME", QString::fromStdString((root.path() / "home").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_PLUGIN_PATH", RUN_DRIVER_PLUGINS);
    env.insert("QT_QPA_GENERIC_PLUGINS", "talvirrundriver");
    env.insert("TALVIR_RUN_DRIVER_OUT", QString::fromStdString(out.string()));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "TALVIR_REGISTRY_FILE", "XDG_CONFIG_HOME"}) env.remove(name);
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(QString::fromStdString(root.path().string()));
    run.start("scripts/run", arguments);
    if (!run.waitForFinished(90000)) {
      // A stop signal reaches Talvir3 through talvir-demo.
      run.terminate();
      if (!run.waitForFinished(10000)) run.kill();
      ADD_FAILURE() << "scripts/run did not end";
    }
    Start result;
    result.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.out = run.readAllStandardOutput().toStdString();
    result.err = run.readAllStandardError().toStdString();
    std::smatch port;
    if (std::regex_search(result.out, port, std::regex("127\\.0\\.0\\.1:([0-9]+)"))) result.port = port[1];
    driverNotes = readOrEmpty(out / "driver.txt");
    screenshot = out / "main-window.png";
    return result;
  }

  static std::string readOrEmpty(const fs::path& path) {
    return fs::exists(path) ? testsupport::readFile(path) : std::string();
  }
  // The station folder scripts/run makes for the model ("" for the T610).
  fs::path station() const { return root.path() / ("build/dev/demo" + (model.empty() ? "" : "-" + model)); }
  QStringList modelArguments() const {
    return model.empty() ? QStringList() : QStringList{"--model", QString::fromStdString(model)};
  }
  std::string read(const std::string& relative) const { return readOrEmpty(station() / relative); }
  DeviceSettings settings() const { return DeviceSettings((station() / "Config/Settings.xml").string()); }

  // The run's boxes and its end as the driver saw them, and the phone's result file.
  void expectPassingRun(const Start& s) const {
    EXPECT_EQ(s.exitCode, 0) << s.out << s.err;
    EXPECT_NE(driverNotes.find("box CDecisionDlg | Place the phone in the test fixture"), std::string::npos)
        << driverNotes;
    EXPECT_NE(driverNotes.find("box CBmpDlg"), std::string::npos) << driverNotes;
    EXPECT_NE(driverNotes.find("finished"), std::string::npos) << driverNotes;
    EXPECT_TRUE(fs::exists(screenshot));
    const std::string result = read("Results/xxxxxxxxxxxxxxx.txt");
    EXPECT_NE(result.find("FIXTEXT,Demonstration station\r\n"), std::string::npos) << result;
    EXPECT_NE(result.find("Result: PASS (0 failed)"), std::string::npos) << result;
  }
  void expectWholeStation() const {
    for (const char* file : kStationFiles) EXPECT_TRUE(fs::exists(station() / file)) << file;
    const std::string transports = read("transports/transportsSettings.xml");
    for (const char* module : {"\"TCP\"", "\"USB/RS232\"", "\"GPIB\""})
      EXPECT_NE(transports.find(module), std::string::npos) << module << "\n" << transports;
  }
  // Both files name the simulator's port of this start.
  void expectPointedAt(const std::string& port) const {
    EXPECT_FALSE(port.empty());
    EXPECT_EQ(settings().GetSlotSettings(0), ComposeTcpSettings("127.0.0.1", port));
    EXPECT_NE(read("transports/transportsSettings.xml").find("\"TCP_PORT\" type=\"int\" value=\"" + port + "\""),
              std::string::npos)
        << read("transports/transportsSettings.xml");
  }

  testsupport::TempDir root;
  std::string model;
  int starts = 0;
  std::string driverNotes;
  fs::path screenshot;
};

TEST_F(FrontDoor, TheFirstStartMakesTheWholeStationAndARestartFollowsTheNewPort) {
  const Start first = start();
  expectWholeStation();
  expectPassingRun(first);
  expectPointedAt(first.port);
  EXPECT_NE(readOrEmpty(root.path() / "cmake-calls.txt").find("--build --preset dev --target stage talvir-demo"),
            std::string::npos);

  const Start second = start();
  expectPassingRun(second);
  expectPointedAt(second.port);
}

// What the failing start used to leave: the program, the settings, the TCP transport alone and the
// phone list, but none of the rest.
TEST_F(FrontDoor, AStationLeftHalfMadeIsMadeWholeAtTheNextStart) {
  fs::create_directories(station());
  fs::copy_file(fs::path(STAGE_DIR) / "Talvir3", station() / "Talvir3");
  fs::create_directories(station() / "Config");
  fs::copy_file(demo::sourceFolder() / "Settings.xml", station() / "Config/Settings.xml",
                fs::copy_options::overwrite_existing);
  root.write("build/dev/demo/transports/transportsSettings.xml",
             "<Config>\n  <TransportLayer>\n    <Module name=\"TCP\" version=\"0.1\">\n"
             "      <Parameter name=\"TCP_IP_ADDR\" type=\"string\" value=\"127.0.0.1\"/>\n"
             "      <Parameter name=\"TCP_PORT\" type=\"int\" value=\"9\"/>\n    </Module>\n  </TransportLayer>\n"
             "</Config>\n");
  root.write("build/dev/demo/Data/Init/phones.ini", "half");

  const Start s = start();
  expectWholeStation();
  expectPassingRun(s);
  expectPointedAt(s.port);
}

// The technician sets up a T670 of his own on another port in Device_1 and makes it the default
// device, and writes a script and the configuration for it: the restart leaves that device and the TCP transport where
// the technician put them, and only the demonstration's own slot follows the new simulator.
TEST_F(FrontDoor, ARestartKeepsTheTechniciansTcpTestSet) {
  const Start first = start();
  expectPassingRun(first);

  sim::TestSet t670("T670");
  sim::TcpServer server(t670);
  const std::string own = ComposeTcpSettings("127.0.0.1", std::to_string(server.port()));
  settings().SetSlot(1, "T670", "TCP", own);
  settings().SelectSlot(1, "T670", "TCP");
  std::string transports = read("transports/transportsSettings.xml");
  const std::string from = "\"TCP_PORT\" type=\"int\" value=\"" + first.port + "\"";
  ASSERT_NE(transports.find(from), std::string::npos) << transports;
  transports.replace(transports.find(from), from.size(),
                     "\"TCP_PORT\" type=\"int\" value=\"" + std::to_string(server.port()) + "\"");
  root.write("build/dev/demo/transports/transportsSettings.xml", transports);
  root.write("build/dev/demo/Data/Scripts/DEMO.RBT", testsupport::readFile(demo::sourceFolder() / "DEMO-T670.RBT"));
  // A TETRA test set takes the cable: the configuration names it (stored scrambled).
  std::string config;
  std::istringstream lines(testsupport::readFile(demo::sourceFolder() / "config-T670.ini"));
  for (std::string line; std::getline(lines, line);) config += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  root.write("build/dev/demo/Data/Init/config.ini", config);

  const Start second = start();
  expectPassingRun(second);
  const std::vector<std::string> commands = t670.commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "CONFigure:CSYStem?"), commands.end());
  EXPECT_EQ(settings().GetSlotSettings(1), own);
  EXPECT_EQ(settings().Get("DefaultDevice"), "Device_1");
  EXPECT_EQ(settings().GetSlotSettings(0), ComposeTcpSettings("127.0.0.1", second.port));
  EXPECT_NE(read("transports/transportsSettings.xml")
                .find("\"TCP_PORT\" type=\"int\" value=\"" + std::to_string(server.port()) + "\""),
            std::string::npos);
}

// A start killed while it wrote the marker left it empty or cut off: the next start takes the
// station as its own, points it at its simulator and keeps the technician's data.
TEST_F(FrontDoor, AStationWhoseMarkerWasCutStartsOnTheNewSimulatorAndKeepsItsData) {
  model = "T620";
  const Start first = start(modelArguments());
  expectPassingRun(first);
  const std::string marker = read(demo::kStationMarker);
  ASSERT_NE(marker.find("Transport.TCP_PORT=" + first.port + "\n"), std::string::npos) << marker;
  // The technician's own script and a test set of his own in another slot are the station's data.
  const std::string own = "REM The technician's own\r\nFIXTEXT,Own\r\n";
  root.write(fs::relative(station() / "Data/Scripts/OWN.RBT", root.path()).string(), own);
  const std::string ownSet = ComposeTcpSettings("10.0.0.7", "5025");
  settings().SetSlot(3, "T630", "TCP", ownSet);

  const struct Cut {
    const char* name;
    size_t size;
  } cuts[] = {{"empty", 0}, {"cut in half", marker.size() / 2}};
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    root.write(fs::relative(station() / demo::kStationMarker, root.path()).string(), marker.substr(0, cut.size));
    const Start s = start(modelArguments());
    expectPassingRun(s);
    expectPointedAt(s.port);
    EXPECT_EQ(settings().GetSlotProduct(0), "T620");
    EXPECT_EQ(read("Data/Scripts/OWN.RBT"), own);
    EXPECT_EQ(settings().GetSlotSettings(3), ownSet);
    EXPECT_EQ(settings().GetSlotProduct(3), "T630");
    EXPECT_NE(read(demo::kStationMarker).find("Transport.TCP_PORT=" + s.port + "\n"), std::string::npos)
        << read(demo::kStationMarker);
  }
}

// A Config/Settings.xml cut in half, or one that is not XML for a fault the parser alone lets
// through (an attribute given twice), reads as no device: the refusal of "Run Test Script" and the
// log name the file, which is left as it is.
TEST_F(FrontDoor, ADamagedDeviceSettingsFileIsNamedWhenTheRunIsRefused) {
  expectPassingRun(start());
  const fs::path file = fs::canonical(station() / "Config/Settings.xml");
  const std::string whole = testsupport::readFile(file);
  const size_t rootTag = whole.find("<Settings>");
  ASSERT_NE(rootTag, std::string::npos);
  const struct Damage {
    const char* name;
    std::string text;
    const char* why;
  } damages[] = {
      {"cut in half", whole.substr(0, whole.size() / 2), ""},
      {"an attribute twice",
       whole.substr(0, rootTag) + "<Settings x=\"1\" x=\"2\">" + whole.substr(rootTag + std::strlen("<Settings>")),
       ": the attribute \"x\" twice in <Settings>"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    root.write(fs::relative(file, root.path()).string(), damage.text);
    const Start s = start();
    EXPECT_EQ(s.exitCode, 0) << s.out << s.err;
    EXPECT_NE(s.err.find("talvir-demo: The settings file " + file.string() + " cannot be read"), std::string::npos)
        << s.err;
    std::string refusal;
    std::istringstream lines(driverNotes);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Please Select a Product") != std::string::npos) refusal = line;
    EXPECT_NE(refusal.find("The device settings file " + file.string() + " could not be read (not well-formed XML" +
                           damage.why),
              std::string::npos)
        << driverNotes;
    EXPECT_NE(driverNotes.find("finished"), std::string::npos) << driverNotes;
    bool logged = false;
    std::istringstream log(read("log.txt"));
    for (std::string line; std::getline(log, line);)
      logged = logged || (line.find(" ERROR ") != std::string::npos &&
                          line.find("The settings file " + file.string() + " cannot be read (not well-formed XML" +
                                    damage.why) != std::string::npos);
    EXPECT_TRUE(logged) << read("log.txt");
    EXPECT_EQ(testsupport::readFile(file), damage.text);
  }
}

}  // namespace
