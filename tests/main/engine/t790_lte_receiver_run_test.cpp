// The receiver tests' helpers against the simulated T790: the interferer played from the signal
// generator's waveform list, and the SIB2 spectrum-emission value with the paging of the phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "CommonTechnology.h"
#include "ReceiverTests.h"
#include "RunConfigFields.h"
#include "appsignatures.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"
#include "textsignatures.h"

namespace enginetest {
namespace {

using t790sim::Reply;
using t790sim::Value;
using vs = std::vector<std::string>;

class T790ReceiverRun : public T790Station {
 protected:
  T790ReceiverRun() {
    t790sim::appwire::signatures().script(servers.app, "appwire_GetPXIConfig", 12, {});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
    initialise();
    sgenStart_ = callsSince(servers.sgen).size();
    rrcStart_ = callsSince(servers.rrc).size();
  }
  // The generator's waveform files, answered in index order; lengths without the NUL, as the
  // instrument reports them.
  void waveforms(const vs& names) {
    t790sim::text::script(servers.sgen, "sgenctl_ArbWaveform_Count_Get", 0,
                          {Value::int32(static_cast<int>(names.size()))});
    std::vector<Reply> lengths, texts;
    for (const std::string& name : names) {
      lengths.push_back(Reply::result(0, {Value::int32(static_cast<int>(name.size()))}));
      texts.push_back(Reply::result(0, {Value::str(name)}));
    }
    const std::string lengthWire = t790sim::text::signature("sgenctl_ArbWaveform_NameLength_Get").wireName;
    const std::string nameWire = t790sim::text::signature("sgenctl_ArbWaveform_Name_Get").wireName;
    servers.sgen.onCallAfter(lengthWire, 0, lengths, Reply::result(-8, {Value::int32(0)}));
    servers.sgen.onCallAfter(nameWire, 0, texts, Reply::result(-8, {Value::str("")}));
  }
  // The generator calls since the test began: name (without the library prefix) and its argument
  // items after the instance.
  vs sgenCalls() const {
    vs out;
    const auto calls = callsSince(servers.sgen);
    for (size_t i = sgenStart_; i < calls.size(); ++i) {
      std::string line = calls[i].name;
      if (line.rfind("sgenctl_", 0) == 0) line = line.substr(8);
      for (size_t a = 1; a < calls[i].argBytes.size(); ++a) line += " " + decoded(calls[i].argBytes[a]);
      out.push_back(line);
    }
    return out;
  }
  // An item of the text protocol, "(n=01000000)" (int32) or "(d=...)" (double), little-endian hex.
  static std::string decoded(const std::string& item) {
    if (item.size() < 4 || item[0] != '(' || item[2] != '=') return item;
    uint64_t bits = 0;
    const std::string hex = item.substr(3, item.size() - 4);
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
      bits |= static_cast<uint64_t>(std::stoul(hex.substr(at, 2), nullptr, 16)) << (4 * at);
    if (item[1] == 'n') return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    if (item[1] == 'd') {
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      char text[32];
      std::snprintf(text, sizeof text, "%g", value);
      return text;
    }
    return item;
  }
  std::vector<t790sim::RecordedCall> rrcCalls() const {
    auto all = callsSince(servers.rrc);
    return {all.begin() + static_cast<long>(std::min(rrcStart_, all.size())), all.end()};
  }
  testsupport::LogCapture log;
  size_t sgenStart_ = 0, rrcStart_ = 0;
};

bool contains(const vs& list, const std::string& prefix) {
  for (const std::string& item : list)
    if (item.rfind(prefix, 0) == 0) return true;
  return false;
}
TEST_F(T790ReceiverRun, PlayBackSelectsTheFirstMatchingWaveformAndSwitchesTheRfOn) {
  waveforms({"A.aiq", "5MhzCell39_QPSK.aiq", "5MhzCell39_QPSK_b.aiq"});
  EXPECT_EQ(session.playArbFileOnSigGen(1, 1950e6, -50.0, "5MhzCell39_QPSK"), 0);
  // Each name is read into a buffer with room for its NUL; the third name is never read.
  EXPECT_EQ(sgenCalls(),
            (vs{"Frequency_Set 1.95e+09", "Level_Set -50", "ModulationSource_Set 1", "ArbWaveform_RescanAvailableFiles",
                "ArbWaveform_Count_Get", "ArbWaveform_NameLength_Get 0", "ArbWaveform_Name_Get 0 7",
                "ArbWaveform_NameLength_Get 1", "ArbWaveform_Name_Get 1 21", "ArbWaveform_ActiveIndex_Set 1",
                "ArbWaveform_PlayingState_Set -1", "RFState_Set -1"}));
}

TEST_F(T790ReceiverRun, PlayBackWithoutAMatchingWaveformTunesButPlaysNothing) {
  waveforms({"A.aiq", "B.aiq"});
  EXPECT_EQ(session.playArbFileOnSigGen(1, 1950e6, -50.0, "5MhzCell39_QPSK"), -1);
  const vs calls = sgenCalls();
  EXPECT_TRUE(contains(calls, "Frequency_Set"));
  EXPECT_TRUE(contains(calls, "ModulationSource_Set"));
  EXPECT_FALSE(contains(calls, "ArbWaveform_ActiveIndex_Set"));
  EXPECT_FALSE(contains(calls, "ArbWaveform_PlayingState_Set"));
  EXPECT_FALSE(contains(calls, "RFState_Set"));
}

TEST_F(T790ReceiverRun, PlayBackFailuresReturnTheirCodes) {
  // A refused play request still switches the RF on and gives its code.
  waveforms({"5MhzCell39_QPSK.aiq"});
  t790sim::text::script(servers.sgen, "sgenctl_ArbWaveform_PlayingState_Set", -7, {});
  EXPECT_EQ(session.playArbFileOnSigGen(1, 1950e6, -50.0, "5MhzCell39_QPSK"), -7);
  EXPECT_TRUE(contains(sgenCalls(), "RFState_Set -1"));

  // A refused tuning ends the routine at once.
  servers.reset();
  sgenStart_ = callsSince(servers.sgen).size();
  t790sim::text::script(servers.sgen, "sgenctl_Frequency_Set", -5, {});
  EXPECT_EQ(session.playArbFileOnSigGen(1, 1950e6, -50.0, "x"), -5);
  EXPECT_EQ(sgenCalls().size(), 1u);
}

TEST_F(T790ReceiverRun, StopSwitchesPlayBackAndRfOffAndAlwaysAnswersZero) {
  EXPECT_EQ(session.StopSignalGenerator(1), 0);
  const vs calls = sgenCalls();
  EXPECT_EQ(calls, (vs{"ArbWaveform_PlayingState_Set 0", "RFState_Set 0"}));
  t790sim::text::script(servers.sgen, "sgenctl_ArbWaveform_PlayingState_Set", -5, {});
  t790sim::text::script(servers.sgen, "sgenctl_RFState_Set", -5, {});
  EXPECT_EQ(session.StopSignalGenerator(1), 0);
}

TEST(T790PagingIdentity, IsTheImsiModulo1024) {
  EXPECT_EQ(t790::Session::pagingIdentity("001010123456789"), "277");
  EXPECT_EQ(t790::Session::pagingIdentity(""), "0");
  EXPECT_EQ(t790::Session::pagingIdentity("1024"), "0");
  EXPECT_EQ(t790::Session::pagingIdentity("1023"), "1023");
}

TEST_F(T790ReceiverRun, Sib2ValueIsBroadcastAndThePhonePaged) {
  servers.rrc.onCallAnswer("rrcwire_SendCommand", 3, [](const std::vector<Value>&) { return Reply::result(0); });
  runconfig::imsi(common) = "001010123456789";
  EXPECT_EQ(session.SetSib2SpectrumEmission(3), 0);
  vs sent;
  for (const auto& call : rrcCalls()) {
    std::string line = call.name;
    for (const Value& v : call.args) line += " " + (v.text.empty() ? std::to_string(v.integer) : v.text);
    sent.push_back(line);
  }
  EXPECT_EQ(sent, (vs{"rrcwire_SetXmlNodeValue systeminformationblocktype2.xml 31 additionalSpectrumEmission 26 3 1",
                      "rrcwire_SendCommandXML MacConfigDlDBcch_SI_SIB2.xml 28 2 systeminformationblocktype2.xml "
                      "31 -1 0 0 50000",
                      "rrcwire_SendCommand FORW TE Activate -1 19 50000",
                      "rrcwire_SetXmlNodeValue MacConfigDlPcch.xml 19 pagingDrxUeId 13 277 3",
                      "rrcwire_SendCommandXML MacConfigDlPcch.xml 19 -1 0 0 -1 0 0 50000",
                      "rrcwire_SendCommandXML Activate.xml 12 -1 0 0 -1 0 0 50000",
                      "rrcwire_SendCommand FORW TE DLSIGDATAREQ 0 -1 0 1 20 32 50000"}));
  bool logged = false;
  for (const std::string& m : log.messages("Menue"))
    logged |= m.find("rrcfront_SetXmlNodeValue::SIB2-additionalSpectrumEmission to3 successful") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The HARQ statistics exchange: commands answered 0, messages handed over one after the other.
class T790HarqRun : public T790ReceiverRun {
 protected:
  void commands(std::function<int(const std::string&)> answer) {
    servers.rrc.onCallAnswer("rrcwire_SendCommand", 3, [answer](const std::vector<Value>& args) {
      return Reply::result(answer(args.at(0).text));
    });
  }
  // Afterwards every receive times out (-4).
  void messages(const vs& texts) {
    std::vector<Reply> bodies;
    for (const std::string& text : texts) bodies.push_back(Reply::result(0, {Value::str(text)}));
    servers.rrc.onCallAfter("rrcwire_ReceiveMessage", 3, bodies, Reply::result(-4, {Value::str("")}));
  }
  vs sent() const {
    vs out;
    for (const auto& call : rrcCalls())
      if (call.name == "rrcwire_SendCommand") out.push_back(call.args.at(0).text);
    return out;
  }
  size_t logged(const std::string& text) const {
    size_t n = 0;
    for (const std::string& m : log.messages("Menue")) n += m.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  int indications = -1, acks = -1, nacks = -1, dtxs = -1;
};

std::string harqIndication(const std::string& counts) {
  std::string text = "HARQSTATSINDICATION ";
  for (int i = 0; i < 8; ++i) text += "HARQ Process " + std::to_string(i) + ": " + counts;
  return text;
}

const std::string kOn = "forw l2 mac SENDHARQACKNACKSTATUS 1 0 50";
const std::string kOff = "forw l2 mac SENDHARQACKNACKSTATUS 0 0 10";

TEST(T790HarqFigures, ExpectedDtxsAndAckCapFollowTheFrame) {
  struct Case {
    bool tdd;
    int config, subframes, dtxs, cap;
  };
  for (const Case& c : {Case{false, 3, 50, 5, 45}, Case{true, 1, 50, 25, 25}, Case{true, 0, 50, 35, 15},
                        Case{true, 6, 100, 60, 40}, Case{true, 7, 50, 5, 45}, Case{false, 0, 9, 0, 0}}) {
    const t790::HarqExpectation e = t790::harqExpectation(c.tdd, c.config, c.subframes);
    EXPECT_EQ(e.dtxs, c.dtxs) << c.tdd << " " << c.config;
    EXPECT_EQ(e.ackCap, c.cap) << c.tdd << " " << c.config;
  }
}

TEST_F(T790HarqRun, CountsCappedAcksUntilTheEarlyDecisionPasses) {
  t790sim::rrcwire::ParameterStore store{servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"px_uldlConfig", "0"}}};
  commands([](const std::string&) { return 0; });
  // 48 ACKs and 4 DTXs per indication: 45 ACKs count, the DTXs are below the 5 expected.
  const std::string full = harqIndication("6, 0, 0, ");
  messages({full, "RRC CONNECTION RECONFIGURATION", full, full});
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), 0);
  // The first decision fails on the starting 100 NACKs and restarts; 45 ACKs continue, 90 pass.
  EXPECT_EQ(indications, 2);
  EXPECT_EQ(acks, 90);
  EXPECT_EQ(nacks, 0);
  EXPECT_EQ(dtxs, 0);
  EXPECT_EQ(sent(), (vs{"SETBYPASSMODE", kOn, kOn, kOn, kOff, kOn, kOff, "RESETBYPASSMODE", kOff}));
  EXPECT_EQ(logged("|**********T790_REF_SENS PassRetryCount***************** 22"), 1u);
  EXPECT_EQ(logged("|**********T790_REF_SENS ***************** 12"), 1u);
  EXPECT_EQ(logged("|**********T790_REF_SENS ***************** 11"), 1u);
  for (const auto& call : rrcCalls()) {
    if (call.name == "rrcwire_ReceiveMessage") EXPECT_EQ(call.args.at(1).integer, 5094);
  }
}

TEST_F(T790HarqRun, DtxsAboveTheExpectedOnesCountAsErrors) {
  t790sim::rrcwire::ParameterStore store{servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"px_uldlConfig", "0"}}};
  commands([](const std::string&) { return 0; });
  messages({harqIndication("5, 0, 1, "), harqIndication("5, 0, 1, "), harqIndication("5, 0, 1, ")});
  session.CollectHarqStatistics(50, indications, acks, nacks, dtxs);
  EXPECT_EQ(acks, 80);  // 40 per indication after the restart
  EXPECT_EQ(dtxs, 6);   // 8 reported - 5 expected, per indication
}

TEST_F(T790HarqRun, TwelveFailDecisionsEndWithTheLastAttemptsCounts) {
  t790sim::rrcwire::ParameterStore store{servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"px_uldlConfig", "0"}}};
  commands([](const std::string&) { return 0; });
  messages(vs(13, harqIndication("0, 5, 0, ")));
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), 0);
  EXPECT_EQ(indications, 1);
  EXPECT_EQ(nacks, 40);
  EXPECT_EQ(acks, 0);
  EXPECT_EQ(logged("PassRetryCount***************** 22"), 12u);
  const vs texts = sent();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), kOn), 12);
}

TEST_F(T790HarqRun, NothingCountedIsAFailure) {
  t790sim::rrcwire::ParameterStore store{servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"px_uldlConfig", "0"}}};
  commands([](const std::string&) { return 0; });
  messages({});
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), -1);
  EXPECT_EQ(indications, 0);
  EXPECT_EQ(nacks, 100);
  const vs texts = sent();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), kOn), 71);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "RESETBYPASSMODE");
  EXPECT_EQ(texts.back(), kOff);
}

TEST_F(T790HarqRun, RefusedCommandsEndTheCollection) {
  commands([](const std::string& text) { return text == "SETBYPASSMODE" ? -3 : 0; });
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), -1);
  EXPECT_EQ(sent(), vs{"SETBYPASSMODE"});
  EXPECT_EQ(nacks, 100);
  EXPECT_EQ(logged("|**********T790_REF_SENS ***************** 2"), 1u);

  rrcStart_ = callsSince(servers.rrc).size();
  commands([](const std::string& text) { return text == kOn ? -3 : 0; });
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), -1);
  EXPECT_EQ(sent(), (vs{"SETBYPASSMODE", kOn, "RESETBYPASSMODE", kOff}));
}

// The receiver steps run through the engine on an FDD band 1 cell at 10 MHz, single set.
class T790RefSensRun : public T790HarqRun {
 protected:
  T790RefSensRun() {
    run.t790Dispatcher = [this](const std::string& word, std::vector<std::string>* fields,
                                std::vector<std::string>* results) {
      session.DispatchT790Command(word, *fields, *results);
    };
    session.m_bDualCardT790 = false;
    session.m_iLteBand = session.g_iT790Band = 1;
    commands([](const std::string&) { return 0; });
    sleeps.clear();
  }
  vs fullRows() const {
    vs out;
    for (const auto& r : display.rows) {
      if (r[0].rfind("Script: ", 0) == 0 || r[0].rfind("Test finished", 0) == 0) continue;
      std::string line = r[0];
      for (size_t i = 1; i < r.size(); ++i) line += "," + r[i];
      while (!line.empty() && line.back() == ',') line.pop_back();
      out.push_back(line);
    }
    return out;
  }
  std::vector<double> levels() const {
    std::vector<double> out;
    for (const auto& call : rrcCalls())
      if (call.name == "rrcwire_TxPower_Set") out.push_back(call.args.at(1).real);
    return out;
  }
  t790sim::rrcwire::ParameterStore store{
      servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"ulBandwidth_cell1", "3"}, {"px_uldlConfig", "1"}}};
};

// 45 ACKs (45 of 50 subframes) and the 5 expected DTXs in one indication.
std::string fortyFiveAcks() {
  std::string text = "HARQSTATSINDICATION ";
  for (int i = 0; i < 8; ++i) text += "HARQ Process " + std::to_string(i) + ": " + (i < 5 ? "6, 0, 1, " : "5, 0, 0, ");
  return text;
}

TEST_F(T790RefSensRun, SensitivityAtTheReferenceLevelPassesWithFullThroughput) {
  messages(vs(3, fortyFiveAcks()));
  runScript({"T790_REF_SENS"});
  EXPECT_EQ(run.state.runResults, vs{"LTE_REF_SENS,3952.8,3755.16,-89.3"}) << ::testing::PrintToString(fullRows());
  const vs rows = fullRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Receive Reference Sensitivity (-89.3dBm )"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "    Throughput,3755.16, ,3952.8,kbps,PASS"), rows.end());
  // The cell set-up, the measurement and the put-back, in order (the power-up commands left out).
  vs key;
  for (const std::string& text : sent())
    if (text.rfind("FORW TE PhySendUlTpcSequence", 0) != 0 && text.rfind("forw te PhySendUlTpcSequence", 0) != 0)
      key.push_back(text.substr(0, 44));
  EXPECT_EQ(key, (vs{"FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY 0 1 ",
                     "FORW TE ACTIVATE -1",
                     "FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY 0 1 ",
                     "FORW TE ACTIVATE -1",
                     "FORW TE PHYCONFIGOCNG 0 1 (0 [0 0 0])",
                     "FORW TE CONFIGDLGRANT 0 10 {1,1,1,1,1,0,1,1,",
                     "FORW TE CONFIGCFIVALUE 0 10 {2,2,2,2,2,2,2,2",
                     "FORW TE ACTIVATE -1",
                     "FORW TE Activate -1",
                     "SETBYPASSMODE",
                     kOn,
                     kOn,
                     kOff.substr(0, 44),
                     kOn,
                     kOff.substr(0, 44),
                     "RESETBYPASSMODE",
                     kOff.substr(0, 44),
                     "FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY 0 1 ",
                     "FORW TE ACTIVATE -1",
                     "FORW TE PHYCONFIGOCNG 0 0 (0 [0 0 0])",
                     "FORW TE CONFIGDLGRANT 0 10 {1,1,1,1,1,1,1,1,",
                     "FORW TE CONFIGCFIVALUE 0 10 {2,2,2,2,2,2,2,2",
                     "FORW TE ACTIVATE -1"}))
      << ::testing::PrintToString(sent());
  const vs all = sent();
  EXPECT_EQ(all[0].substr(0, 101),
            "FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY 0 1 8 { 0 ( 2 ( 0 50 ) 1 { 0 -2 5 } [ 0 ] [ 0 ] 1 1 1 2 1 1 )");
  EXPECT_NE(all[2].find("( 0 0 0 50 5 3 0 0 )"), std::string::npos);
  EXPECT_NE(all[8].find("PhySendUlTpcSequence 0 1 127{2, 2"), std::string::npos);
  const std::vector<double> ramp = levels();
  ASSERT_EQ(ramp.size(), 6u);
  const double cell = -89.3 - 10.0 * std::log10(600.0) + 2.0;
  const std::vector<double> steps{10, 5, 2.5, 1, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(ramp[i], cell + steps[i], 1e-9);
  EXPECT_DOUBLE_EQ(ramp[5], -85.0);
  EXPECT_EQ(sleeps, (std::vector<int>{500, 200, 200, 200, 200, 1000}));
}

TEST_F(T790RefSensRun, NoHarqDataFailsBothTests) {
  messages({});
  runScript({"T790_REF_SENS", "T790_REF_BLER,-84.7"});
  EXPECT_EQ(run.state.runResults, (vs{"LTE_REF_SENS,0.0,3755.16,-89.3", "LTE_REF_BLER,99.0,5.0,-84.0"}));
  const vs rows = fullRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "    Throughput,3755.16, ,0.0,kbps,FAIL"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "BLER Measurement (-84.0dBm )"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "    BLER,, 5.0,99.0,%,FAIL"), rows.end())
      << ::testing::PrintToString(rows);
}

TEST_F(T790RefSensRun, BlerExactlyAtTheLimitPasses) {
  // 38 ACKs and 2 NACKs per indication: 5 % exactly, settled after the restart and 18 indications.
  std::string fivePercent = "HARQSTATSINDICATION ";
  for (int i = 0; i < 8; ++i)
    fivePercent += "HARQ Process " + std::to_string(i) + ": " + (i < 6 ? "5, 0, 0, " : "4, 1, 0, ");
  messages(vs(19, fivePercent));
  runScript({"T790_REF_BLER,-84"});
  EXPECT_EQ(run.state.runResults, vs{"LTE_REF_BLER,5.0,5.0,-84.0"});
  const vs rows = fullRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "    BLER,, 5.0,5.0,%,PASS"), rows.end())
      << ::testing::PrintToString(rows);
}

TEST(T790ReceiverTables, LevelsBlocksAndGrants) {
  EXPECT_DOUBLE_EQ(t790::refSensLevel(1, 3, 1), -89.3);
  EXPECT_DOUBLE_EQ(t790::refSensLevel(1, 3, 0), -90.0);
  EXPECT_DOUBLE_EQ(t790::refSensLevel(9, 5, 1), -84.3);
  EXPECT_DOUBLE_EQ(t790::refSensLevel(36, 0, 1), -98.5);
  EXPECT_DOUBLE_EQ(t790::refSensLevel(22, 3, 1), -83.0);
  EXPECT_DOUBLE_EQ(t790::refSensLevel(1, 6, 1), -83.0);
  EXPECT_EQ(t790::sib2SpectrumEmission(2), 3);
  EXPECT_EQ(t790::sib2SpectrumEmission(14), 6);
  EXPECT_EQ(t790::sib2SpectrumEmission(19), 8);
  EXPECT_EQ(t790::sib2SpectrumEmission(21), 9);
  EXPECT_EQ(t790::sib2SpectrumEmission(22), 1);
  struct Blocks {
    int band, index, dl, ul;
  };
  for (const Blocks& b : {Blocks{7, 5, 100, 75}, Blocks{20, 5, 100, 25}, Blocks{14, 2, 25, 0}, Blocks{14, 5, 100, 0},
                          Blocks{13, 3, 50, 20}, Blocks{1, 9, 50, 50}}) {
    EXPECT_EQ(t790::downlinkAllocation(false, b.index).resourceBlocks, b.dl) << b.band << "/" << b.index;
    EXPECT_EQ(t790::uplinkResourceBlocks(b.band, b.index), b.ul) << b.band << "/" << b.index;
  }
  // TDD configuration 1 at 10 MHz: 3931.2 bits per subframe; 25 ACKs per 50 subframes give the maximum.
  const t790::DownlinkAllocation tdd = t790::downlinkAllocation(true, 3);
  EXPECT_NEAR(tdd.averageBits(true), 3931.2f, 1e-3);
  EXPECT_NEAR(25.0f * tdd.averageBits(true) / 1000.0f * 100.0f / 5.0f, 1965.6f, 1e-2);
  EXPECT_EQ(t790::downlinkAllocation(true, 7).resourceBlocks, 0);
  EXPECT_EQ(t790::grantCommands(true, 1, 0).grant, "FORW TE ConfigDLGrant 0 6 {1,0,1,0,0,1}");
  EXPECT_EQ(t790::grantCommands(true, 1, 3).grant, "FORW TE ConfigDLGrant 0 6 {1,1,1,0,1,1}");
  EXPECT_EQ(t790::grantCommands(true, 6, 3).cfi, "FORW TE ConfigCFIValue 0 5 {2,2,2,2,2}");
  EXPECT_EQ(t790::grantCommands(true, 8, 3).grant, "FORW TE ConfigDLGrant 0 ");
  EXPECT_NEAR(t790::cellLevel(-89.3, 3), -115.081, 1e-3);
}

}  // namespace
}  // namespace enginetest
