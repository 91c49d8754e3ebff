// The T790 link commands run as step scripts through the engine against the simulated T790:
// initialisation from the settings file, the attribute-type parameter, protocol logging, free
// command texts and disconnection.
#include <gtest/gtest.h>

#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "RunDataNames.h"
#include "appsignatures.h"
#include "bsesignatures.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using t790sim::Value;
using vs = std::vector<std::string>;

class T790ConnectionRun : public T790Station {
 protected:
  T790ConnectionRun() {
    routeWordsToSession(3, false);
  }
  // Config\Settings.xml with the T790 connection switched on or off.
  void switchT790(bool on) {
    dir.write("Config/Settings.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
              "    <DefaultProduct>T610</DefaultProduct>\n    <DefaultTransport>none</DefaultTransport>\n"
              "  </Devices>\n  <GUIConfig>\n    <CheckBoxT790>" +
                  std::string(on ? "Checked" : "UnChecked") + "</CheckBoxT790>\n  </GUIConfig>\n</Settings>\n");
  }
  void writeT790Settings(const std::string& address) {
    dir.write("Data/Init/T790-settings.ini", "[T790]\r\nAdr=" + address + "\r\nPort=49200\r\n");
  }
  // The Menue lines that begin, after their elapsed time, with one of the texts, in order.
  vs linesWith(const vs& texts, const std::string& level = "") const {
    vs out;
    for (const std::string& m : log.messages("Menue", level))
      for (const std::string& text : texts) {
        const size_t at = m.find(text);
        if (at != std::string::npos && m.find_first_not_of("0123456789:. ") == at) {
          out.push_back(m.substr(at));
          break;
        }
      }
    return out;
  }
  // The result rows of the steps (without the run's own script and end rows).
  vs stepRows() const {
    vs out;
    for (const std::string& row : display.rowItems())
      if (row.rfind("Script: ", 0) != 0 && row.rfind("Test finished", 0) != 0) out.push_back(row);
    return out;
  }
  vs bseSets() const {
    vs out;
    for (const t790sim::RecordedCall& call : callsSince(servers.bse))
      if (call.name == "bsewire_LoggingState_Set") out.push_back(std::to_string(call.args.at(0).integer));
    return out;
  }
  // A step that records the run's fail count and stop flag when it runs.
  void probeWith(const char* word) {
    session.setCommand(word, [this](t790::T790Call&) {
      probed.push_back({rundatanames::failCount(common), rundatanames::stopFlag(common),
                        rundatanames::usedLteCouplingBands(common)});
    });
  }
  struct Probe {
    int failCount;
    bool stop;
    int bandsTested;
  };
  std::vector<Probe> probed;
  testsupport::LogCapture log;
};

TEST_F(T790ConnectionRun, InitializeReadsTheAddressInitialisesOnceAndRestartsTheProtocolLog) {
  switchT790(true);
  writeT790Settings("127.0.0.1");
  probeWith("T790_UE_ON");
  session.setCommand("T790_UE_OFF", [this](t790::T790Call&) { rundatanames::usedLteCouplingBands(common) = 6; });
  runScript({"T790_UE_OFF", "T790_INITIALIZE", "T790_INITIALIZE", "T790_UE_ON"});

  EXPECT_TRUE(session.m_bT790Initialized);
  EXPECT_EQ(session.g_aT790IpOctets, (std::array<int, 4>{127, 0, 0, 1}));
  EXPECT_EQ(linesWith({"|**********T790_INITIALIZE", "T790_INITIALIZE executed"}),
            (vs{"|**********T790_INITIALIZE start*****************", "|**********T790_INITIALIZE END*****************",
                "T790_INITIALIZE executed again..but T790 is already initialized",
                "T790_INITIALIZE executed again..but T790 is already initialized"}));
  const vs app = callNames(servers.app);
  EXPECT_EQ(std::count(app.begin(), app.end(), "appwire_StartPlugin"), 1) << "the second step does not initialise";
  EXPECT_EQ(bseSets(), (vs{"0", "-1", "0", "-1"}));
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 100), 2);
  ASSERT_EQ(probed.size(), 1u);
  EXPECT_EQ(probed[0].failCount, 0);
  EXPECT_FALSE(probed[0].stop);
  EXPECT_EQ(probed[0].bandsTested, 0) << "the run's tested LTE bands start again";
}

TEST_F(T790ConnectionRun, InitializeWithTheT790SwitchedOffFailsTwice) {
  switchT790(false);
  writeT790Settings("127.0.0.1");
  runScript({"T790_INITIALIZE"});
  EXPECT_EQ(stepRows(), (vs{"T790 Not Initialized|FAIL", "Initialized T790|FAIL"}));
  EXPECT_EQ(rundatanames::failCount(common), 2);
  EXPECT_FALSE(session.m_bT790Initialized);
  EXPECT_TRUE(callsSince(servers.app).empty()) << "nothing initialised";
  EXPECT_TRUE(linesWith({"|**********T790_INITIALIZE"}).empty());
}

TEST_F(T790ConnectionRun, InitializeWithABadAddressOrNoSettingsFileLeavesTheT790Uninitialised) {
  switchT790(true);
  writeT790Settings("127.0.1");
  runScript({"T790_INITIALIZE"});
  EXPECT_FALSE(session.m_bT790Initialized);
  EXPECT_TRUE(callsSince(servers.app).empty());
  EXPECT_EQ(stepRows(), (vs{"Initialized T790|FAIL"}));
  EXPECT_TRUE(window.dialogTexts.empty());

  // Without the file the settings dialog opens (cancelled here) and nothing is initialised.
  std::filesystem::remove(dir.path() / "Data/Init/T790-settings.ini");
  EXPECT_EQ(session.ReadT790Settings(), -1);
  runScript({"T790_INITIALIZE"});
  EXPECT_EQ(window.dialogTexts.size(), 1u);
  EXPECT_FALSE(session.m_bT790Initialized);
}

TEST_F(T790ConnectionRun, SetParamWritesTheAttributeTypeAndChecksItsReading) {
  t790sim::rrcwire::ParameterStore store(servers.rrc,
                                         {{"px_dteAttribType", "0"}, {"hardwareMode", "0"}, {"TX1 Level Step", "0"}});
  initialise();
  ASSERT_TRUE(session.m_bT790Initialized);
  log.clear();
  runScript({"T790_SET_PARAM,px_dteAttribType,UDI"});
  EXPECT_EQ(store.value("px_dteAttribType"), "2");
  const vs lines = log.messages("Menue", "INFO");
  auto set = std::find_if(lines.begin(), lines.end(), [](const std::string& m) {
    return m.find("|px_AttribType::Attribute and values set sucessfully. ") != std::string::npos;
  });
  ASSERT_NE(set, lines.end());
  ASSERT_GE(lines.end() - set, 3);
  EXPECT_EQ(set[1].back(), '2') << "the value read back follows the elapsed time: " << set[1];
  EXPECT_NE(set[2].find("|px_AttribType set & get values are correct: "), std::string::npos);

  // Another parameter name is refused; an unknown type name does nothing visible.
  log.clear();
  runScript({"T790_SET_PARAM,px_other,UDI", "T790_SET_PARAM,px_dteAttribType,PPP"});
  EXPECT_EQ(linesWith({"|px_"}), (vs{"|px_dteAttribType::Attributed type is Incorrect: "}));
  EXPECT_EQ(store.value("px_dteAttribType"), "2");
  EXPECT_TRUE(stepRows().empty());
}

TEST_F(T790ConnectionRun, ProtocolLoggingSwitchesOnlyAnInitialisedT790AndOnlyWhenTheStateDiffers) {
  probeWith("T790_UE_ON");
  runScript({"T790_PROTOCOL_LOGGING,1", "T790_UE_ON", "FIXTEXT,end"});
  EXPECT_EQ(linesWith({"|T790_PROTOCOL_LOGGING"}, "ERROR"),
            (vs{"|T790_PROTOCOL_LOGGING Command failed (T790 not initialized)"}));
  EXPECT_EQ(stepRows(), vs{"end|"});
  ASSERT_EQ(probed.size(), 1u);
  EXPECT_FALSE(probed[0].stop) << "no box, no stop";

  initialise();
  ASSERT_TRUE(session.m_bT790Initialized);
  const auto& bse = t790sim::bsewire::signatures();
  struct Case {
    int stateBefore;
    const char* argument;
    vs sets;
    vs rows;
  };
  const Case cases[] = {
      {0, "1", {"-1"}, {"T790 Protocol Logging On |"}},
      {-1, "1", {}, {}},
      {-1, "0.9", {"0"}, {"T790 Protocol Logging Off |"}},
      {0, "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("argument \"") + c.argument + "\", state " + std::to_string(c.stateBefore));
    display.rows.clear();
    const size_t before = bseSets().size();
    bse.script(servers.bse, "bsewire_LoggingState_Get", 0, {Value::int32(c.stateBefore)});
    runScript({std::string("T790_PROTOCOL_LOGGING,") + c.argument});
    vs sets = bseSets();
    EXPECT_EQ(vs(sets.begin() + static_cast<long>(before), sets.end()), c.sets);
    EXPECT_EQ(stepRows(), c.rows);
  }
}

TEST_F(T790ConnectionRun, CommandTextNeedsAnInitialisedRegisteredT790AndTwoFields) {
  runScript({"T790_CMD,FORW,TE"});
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "T790 is not initialized!!");

  initialise();
  window.boxes.clear();
  probeWith("T790_UE_ON");
  runScript({"T790_CMD,FORW,TE", "T790_UE_ON", "FIXTEXT,end"});
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "Please perform a LTE register scenario first!!");
  EXPECT_EQ(window.boxes[0].caption, "T790_CMDError");
  EXPECT_EQ(rundatanames::failCount(common), 0);
  EXPECT_TRUE(probed.empty()) << "the box stops the run: only its last step runs";

  session.m_bLteUeRegistered = true;
  window.boxes.clear();
  runScript({"T790_CMD,FORW"});
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, "Invalid command, please specify atleast one argument..No action is taken!!");

  const size_t before = callsSince(servers.rrc).size();
  t790sim::rrcwire::script(servers.rrc, "rrcwire_SendCommand", -3, {});
  log.clear();
  runScript({"T790_CMD,FORW,TE,X", "T790_CMD,FORW,TE,"});
  std::vector<t790sim::RecordedCall> sent = callsSince(servers.rrc);
  sent.erase(sent.begin(), sent.begin() + static_cast<long>(before));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].args, (std::vector<Value>{Value::str("FORW TE X"), Value::int32(9), Value::int32(50000)}));
  EXPECT_EQ(sent[1].args[0], Value::str("FORW TE ")) << "an empty last field leaves a trailing blank";
  EXPECT_EQ(linesWith({"FORW TE"}), (vs{"FORW TE XFailed", "FORW TE Failed"}));
  EXPECT_TRUE(stepRows().empty());
}

TEST_F(T790ConnectionRun, DisconnectReleasesTheCallBetweenItsBanners) {
  initialise();
  session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
  runScript({"T790_DISCONNECT"});
  EXPECT_EQ(scenariosRun(), (vs{"DETACH", "DELETE PRIMARY CELL"}));
  EXPECT_EQ(linesWith({"|**********T790_DISCONNECT"}), (vs{"|**********T790_DISCONNECT start*****************",
                                                           "|**********T790_DISCONNECT END*****************"}));
  EXPECT_FALSE(session.m_bLteUeRegistered);
  EXPECT_EQ(stepRows(), (vs{"Delete Primary Cell|PASS"}));
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// The coupling measurement initialises the T790 through the session's settings reader; hooks left
// in the run by a session that is gone do nothing.
TEST_F(T790ConnectionRun, TheCouplingMeasurementInitialisesThroughTheSessionsSettingsReader) {
  writeT790Settings("127.0.0.1");
  ASSERT_TRUE(static_cast<bool>(run.couplingMeasurement().t790.readSettingsAndInitialize));
  run.couplingMeasurement().t790.readSettingsAndInitialize();
  EXPECT_TRUE(session.m_bT790Initialized);
  EXPECT_EQ(session.g_aT790IpOctets, (std::array<int, 4>{127, 0, 0, 1}));

  session.m_bsPhoneProperties.set(61);
  { t790::Session gone(run, window); }
  EXPECT_EQ(run.state.findTacEntry("35123456789012"), ScopeBits()) << "no look-up after the session's end";
  EXPECT_EQ(run.state.lteCoupling().uplinkLoss, 0.0);
  const std::size_t calls = callsSince(servers.app).size();
  run.couplingMeasurement().t790.readSettingsAndInitialize();
  EXPECT_EQ(callsSince(servers.app).size(), calls) << "no initialisation after the session's end";
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// The wild numbers no whole number of the field can hold.
const char* const kWild[] = {"4294967297", "99999999999999999999", "1e400"};
// The integers (as atol reads them) no int holds, and the one that overflows even atol.
const char* const kBeyondInt[] = {"4294967297", "99999999999999999999"};

// An address piece outside 0 to 255 is refused wherever the address is read: the settings file for
// T790_INITIALIZE and the connection dialog's reader (file and octets untouched, the error names the
// file and the key), and the dialog's answer (nothing written, a box naming the file and the key).
TEST_F(T790ConnectionRun, AnAddressPieceOutsideAByteIsRefusedNamingTheFileAndKey) {
  switchT790(true);
  std::vector<std::string> addresses;
  for (const char* wild : kBeyondInt) addresses.push_back(std::string(wild) + ".0.0.1");
  addresses.insert(addresses.end(), {"127.-1.0.1", "127.0.0.256", "127..0.1"});
  const std::string settings = "Data/Init/T790-settings.ini";
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    writeT790Settings(address);
    log.clear();
    display.rows.clear();
    session.g_aT790IpOctets = {10, 0, 0, 9};
    EXPECT_EQ(session.ReadT790Settings(), -1);
    EXPECT_EQ(session.g_aT790IpOctets, (std::array<int, 4>{10, 0, 0, 9}));
    runScript({"T790_INITIALIZE"});
    EXPECT_FALSE(session.m_bT790Initialized);
    EXPECT_TRUE(callsSince(servers.app).empty()) << "nothing initialised";
    EXPECT_EQ(stepRows(), (vs{"Initialized T790|FAIL"}));
    EXPECT_EQ(session.g_aT790IpOctets, (std::array<int, 4>{10, 0, 0, 9}));
    vs refusals;
    for (const std::string& error : log.messages("Menue", "ERROR"))
      if (error.find("T790-settings.ini") != std::string::npos) refusals.push_back(error);
    ASSERT_EQ(refusals.size(), 2u) << "the reader's and the initialisation's";
    for (const std::string& refusal : refusals) EXPECT_NE(refusal.find("Adr=" + address), std::string::npos) << refusal;

    writeT790Settings("10.0.0.9");
    window.boxes.clear();
    window.dialogAnswer = "\"TCPIP:addr=" + address + ",port=49201\"";
    session.OnT790Settings();
    EXPECT_EQ(testsupport::readFile(dir.path() / settings), "[T790]\r\nAdr=10.0.0.9\r\nPort=49200\r\n");
    EXPECT_EQ(session.g_aT790IpOctets, (std::array<int, 4>{10, 0, 0, 9}));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_NE(window.boxes[0].text.find("T790-settings.ini"), std::string::npos) << window.boxes[0].text;
    EXPECT_NE(window.boxes[0].text.find("Adr"), std::string::npos) << window.boxes[0].text;
    EXPECT_NE(window.boxes[0].text.find(address), std::string::npos) << window.boxes[0].text;
  }
  // The limits themselves are addresses.
  writeT790Settings("0.255.0.1");
  EXPECT_EQ(session.ReadT790Settings(), 0);
  EXPECT_EQ(session.g_aT790IpOctets, (std::array<int, 4>{0, 255, 0, 1}));
}

// Each address piece is read as atol reads it (its leading digits, 0 when there are none), then
// checked: in the settings file for the connection dialog's reader and T790_INITIALIZE, and in the
// dialog's answer, which is written back as the numbers read.
TEST_F(T790ConnectionRun, AnAddressPieceIsItsLeadingDigits) {
  switchT790(true);
  const struct Case {
    const char* address;
    std::array<int, 4> octets;
  } cases[] = {
      {"1e2.0.0.1", {1, 0, 0, 1}},     {"0x1A.0.0.1", {0, 0, 0, 1}},   {"NAN.1.2.3", {0, 1, 2, 3}},
      {" 12abc.0.0.1", {12, 0, 0, 1}}, {"+7.-0.010.1", {7, 0, 10, 1}}, {"127.0.0.1e400", {127, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    writeT790Settings(c.address);
    session.g_aT790IpOctets = {10, 0, 0, 9};
    EXPECT_EQ(session.ReadT790Settings(), 0);
    EXPECT_EQ(session.g_aT790IpOctets, c.octets);

    window.boxes.clear();
    window.dialogAnswer = std::string("\"TCPIP:addr=") + c.address + ",port=49201\"";
    session.g_aT790IpOctets = {10, 0, 0, 9};
    session.OnT790Settings();
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(session.g_aT790IpOctets, c.octets);
    std::string stored;
    for (int octet : c.octets) stored += (stored.empty() ? "" : ".") + std::to_string(octet);
    EXPECT_EQ(testsupport::readFile(dir.path() / "Data/Init/T790-settings.ini"),
              "[T790]\r\nAdr=" + stored + "\r\nPort=49201\r\n");
  }
  // The simulated T790 answers at 127.0.0.1, which "127e2" is the first piece of.
  writeT790Settings("127e2.0.0.1");
  runScript({"T790_INITIALIZE"});
  EXPECT_TRUE(session.m_bT790Initialized);
  EXPECT_EQ(session.g_aT790IpOctets, (std::array<int, 4>{127, 0, 0, 1}));
  EXPECT_TRUE(log.messages("Menue", "ERROR").empty());
}

// T790_PROTOCOL_LOGGING with an argument no integer holds switches nothing and says why; a negative
// or empty argument is an integer below 1 and switches the logging off.
TEST_F(T790ConnectionRun, ProtocolLoggingWithAnArgumentNoIntegerHoldsSwitchesNothing) {
  initialise();
  ASSERT_TRUE(session.m_bT790Initialized);
  struct Case {
    std::string argument;
    vs sets;
  };
  std::vector<Case> cases;
  for (const char* wild : kWild) cases.push_back({wild, {}});
  cases.push_back({"-1", {"0"}});
  cases.push_back({"", {"0"}});
  for (const Case& c : cases) {
    SCOPED_TRACE("argument \"" + c.argument + "\"");
    log.clear();
    const size_t before = bseSets().size();
    t790sim::bsewire::signatures().script(servers.bse, "bsewire_LoggingState_Get", 0, {Value::int32(-1)});
    runScript({"T790_PROTOCOL_LOGGING," + c.argument});
    const vs sets = bseSets();
    EXPECT_EQ(vs(sets.begin() + static_cast<long>(before), sets.end()), c.sets);
    const vs refused = linesWith({"|T790_PROTOCOL_LOGGING"}, "ERROR");
    if (c.sets.empty())
      EXPECT_EQ(refused, (vs{"|T790_PROTOCOL_LOGGING Command failed (\"" + c.argument + "\" is no integer)"}));
    else
      EXPECT_TRUE(refused.empty());
  }
}

}  // namespace
}  // namespace enginetest
