// The T790's uplink power control against the simulated T790: TPC sequences and their time-outs,
// TPC steps in 128-command blocks, the HARQ statistics exchange and the fixed scheduler tables.
#include <gtest/gtest.h>

#include <limits>
#include <mutex>

#include "CommonTechnology.h"
#include "RunDataNames.h"
#include "appsignatures.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {
namespace {

using t790sim::Reply;
using t790sim::Value;
using vs = std::vector<std::string>;

class T790UplinkRun : public T790Station {
 protected:
  T790UplinkRun() {
    const auto& app = t790sim::appwire::signatures();
    app.script(servers.app, "appwire_GetPXIConfig", 12, {});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
    initialise();
    answerCommands([](const std::string&) { return 0; });
    initCommands_ = callsSince(servers.rrc).size();
  }
  // Answers rrcwire_SendCommand by its text.
  void answerCommands(std::function<int(const std::string&)> answer) {
    servers.rrc.onCallAnswer("rrcwire_SendCommand", 3, [answer](const std::vector<Value>& args) {
      return Reply::result(answer(args.at(0).text));
    });
  }
  // The texts and time-outs of the commands sent since the test began.
  std::vector<std::pair<std::string, int>> sent() const {
    std::vector<std::pair<std::string, int>> out;
    const auto calls = callsSince(servers.rrc);
    for (size_t i = initCommands_; i < calls.size(); ++i)
      if (const t790sim::RecordedCall& call = calls[i]; call.name == "rrcwire_SendCommand")
        out.emplace_back(call.args.at(0).text, static_cast<int>(call.args.at(2).integer));
    return out;
  }
  vs sentTexts() const {
    vs out;
    for (const auto& [text, timeout] : sent()) out.push_back(text);
    return out;
  }
  // The messages the T790 hands over one after the other; afterwards the receive fails with -4.
  void messages(const vs& texts) {
    std::vector<Reply> lengths, bodies;
    for (const std::string& text : texts) {
      lengths.push_back(Reply::result(0, {Value::int32(static_cast<int>(text.size()))}));
      bodies.push_back(Reply::result(0, {Value::str(text)}));
    }
    servers.rrc.onCallAfter("rrcwire_ReceiveMessage_Length", 2, lengths, Reply::result(-4, {Value::int32(0)}));
    servers.rrc.onCallAfter("rrcwire_ReceiveMessage", 3, bodies, Reply::result(-4, {Value::str("")}));
  }
  testsupport::LogCapture log;
  size_t initCommands_ = 0;  // the calls the initialisation made
};

std::string indication(const std::string& counts) {
  std::string text = "HARQSTATSINDICATION ";
  for (int i = 0; i < 8; ++i) text += "HARQ Process " + std::to_string(i) + ": " + counts;
  return text;
}

TEST_F(T790UplinkRun, TpcSequencesCarryTheirValuesAndTimeOuts) {
  EXPECT_EQ(session.SendUlTpcSequence(0, 1, -3, -1), 0);
  EXPECT_EQ(session.SendUlTpcSequence(0, 1, 0, 3), 0);
  EXPECT_EQ(session.protocolstackapi_sendTpcSequence(0, 1, 1, 2), 0);
  using Sent = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(sent(), (Sent{{"forw te PhySendUlTpcSequence 0 1 3{0, 0, 0}", 10000},
                          {"FORW TE Activate -1", 50000},
                          {"FORW TE PhySendUlTpcSequence 0 1 2{2, 2}", 5000},
                          {"FORW TE Activate -1", 15000}}));
  EXPECT_FALSE(rundatanames::stopFlag(common));
}

TEST_F(T790UplinkRun, ARefusedSequenceIsNotActivated) {
  answerCommands(
      [](const std::string& text) { return text.find("PhySendUlTpcSequence") != std::string::npos ? -1035 : 0; });
  EXPECT_EQ(session.SendUlTpcSequence(0, 1, 2, 3), -1035);
  EXPECT_FALSE(rundatanames::stopFlag(common));
  EXPECT_EQ(session.protocolstackapi_sendTpcSequence(0, 1, -1, 1), -1035);
  EXPECT_TRUE(rundatanames::stopFlag(common));
  EXPECT_EQ(sentTexts(), (vs{"forw te PhySendUlTpcSequence 0 1 2{3, 3}", "FORW TE PhySendUlTpcSequence 0 1 1{0}"}));
  // A refused activation is only returned.
  rundatanames::stopFlag(common) = false;
  answerCommands([](const std::string& text) { return text == "FORW TE Activate -1" ? -3 : 0; });
  EXPECT_EQ(session.protocolstackapi_sendTpcSequence(0, 1, 3, 1), -3);
  EXPECT_FALSE(rundatanames::stopFlag(common));
  // A step without a command value sends nothing.
  const size_t before = sent().size();
  EXPECT_EQ(session.SendUlTpcSequence(0, 1, 2, 2), -1);
  EXPECT_EQ(sent().size(), before);
}

TEST_F(T790UplinkRun, TpcStepsGoInBlocksOf128RoundedHalfAwayFromZero) {
  struct Case {
    double target, measured;
    vs sequences;  // the sequence texts, without their activations
  };
  const std::string up = "FORW TE PhySendUlTpcSequence 0 1 ", down = up;
  auto seq = [](int count, int value) {
    std::string text = "FORW TE PhySendUlTpcSequence 0 1 " + std::to_string(count) + "{";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(value);
    return text + "}";
  };
  const Case cases[] = {{300.6, 0.0, {seq(128, 2), seq(128, 2), seq(45, 2)}},
                        {23.0, 23.3, {}},
                        {20.0, 22.7, {seq(3, 0)}},
                        {23.0, 22.5, {seq(1, 2)}},
                        {22.5, 23.0, {seq(1, 0)}},
                        {-40.0, 88.0, {seq(128, 0)}},
                        {0.0, 130.0, {seq(128, 0), seq(2, 0)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target - c.measured);
    const size_t before = sent().size();
    session.SendTpcSteps(c.target, c.measured);
    vs sequences;
    const auto all = sent();
    for (size_t i = before; i < all.size(); ++i)
      if (all[i].first != "FORW TE Activate -1") sequences.push_back(all[i].first);
    EXPECT_EQ(sequences, c.sequences);
  }
  // The first refused block ends the steps.
  answerCommands(
      [](const std::string& text) { return text.find("PhySendUlTpcSequence") != std::string::npos ? -2 : 0; });
  const size_t before = sent().size();
  session.SendTpcSteps(300.0, 0.0);
  EXPECT_EQ(sent().size(), before + 1);
}

TEST_F(T790UplinkRun, HarqExchangeCountsTheFirstIndicationAndRestoresTheMac) {
  messages({"RRC CONNECTION RECONFIGURATION", indication("10, 0, 0, ")});
  int indications = -1, acks = -1, nacks = -1, dtxs = -1;
  EXPECT_EQ(session.CountHarqAckNack(0, &indications, &acks, &nacks, &dtxs), 0);
  EXPECT_EQ(indications, 1);
  EXPECT_EQ(acks, 80);
  EXPECT_EQ(nacks, 0);
  EXPECT_EQ(dtxs, 0);
  const std::string on = "forw l2 mac SENDHARQACKNACKSTATUS 1 0 100", off = "forw l2 mac SENDHARQACKNACKSTATUS 0 0 100";
  EXPECT_EQ(sentTexts(), (vs{"SETBYPASSMODE", on, off, on, off, off, "RESETBYPASSMODE", off}));
  for (const auto& [text, timeout] : sent()) EXPECT_EQ(timeout, 50000) << text;
  // 80 samples, no errors: a pass, so neither count moved.
  EXPECT_EQ(log.messages("Menue").back().substr(log.messages("Menue").back().find('|')),
            "|End - Fail Verdict: 0, Continue verdict: 0\n");
  const auto reads = [&] {
    std::vector<std::vector<Value>> out;
    for (const auto& call : callsSince(servers.rrc))
      if (call.name == "rrcwire_ReceiveMessage") out.push_back(call.args);
    return out;
  }();
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1][1].integer, static_cast<int64_t>(indication("10, 0, 0, ").size() + 1));
  EXPECT_EQ(reads[1][2].integer, 120000);
}

// Counts no int holds: the totals stop at the largest int, so a flood of ACKs passes instead of
// wrapping to a negative sample count that fails, and a flood of NACKs cannot be judged yet.
TEST_F(T790UplinkRun, HarqTotalsBeyondAnIntegerStayTheLargestCount) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* counts;
    int acks, nacks, dtxs;
    const char* end;
  };
  const Case cases[] = {
      {"99999999999, 0, 0, ", kMax, 0, 0, "|End - Fail Verdict: 0, Continue verdict: 0\n"},
      {"999999999, 999999999, 0, ", kMax, kMax, 0, "|End - Fail Verdict: 0, Continue verdict: 1\n"},
      {"-999999999, 0, 0, ", 0, 0, 0, "|End - Fail Verdict: 0, Continue verdict: 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    log.clear();
    messages({indication(c.counts)});
    int indications = -1, acks = -1, nacks = -1, dtxs = -1;
    EXPECT_EQ(session.CountHarqAckNack(0, &indications, &acks, &nacks, &dtxs), 0);
    EXPECT_EQ(indications, 1);
    EXPECT_EQ(acks, c.acks);
    EXPECT_EQ(nacks, c.nacks);
    EXPECT_EQ(dtxs, c.dtxs);
    const std::string last = log.messages("Menue").back();
    EXPECT_EQ(last.substr(last.find('|')), c.end);
  }
}

TEST_F(T790UplinkRun, HarqExchangeFailuresReturnMinusOneWithTheMacPutBack) {
  const std::string on = "forw l2 mac SENDHARQACKNACKSTATUS 1 0 100", off = "forw l2 mac SENDHARQACKNACKSTATUS 0 0 100";
  int indications = 0, acks = 0, nacks = 0, dtxs = 0;
  {
    SCOPED_TRACE("bypass mode refused");
    answerCommands([](const std::string& text) { return text == "SETBYPASSMODE" ? -7 : 0; });
    EXPECT_EQ(session.CountHarqAckNack(0, &indications, &acks, &nacks, &dtxs), -1);
    EXPECT_EQ(sentTexts(), vs{"SETBYPASSMODE"});
  }
  struct Case {
    const char* name;
    std::function<void()> arrange;
    vs tail;
    const char* logged;
  };
  const Case cases[] = {
      {"status request refused",
       [&] { answerCommands([on](const std::string& text) { return text == on ? -2 : 0; }); },
       {"SETBYPASSMODE", on, "RESETBYPASSMODE", off},
       "|RF::ERROR_SENDING_SENDHARQACKNACKSTATUS - Fail Verdict: 0, Continue verdict: 0\n"},
      {"no message",
       [&] { messages({}); },
       {"SETBYPASSMODE", on, "RESETBYPASSMODE", off},
       "|RF::Error in RecieveMsg_Length - Fail Verdict: 0, Continue verdict: 0\n"},
      {"read failed",
       [&] {
         servers.rrc.onCallAfter("rrcwire_ReceiveMessage_Length", 2, {}, Reply::result(0, {Value::int32(5)}));
         servers.rrc.onCallAfter("rrcwire_ReceiveMessage", 3, {}, Reply::result(-9, {Value::str("")}));
       },
       {"SETBYPASSMODE", on, off, "RESETBYPASSMODE", off},
       "|Test Case Fail Verdict: 0, Continue verdict: 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answerCommands([](const std::string&) { return 0; });
    c.arrange();
    log.clear();
    const size_t before = sent().size();
    EXPECT_EQ(session.CountHarqAckNack(0, &indications, &acks, &nacks, &dtxs), -1);
    const vs all = sentTexts();
    EXPECT_EQ(vs(all.begin() + static_cast<long>(before), all.end()), c.tail);
    ASSERT_FALSE(log.messages("Menue").empty());
    const std::string last = log.messages("Menue").back();
    EXPECT_EQ(last.substr(last.find('|')), c.logged);
  }
}

TEST_F(T790UplinkRun, HarqExchangeGivesUpAfter71MessagesWithoutAnIndication) {
  servers.rrc.onCallAfter("rrcwire_ReceiveMessage_Length", 2, {}, Reply::result(0, {Value::int32(4)}));
  servers.rrc.onCallAfter("rrcwire_ReceiveMessage", 3, {}, Reply::result(0, {Value::str("PING")}));
  int indications = 0, acks = 0, nacks = 0, dtxs = 0;
  EXPECT_EQ(session.CountHarqAckNack(0, &indications, &acks, &nacks, &dtxs), -1);
  size_t receives = 0;
  for (const auto& name : callNames(servers.rrc)) receives += name == "rrcwire_ReceiveMessage_Length";
  EXPECT_EQ(receives, 71u);
  const vs texts = sentTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "RESETBYPASSMODE");
  EXPECT_EQ(indications, 0);
}

TEST_F(T790UplinkRun, HarqVerdictsAreCountedOverTheRunningTotals) {
  // 8 x (1 ACK, 0 NACK, 0 DTX): no errors in 8 samples continue.
  messages({indication("1, 0, 0, ")});
  int indications = 0, acks = 0, nacks = 0, dtxs = 0;
  EXPECT_EQ(session.CountHarqAckNack(0, &indications, &acks, &nacks, &dtxs), 0);
  EXPECT_EQ(acks, 8);
  EXPECT_EQ(nacks, 0);
  const std::string last = log.messages("Menue").back();
  EXPECT_EQ(last.substr(last.find('|')), "|End - Fail Verdict: 0, Continue verdict: 1\n");
  // 8 x (0, 1, 1): 16 errors in 16 samples fail.
  messages({indication("0, 1, 1, ")});
  EXPECT_EQ(session.CountHarqAckNack(0, &indications, &acks, &nacks, &dtxs), 0);
  EXPECT_EQ(dtxs, 8);
  const std::string failed = log.messages("Menue").back();
  EXPECT_EQ(failed.substr(failed.find('|')), "|End - Fail Verdict: 1, Continue verdict: 0\n");
}

TEST_F(T790UplinkRun, FixedSchedulerTablesPerBandwidthClass) {
  session.SetupFixedSchedulerTables(2, 13);
  using Sent = std::vector<std::pair<std::string, int>>;
  const Sent all = sent();
  ASSERT_EQ(all.size(), 3u);
  const std::string dlEntry = " ( 2 ( 0 25 ) 1 { 0 1 9 } [ 0 ] [ 0 ] 1 1 1 1 1 1 )";
  std::string dl = "FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY 0 1 8 { ",
              ul = "FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY 0 1 8 { ";
  for (int i = 0; i < 8; ++i) {
    dl += (i ? " , " : "") + std::to_string(i) + dlEntry;
    ul += (i ? " , " : "") + std::to_string(i) + " 1 1 ( 0 0 0 25 9 13 0 0 )";
  }
  EXPECT_EQ(all[0], (std::pair<std::string, int>{dl + " }", 5000}));
  EXPECT_EQ(all[1], (std::pair<std::string, int>{ul + " }", 5000}));
  EXPECT_EQ(all[2], (std::pair<std::string, int>{"FORW TE ACTIVATE -1", 12000}));
  session.SetupFixedSchedulerTables(6, 13);
  EXPECT_EQ(sent().size(), 4u);
  EXPECT_EQ(sent().back().first, "FORW TE ACTIVATE -1");
}

}  // namespace
}  // namespace enginetest
