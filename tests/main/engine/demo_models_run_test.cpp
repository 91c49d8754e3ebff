// The demonstration station of each of the eight models: the station writer's files in a program
// folder with the model's plug-in and the transports, the model's simulated test set behind the
// model's own link (loopback TCP, the serial line on a pseudo-terminal, the simulated GPIB library;
// none for the external device), and the model's short script DEMO.RBT run to its end by a
// technician who answers its prompt and picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo_station_links.h"
#include "demostation.h"
#include "station_run.h"

namespace enginetest {
namespace {

struct DemoCase {
  const char* model;
  demo::Link link;
  std::vector<std::filesystem::path> plugins;
  const char* asked;  // a query the script sends to the test set (none for the external device)
};

void PrintTo(const DemoCase& c, std::ostream* os) { *os << c.model << " over " << demo::transportName(c.link); }

std::string simulatorOf(const DemoCase& c) { return demoSimulator(c.model, c.link); }

class DemoModelRun : public StationRun, public ::testing::WithParamInterface<DemoCase> {
 protected:
  DemoModelRun()
      : StationRun(GetParam().plugins, simulatorOf(GetParam()), GetParam().model, demo::transportName(GetParam().link),
                   linkPlugin(GetParam().link)) {
    if (pty) platform::serial::setComDevice(demo::kSerialComPort, pty->path());
  }
  ~DemoModelRun() override {
    if (pty) platform::serial::setComDevice(demo::kSerialComPort, "");
  }
};

TEST_P(DemoModelRun, TheModelsDemonstrationScriptEndsPass) {
  const DemoCase& c = GetParam();
  demo::writeStation(dir.path(), demo::Setup{c.model, c.link, server.port()});
  op.expectDecision("Place the phone in the test fixture", 1);
  op.expect({"picture", "DEMO.BMP"});
  display.selection = (dir.path() / "Data/Scripts/DEMO.RBT").string() + ",DEMO,DEMO PHONE,";
  run.RecreateEngine();
  ASSERT_NE(run.currentProduct, nullptr);
  EXPECT_EQ(run.currentProduct->getModuleName(), c.model);
  if (c.link != demo::Link::None) {
    EXPECT_NE(run.currentTransport, nullptr);
  }
  run.OnRunTestScript();

  op.verify();
  const vs commands = set.commands();
  if (c.link == demo::Link::None)
    EXPECT_TRUE(commands.empty());
  else
    EXPECT_NE(std::find(commands.begin(), commands.end(), c.asked), commands.end()) << c.asked;
  // The phone's result file: named after the IMEI placeholder, or "unidentified" for a radio or
  // device whose module keeps no IMEI; never a hidden ".txt".
  const bool placeholder = c.link != demo::Link::None && std::string(c.model) != "T670";
  const std::string result = testsupport::readFile(dir.path() / "Results" /
                                                   (placeholder ? "xxxxxxxxxxxxxxx.txt" : "unidentified.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Results/.txt"));
  EXPECT_NE(result.find("FIXTEXT,Demonstration station\r\n"), std::string::npos) << result;
  EXPECT_NE(result.find("Result: PASS (0 failed)"), std::string::npos) << result;
  EXPECT_EQ(result.find("FAIL"), std::string::npos) << result;
}

INSTANTIATE_TEST_SUITE_P(
    EightModels, DemoModelRun,
    ::testing::Values(DemoCase{"T610", demo::Link::Tcp, {MT610_PLUGIN}, ":CONFigure:CSYStem?"},
                      DemoCase{"T620", demo::Link::Tcp, {MT610_PLUGIN, MT620_PLUGIN}, ":CONFigure:CSYStem?"},
                      DemoCase{"T630", demo::Link::Tcp, {MT630_PLUGIN}, ":CONFigure:CSYStem?"},
                      DemoCase{"T640", demo::Link::Serial, {MT640_PLUGIN}, ":CALL:CONTrol:TYPE?"},
                      DemoCase{"T640", demo::Link::Gpib, {MT640_PLUGIN}, ":CALL:CONTrol:TYPE?"},
                      DemoCase{"T650", demo::Link::Serial, {MT650_PLUGIN}, "CALL:MSIN:IMSI?"},
                      DemoCase{"T660", demo::Link::Serial, {MT660_PLUGIN}, "CALL:MSIN:IMSI?"},
                      DemoCase{"T670", demo::Link::Tcp, {MT670_PLUGIN}, "CONFigure:CSYStem?"},
                      DemoCase{"T670", demo::Link::Serial, {MT670_PLUGIN}, "CONFigure:CSYStem?"},
                      DemoCase{"T680", demo::Link::None, {MT680_PLUGIN}, ""}),
    [](const ::testing::TestParamInfo<DemoCase>& info) {
      return std::string(info.param.model) + "_" +
             (info.param.link == demo::Link::Gpib     ? "GPIB"
              : info.param.link == demo::Link::Serial ? "Serial"
              : info.param.link == demo::Link::Tcp    ? "TCP"
                                                      : "None");
    });

}  // namespace
}  // namespace enginetest
