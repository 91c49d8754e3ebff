// The README's run command on a fresh checkout: scripts/run started from the checkout's root with
// the relative folders it names, on a build folder made for the test (the staged program folder
// and talvir-demo of this build; installing and building stand in as no-ops), Talvir3 on the
// offscreen platform with an unattended technician (the run driver plug-in) that presses "Run Test
// Script", answers the prompt and the picture and closes the window after the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "demostation.h"
#include "platform/fs/folderlock.h"
#include "platform/profile/atomicfile.h"
#include "platform/xml/xml.h"
#include "scpisim.h"
#include "scrambler.h"
#include "tests/sim/demo/tests/snapshot.h"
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
    const fs::path target = to / entry.path().lexically_relative(from);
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

using demotest::snapshot;

// The entries that differ between two snapshots, one line each ("" when none).
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [name, seen] : before) {
    const auto now = after.find(name);
    if (now == after.end())
      out += name + ": gone\n";
    else if (now->second != seen)
      out += name + ": " + seen + " -> " + now->second + "\n";
  }
  for (const auto& [name, seen] : after)
    if (!before.count(name)) out += name + ": new, " + seen + "\n";
  return out;
}

// Polls until done() holds or the time is up (or the process watched has ended).
bool waitFor(const std::function<bool()>& done, const QProcess& watched, int timeoutMs = 60000) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (done()) return true;
    if (watched.state() == QProcess::NotRunning) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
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
  // No program of a test outlives it: one held before its run is let go (or stopped).
  ~FrontDoor() override {
    for (Held& held : running) {
      if (held.run->state() == QProcess::NotRunning) continue;
      if (!held.release.empty()) root.write(fs::relative(held.release, root.path()).string(), "");
      if (held.release.empty() || !held.run->waitForFinished(60000)) held.run->terminate();
      if (!held.run->waitForFinished(10000)) held.run->kill();
      held.run->waitForFinished(10000);
    }
  }

  // A folder of its own for the run driver's notes of the next start.
  fs::path nextDriverFolder() {
    const fs::path out = root.path() / ("driver" + std::to_string(++starts));
    fs::create_directories(out);
    return out;
  }

  // The environment of a start: the test's checkout and home, Talvir3 offscreen with the run driver
  // noting into out and, with hold, waiting for that file before it presses the run.
  QProcessEnvironment environment(const fs::path& out, const fs::path& hold) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString::fromStdString((root.path() / "bin").string()) + ":" + env.value("PATH"));
    env.insert("HOME", QString::fromStdString((root.path() / "home").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_PLUGIN_PATH", RUN_DRIVER_PLUGINS);
    env.insert("QT_QPA_GENERIC_PLUGINS", "talvirrundriver");
    env.insert("TALVIR_RUN_DRIVER_OUT", QString::fromStdString(out.string()));
    if (!hold.empty()) env.insert("TALVIR_RUN_DRIVER_HOLD", QString::fromStdString(hold.string()));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "TALVIR_REGISTRY_FILE", "XDG_CONFIG_HOME"}) env.remove(name);
    return env;
  }

  // program started from the folder (the checkout's root unless named) in the environment of a
  // start. Like a technician's, it has no right to trace other processes (a test run as root has
  // it), so the kernel shows it what another user's process runs no more than to the technician.
  std::unique_ptr<QProcess> launchProgram(const QString& program, const QStringList& arguments,
                                          const QProcessEnvironment& env, const fs::path& folder = {}) const {
    auto run = std::make_unique<QProcess>();
    run->setProcessEnvironment(env);
    run->setWorkingDirectory(QString::fromStdString((folder.empty() ? root.path() : folder).string()));
    run->setChildProcessModifier([] { ::prctl(PR_CAPBSET_DROP, CAP_SYS_PTRACE, 0, 0, 0); });
    run->start(program, arguments);
    return run;
  }

  // scripts/run started with the arguments, from the checkout's root, as a technician types it.
  std::unique_ptr<QProcess> launch(const QStringList& arguments, const fs::path& out, const fs::path& hold = {}) {
    return launchProgram("scripts/run", arguments, environment(out, hold));
  }

  // Waits for the started scripts/run to end (stopped after timeoutMs) and takes what it told.
  Start finish(QProcess& run, const fs::path& out, int timeoutMs = 90000) {
    if (!run.waitForFinished(timeoutMs)) {
      // A stop signal reaches Talvir3 through talvir-demo.
      run.terminate();
      if (!run.waitForFinished(10000)) run.kill();
      run.waitForFinished(10000);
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

  // scripts/run with the arguments, from the checkout's root, as a technician types it.
  Start start(const QStringList& arguments = {}, int timeoutMs = 90000) {
    const fs::path out = nextDriverFolder();
    std::unique_ptr<QProcess> run = launch(arguments, out);
    return finish(*run, out, timeoutMs);
  }

  // A file's bytes; "" for a missing one and for anything but a regular file (never waits on a pipe).
  static std::string readOrEmpty(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) ? testsupport::readFile(path) : std::string();
  }
  // The station folder scripts/run makes for the model ("" for the T610).
  fs::path station() const { return root.path() / ("build/dev/demo" + (model.empty() ? "" : "-" + model)); }
  QStringList modelArguments() const {
    return model.empty() ? QStringList() : QStringList{"--model", QString::fromStdString(model)};
  }
  std::string read(const std::string& relative) const { return readOrEmpty(station() / relative); }
  DeviceSettings settings() const { return DeviceSettings((station() / "Config/Settings.xml").string()); }

  // The run's boxes and its end as the driver saw them, and the phone's result file (a TETRA radio's
  // is "unidentified.txt": the demonstration radio gives no serial number).
  void expectPassingRun(const Start& s) const {
    EXPECT_EQ(s.exitCode, 0) << s.out << s.err;
    EXPECT_NE(driverNotes.find("box CDecisionDlg | Place the phone in the test fixture"), std::string::npos)
        << driverNotes;
    EXPECT_NE(driverNotes.find("box CBmpDlg"), std::string::npos) << driverNotes;
    EXPECT_NE(driverNotes.find("finished"), std::string::npos) << driverNotes;
    EXPECT_TRUE(fs::exists(screenshot));
    const std::string result = read(model == "T670" ? "Results/unidentified.txt" : "Results/xxxxxxxxxxxxxxx.txt");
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

  // A program a test leaves running while it starts another: let go at the end by creating release
  // (the run driver's hold), or stopped when it has none.
  struct Held {
    std::unique_ptr<QProcess> run;
    fs::path release;
  };
  QProcess& keep(std::unique_ptr<QProcess> run, const fs::path& release) {
    running.push_back({std::move(run), release});
    return *running.back().run;
  }
  // The station's Talvir3 started by hand as program (its own or a link to it), in the environment a
  // start gives it, its run held, and what it runs and its working folder shown no more than those
  // of another user's process.
  std::unique_ptr<QProcess> launchStationProgram(const fs::path& program, const fs::path& out,
                                                 const fs::path& hold) const {
    QProcessEnvironment env = environment(out, hold);
    env.insert("TALVIR_REGISTRY_FILE", QString::fromStdString((station() / "registry").string()));
    env.insert("TALVIR_RUN_DRIVER_UNREADABLE", "1");
    return launchProgram(QString::fromStdString(program.string()), {}, env);
  }
  static bool holding(const fs::path& out) {
    return readOrEmpty(out / "driver.txt").find("holding\n") != std::string::npos;
  }
  // Another station's Talvir3 (the stand-in that holds its folder as Talvir3 does), started as
  // "./Talvir3" in that folder, of which a start can read no more than of another user's: its name
  // and its command line. Returns once it holds its folder.
  QProcess& keepAnotherStationsTalvir3() {
    const fs::path other = root.path() / "build/dev/demo-other";
    fs::create_directories(other);
    fs::copy_file(LOCK_HOLDER, other / "Talvir3");
    QProcess& talvir3 = keep(launchProgram("./Talvir3", {"--unreadable"}, environment({}, {}), other), {});
    std::string said;
    for (int waited = 0; said.find("holding\n") == std::string::npos && waited < 30000; waited += 100) {
      talvir3.waitForReadyRead(100);
      said += talvir3.readAllStandardOutput().toStdString();
    }
    EXPECT_NE(said.find("holding\n"), std::string::npos) << talvir3.readAllStandardError().toStdString();
    return talvir3;
  }

  testsupport::TempDir root;
  std::vector<Held> running;
  std::string model;
  int starts = 0;
  std::string driverNotes;
  fs::path screenshot;
};

// The restart goes ahead while another station's Talvir3 runs.
TEST_F(FrontDoor, TheFirstStartMakesTheWholeStationAndARestartFollowsTheNewPort) {
  const Start first = start();
  expectWholeStation();
  expectPassingRun(first);
  expectPointedAt(first.port);
  EXPECT_NE(readOrEmpty(root.path() / "cmake-calls.txt").find("--build --preset dev --target stage talvir-demo"),
            std::string::npos);

  keepAnotherStationsTalvir3();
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

// A Config/Settings.xml that is not read reads as no device: the refusal of "Run Test Script" and
// the log name the file and why it is not read (cut in half, not XML for a fault the parser alone
// lets through, a declaration of its document type that is not well-formed, beyond the size a file
// is read whole up to, a folder), and the file is left as it is.
TEST_F(FrontDoor, ADamagedDeviceSettingsFileIsNamedWhenTheRunIsRefused) {
  expectPassingRun(start());
  const fs::path file = fs::canonical(station() / "Config/Settings.xml");
  const std::string whole = testsupport::readFile(file);
  const size_t rootTag = whole.find("<Settings>");
  ASSERT_NE(rootTag, std::string::npos);
  const std::string twice =
      whole.substr(0, rootTag) + "<Settings x=\"1\" x=\"2\">" + whole.substr(rootTag + std::strlen("<Settings>"));
  const std::string declared =
      whole.substr(0, rootTag) + "<!DOCTYPE Settings [<!ENTITY e 'x' 'y'>]>\n" + whole.substr(rootTag);
  // Each damage put in the file's place (a new file, so no file it was linked to changes).
  const auto replaceBy = [&](const std::function<void()>& make) {
    return [&, make] {
      fs::remove(file);
      make();
    };
  };
  const auto written = [&](const std::string& text) {
    return replaceBy([&, text] { root.write(fs::relative(file, root.path()).string(), text); });
  };
  const struct Damage {
    const char* name;
    std::function<void()> make;
    std::string why;  // how the reason begins
    std::function<bool()> kept;
  } damages[] = {
      {"cut in half", written(whole.substr(0, whole.size() / 2)),
       "not well-formed XML: ", [&] { return testsupport::readFile(file) == whole.substr(0, whole.size() / 2); }},
      {"an attribute twice", written(twice),
       "not well-formed XML: the attribute \"x\" twice in <Settings> at byte " + std::to_string(rootTag),
       [&] { return testsupport::readFile(file) == twice; }},
      {"a declaration not well-formed", written(declared),
       "not well-formed XML: an entity declaration that is not well-formed at byte " +
           std::to_string(declared.find("'y'")),
       [&] { return testsupport::readFile(file) == declared; }},
      {"beyond the bound", replaceBy([&] {
         { std::ofstream created(file); }
         fs::resize_file(file, platform::kWholeFileLimit + 1);  // sparse: takes no room on the disk
       }),
       "it holds more than the 256 MiB a file is read whole up to)",
       [&] { return fs::is_regular_file(file) && fs::file_size(file) == platform::kWholeFileLimit + 1; }},
      {"a folder", replaceBy([&] { fs::create_directory(file); }), "it is a folder, not a regular file)",
       [&] { return fs::is_directory(file) && fs::is_empty(file); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    damage.make();
    const Start s = start();
    EXPECT_EQ(s.exitCode, 0) << s.out << s.err;
    EXPECT_NE(s.err.find("talvir-demo: The settings file " + file.string() + " cannot be read (" + damage.why),
              std::string::npos)
        << s.err;
    std::string refusal;
    std::istringstream lines(driverNotes);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Please Select a Product") != std::string::npos) refusal = line;
    EXPECT_NE(refusal.find("The device settings file " + file.string() + " could not be read (" + damage.why),
              std::string::npos)
        << driverNotes;
    EXPECT_NE(driverNotes.find("finished"), std::string::npos) << driverNotes;
    bool logged = false;
    std::istringstream log(read("log.txt"));
    for (std::string line; std::getline(log, line);)
      logged = logged || (line.find(" ERROR ") != std::string::npos &&
                          line.find("The settings file " + file.string() + " cannot be read (" + damage.why) !=
                              std::string::npos);
    EXPECT_TRUE(logged) << read("log.txt");
    EXPECT_TRUE(damage.kept());
  }
}

// The station of a first start in use: its Talvir3 has the window up and the technician has not
// yet pressed the run. A second start of the same station, plain or afresh, refuses, names the
// station, the running program and how to start another, and changes no file of the station; the
// first Talvir3 then runs the phone to PASS on the files it started with.
TEST_F(FrontDoor, AStartOfAStationWhoseTalvir3RunsIsRefusedAndChangesNoFileOfIt) {
  model = "T650";
  const fs::path hold = root.path() / "press-run";
  const fs::path firstOut = nextDriverFolder();
  QProcess& first = keep(launch(modelArguments(), firstOut, hold), hold);
  ASSERT_TRUE(waitFor([&] { return holding(firstOut); }, first))
      << first.readAllStandardOutput().toStdString() << first.readAllStandardError().toStdString();
  const std::map<std::string, std::string> before = snapshot(station());

  for (const QStringList& more : {QStringList(), QStringList{"--fresh"}}) {
    SCOPED_TRACE(more.join(" ").toStdString());
    const Start second = start(modelArguments() + more, 60000);
    EXPECT_EQ(second.exitCode, 1) << second.out << second.err;
    const std::string inUse = "talvir-demo: " + fs::canonical(station()).string() +
                              " is in use: its Talvir3 is running; its files are left as they are.";
    EXPECT_NE(second.err.find(inUse), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("start it with another --model"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("close its Talvir3 and start it with --fresh"), std::string::npos) << second.err;
    EXPECT_EQ(second.out.find("Simulated"), std::string::npos) << second.out;
    EXPECT_EQ(changes(before, snapshot(station())), "");
  }

  root.write(fs::relative(hold, root.path()).string(), "");
  expectPassingRun(finish(first, firstOut));
}

// The station's Talvir3 started by hand as another user would (or left running by a start that was
// killed), through a link of another name in another folder, holds no start's lock and is named
// after the link: a start still finds the program running and leaves the station alone.
TEST_F(FrontDoor, AStationWhoseTalvir3WasStartedByHandIsLeftAlone) {
  expectPassingRun(start());
  const fs::path link = root.path() / "home/bin/talvir";
  fs::create_directories(link.parent_path());
  fs::create_symlink(station() / "Talvir3", link);
  const fs::path out = nextDriverFolder();
  QProcess& byHand = keep(launchStationProgram(link, out, root.path() / "never"), {});
  ASSERT_TRUE(waitFor([&] { return holding(out); }, byHand)) << byHand.readAllStandardError().toStdString();
  const std::map<std::string, std::string> before = snapshot(station());

  const Start s = start();
  EXPECT_EQ(s.exitCode, 1) << s.out << s.err;
  EXPECT_NE(s.err.find(fs::canonical(station()).string() + " is in use: its Talvir3 is running;"), std::string::npos)
      << s.err;
  EXPECT_EQ(s.out.find("Simulated"), std::string::npos) << s.out;
  EXPECT_EQ(changes(before, snapshot(station())), "");
}

// A refresh of a station that is not running puts each program and library file of the stage in
// the station as a new file under its name: a process that still maps the old one keeps it whole,
// and the station runs on the new files.
TEST_F(FrontDoor, ARefreshPutsNewProgramFilesUnderTheirNamesAndAMappedOldOneStaysWhole) {
  // A library of the stage that no program loads, so that its bytes may be anything.
  const std::string old(65536, 'o'), renewed(65536, 'n');
  root.write("build/dev/stage/libstandin.so", old);
  fs::create_symlink("libstandin.so", root.path() / "build/dev/stage/libstandin.so.1");
  expectPassingRun(start());
  const fs::path stage = root.path() / "build/dev/stage";
  std::map<std::string, ino_t> programs;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage)) {
    const fs::path relative = entry.path().lexically_relative(stage);
    struct stat st {};
    if (!entry.is_directory() && demo::isProgramFile(stage, relative) &&
        ::lstat((station() / relative).c_str(), &st) == 0)
      programs[relative.string()] = st.st_ino;
  }
  ASSERT_GT(programs.count("Talvir3"), 0u);
  ASSERT_GT(programs.count("libstandin.so"), 0u);
  ASSERT_GT(programs.count("libstandin.so.1"), 0u);

  const int fd = ::open((station() / "libstandin.so").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* mapped = ::mmap(nullptr, old.size(), PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  root.write("build/dev/stage/libstandin.so", renewed);

  expectPassingRun(start());
  EXPECT_EQ(std::string(static_cast<const char*>(mapped), old.size()), old) << "the mapped file was rewritten";
  ::munmap(mapped, old.size());
  EXPECT_EQ(read("libstandin.so"), renewed);
  EXPECT_EQ(fs::read_symlink(station() / "libstandin.so.1"), "libstandin.so");
  for (const auto& [relative, inode] : programs) {
    struct stat st {};
    ASSERT_EQ(::lstat((station() / relative).c_str(), &st), 0) << relative;
    EXPECT_NE(st.st_ino, inode) << relative << " was rewritten in place";
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(station()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The station's transports file holds the TCP module alone (set up by hand, or from before the
// serial and GPIB transports were shipped): the restart of the T650's station adds those two with
// the shipped values, points the serial line at the simulator, keeps the TCP values the file
// held, and the run passes over the serial line.
TEST_F(FrontDoor, ARestartAddsTheMissingTransportsAndKeepsTheTcpValues) {
  model = "T650";
  expectPassingRun(start(modelArguments()));
  root.write(fs::relative(station() / "transports/transportsSettings.xml", root.path()).string(),
             "<Config>\n  <TransportLayer>\n    <Module name=\"TCP\" version=\"0.1\">\n"
             "      <Parameter name=\"TCP_IP_ADDR\" type=\"string\" value=\"10.1.2.3\"/>\n"
             "      <Parameter name=\"TCP_PORT\" type=\"int\" value=\"5026\"/>\n    </Module>\n  </TransportLayer>\n"
             "</Config>\n");

  expectPassingRun(start(modelArguments()));
  platform::xml::Document transports;
  ASSERT_TRUE(transports.load((station() / "transports/transportsSettings.xml").string()));
  const struct {
    const char* module;
    const char* parameter;
    const char* value;
  } expected[] = {
      {"TCP", "TCP_IP_ADDR", "10.1.2.3"}, {"TCP", "TCP_PORT", "5026"},     {"USB/RS232", "COM_PORT", "9"},
      {"USB/RS232", "BAUDRATE", "57600"}, {"USB/RS232", "HANDSHAKE", "0"}, {"USB/RS232", "TIME", "1000"},
      {"GPIB", "GPIB_ADDR", "20"},        {"GPIB", "GPIB_TERM", "LF"},
  };
  for (const auto& e : expected) {
    const platform::xml::Node parameter = transports.documentElement().selectNode(
        std::string("TransportLayer/Module[@name='") + e.module + "']/Parameter[@name='" + e.parameter + "']");
    EXPECT_TRUE(parameter.valid()) << e.module << " " << e.parameter;
    EXPECT_EQ(parameter.attribute("value"), e.value) << e.module << " " << e.parameter;
  }
}

// The station's transports' settings file was lost (with its device settings too, for the T620):
// the restart writes them afresh, as the demonstration's, and points the link at this start's
// simulator as a first start does, over a serial line (T660) and over TCP (T670, T620); the run
// passes, and nothing is said of the link.
TEST_F(FrontDoor, AStationThatLostItsTransportsSettingsFileReachesItsSimulatorAgain) {
  const struct {
    const char* model;
    std::vector<const char*> lost;
  } cases[] = {
      {"T660", {"transports/transportsSettings.xml"}},
      {"T670", {"transports/transportsSettings.xml"}},
      {"T620", {"transports/transportsSettings.xml", "Config/Settings.xml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    model = c.model;
    expectPassingRun(start(modelArguments()));
    for (const char* file : c.lost) fs::remove(station() / file);
    const Start s = start(modelArguments());
    expectPassingRun(s);
    EXPECT_EQ(s.err.find("does not reach"), std::string::npos) << s.err;
    expectWholeStation();
    platform::xml::Document transports;
    ASSERT_TRUE(transports.load((station() / "transports/transportsSettings.xml").string()));
    const auto value = [&](const char* module, const char* parameter) {
      return transports.documentElement()
          .selectNode(std::string("TransportLayer/Module[@name='") + module + "']/Parameter[@name='" + parameter + "']")
          .attribute("value");
    };
    if (model == "T660")
      EXPECT_EQ(value("USB/RS232", "COM_PORT"), std::to_string(demo::kSerialComPort));
    else
      expectPointedAt(s.port);
  }
}

// A technician pointed the T670's TCP link elsewhere in the transports' settings file: the restart
// keeps it there and says that the link does not reach the simulator, naming the file and the value.
TEST_F(FrontDoor, ATechniciansChangeOfTheLinkIsKeptAndTheStartSaysItDoesNotReachTheSimulator) {
  model = "T670";
  const Start first = start(modelArguments());
  expectPassingRun(first);
  const fs::path file = station() / "transports/transportsSettings.xml";
  std::string transports = read("transports/transportsSettings.xml");
  const std::string from = "\"TCP_PORT\" type=\"int\" value=\"" + first.port + "\"";
  ASSERT_NE(transports.find(from), std::string::npos) << transports;
  transports.replace(transports.find(from), from.size(), "\"TCP_PORT\" type=\"int\" value=\"9\"");
  root.write(fs::relative(file, root.path()).string(), transports);

  const Start s = start(modelArguments());
  EXPECT_NE(s.err.find("talvir-demo: the TCP settings in " + file.string() +
                       " were changed since the demonstration wrote them and are kept: TCP_PORT 9 (the simulator's: " +
                       s.port + "); the station's link does not reach the simulated T670 test set\n"),
            std::string::npos)
      << s.err;
  EXPECT_NE(read("transports/transportsSettings.xml").find("\"TCP_PORT\" type=\"int\" value=\"9\""), std::string::npos);
}

// A marker that is no regular file (a named pipe in its place, a link to one elsewhere) is a marker
// that cannot be read: the start neither waits on it nor writes through it, starts on the new
// simulator and puts a whole marker of its own in its place.
TEST_F(FrontDoor, AMarkerThatIsNoRegularFileIsAnUnreadableMarker) {
  expectPassingRun(start());
  const fs::path marker = station() / demo::kStationMarker;
  const fs::path elsewhere = root.path() / "elsewhere/pipe";
  fs::create_directories(elsewhere.parent_path());
  ASSERT_EQ(::mkfifo(elsewhere.c_str(), 0644), 0);
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(marker.c_str(), 0644), 0); }},
      {"a link to a named pipe", [&] { fs::create_symlink(elsewhere, marker); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(marker);
    c.make();
    const Start s = start({}, 60000);
    expectPassingRun(s);
    expectPointedAt(s.port);
    // Read only once it is a file: a test must not wait on the pipe either.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(marker)));
    EXPECT_NE(read(demo::kStationMarker).find("Transport.TCP_PORT=" + s.port + "\n"), std::string::npos)
        << read(demo::kStationMarker);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(elsewhere)));
  }
}

// A named pipe where the station's Talvir3 holds its lock: the start waits on nothing, refuses at
// once naming the file and what it is (it cannot tell whether the station's Talvir3 runs), and
// changes no file of the station.
TEST_F(FrontDoor, AStartOfAStationWhoseLockFileIsANamedPipeRefusesAtOnce) {
  expectPassingRun(start());
  const fs::path lock = fs::canonical(station()) / platform::kProgramFolderLock;
  fs::remove(lock);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
  const std::map<std::string, std::string> before = snapshot(station());
  const Start s = start({}, 30000);
  EXPECT_EQ(s.exitCode, 1) << s.out << s.err;
  EXPECT_NE(
      s.err.find("talvir-demo: whether a Talvir3 runs from " + fs::canonical(station()).string() + " cannot be told (" +
                 lock.string() + " is a named pipe, not a plain file); its files are left as they are."),
      std::string::npos)
      << s.err;
  EXPECT_EQ(s.out.find("Simulated"), std::string::npos) << s.out;
  EXPECT_EQ(changes(before, snapshot(station())), "");
}

}  // namespace
