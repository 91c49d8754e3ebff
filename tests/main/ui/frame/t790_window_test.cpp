// The main window's T790 against the simulated T790: the technician ticks the connection dialog's
// T790 box, enters the T790's address in the "Settings for TCP/IP" dialog and confirms the
// connection; the T790 is initialised and the success is announced once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "RunController.h"
#include "appsignatures.h"
#include "common/boxservice.h"
#include "connection/parameterdialogs.h"
#include "connection/talvirconnectiondlg.h"
#include "controls/xipaddressctrl.h"
#include "frame/commandtable.h"
#include "frame/menuedlg.h"
#include "frame/outside.h"
#include "rrcsignatures.h"
#include "tests/main/engine/t790_servers.h"
#include "tests/main/ui/findcontrol.h"
#include "tests/main/ui/frame/station.h"
#include "tests/main/ui/run/modaldriver.h"

namespace {

using t790sim::Value;

std::vector<std::string> names(const std::vector<t790sim::RecordedCall>& calls, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < calls.size(); ++i) out.push_back(calls[i].name);
  return out;
}

TEST(MainWindowT790, TheConnectionDialogsT790BoxInitialisesTheT790) {
  uitest::Station station;
  enginetest::T790Servers& servers = enginetest::T790Servers::get();
  servers.reset();
  enginetest::T790Servers::stageLibraries(station.folder());
  const auto& app = t790sim::appwire::signatures();
  app.script(servers.app, "appwire_SoftwareVersionLength_Get", 0, {Value::int32(7)});
  app.script(servers.app, "appwire_SoftwareVersion_Get", 0, {Value::str("v1.4 SM")});
  app.script(servers.app, "appwire_GetPXIConfig", 12, {});
  t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
  const size_t appFrom = servers.app.calls().size(), rrcFrom = servers.rrc.calls().size();

  auto window = std::make_unique<CMenueDlg>(FrameParts::thisBuild());
  window->OnInitDialog();
  runtest::onModal([&](QWidget* connection) {
    runtest::onModal([&](QWidget* tcp) {
      EXPECT_EQ(tcp->windowTitle(), QStringLiteral("Settings for TCP/IP"));
      uitest::control<CXIPAddressCtrl>(tcp, CTcpConnection::kAddress)->SetAddressText(QStringLiteral("127.0.0.1"));
      runtest::press(tcp, CTcpConnection::kOk);
    });
    QCheckBox* box = uitest::control<QCheckBox>(connection, CTalvirConnectionDlg::kInitializeT790);
    ASSERT_NE(box, nullptr);
    box->click();
    runtest::press(connection, win::IDOK);
  });
  window->OnCommand(CommandId::DefineInterface);

  EXPECT_EQ(station.read("Data/Init/T790-settings.ini"), "[T790]\r\nAdr=127.0.0.1\r\nPort=49200\r\n");
  EXPECT_TRUE(window->run().state.t790Initialised);
  EXPECT_EQ(window->run().state.t790IpAddress, "\"127.0.0.1\"");
  EXPECT_EQ(names(servers.app.calls(), appFrom),
            (std::vector<std::string>{"appwire_RemoteConnection_Set", "appwire_SoftwareVersionLength_Get",
                                      "appwire_SoftwareVersion_Get", "appwire_GetPXIConfig", "appwire_StartPlugin",
                                      "appwire_OutputMode_Set", "appwire_SerialNumberLength_Get",
                                      "appwire_SerialNumber_Get"}));
  const std::vector<std::string> rrc = names(servers.rrc.calls(), rrcFrom);
  ASSERT_FALSE(rrc.empty());
  EXPECT_EQ(rrc.back(), "rrcwire_SendCommand");
  int successBoxes = 0;
  for (const auto& shown : station.boxes.boxes) {
    if (shown.text != QStringLiteral("T790 system initialization successful")) continue;
    ++successBoxes;
    EXPECT_EQ(shown.caption, QStringLiteral("Talvir3"));
    EXPECT_TRUE(shown.style & win::MB_TOPMOST);
  }
  EXPECT_EQ(successBoxes, 1);
}

}  // namespace
