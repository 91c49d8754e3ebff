// The receiver tests' helpers against the simulated T790: the interferer played from the signal
// generator's waveform list, and the SIB2 spectrum-emission value with the paging of the phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "CommonTechnology.h"
#include "ReceiverTests.h"
#include "RunConfigFields.h"
#include "RunDataNames.h"
#include "appsignatures.h"
#include "engine_fixture.h"
#include "fddsignatures.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"
#include "textsignatures.h"

namespace enginetest {
namespace {

using t790sim::Reply;
using t790sim::Value;
using vs = std::vector<std::string>;

// Base fixture of the receiver tests. It scripts the simulated servers, runs the session's set-up
// and then marks how many generator and RRC calls have been recorded, so that a test judges the
// calls made after that point. The derived fixtures build on these marks, and a test that runs the
// routine twice moves a mark forward to look at the second run alone.
class T790ReceiverRun : public T790Station {
 protected:
  T790ReceiverRun() {
    // Both scripts are in place before initialise(), so whatever it asks of these two servers
    // already finds its answer.
    t790sim::appwire::signatures().script(servers.app, "appwire_GetPXIConfig", 12, {});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {Value::int32(12)});
    initialise();
    // The marks have to be taken after initialise(); taken earlier, the exact call lists expected
    // below would also hold the set-up traffic.
    sgenStart_ = callsSince(servers.sgen).size();
    rrcStart_ = callsSince(servers.rrc).size();
  }
  // The generator's waveform files, answered in index order for each of listings searches; lengths
  // without the NUL, as the instrument reports them.
  void waveforms(const vs& names, int listings = 1) {
    // The count is the length of one listing, while the length and name replies below are queued
    // once per listing. A routine that searches the list twice therefore sees the same count but
    // uses up two sets of replies.
    t790sim::text::script(servers.sgen, "sgenctl_ArbWaveform_Count_Get", 0,
                          {Value::int32(static_cast<int>(names.size()))});
    std::vector<Reply> lengths, texts;
    for (int i = 0; i < listings; ++i) {
      for (const std::string& name : names) {
        // The length reply carries the bare character count, 5 for "A.aiq". The receiver routine
        // adds its own room on top, which is why the tests expect name reads with a size of 7.
        lengths.push_back(Reply::result(0, {Value::int32(static_cast<int>(name.size()))}));
        texts.push_back(Reply::result(0, {Value::str(name)}));
      }
    }
    // onCallAfter is given the wire name, while script() takes the plain function name, so the
    // wire name is looked up in the signature table first.
    const std::string lengthWire = t790sim::text::signature("sgenctl_ArbWaveform_NameLength_Get").wireName;
    const std::string nameWire = t790sim::text::signature("sgenctl_ArbWaveform_Name_Get").wireName;
    // Once the queued replies are used up, further queries get -8 with a zero length or an empty
    // name. A search that runs past the listed files thus meets an error and not a repeated name.
    servers.sgen.onCallAfter(lengthWire, 0, lengths, Reply::result(-8, {Value::int32(0)}));
    servers.sgen.onCallAfter(nameWire, 0, texts, Reply::result(-8, {Value::str("")}));
  }
  // The generator calls since the test began: name (without the library prefix) and its argument
  // items after the instance.
  vs sgenCalls() const {
    // Every call becomes one line such as "Level_Set -50", so a whole exchange can be compared as
    // a list of texts. Argument item 0 is the instance and is left out by starting at 1; the 8
    // characters cut off are the length of "sgenctl_".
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
    // Anything that doesn't have the shape of a bracket, a type letter and an equals sign is
    // handed back as it came, so an unexpected item shows up in the failure text. The length check
    // comes first because the next two tests index into the item.
    if (item.size() < 4 || item[0] != '(' || item[2] != '=') return item;
    uint64_t bits = 0;
    const std::string hex = item.substr(3, item.size() - 4);
    // Two hex digits make one byte, and the digit position times 4 is that byte's shift in bits:
    // position 2 is the second byte and moves by 8. "01000000" therefore gives 1, the first byte
    // being the lowest.
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
      bits |= static_cast<uint64_t>(std::stoul(hex.substr(at, 2), nullptr, 16)) << (4 * at);
    // The narrowing to 32 bits and then to a signed type turns ffffffff into -1, the value the
    // play and RF switches are sent with for "on".
    if (item[1] == 'n') return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    if (item[1] == 'd') {
      double value = 0;
      // The 64 bits are copied, not converted, because they already are the double's own
      // representation.
      std::memcpy(&value, &bits, sizeof value);
      char text[32];
      // %g keeps six significant digits, so 1950e6 reads "1.95e+09" and -50.0 reads "-50".
      // Expected texts have to be written in that form.
      std::snprintf(text, sizeof text, "%g", value);
      return text;
    }
    return item;
  }
  // The RRC calls after the mark, with their typed arguments. The mark is clamped to the list's
  // length, so a mark larger than the present recording yields an empty list and not a range that
  // starts behind its end.
  std::vector<t790sim::RecordedCall> rrcCalls() const {
    auto all = callsSince(servers.rrc);
    return {all.begin() + static_cast<long>(std::min(rrcStart_, all.size())), all.end()};
  }
  testsupport::LogCapture log;
  size_t sgenStart_ = 0, rrcStart_ = 0;
};

// Matches at the start of an item, so a bare name such as "RFState_Set" finds the call with any
// argument, while "RFState_Set -1" finds the switch-on alone.
bool contains(const vs& list, const std::string& prefix) {
  for (const std::string& item : list)
    if (item.rfind(prefix, 0) == 0) return true;
  return false;
}
TEST_F(T790ReceiverRun, PlayBackSelectsTheFirstMatchingWaveformAndSwitchesTheRfOn) {
  // Two files carry the wanted text, at index 1 and 2, and the lower index has to win. The sizes
  // in the name reads are the reported lengths plus 2: 5 becomes 7 for the first file and 19
  // becomes 21 for the second.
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
  // The tuning comes before the search, so a search without a hit has already set frequency, level
  // and modulation source. The result -1 and the missing RF switch-on are what tell the caller
  // that no interferer is present.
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
  // The play request comes before the RF switch in the sequence, so -7 has to be held back until
  // the RF request has gone out and then be returned.
  t790sim::text::script(servers.sgen, "sgenctl_ArbWaveform_PlayingState_Set", -7, {});
  EXPECT_EQ(session.playArbFileOnSigGen(1, 1950e6, -50.0, "5MhzCell39_QPSK"), -7);
  EXPECT_TRUE(contains(sgenCalls(), "RFState_Set -1"));

  // A refused tuning ends the routine at once.
  servers.reset();
  // The mark is taken again after the reset, so the count further down covers the second attempt
  // alone.
  sgenStart_ = callsSince(servers.sgen).size();
  t790sim::text::script(servers.sgen, "sgenctl_Frequency_Set", -5, {});
  EXPECT_EQ(session.playArbFileOnSigGen(1, 1950e6, -50.0, "x"), -5);
  // The one recorded call is the refused Frequency_Set itself; neither the level nor the waveform
  // search follows it.
  EXPECT_EQ(sgenCalls().size(), 1u);
}

// Play-back is stopped first and the RF output second. Both requests are then refused with -5 and
// the answer stays 0, so a caller can't learn from the result whether the generator really went
// quiet.
TEST_F(T790ReceiverRun, StopSwitchesPlayBackAndRfOffAndAlwaysAnswersZero) {
  EXPECT_EQ(session.StopSignalGenerator(1), 0);
  const vs calls = sgenCalls();
  EXPECT_EQ(calls, (vs{"ArbWaveform_PlayingState_Set 0", "RFState_Set 0"}));
  t790sim::text::script(servers.sgen, "sgenctl_ArbWaveform_PlayingState_Set", -5, {});
  t790sim::text::script(servers.sgen, "sgenctl_RFState_Set", -5, {});
  EXPECT_EQ(session.StopSignalGenerator(1), 0);
}

// Since 10 to the power 10 is a multiple of 1024, the last ten digits of an identity decide the
// result: 0123456789 leaves 277. The 24-digit text is far beyond 64 bits, yet its last ten digits,
// 5678901234, give 1010 just the same. This makes expected values easy to work out for new cases.
TEST(T790PagingIdentity, IsTheImsiModulo1024) {
  EXPECT_EQ(t790::Session::pagingIdentity("001010123456789"), "277");
  EXPECT_EQ(t790::Session::pagingIdentity(""), "0");
  EXPECT_EQ(t790::Session::pagingIdentity("1024"), "0");
  EXPECT_EQ(t790::Session::pagingIdentity("1023"), "1023");
  // Read as digits: any length is exact, blanks around them are skipped, and a text with anything
  // else (the "no value" 9.91E+37, an infinity, NaN, a sign) is no IMSI.
  EXPECT_EQ(t790::Session::pagingIdentity("123456789012345678901234"), "1010");
  EXPECT_EQ(t790::Session::pagingIdentity(" 001010123456789\r\n"), "277");
  // The last entry starts with thirteen good digits, so a conversion that stops at the first
  // foreign character would give a plausible but wrong identity. The whole text has to qualify, or
  // the identity is 0.
  for (const char* wild : {"9.91E+37", "inf", "NaN", "1e308", "-1", "-001010123456789", "0010101234567x9"})
    EXPECT_EQ(t790::Session::pagingIdentity(wild), "0") << wild;
}

TEST_F(T790ReceiverRun, Sib2ValueIsBroadcastAndThePhonePaged) {
  // Every plain command is accepted with 0 and no output values, which lets the sequence run
  // through to its last step.
  servers.rrc.onCallAnswer("rrcwire_SendCommand", 3, [](const std::vector<Value>&) { return Reply::result(0); });
  runconfig::imsi(common) = "001010123456789";
  EXPECT_EQ(session.SetSib2SpectrumEmission(3), 0);
  vs sent;
  for (const auto& call : rrcCalls()) {
    std::string line = call.name;
    // An argument is printed as its text when it has one and as its integer otherwise, so an empty
    // text would appear as a number in the line.
    for (const Value& v : call.args) line += " " + (v.text.empty() ? std::to_string(v.integer) : v.text);
    sent.push_back(line);
  }
  // The number behind a text is its character count: 31 for the SIB2 file name, 26 for the node
  // name and 3 for "277". In the last line the command text itself ends in 20, and 32 is its
  // length. Changing a file name, a node name or a command therefore means changing its count too.
  // The broadcast value is set and activated before the paging is built, so the phone is paged
  // when the new SIB2 is already on air.
  EXPECT_EQ(sent, (vs{"rrcwire_SetXmlNodeValue systeminformationblocktype2.xml 31 additionalSpectrumEmission 26 3 1",
                      "rrcwire_SendCommandXML MacConfigDlDBcch_SI_SIB2.xml 28 2 systeminformationblocktype2.xml "
                      "31 -1 0 0 50000",
                      "rrcwire_SendCommand FORW TE Activate -1 19 50000",
                      "rrcwire_SetXmlNodeValue MacConfigDlPcch.xml 19 pagingDrxUeId 13 277 3",
                      "rrcwire_SendCommandXML MacConfigDlPcch.xml 19 -1 0 0 -1 0 0 50000",
                      "rrcwire_SendCommandXML Activate.xml 12 -1 0 0 -1 0 0 50000",
                      "rrcwire_SendCommand FORW TE DLSIGDATAREQ 0 -1 0 1 20 32 50000"}));
  // The flag is gathered over all messages, so other log lines before or after the wanted one
  // don't matter.
  bool logged = false;
  for (const std::string& m : log.messages("Menue"))
    logged |= m.find("rrcfront_SetXmlNodeValue::SIB2-additionalSpectrumEmission to3 successful") != std::string::npos;
  EXPECT_TRUE(logged);

  // An IMSI that is no digit string pages identity 0.
  runconfig::imsi(common) = "9.91E+37";
  // The second run is judged from the number of calls made so far. Offset 3 is the fourth call of
  // the sequence, the one that writes the paging identity, and its arguments 2 and 4 are the node
  // name and the value.
  const size_t before = rrcCalls().size();
  EXPECT_EQ(session.SetSib2SpectrumEmission(1), 0);
  const auto calls = rrcCalls();
  // Guards the index used below; a sequence that broke off early fails here instead of reading
  // past the end.
  ASSERT_GT(calls.size(), before + 3);
  EXPECT_EQ(calls[before + 3].args.at(2).text, "pagingDrxUeId");
  EXPECT_EQ(calls[before + 3].args.at(4).text, "0");
}

// The HARQ statistics exchange: commands answered 0, messages handed over one after the other.
class T790HarqRun : public T790ReceiverRun {
 protected:
  // The callback receives the text of each command and its return value becomes the command's
  // result, so a test can refuse one command and accept the rest. It is captured by value because
  // it is called long after this method has returned.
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
  // Lists the texts of the plain commands and drops their length and the third argument. XML
  // commands and receives are left out, so their order relative to these commands can't be seen
  // here.
  vs sent() const {
    vs out;
    for (const auto& call : rrcCalls())
      if (call.name == "rrcwire_SendCommand") out.push_back(call.args.at(0).text);
    return out;
  }
  // Counts the messages that hold the text, not the occurrences within a message.
  size_t logged(const std::string& text) const {
    size_t n = 0;
    for (const std::string& m : log.messages("Menue")) n += m.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // The results start at -1, a value that none of the tests expects, so a count the routine failed
  // to write would stand out.
  int indications = -1, acks = -1, nacks = -1, dtxs = -1;
};

// The same triple of ACKs, NACKs and DTXs is repeated for eight processes, so the totals are eight
// times the figures given: "0, 5, 0, " stands for 40 NACKs. The triple needs its trailing comma
// and blank because the next process follows directly.
std::string harqIndication(const std::string& counts) {
  std::string text = "HARQSTATSINDICATION ";
  for (int i = 0; i < 8; ++i) text += "HARQ Process " + std::to_string(i) + ": " + counts;
  return text;
}

// The two texts differ in the flag that switches the reports and in the last figure. Tests compare
// them whole, and the number of kOn texts sent tells how often the collection asked for a report.
const std::string kOn = "forw l2 mac SENDHARQACKNACKSTATUS 1 0 50";
const std::string kOff = "forw l2 mac SENDHARQACKNACKSTATUS 0 0 10";

// The figures work in whole frames of ten subframes. FDD expects one DTX per frame and caps the
// ACKs at the other nine, so 50 subframes give 5 and 45. TDD configuration 1 expects 5 per frame,
// configuration 0 expects 7 and configuration 6 expects 6. Configuration 7 falls back to the FDD
// figures, and 9 subframes hold no whole frame, which makes both figures 0.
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
  // Scheme "0" makes this an FDD cell, so 5 DTXs are expected per 50 subframes. The configuration
  // "0" has no influence then; on a TDD cell it would raise the expectation to 35.
  t790sim::rrcwire::ParameterStore store{servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"px_uldlConfig", "0"}}};
  commands([](const std::string&) { return 0; });
  // 48 ACKs and 4 DTXs per indication: 45 ACKs count, the DTXs are below the 5 expected.
  const std::string full = harqIndication("6, 0, 0, ");
  // The reconfiguration message is no HARQ report. It is skipped without being counted and costs
  // one more kOn, which explains the three in a row expected below.
  messages({full, "RRC CONNECTION RECONFIGURATION", full, full});
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), 0);
  // The first decision fails on the starting 100 NACKs and restarts; 45 ACKs continue, 90 pass.
  EXPECT_EQ(indications, 2);
  EXPECT_EQ(acks, 90);
  EXPECT_EQ(nacks, 0);
  EXPECT_EQ(dtxs, 0);
  // The first kOn brings the report that leads to the restart, the second brings the foreign
  // message, and the third the first counted report. From there each counted report is followed by
  // kOff. After the pass the bypass mode is reset and a last kOff is sent.
  EXPECT_EQ(sent(), (vs{"SETBYPASSMODE", kOn, kOn, kOn, kOff, kOn, kOff, "RESETBYPASSMODE", kOff}));
  // The logged codes are the decisions: 22 for a fail that restarts the count, 12 for carry on and
  // 11 for a pass. One of each matches the three reports.
  EXPECT_EQ(logged("|**********T790_REF_SENS PassRetryCount***************** 22"), 1u);
  EXPECT_EQ(logged("|**********T790_REF_SENS ***************** 12"), 1u);
  EXPECT_EQ(logged("|**********T790_REF_SENS ***************** 11"), 1u);
  for (const auto& call : rrcCalls()) {
    if (call.name == "rrcwire_ReceiveMessage") {
      EXPECT_EQ(call.args.at(1).integer, 5094);
    }
  }
}

TEST_F(T790HarqRun, DtxsAboveTheExpectedOnesCountAsErrors) {
  t790sim::rrcwire::ParameterStore store{servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"px_uldlConfig", "0"}}};
  commands([](const std::string&) { return 0; });
  // Each report holds 40 ACKs and 8 DTXs. The first is thrown away by the restart, so two remain:
  // 2 times 40 ACKs, and 2 times the 3 DTXs above the expected 5.
  messages({harqIndication("5, 0, 1, "), harqIndication("5, 0, 1, "), harqIndication("5, 0, 1, ")});
  session.CollectHarqStatistics(50, indications, acks, nacks, dtxs);
  EXPECT_EQ(acks, 80);  // 40 per indication after the restart
  EXPECT_EQ(dtxs, 6);   // 8 reported - 5 expected, per indication
}

// NACKs no int holds stop at the largest int: the errors stay too many to judge (continue) instead
// of wrapping to a negative count.
TEST_F(T790HarqRun, NacksBeyondAnIntegerStayTheLargestCount) {
  t790sim::rrcwire::ParameterStore store{servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"px_uldlConfig", "0"}}};
  commands([](const std::string&) { return 0; });
  // Eight times 999999999 is 7999999992, well above the largest int of 2147483647, so the sum
  // already hits the ceiling in the first report. In the second report a single figure is too
  // large for an int. As neither decision is a fail, there is no restart and both reports stay
  // counted.
  messages({harqIndication("0, 999999999, 0, "), harqIndication("0, 99999999999, 0, ")});
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), 0);
  EXPECT_EQ(indications, 2);
  EXPECT_EQ(nacks, std::numeric_limits<int>::max());
  EXPECT_EQ(acks, 0);
  EXPECT_EQ(logged("PassRetryCount***************** 22"), 0u);
  EXPECT_EQ(logged("|**********T790_REF_SENS ***************** 12"), 2u);
}

TEST_F(T790HarqRun, TwelveFailDecisionsEndWithTheLastAttemptsCounts) {
  t790sim::rrcwire::ParameterStore store{servers.rrc, {{"px_duplexingscheme_cell1", "0"}, {"px_uldlConfig", "0"}}};
  commands([](const std::string&) { return 0; });
  // A report of 40 NACKs fails each time, so every attempt ends after one report. Thirteen are
  // queued and twelve are used, which shows that the limit on attempts and not a lack of messages
  // ends the collection.
  messages(vs(13, harqIndication("0, 5, 0, ")));
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), 0);
  // The counts are cleared between attempts but not after the last one, so the caller sees a
  // single report with 40 NACKs and still gets 0 as the result. A result of 0 means that something
  // was counted, not that the phone passed.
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
  // With an empty list the first receive already times out, and so does each one after it.
  messages({});
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), -1);
  EXPECT_EQ(indications, 0);
  // The NACK count starts at 100 and keeps that value when no report arrives, so a caller that
  // looks at the counts alone doesn't take silence for an error-free link.
  EXPECT_EQ(nacks, 100);
  const vs texts = sent();
  // The report request is repeated up to 71 times before the collection gives up. The bypass mode
  // is still reset and the reports are switched off, as after a normal end.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), kOn), 71);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "RESETBYPASSMODE");
  EXPECT_EQ(texts.back(), kOff);
}

TEST_F(T790HarqRun, RefusedCommandsEndTheCollection) {
  // When the very first command is refused nothing has been changed yet, so there is nothing to
  // undo and no further command goes out.
  commands([](const std::string& text) { return text == "SETBYPASSMODE" ? -3 : 0; });
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), -1);
  EXPECT_EQ(sent(), vs{"SETBYPASSMODE"});
  EXPECT_EQ(nacks, 100);
  EXPECT_EQ(logged("|**********T790_REF_SENS ***************** 2"), 1u);

  // The mark is moved so that the list below holds the second collection alone. Here the bypass
  // mode was already set when the refusal came, so the reset and kOff have to follow.
  rrcStart_ = callsSince(servers.rrc).size();
  commands([](const std::string& text) { return text == kOn ? -3 : 0; });
  EXPECT_EQ(session.CollectHarqStatistics(50, indications, acks, nacks, dtxs), -1);
  EXPECT_EQ(sent(), (vs{"SETBYPASSMODE", kOn, "RESETBYPASSMODE", kOff}));
}

// The receiver steps run through the engine on an FDD band 1 cell at 10 MHz, single set.
class T790RefSensRun : public T790HarqRun {
 protected:
  T790RefSensRun() {
    // The engine hands over the command word with its fields and a list for results. The lambda
    // forwards them to the fixture's session, the same object whose members the tests set
    // directly.
    run.t790Dispatcher = [this](const std::string& word, std::vector<std::string>* fields,
                                std::vector<std::string>* results) {
      session.DispatchT790Command(word, *fields, *results);
    };
    session.m_bDualCardT790 = false;
    session.m_iLteBand = session.g_iT790Band = 1;
    commands([](const std::string&) { return 0; });
    // Pauses recorded during the set-up are dropped, because a test compares the list of pauses
    // exactly.
    sleeps.clear();
  }
  // Turns the display rows into comma-separated lines, without the script's opening and closing
  // rows. Trailing empty cells are cut, but empty cells in the middle stay: a bare failure line
  // keeps its five commas before FAIL.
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
  // The downlink levels in the order they were set; argument 1 of the call is the level.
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
  // Five processes with 6 ACKs and three with 5 make 45, exactly the cap for 50 subframes. The
  // five DTXs equal the expected number, so none of them counts as an error.
  std::string text = "HARQSTATSINDICATION ";
  for (int i = 0; i < 8; ++i) text += "HARQ Process " + std::to_string(i) + ": " + (i < 5 ? "6, 0, 1, " : "5, 0, 0, ");
  return text;
}

TEST_F(T790RefSensRun, SensitivityAtTheReferenceLevelPassesWithFullThroughput) {
  // The first report is spent on the restart; the two that follow bring 45 and then 90 ACKs, which
  // is the earliest pass.
  messages(vs(3, fortyFiveAcks()));
  runScript({"T790_REF_SENS"});
  // 90 ACKs of 4392 bits over 100 subframes of 1 ms give 3952.8 kbps, and 95 % of that is the
  // limit of 3755.16.
  EXPECT_EQ(run.state.runResults, vs{"LTE_REF_SENS,3952.8,3755.16,-89.3"}) << ::testing::PrintToString(fullRows());
  const vs rows = fullRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Receive Reference Sensitivity (-89.3dBm )"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "    Throughput,3755.16, ,3952.8,kbps,PASS"), rows.end());
  // The cell set-up, the measurement and the put-back, in order (the power-up commands left out).
  vs key;
  // The power-up commands occur in two spellings and both are skipped. The remaining texts are cut
  // to 44 characters, which leaves the 40-character report commands whole but reduces the long
  // tables to their heads.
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
  // These indexes refer to the full list. Positions 0 to 7 are the cell set-up, so position 8 is
  // the first power-up command, which the shortened list above leaves out.
  const vs all = sent();
  EXPECT_EQ(all[0].substr(0, 101),
            "FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY 0 1 8 { 0 ( 2 ( 0 50 ) 1 { 0 -2 5 } [ 0 ] [ 0 ] 1 1 1 2 1 1 )");
  EXPECT_NE(all[2].find("( 0 0 0 50 5 3 0 0 )"), std::string::npos);
  EXPECT_NE(all[8].find("PhySendUlTpcSequence 0 1 127{2, 2"), std::string::npos);
  const std::vector<double> ramp = levels();
  ASSERT_EQ(ramp.size(), 6u);
  // The level is converted from the whole channel to one subcarrier: 50 blocks of 12 give 600, or
  // 27.78 dB. With the 2 dB added, -89.3 becomes about -115.08 dBm. The ramp comes down to it from
  // 10 dB above in five steps, and the sixth setting puts -85 back after the measurement.
  const double cell = -89.3 - 10.0 * std::log10(600.0) + 2.0;
  const std::vector<double> steps{10, 5, 2.5, 1, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(ramp[i], cell + steps[i], 1e-9);
  EXPECT_DOUBLE_EQ(ramp[5], -85.0);
  EXPECT_EQ(sleeps, (std::vector<int>{500, 200, 200, 200, 200, 1000}));
}

TEST_F(T790RefSensRun, NoHarqDataFailsBothTests) {
  messages({});
  // The level argument is cut to whole dBm: -84.7 is reported as -84.0. Without any count the
  // throughput is recorded as 0.0 and the BLER as 99.0, so both tests fail through the normal
  // comparison with their limits and still leave a record.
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
  // Six processes with 5 ACKs and two with 4 ACKs and 1 NACK give 38 and 2. Over the 18 counted
  // reports that is 36 errors in 720, exactly 5 %, and the record shows that a BLER equal to the
  // limit is a pass.
  for (int i = 0; i < 8; ++i)
    fivePercent += "HARQ Process " + std::to_string(i) + ": " + (i < 6 ? "5, 0, 0, " : "4, 1, 0, ");
  messages(vs(19, fivePercent));
  runScript({"T790_REF_BLER,-84"});
  EXPECT_EQ(run.state.runResults, vs{"LTE_REF_BLER,5.0,5.0,-84.0"});
  const vs rows = fullRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "    BLER,, 5.0,5.0,%,PASS"), rows.end())
      << ::testing::PrintToString(rows);
}

// Pins the lookup tables at chosen points, with the answers for bands and indexes outside the
// usual ones among them. The arguments of refSensLevel are band, bandwidth index and a third
// selector, which shifts the band 1 level at 10 MHz from -90.0 to -89.3.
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
  // Downlink and uplink allocations are separate lookups. The downlink depends on the bandwidth
  // index, while the uplink also depends on the band: at index 5 band 7 gets 75 of the 100 blocks
  // and band 20 gets 25. Band 14 gets no uplink blocks at either index. Index 9 yields 50 in both
  // directions, the same as 10 MHz on band 1.
  for (const Blocks& b : {Blocks{7, 5, 100, 75}, Blocks{20, 5, 100, 25}, Blocks{14, 2, 25, 0}, Blocks{14, 5, 100, 0},
                          Blocks{13, 3, 50, 20}, Blocks{1, 9, 50, 50}}) {
    EXPECT_EQ(t790::downlinkAllocation(false, b.index).resourceBlocks, b.dl) << b.band << "/" << b.index;
    EXPECT_EQ(t790::uplinkResourceBlocks(b.band, b.index), b.ul) << b.band << "/" << b.index;
  }
  // TDD configuration 1 at 10 MHz: 3931.2 bits per subframe; 25 ACKs per 50 subframes give the maximum.
  const t790::DownlinkAllocation tdd = t790::downlinkAllocation(true, 3);
  EXPECT_NEAR(tdd.averageBits(true), 3931.2f, 1e-3);
  // 25 ACKs of 3931.2 bits are 98.28 kilobits in 50 ms. Multiplying by 100 and dividing by 5
  // scales that to one second, 1965.6 kbps.
  EXPECT_NEAR(25.0f * tdd.averageBits(true) / 1000.0f * 100.0f / 5.0f, 1965.6f, 1e-2);
  // On a TDD cell an index outside the table gives 0 blocks, unlike the FDD lookup above, which
  // answers 50 for index 9.
  EXPECT_EQ(t790::downlinkAllocation(true, 7).resourceBlocks, 0);
  // The list has one flag per downlink or special subframe of a frame, so 6 for configuration 1
  // and 5 for configuration 6. The flags also change with the bandwidth index. Configuration 8
  // doesn't exist, and its command ends without a list.
  EXPECT_EQ(t790::grantCommands(true, 1, 0).grant, "FORW TE ConfigDLGrant 0 6 {1,0,1,0,0,1}");
  EXPECT_EQ(t790::grantCommands(true, 1, 3).grant, "FORW TE ConfigDLGrant 0 6 {1,1,1,0,1,1}");
  EXPECT_EQ(t790::grantCommands(true, 6, 3).cfi, "FORW TE ConfigCFIValue 0 5 {2,2,2,2,2}");
  EXPECT_EQ(t790::grantCommands(true, 8, 3).grant, "FORW TE ConfigDLGrant 0 ");
  EXPECT_NEAR(t790::cellLevel(-89.3, 3), -115.081, 1e-3);
}

// ---------------------------------------------------------------------------------------------
// T790_THROUGHPUT and T790_ADJ_CH_SELECTIVITY

TEST(T790ThroughputTables, SchedulerTablesFollowTheCaseAndTheBandwidth) {
  const t790::ThroughputCase* c54 = t790::throughputCase(-54);
  // The lookup gives a null pointer for a level without a case, so it is checked before it is
  // dereferenced.
  ASSERT_NE(c54, nullptr);
  const std::string narrow = t790::throughputSchedulerCommand(*c54, 2);
  const std::string head =
      "FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY 0 1 8 { 0 ( 2 ( 0 25 ) 1 { 0 1 28 } [ 0 ] [ 0 ] 1 1 1 0 1 1 ) , "
      "1 ( 2 ( 0 25 ) 1 { 0 1 28 } [ 0 ] [ 0 ] 1 1 1 0 1 1 ) , ";
  const std::string tail = " , 7 ( 2 ( 0 25 ) 1 { 0 1 28 } [ 0 ] [ 0 ] 1 1 1 0 1 1 )}";
  // Head and tail are compared separately: together they fix the first two and the last of the
  // eight entries, the separators between them and the closing brace.
  EXPECT_EQ(narrow.substr(0, head.size()), head);
  EXPECT_EQ(narrow.substr(narrow.size() - tail.size()), tail);
  struct Case {
    int level, bandwidthIndex;
    const char* part;  // an entry (with its neighbours' separators) the table must hold
  };
  // The pair after "( 2" holds the start and the number of blocks, and the last figure in the
  // inner braces is the MCS, 28, 13 or 5 here. The -90 case at index 2 mixes its entries: entry 5
  // has 13 blocks at MCS 28 and entry 6 has 25 blocks at MCS 13.
  for (const Case& c : {Case{-54, 3, "{ 0 ( 2 ( 0 50 ) 1 { 0 1 28 } [ 0 ] [ 0 ] 1 1 1 2 1 1 ) , 1 ( 2 ( 0 50 )"},
                        Case{-65, 0, " , 7 ( 2 ( 0 43 ) 1 { 0 1 28 } [ 0 ] [ 0 ] 1 1 1 1 1 1 )}"},
                        Case{-90, 2, " , 5 ( 2 ( 0 13 ) 1 { 0 1 28 } [ 0 ] [ 0 ] 1 1 1 0 1 1 ) , "},
                        Case{-90, 2, " , 6 ( 2 ( 0 25 ) 1 { 0 1 13 } [ 0 ] [ 0 ] 1 1 1 0 1 1 ) , "},
                        Case{-97, 3, "{ 0 ( 2 ( 0 50 ) 1 { 0 1 5 } [ 0 ] [ 0 ] 1 1 1 1 1 1 ) , "},
                        Case{-85, 5, "{ 0 ( 2 ( 0 43 ) 1 { 0 1 13 } [ 0 ] [ 0 ] 1 1 1 2 1 1 ) , "}}) {
    const t790::ThroughputCase* tc = t790::throughputCase(c.level);
    ASSERT_NE(tc, nullptr) << c.level;
    EXPECT_NE(t790::throughputSchedulerCommand(*tc, c.bandwidthIndex).find(c.part), std::string::npos)
        << c.level << "/" << c.bandwidthIndex;
  }
  // Only the exact levels have a case; the wide -90 table has no exception entry.
  EXPECT_EQ(t790::throughputCase(-55), nullptr);
  EXPECT_EQ(t790::throughputCase(0), nullptr);
  EXPECT_EQ(t790::throughputSchedulerCommand(*t790::throughputCase(-90), 3).find("( 0 13 )"), std::string::npos);
}

// The order of the arithmetic is visible in the results. 80 ACKs of 36696 bits are 2935680 bits,
// cut to 2935 kilobits and then multiplied by 100 to 293500; scaling first would give 293568. With
// 7 ACKs of 4392 bits, 30 whole kilobits times 100 over 7 reports give 428.57. No reports give 0
// instead of a division by zero.
TEST(T790ThroughputTables, KilobitsAreWholeBeforeTheScaleAndTheDivision) {
  struct Case {
    int acks, bits, scale, indications;
    float kbps;
  };
  for (const Case& c :
       {Case{80, 36696, 100, 1, 293500.0f}, Case{80, 36696, 10, 1, 29350.0f}, Case{1000, 11064, 10, 3, 36880.0f},
        Case{2500, 4392, 100, 2500, 439.2f}, Case{7, 4392, 100, 7, 428.5714f}, Case{0, 4392, 100, 5, 0.0f},
        Case{5, 4392, 100, 0, 0.0f}, Case{1000000, 36696, 100, 1, 3669600000.0f}}) {
    // The last case passes through 36696000000 bits, more than 32 bits hold. The tolerance grows
    // with the value because neighbouring floats near 3.67 billion are 256 apart; there it comes
    // to about 367.
    EXPECT_NEAR(t790::harqThroughputKbps(c.acks, c.bits, c.scale, c.indications), c.kbps, 1e-3f * (1 + c.kbps / 1e4f))
        << c.acks << "/" << c.indications;
  }
}

// The receiver commands through the engine: one HARQ indication per count, answered through the
// message length and the message.
class T790ThroughputRun : public T790RefSensRun {
 protected:
  // Messages logged during the set-up are dropped, so the log checks see the test's own.
  T790ThroughputRun() { log.clear(); }
  // Queues a length and a body for every text in the same order; the two lists have to stay in
  // step. The name hides the inherited counter of the same name, so within this fixture
  // "indications" is the method.
  void indications(const vs& texts) {
    std::vector<Reply> lengths, bodies;
    for (const std::string& text : texts) {
      lengths.push_back(Reply::result(0, {Value::int32(static_cast<int>(text.size()))}));
      bodies.push_back(Reply::result(0, {Value::str(text)}));
    }
    servers.rrc.onCallAfter("rrcwire_ReceiveMessage_Length", 2, lengths, Reply::result(-4, {Value::int32(0)}));
    servers.rrc.onCallAfter("rrcwire_ReceiveMessage", 3, bodies, Reply::result(-4, {Value::str("")}));
  }
  // The commands sent other than the HARQ exchange's.
  vs caseCommands() const {
    // Removing the report switches and both bypass commands leaves what belongs to the throughput
    // case itself: scheduler table, control format and activation.
    vs out;
    for (const std::string& text : sent())
      if (text.find("SENDHARQACKNACKSTATUS") == std::string::npos && text.find("BYPASSMODE") == std::string::npos)
        out.push_back(text);
    return out;
  }
  // Returns each matching message from the wanted text onwards, so what precedes it in the log
  // line plays no part. One entry per message also lets a test count how often the text was
  // logged.
  vs loggedFrom(const std::string& text) const {
    vs out;
    for (const std::string& m : log.messages("Menue"))
      if (size_t at = m.find(text); at != std::string::npos) out.push_back(m.substr(at));
    return out;
  }
  // The first three settings repeat those of the inherited store, so the cell is FDD at 10 MHz by
  // either of them. The other two are additional inputs of the throughput command.
  t790sim::rrcwire::ParameterStore throughputStore{servers.rrc,
                                                   {{"px_duplexingscheme_cell1", "0"},
                                                    {"ulBandwidth_cell1", "3"},
                                                    {"px_uldlConfig", "1"},
                                                    {"px_spSfPattern", "4"},
                                                    {"TX1 Reference Level", "-40"}}};
};

// Ten ACKs in each of the eight processes.
const std::string kEightyAcks = harqIndication("10, 0, 0, ");

// Without arguments the level is -54, the limit 10810 kbps and the case is tried once. Unlike the
// sensitivity collection, this count isn't capped: all 80 ACKs enter the result, 2935 kilobits
// times 100. The logged level difference is cut to whole dB, so -9.7 appears as -9.
TEST_F(T790ThroughputRun, WithoutArgumentsTheMinus54CaseRunsOnceAndPasses) {
  indications({kEightyAcks});
  runScript({"T790_THROUGHPUT"});
  const t790::ThroughputCase* c54 = t790::throughputCase(-54);
  EXPECT_EQ(caseCommands(), (vs{t790::throughputSchedulerCommand(*c54, 3),
                                "FORW TE CONFIGCFIVALUE 0 8 { 0 (1) , 1 (1) , 2 (1) , 3 (1) , 4 (1) , 5 (1) , 6 (1) , "
                                "7 (1) }",
                                "FORW TE ACTIVATE -1"}));
  EXPECT_NE(caseCommands()[0].find("( 0 50 )"), std::string::npos);
  for (const auto& call : rrcCalls()) {
    if (call.name == "rrcwire_SendCommand" && call.args.at(0).text.find("SCHEDULER") != std::string::npos) {
      EXPECT_EQ(call.args.at(2).integer, 5000);
    }
  }
  const vs all = sent();
  EXPECT_EQ(std::count(all.begin(), all.end(), "SETBYPASSMODE"), 1) << "one HARQ count";
  EXPECT_EQ(fullRows(), vs{"Throughput(-54dBm/64QAM),10810,,293500,kbps,PASS"});
  EXPECT_EQ(run.state.runResults, vs{"LTE_THROUGH,(-54dBm/64QAM),293500,10810"});
  EXPECT_DOUBLE_EQ(rundatanames::lteThroughputLimit(common), 10810.0);
  EXPECT_EQ(loggedFrom("|T790_THROUGHPUT @ -54dBm"), vs{"|T790_THROUGHPUT @ -54dBm"});
  EXPECT_EQ(loggedFrom("|Throughput(-54/64QAM): "), vs{"|Throughput(-54/64QAM): 293500 kbps"});
  // The reference level -40 dBm lies 9.7 dB below the -54 + 23.7 dBm the case expects: logged only.
  EXPECT_EQ(loggedFrom("theDifference = "), vs{"theDifference = -9.000000\n"});
  EXPECT_TRUE(levels().empty()) << "the downlink level is not changed";
  EXPECT_TRUE(loggedFrom("LTE Throughput Test case failed").empty());
}

TEST_F(T790ThroughputRun, ALimitEqualToTheThroughputPassesOnlyInTheAtLeastCases) {
  struct Case {
    int level;
    const char* kbps;  // 80 ACKs in one indication
    const char* verdict;
  };
  // The limit argument is set to exactly the measured value. The -54, -70, -90 and -97 cases
  // accept equality, while -65, -80 and -85 want more than the limit. The last argument holds the
  // number of attempts at 1, so a failing case doesn't go looking for further reports.
  for (const Case& c :
       {Case{-54, "293500", "PASS"}, Case{-65, "25360", "FAIL"}, Case{-70, "29350", "PASS"}, Case{-80, "11280", "FAIL"},
        Case{-85, "8850", "FAIL"}, Case{-90, "91500", "PASS"}, Case{-97, "35100", "PASS"}}) {
    SCOPED_TRACE(c.level);
    display.rows.clear();
    run.state.runResults.clear();
    indications({kEightyAcks});
    runScript({"T790_THROUGHPUT," + std::to_string(c.level) + "," + c.kbps + ",1"});
    const t790::ThroughputCase* tc = t790::throughputCase(c.level);
    // Item and tag come from the case table, and the tag already ends in the comma that precedes
    // the measured value. The display row gives the limit first, the record gives it last.
    EXPECT_EQ(fullRows(), vs{std::string(tc->item) + "," + c.kbps + ",," + c.kbps + ",kbps," + c.verdict});
    EXPECT_EQ(run.state.runResults, vs{std::string(tc->tag) + c.kbps + "," + c.kbps});
  }
  // The -90 and -97 cases send no control-format command and default to 3778 kbps.
  rrcStart_ = callsSince(servers.rrc).size();
  display.rows.clear();
  // A report whose figures are all 0 still counts as a report, so the result is a measured 0 kbps
  // and not a failed count.
  indications({harqIndication("0, 0, 0, ")});
  runScript({"T790_THROUGHPUT,-90"});
  EXPECT_EQ(caseCommands().size(), 2u);
  EXPECT_EQ(fullRows(), vs{"Throughput(-90dBm/16QAM/MCS 13),3778,,0,kbps,FAIL"});
}

TEST_F(T790ThroughputRun, TheLevelIsTruncatedAndALevelWithoutCaseFails) {
  indications({kEightyAcks});
  // Cutting towards zero makes -54.9 the -54 case. The neighbouring whole level -55 has no case
  // and isn't rounded to the nearest one.
  runScript({"T790_THROUGHPUT,-54.9"});
  EXPECT_EQ(fullRows(), vs{"Throughput(-54dBm/64QAM),10810,,293500,kbps,PASS"});

  display.rows.clear();
  run.state.runResults.clear();
  rrcStart_ = callsSince(servers.rrc).size();
  // The unknown level is rejected before any command goes out. There is a failure line and an
  // overall FAIL but no result record, so anything that reads the records has to cope with a
  // missing entry.
  runScript({"T790_THROUGHPUT,-55"});
  EXPECT_TRUE(sent().empty()) << "nothing is sent";
  EXPECT_EQ(fullRows(), vs{"LTE Throughput Test case failed,,,,,FAIL"});
  EXPECT_TRUE(run.state.runResults.empty());
  EXPECT_EQ(loggedFrom("LTE Throughput Test case failed"), vs{"LTE Throughput Test case failed"});
  EXPECT_EQ(display.result.rfind("FAIL", 0), 0u) << display.result;
}

TEST_F(T790ThroughputRun, ARepeatingCaseStopsAtItsFirstPass) {
  // Nothing acknowledged first (0 kbps), then 80 ACKs: 25360 kbps above 10810.
  indications({harqIndication("0, 0, 0, "), kEightyAcks, kEightyAcks});
  runScript({"T790_THROUGHPUT,-65"});
  const vs all = sent();
  // The control format is sent again for each attempt, so its count of 2 shows that the third
  // queued report was left unused after the pass.
  EXPECT_EQ(std::count(all.begin(), all.end(), "FORW TE CONFIGCFIVALUE 0 8 { 1 , 1 , 1 , 1 , 1 , 1 , 1 , 1 }"), 2);
  EXPECT_EQ(loggedFrom("|T790_THROUGHPUT @ -65dBm: RetryCount:"),
            (vs{"|T790_THROUGHPUT @ -65dBm: RetryCount:0", "|T790_THROUGHPUT @ -65dBm: RetryCount:1"}));
  // Each attempt starts its own count: the second shows 80 ACKs from one report, with nothing
  // carried over from the first.
  EXPECT_EQ(loggedFrom("|Acks: "),
            (vs{"|Acks: 0 Nacks: 0 DTXs: 0 numOfIndications:1", "|Acks: 80 Nacks: 0 DTXs: 0 numOfIndications:1"}));
  EXPECT_EQ(loggedFrom("|Number of retries for Throughput(-65dBm/64QAM MCSI 28)::"),
            vs{"|Number of retries for Throughput(-65dBm/64QAM MCSI 28)::2"});
  EXPECT_EQ(fullRows(), vs{"Throughput(-65dBm/64QAM MCSI 28),10810,,25360,kbps,PASS"});
  EXPECT_EQ(run.state.runResults, vs{"LTE_THROUGH,(-65dBm/64QAM MCSI 28),25360,10810"});
}

TEST_F(T790ThroughputRun, AFailedHarqCountFailsTheCase) {
  // A single-attempt case without a count reports 0 kbps.
  indications({});
  runScript({"T790_THROUGHPUT,-70,5000"});
  EXPECT_EQ(fullRows(), vs{"Throughput(-70dBm/64QAM),5000,,0,kbps,FAIL"});
  EXPECT_EQ(run.state.runResults, vs{"LTE_THROUGH,(-70dBm/64QAM),0,5000"});
  EXPECT_EQ(loggedFrom("LTE Throughput Test case failed"), vs{"LTE Throughput Test case failed"});

  // A repeating case keeps the throughput of its last counted attempt.
  display.rows.clear();
  run.state.runResults.clear();
  log.clear();
  indications({harqIndication("1, 0, 0, ")});
  // The empty limit field keeps the default of 10810, and the 3 sets the attempts. The single
  // report has 8 ACKs, which make 88 whole kilobits times 10, so 880 kbps. The two later attempts
  // get no report and don't overwrite that value.
  runScript({"T790_THROUGHPUT,-85,,3"});
  EXPECT_EQ(loggedFrom("Number of retries for Throughput(-85dBm/16QAM MCSI 13)::"),
            vs{"Number of retries for Throughput(-85dBm/16QAM MCSI 13)::3"});
  EXPECT_EQ(fullRows(), vs{"Throughput(-85dBm/16QAM MCSI 13),10810,,880,kbps,FAIL"});
}

// The selectivity test on a dual-set T790: the interferer file among the generator's waveforms, the
// phone's first power reading already near 0 dBm.
class T790SelectivityRun : public T790ThroughputRun {
 protected:
  T790SelectivityRun() {
    session.m_bDualCardT790 = true;
    session.m_iLteBand = 1;
    session.g_iLteUlBandwidthIndex = 3;
    common.Li_LTE_A_CH_SEL_L = 400.0;
    t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 1);
    t790sim::fddmeter::script(servers.fdd, "fddmeter_Aclr_GetLength", 0, {Value::int32(1)});
    // One reading of 0.5 is close enough to the 0 dBm target for the power steering to be
    // satisfied at once, so the tests needn't script a run of readings.
    t790sim::fddmeter::script(servers.fdd, "fddmeter_Aclr_Get", 0, {Value::floatArray({0.5})});
    // Both cases search the whole list (the file is the last one).
    waveforms({"A.aiq", "5MhzCell39_QPSK.aiq"}, 2);
    appStart_ = callsSince(servers.app).size();
    fddStart_ = callsSince(servers.fdd).size();
  }
  // The arguments of each plug-in start in order, which shows both which plug-ins were started and
  // in what sequence.
  std::vector<std::vector<Value>> pluginStarts() const {
    std::vector<std::vector<Value>> out;
    const auto calls = callsSince(servers.app);
    for (size_t i = appStart_; i < calls.size(); ++i)
      if (calls[i].name == "appwire_StartPlugin") out.push_back(calls[i].args);
    return out;
  }
  vs generatorLevels() const {
    vs out;
    for (const std::string& call : sgenCalls())
      if (call.rfind("Level_Set ", 0) == 0) out.push_back(call.substr(10));
    return out;
  }
  size_t fddCalls() const { return callsSince(servers.fdd).size() - fddStart_; }
  size_t appStart_ = 0, fddStart_ = 0;
};

TEST_F(T790SelectivityRun, BothCasesPassWithTheInterfererPlayedAndSwitchedOff) {
  // One report for each of the two cases. Each gives 351 whole kilobits times 100, the 35100.0 in
  // both rows.
  indications({kEightyAcks, kEightyAcks});
  runScript({"T790_ADJ_CH_SELECTIVITY"});
  EXPECT_EQ(fullRows(),
            (vs{"Adjacent Channel Selectivity (-95dBm)", "    Throughput (REF_SENS + 14 dBm),400.0, ,35100.0,kbps,PASS",
                "    Throughput(-56.5 dBm),400.0, ,35100.0,kbps,PASS"}));
  EXPECT_EQ(run.state.runResults, vs{"LTE_ADJ_CH_SELECTIVITY,35100.0,35100.0,400.0"});
  EXPECT_EQ(rundatanames::failCount(common), 0);
  // The generator first, then the FDD analyser.
  EXPECT_EQ(pluginStarts(),
            (std::vector<std::vector<Value>>{{Value::int32(0), Value::int32(1)}, {Value::int32(1), Value::int32(1)}}));
  // Band 1 at 10 MHz: reference sensitivity -89.3 dBm + 45.2 dB, then -30 dBm; each play at the fixed
  // frequency, the output switched off before the first and after each count.
  EXPECT_EQ(generatorLevels(), (vs{"-44.1", "-30"}));
  const vs generator = sgenCalls();
  EXPECT_EQ(std::count(generator.begin(), generator.end(), "Frequency_Set 7.89508e+08"), 2);
  EXPECT_EQ(std::count(generator.begin(), generator.end(), "ArbWaveform_ActiveIndex_Set 1"), 2);
  EXPECT_EQ(std::count(generator.begin(), generator.end(), "RFState_Set 0"), 3);
  EXPECT_EQ(generator.back(), "RFState_Set 0");
  // Case 1 raises the phone 30 dB and lowers it 4 dB before counting.
  using Sent = std::pair<std::string, int64_t>;
  // Gathers the power commands and activations together with their third argument, since the two
  // kinds are sent with different values, 5000 and 12000.
  std::vector<Sent> presets;
  for (const auto& call : rrcCalls()) {
    const std::string& text = call.name == "rrcwire_SendCommand" ? call.args.at(0).text : std::string();
    if (text.rfind("FORW TE PHYSENDULTPCSEQUENCE", 0) == 0 || text == "FORW TE ACTIVATE -1")
      presets.emplace_back(text, call.args.at(2).integer);
  }
  const Sent up{"FORW TE PHYSENDULTPCSEQUENCE 0 1 10 {3,3,3,3,3,3,3,3,3,3}", 5000},
      down{"FORW TE PHYSENDULTPCSEQUENCE 0 1 4 {0, 0, 0, 0}", 5000}, activate{"FORW TE ACTIVATE -1", 12000};
  // The search starts at the first raising sequence because activations of the cell set-up come
  // before it.
  const auto at = std::find(presets.begin(), presets.end(), up);
  ASSERT_NE(at, presets.end()) << ::testing::PrintToString(presets);
  const std::vector<Sent> expected{up, activate, up, activate, up, activate, down, activate};
  // The range is clamped to what is left of the list. If commands are missing, the comparison
  // fails and prints the difference instead of reading past the end.
  EXPECT_EQ(std::vector<Sent>(at, at + std::min<long>(8, presets.end() - at)), expected);
  // The uplink scheduler entry of 12 blocks for 10 MHz.
  const vs texts = sent();
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [](const std::string& t) {
                           return t.rfind("FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY", 0) == 0 &&
                                  t.find("( 0 0 0 12 9 1 0 0 )") != std::string::npos;
                         }),
            texts.end())
      << ::testing::PrintToString(texts);
  EXPECT_EQ(fddCalls() > 0, true) << "the phone's power is read before case 2";
  EXPECT_EQ(loggedFrom("|**********T790_ADJ_CH_SELECTIVITY END").size(), 1u);
}

TEST_F(T790SelectivityRun, TheLimitIsAnInclusiveLowerBound) {
  struct Case {
    double limit;
    const char* verdict;
    int failures;
  };
  // The measured value is 35100.0 in both cases, so a limit just 0.01 higher turns both verdicts
  // and adds one failure for each.
  for (const Case& c : {Case{35100.0, "PASS", 0}, Case{35100.01, "FAIL", 2}}) {
    SCOPED_TRACE(c.limit);
    display.rows.clear();
    run.state.runResults.clear();
    common.Li_LTE_A_CH_SEL_L = c.limit;
    indications({kEightyAcks, kEightyAcks});
    runScript({"T790_ADJ_CH_SELECTIVITY"});
    const vs rows = fullRows();
    ASSERT_EQ(rows.size(), 3u);
    // The verdict is the text behind the last comma. Row 0 is the heading, so the two cases are
    // rows 1 and 2.
    EXPECT_EQ(rows[1].substr(rows[1].rfind(',') + 1), c.verdict);
    EXPECT_EQ(rows[2].substr(rows[2].rfind(',') + 1), c.verdict);
    EXPECT_EQ(rundatanames::failCount(common), c.failures);
  }
}

TEST_F(T790SelectivityRun, WithoutTheSecondSetOrItsGeneratorNothingIsMeasured) {
  session.m_bDualCardT790 = false;
  // Total call counts are compared before and after, which proves that neither the RRC server nor
  // the generator was contacted at all.
  const size_t rrc = callsSince(servers.rrc).size(), sgen = callsSince(servers.sgen).size();
  runScript({"T790_ADJ_CH_SELECTIVITY"});
  EXPECT_EQ(fullRows(), (vs{"Adjacent Channel Selectivity", "  Missing Hardware Option"}));
  EXPECT_EQ(run.state.runResults, vs{"LTE_ADJ_CH_SELECTIVITY_NA"});
  // A missing option is recorded as not applicable and doesn't count as a failure, unlike the
  // refused plug-in further down.
  EXPECT_EQ(rundatanames::failCount(common), 0);
  EXPECT_EQ(callsSince(servers.rrc).size(), rrc);
  EXPECT_EQ(callsSince(servers.sgen).size(), sgen);
  EXPECT_TRUE(pluginStarts().empty());
  EXPECT_EQ(fddCalls(), 0u);

  // The generator's plug-in refused: one FAIL line, one failure, no record.
  session.m_bDualCardT790 = true;
  display.rows.clear();
  run.state.runResults.clear();
  // The refusal comes at the first plug-in, the generator's. The one recorded start at the end
  // shows that the analyser's plug-in isn't attempted after that.
  t790sim::appwire::signatures().script(servers.app, "appwire_StartPlugin", -21, {});
  runScript({"T790_ADJ_CH_SELECTIVITY"});
  EXPECT_EQ(fullRows(), (vs{"Adjacent Channel Selectivity (-95dBm)", "Setting Generator,,,,,FAIL"}));
  EXPECT_TRUE(run.state.runResults.empty());
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(loggedFrom("|Setting Generator failed: "), vs{"|Setting Generator failed: AnotherClientConnected(-21)"});
  EXPECT_EQ(callsSince(servers.sgen).size(), sgen);
  EXPECT_EQ(pluginStarts().size(), 1u);
}

TEST_F(T790SelectivityRun, AFailedFirstCaseStopsOnlyWhenTheRunStops) {
  // Nothing acknowledged in case 1, full throughput in case 2: both cases reported.
  indications({harqIndication("0, 0, 0, "), kEightyAcks});
  runScript({"T790_ADJ_CH_SELECTIVITY"});
  EXPECT_EQ(run.state.runResults, vs{"LTE_ADJ_CH_SELECTIVITY,0.0,35100.0,400.0"});
  EXPECT_EQ(rundatanames::failCount(common), 1);
  EXPECT_EQ(generatorLevels().size(), 2u);

  // Stopping after the first fail (which also asks for the A-GPS stop this station lacks): the record
  // carries case 1 alone, no END banner.
  vs config = basicConfig();
  config.push_back("Stop Test After Fail&=After 1st Fail");
  writeConfig(dir, config);
  op.expect({"okcancel", "The command AGPS_STOP isn't supported", 1});
  // The first run used up both listings, so the waveform replies are queued afresh.
  waveforms({"A.aiq", "5MhzCell39_QPSK.aiq"}, 2);
  display.rows.clear();
  run.state.runResults.clear();
  log.clear();
  sgenStart_ = callsSince(servers.sgen).size();
  indications({harqIndication("0, 0, 0, "), kEightyAcks});
  runScript({"T790_ADJ_CH_SELECTIVITY"});
  // A stopped run also leaves records of other kinds, so the LTE ones are picked out before the
  // comparison.
  vs records;
  for (const std::string& r : run.state.runResults)
    if (r.rfind("LTE_", 0) == 0) records.push_back(r);
  // The throughput of the case that wasn't run appears as 0.0, the same as a measured zero. The
  // single generator level checked next shows that case 2 was left out.
  EXPECT_EQ(records, vs{"LTE_ADJ_CH_SELECTIVITY,0.0,0.0,400.0"});
  EXPECT_EQ(generatorLevels(), vs{"-44.1"});
  EXPECT_EQ(loggedFrom("|Adj Chan Selectivity - Throughput (REF_SENS + 14 dBm) failed; StopTest True"
                       "; not continuing with further tests")
                .size(),
            1u);
  EXPECT_TRUE(loggedFrom("T790_ADJ_CH_SELECTIVITY END").empty());
}

TEST_F(T790SelectivityRun, ACaseWithoutItsInterfererFails) {
  // Replaces the fixture's list with two files that don't match. The throughput of 35100.0 is
  // still measured and shown, but without the interferer it proves nothing about selectivity, so
  // both rows fail although the value is far above the limit.
  waveforms({"A.aiq", "B.aiq"}, 2);
  indications({kEightyAcks, kEightyAcks});
  runScript({"T790_ADJ_CH_SELECTIVITY"});
  EXPECT_EQ(fullRows(),
            (vs{"Adjacent Channel Selectivity (-95dBm)", "    Throughput (REF_SENS + 14 dBm),400.0, ,35100.0,kbps,FAIL",
                "    Throughput(-56.5 dBm),400.0, ,35100.0,kbps,FAIL"}));
  EXPECT_EQ(rundatanames::failCount(common), 2);
  EXPECT_EQ(loggedFrom("|playArbFileOnSigGen returned: "), vs(2, "|playArbFileOnSigGen returned: -1"));
  EXPECT_FALSE(contains(sgenCalls(), "ArbWaveform_PlayingState_Set -1"));
}

TEST_F(T790SelectivityRun, ACallDroppedWhileSteeringEndsTheTestWithItsWord) {
  // The first reading far below 0 dBm makes the loop check the connection, which finds it gone.
  t790sim::fddmeter::script(servers.fdd, "fddmeter_Aclr_Get", 0, {Value::floatArray({-30.0})});
  // The connection check is scripted to answer -1, which the steering loop takes as a lost call.
  // The two flags below describe a registered phone on an existing cell, the state that the loss
  // then ends.
  onScenario("CHECK UE CONNECTION STATUS", {-1});
  session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
  indications({kEightyAcks, kEightyAcks});
  runScript({"T790_ADJ_CH_SELECTIVITY"});
  // Makes sure there is a first record before it is read. The time record in second place shows
  // that no selectivity record was written in between.
  ASSERT_FALSE(run.state.runResults.empty());
  EXPECT_EQ(run.state.runResults[0], "Dropped the call during T790_ADJ_CH_SELECTIVITY,,,,,FAIL");
  EXPECT_EQ(run.state.runResults[1].rfind("TIME,", 0), 0u) << "the run stops";
  const vs rows = fullRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Dropped the call during T790_ADJ_CH_SELECTIVITY,,,,,FAIL"),
            rows.end());
  EXPECT_EQ(loggedFrom("|ACLR Value: "), vs{"|ACLR Value: -30.0"});
  EXPECT_EQ(generatorLevels(), vs{"-44.1"}) << "case 2 plays nothing";
  // The last scenario run is the removal of the cell, so the station isn't left with a cell whose
  // phone is gone.
  EXPECT_EQ(scenariosRun().back(), "DELETE PRIMARY CELL");
}

TEST_F(T790SelectivityRun, OnATddCellTheTddAnalyserReadsThePower) {
  // The duplex mode decides which analyser steers the phone's power: its plug-in is started with
  // 21 in place of 1, and the FDD server gets no calls. The TDD server therefore needs its own
  // scripts for the result flag, the length and the reading.
  session.m_iLteDuplexMode = 1;
  const size_t tddStart = callsSince(servers.tdd).size();
  t790sim::text::script(servers.tdd, "tddmeter_Measurement_ResultsAvailable_Get", 0, {Value::int32(1)});
  t790sim::text::script(servers.tdd, "tddmeter_Aclr_GetLength", 0, {Value::int32(1)});
  t790sim::text::script(servers.tdd, "tddmeter_Aclr_Get", 0, {Value::floatArray({0.5})});
  indications({kEightyAcks, kEightyAcks});
  runScript({"T790_ADJ_CH_SELECTIVITY"});
  EXPECT_EQ(pluginStarts(),
            (std::vector<std::vector<Value>>{{Value::int32(0), Value::int32(1)}, {Value::int32(21), Value::int32(1)}}));
  vs tddNames;
  const auto calls = callsSince(servers.tdd);
  for (size_t i = tddStart; i < calls.size(); ++i) tddNames.push_back(calls[i].name);
  // The TDD analyser also has to be told the uplink-downlink configuration, a step that the test
  // requires in addition to the power reading.
  EXPECT_TRUE(contains(tddNames, "tddmeter_UplinkDownlinkConfiguration_Set"));
  EXPECT_TRUE(contains(tddNames, "tddmeter_Aclr_Get"));
  EXPECT_EQ(fddCalls(), 0u);
  EXPECT_EQ(run.state.runResults, vs{"LTE_ADJ_CH_SELECTIVITY,35100.0,35100.0,400.0"});
}

}  // namespace
}  // namespace enginetest
