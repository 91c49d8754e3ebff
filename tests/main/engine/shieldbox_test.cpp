// The RF shield box over a pseudo-terminal: opening from the settings, the query until the lid is
// locked, plain commands, the release, a box that falls silent, the run and its events using it, and
// a box that holds its output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "RunDataNames.h"
#include "RunHooks.h"
#include "engine_fixture.h"
#include "linedevice.h"
#include "platform/serial/serial.h"
#include "streamserver.h"
#include "tests/support/logcapture.h"
#include "tests/support/windowthread.h"

namespace enginetest {
namespace {

using vs = std::vector<std::string>;

constexpr int kBoxCom = 3;

class ShieldBox : public EngineTest {
 protected:
  ShieldBox() {
    sleeps.clear();
    runhooks::setSleeper(&ShieldBox::sleep);
    platform::serial::setComDevice(kBoxCom, box.path());
  }
  ~ShieldBox() override { platform::serial::setComDevice(kBoxCom, ""); }

  void writeSettings(const std::string& activeElement) {
    dir.write("Config/Settings.xml",
              "<?xml version=\"1.0\"?>\n<Settings><Devices><DefaultProduct>T610</DefaultProduct>"
              "<DefaultTransport>none</DefaultTransport></Devices><Add_Ext_Device>" +
                  activeElement + "<DC733_RF_Shield_Settings>" + std::to_string(kBoxCom) +
                  "</DC733_RF_Shield_Settings></Add_Ext_Device></Settings>\n");
  }
  // The lines the box received, once it has received count of them (or after a generous bound).
  vs linesOnceReceived(size_t count) {
    for (int i = 0; i < 500 && box.lines().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return box.lines();
  }
  // The box's lid answers, in order.
  void lid(vs answers) {
    std::lock_guard<std::mutex> lock(lidMutex);
    lidAnswers = std::move(answers);
  }
  std::mutex lidMutex;
  vs lidAnswers{"locked"};
  static void sleep(int ms) { sleeps.push_back(ms); }
  static inline std::vector<int> sleeps;

  sim::LineDevice box{[this](const std::string& line) -> vs {
    std::lock_guard<std::mutex> lock(lidMutex);
    if (line != "LOCK:STATus?" || lidAnswers.empty()) return {};
    std::string answer = lidAnswers.front();
    if (lidAnswers.size() > 1) lidAnswers.erase(lidAnswers.begin());
    return {answer};
  }};
};

TEST_F(ShieldBox, WithoutAnActiveBoxNothingIsSent) {
  attachProduct();
  for (const char* element :
       {"", "<DC733_RF_Shield_activ>0</DC733_RF_Shield_activ>", "<DC733_RF_Shield_activ>off</DC733_RF_Shield_activ>"}) {
    writeSettings(element);
    run.OpenShieldBox();
    EXPECT_EQ(run.shieldBoxPort, nullptr) << element;
  }
  EXPECT_TRUE(run.QueryShieldBox("LOCK:STATus?", "locked", "Close the RF shield", ""));
  EXPECT_TRUE(display.calls.empty());  // an empty fourth text shows nothing
  EXPECT_TRUE(run.QueryShieldBox("LOCK:STATus?", "locked", "Close the RF shield", "No box: close by hand"));
  EXPECT_EQ(display.calls, vs{"info|No box: close by hand"});
  EXPECT_FALSE(run.SendToShieldBox("LOCK:RELease"));
  run.ReleaseShieldBox();
  EXPECT_TRUE(box.rawReceived().empty());
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(ShieldBox, OpensTheConfiguredPortAt38400WithXonXoff) {
  writeSettings("<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ>");
  run.OpenShieldBox();
  ASSERT_NE(run.shieldBoxPort, nullptr);
  const CPort::SerialSettings& line = run.shieldBoxPort->port().serialSettings();
  EXPECT_EQ(line.device, "\\\\.\\COM3");
  EXPECT_EQ(line.baudRate, 38400);
  EXPECT_TRUE(line.xonXoff);
  // Opening again (the next run) replaces the connection instead of failing on the busy port.
  run.OpenShieldBox();
  ASSERT_NE(run.shieldBoxPort, nullptr);
  EXPECT_TRUE(op.shown.empty());
}

TEST_F(ShieldBox, APortThatCannotBeOpenedShowsItsErrorAndLeavesNoBox) {
  writeSettings("<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ>");
  platform::serial::setComDevice(kBoxCom, "/nonexistent/tty");
  op.expectMessage("Can't open Port.");
  run.OpenShieldBox();
  EXPECT_EQ(run.shieldBoxPort, nullptr);
  EXPECT_EQ(op.icons, std::vector<RunOperator::Icon>{RunOperator::Icon::Stop});
}

TEST_F(ShieldBox, QueryEndsWhenTheLidIsLocked) {
  attachProduct();
  writeSettings("<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ>");
  run.OpenShieldBox();
  EXPECT_TRUE(run.QueryShieldBox("LOCK:STATus?", "locked", "Close the RF shield", ""));
  EXPECT_EQ(box.lines(), vs{"LOCK:STATus?"});
  EXPECT_TRUE(sleeps.empty());  // answered at once: no pause
  EXPECT_EQ(display.calls, vs{"info|Close the RF shield"});

  // An open lid is asked on past ten polls while it answers; the twelfth repeated poll finds it locked.
  lid({"open", "open", "open", "open", "open", "open", "open", "open", "open", "open", "open", "open", "locked"});
  EXPECT_TRUE(run.QueryShieldBox("LOCK:STATus?", "locked", "Close the RF shield", ""));
  EXPECT_EQ(box.lines().size(), 1u + 13);
  EXPECT_EQ(sleeps, std::vector<int>(12, 300));
  EXPECT_TRUE(op.shown.empty());
}

TEST_F(ShieldBox, ReleaseUnlocksOnceAndLeavesASilentBox) {
  attachProduct();
  writeSettings("<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ>");
  run.OpenShieldBox();
  EXPECT_TRUE(run.SendToShieldBox("LOCK:RELease"));
  run.ReleaseShieldBox();
  run.ReleaseShieldBox();
  EXPECT_EQ(linesOnceReceived(2), (vs{"LOCK:RELease", "LOCK:REL"}));
  EXPECT_EQ(box.rawReceived(), "LOCK:RELease\r\nLOCK:REL\r\n");

  // Released: the pointer stays, but nothing goes out to the closed port: a command is not sent,
  // and a query, which nobody can answer, ends at once as a silent box's does.
  ASSERT_NE(run.shieldBoxPort, nullptr);
  EXPECT_FALSE(run.SendToShieldBox("LOCK:RELease"));
  op.expectMessage("No responce of the shieldbox C732/C733!");
  EXPECT_FALSE(run.QueryShieldBox("LOCK:STATus?", "locked", "Close the RF shield", ""));
  EXPECT_EQ(op.icons, std::vector<RunOperator::Icon>{RunOperator::Icon::Information});
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(box.rawReceived(), "LOCK:RELease\r\nLOCK:REL\r\n");
}

TEST_F(ShieldBox, TheModulesEventsReachTheBox) {
  attachProduct();
  run.hookRunningEvents();
  writeSettings("<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ>");
  run.OpenShieldBox();
  lid({"open", "locked\r"});
  common.query2SBC733Event("LOCK:STATus?", "locked", "Close the RF shield", "");
  common.send2SBC733Event("LOCK:RELease");
  EXPECT_EQ(linesOnceReceived(3), (vs{"LOCK:STATus?", "LOCK:STATus?", "LOCK:RELease"}));
  EXPECT_EQ(sleeps, std::vector<int>{300});
  run.unhookRunningEvents();
}

TEST_F(ShieldBox, ARunOpensTheBoxBeforeTheScriptAndReleasesItAfter) {
  writeSettings("<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ>");
  common.onCall = [this](const std::string& call) {
    if (call.rfind("COMMON_fixText", 0) == 0) {
      EXPECT_NE(run.shieldBoxPort, nullptr);
      common.send2SBC733Event("LOCK:RELease");
    }
  };
  runScript({"FIXTEXT,Lid"});
  EXPECT_EQ(linesOnceReceived(2), (vs{"LOCK:RELease", "LOCK:REL"}));
}

// A box that holds its output with XOFF while a run uses it: the module's lock command, its lid
// query and the run's unlock at its end each wait for the port to their bound and do not go out.
// Each is reported as its Part reports a box that does not answer: the command is not taken as
// sent, the query ends at its first poll with the box's message, and every failed write is logged.
TEST_F(ShieldBox, ARunReportsEveryCommandTheBoxHeldBack) {
  int master = -1, slave = -1;
  std::string path;
  sim::openRawPty(master, slave, path);
  platform::serial::setComDevice(kBoxCom, path);
  writeSettings("<DC733_RF_Shield_activ>1</DC733_RF_Shield_activ>");
  testsupport::LogCapture log;
  op.expectMessage("No responce of the shieldbox C732/C733!");
  bool held = false, sent = true;
  common.onCall = [&](const std::string& call) {
    if (call.rfind("COMMON_fixText", 0) != 0) return;
    held = sim::holdWithXoff(master, slave);
    sent = run.SendToShieldBox("LOCK:SET");
    common.query2SBC733Event("LOCK:STATus?", "locked", "Close the RF shield", "");
  };
  runScript({"FIXTEXT,Lid"});
  // The box lets go: whatever the port wrote reaches it now.
  // The peer's side takes what the port wrote off the window's thread, which waits for it.
  std::string received;
  windowthread::runOffTheWindowsThread([&] { received = sim::releaseXoff(master); });
  close(slave);
  close(master);

  ASSERT_TRUE(held) << "the terminal never held its output";
  EXPECT_FALSE(sent) << "a command the box never got was taken as sent";
  EXPECT_EQ(op.icons, std::vector<RunOperator::Icon>{RunOperator::Icon::Information});
  EXPECT_EQ(log.messages("Menue", "ERROR"), (vs{"RF shield box: LOCK:SET could not be written to its port",
                                                "RF shield box: LOCK:STATus? could not be written to its port",
                                                "RF shield box: LOCK:REL could not be written to its port"}));
  EXPECT_EQ(received.find("LOCK"), std::string::npos) << received;
}

}  // namespace
}  // namespace enginetest
