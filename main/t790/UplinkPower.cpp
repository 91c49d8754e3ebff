// The T790's uplink power control and HARQ feedback: TPC sequences, TPC step blocks, the HARQ
// statistics exchange with its parser and the statistical decision, and the fixed scheduler tables.
#include "UplinkPower.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "Session.h"
#include "platform/text/wholenumber.h"

namespace t790 {

int tpcCommandValue(int stepDb) {
  switch (stepDb) {
    case -1:
      return 0;
    case 0:
      return 1;
    case 1:
      return 2;
    case 3:
      return 3;
    default:
      return -1;
  }
}

std::string tpcSequenceText(const std::string& head, int first, int second, int count, int value) {
  std::string text = head + std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(count) + "{";
  const std::string item = std::to_string(value);
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += item;
  }
  return text + "}";
}

TpcBlocks splitTpcBlocks(long commands) {
  const long n = std::labs(commands);
  return {static_cast<int>(n / kTpcBlock), static_cast<int>(n % kTpcBlock)};
}

std::optional<TpcBlocks> tpcBlocksOf(double differenceDb) {
  const std::optional<int> commands = platform::wholeNumber<int>(differenceDb);
  if (!commands) return std::nullopt;
  return splitTpcBlocks(*commands);
}

int narrowUplinkBlocks(int bandwidthIndex) {
  static constexpr int kBlocks[6] = {5, 4, 8, 12, 16, 18};
  return bandwidthIndex >= 0 && bandwidthIndex <= 5 ? kBlocks[bandwidthIndex] : 0;
}

namespace {

// A count at pos (leading blanks and a sign allowed, 0 without digits or with a minus), read within
// the text and held below 10^9; pos moves past the digits.
int readNumber(const std::string& text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  long value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (value < 100000000) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return negative ? 0 : static_cast<int>(value);
}

// Moves pos past the next comma and the blank after it; to the end when there is none.
void skipSeparator(const std::string& text, size_t& pos) {
  const size_t comma = text.find(',', pos);
  if (comma == std::string::npos) {
    pos = text.size();
    return;
  }
  pos = comma + 1;
  if (pos < text.size() && text[pos] == ' ') ++pos;
}

}  // namespace

int ParseHarqStatistics(const std::string& text, HarqCounts& out) {
  out = {};
  static const std::string kEntry = "HARQ Process";
  size_t pos = 0;
  for (int process = 0; process < 8; ++process) {
    const size_t at = text.find(kEntry, pos);
    if (at == std::string::npos) break;
    // The name, its blank, the process number and its separator.
    pos = std::min(text.size(), at + kEntry.size() + 3);
    int* columns[3] = {&out.acks, &out.nacks, &out.dtxs};
    for (int* column : columns) {
      *column = addCounts(*column, readNumber(text, pos));
      skipSeparator(text, pos);
    }
  }
  return 0;
}

namespace {
// Per number of errors 0-153: the sample count at or below which the test fails (-1: it cannot fail)
// and the count at or above which it passes.
struct Bounds {
  int failAtOrBelow, passAtOrAbove;
};
constexpr Bounds kDecisionTable[154] = {
    {-1, 67},     {-1, 95},     {2, 119},     {7, 141},     {14, 162},    {22, 183},    {32, 202},    {42, 222},
    {53, 241},    {64, 259},    {76, 278},    {88, 296},    {100, 314},   {113, 332},   {126, 349},   {140, 367},
    {153, 384},   {167, 401},   {181, 418},   {195, 435},   {209, 452},   {224, 469},   {238, 486},   {253, 503},
    {268, 519},   {283, 536},   {298, 552},   {313, 569},   {328, 585},   {343, 602},   {359, 618},   {374, 634},
    {389, 650},   {405, 667},   {421, 683},   {436, 699},   {452, 715},   {468, 731},   {484, 747},   {500, 763},
    {516, 778},   {532, 794},   {548, 810},   {564, 826},   {580, 842},   {596, 858},   {612, 873},   {629, 889},
    {645, 905},   {661, 920},   {678, 936},   {694, 952},   {711, 967},   {727, 983},   {744, 998},   {760, 1014},
    {777, 1029},  {793, 1045},  {810, 1060},  {827, 1076},  {844, 1091},  {860, 1106},  {877, 1122},  {894, 1137},
    {911, 1153},  {928, 1168},  {944, 1183},  {961, 1199},  {978, 1214},  {995, 1229},  {1012, 1244}, {1029, 1260},
    {1046, 1275}, {1063, 1290}, {1080, 1305}, {1097, 1321}, {1114, 1336}, {1131, 1351}, {1148, 1366}, {1166, 1381},
    {1183, 1396}, {1200, 1412}, {1217, 1427}, {1234, 1442}, {1252, 1457}, {1269, 1472}, {1286, 1487}, {1303, 1502},
    {1321, 1517}, {1338, 1532}, {1355, 1547}, {1373, 1562}, {1390, 1577}, {1407, 1592}, {1425, 1607}, {1442, 1623},
    {1459, 1637}, {1477, 1652}, {1494, 1667}, {1512, 1682}, {1529, 1697}, {1547, 1712}, {1564, 1727}, {1582, 1742},
    {1599, 1757}, {1611, 1772}, {1634, 1787}, {1652, 1802}, {1669, 1817}, {1687, 1832}, {1704, 1847}, {1722, 1861},
    {1740, 1876}, {1757, 1891}, {1775, 1906}, {1793, 1921}, {1810, 1936}, {1828, 1951}, {1845, 1965}, {1863, 1980},
    {1881, 1995}, {1899, 2010}, {1916, 2025}, {1934, 2039}, {1952, 2054}, {1969, 2069}, {1987, 2084}, {2005, 2099},
    {2023, 2113}, {2040, 2128}, {2058, 2143}, {2076, 2158}, {2094, 2172}, {2111, 2187}, {2129, 2202}, {2147, 2217},
    {2165, 2231}, {2183, 2246}, {2201, 2261}, {2218, 2275}, {2236, 2290}, {2254, 2305}, {2272, 2320}, {2290, 2334},
    {2308, 2349}, {2326, 2364}, {2344, 2378}, {2361, 2393}, {2379, 2408}, {2397, 2422}, {2415, 2437}, {2433, 2452},
    {2451, 2466}, {2469, 2470},
};
}  // namespace

int addCounts(int a, int b) {
  return static_cast<int>(std::min<long long>(static_cast<long long>(a) + b, std::numeric_limits<int>::max()));
}

int passFailDecision(int errors, int samples) {
  if (errors < 0 || errors > 153) return kHarqContinue;
  const Bounds& row = kDecisionTable[errors];
  if (samples <= row.failAtOrBelow) return kHarqFail;
  if (samples >= row.passAtOrAbove) return kHarqPass;
  return kHarqContinue;
}

// ---------------------------------------------------------------------------------------------
// TPC sequences

namespace {
int sendRrcCommand(const std::string& text, int timeoutMs) {
  return rrcfront_SendCommand(text.c_str(), static_cast<int32_t>(text.size()), timeoutMs);
}
}  // namespace

int Session::SendUlTpcSequence(int first, int second, int count, int stepDb) {
  if (count == 0) return 0;
  const int value = tpcCommandValue(stepDb);
  if (value < 0) {
    logStep("|SendUlTpcSequence: no TPC command for a step of " + std::to_string(stepDb) + " dB", true);
    return -1;
  }
  const int code =
      sendRrcCommand(tpcSequenceText("forw te PhySendUlTpcSequence ", first, second, std::abs(count), value), 10000);
  if (code != 0) return code;
  return sendRrcCommand("FORW TE Activate -1", 50000);
}

int Session::protocolstackapi_sendTpcSequence(int first, int second, int direction, int count) {
  if (count == 0) return 0;
  const int value = tpcCommandValue(direction);
  if (value < 0) {
    logStep("|protocolstackapi_sendTpcSequence: no TPC command for direction " + std::to_string(direction), true);
    return -1;
  }
  const int code =
      sendRrcCommand(tpcSequenceText("FORW TE PhySendUlTpcSequence ", first, second, std::abs(count), value), 5000);
  if (code != 0) {
    if (CommonTechnology* c = common()) rundatanames::stopFlag(*c) = true;
    return code;
  }
  return sendRrcCommand("FORW TE Activate -1", 15000);
}

void Session::SendTpcSteps(double target, double measured) {
  // A reading without a whole difference (NaN, an infinity, 9.91E+37) sends nothing.
  const double steps = std::round(target - measured);
  const std::optional<TpcBlocks> split = tpcBlocksOf(steps);
  if (!split) return;
  const TpcBlocks& blocks = *split;
  const int direction = steps > 0 ? 1 : -1;
  for (int i = 0; i < blocks.full; ++i)
    if (protocolstackapi_sendTpcSequence(0, 1, direction, kTpcBlock) != 0) return;
  if (blocks.rest > 0) protocolstackapi_sendTpcSequence(0, 1, direction, blocks.rest);
}

// ---------------------------------------------------------------------------------------------
// HARQ statistics

int Session::CountHarqAckNack(int /*unused*/, int* indications, int* acks, int* nacks, int* dtxs) {
  *indications = *acks = *nacks = *dtxs = 0;
  static const std::string kStatusOn = "forw l2 mac SENDHARQACKNACKSTATUS 1 0 100";
  static const std::string kStatusOff = "forw l2 mac SENDHARQACKNACKSTATUS 0 0 100";
  int fails = 0, continues = 0;
  // Hands a verdict text with the two counts to the T790's log and to the run's log.
  auto report = [&](const char* format) {
    char text[160];
    std::snprintf(text, sizeof text, format, fails, continues);
    rrcfront_LogMessage(0, 1, 1, 2, text, static_cast<int32_t>(std::strlen(text)));
    logStep(std::string("|") + text);
  };
  // Bypass mode off and status reporting off: the MAC's normal reporting state.
  auto restore = [&] {
    sendRrcCommand("RESETBYPASSMODE", 50000);
    return sendRrcCommand(kStatusOff, 50000);
  };
  if (sendRrcCommand("SETBYPASSMODE", 50000) != 0) return -1;
  // Each pass waits up to 120 s for a message; a T790 that sends only other messages ends here.
  constexpr int kMaxReceivePasses = 71;
  for (int pass = 0; *indications == 0; ++pass) {
    // A Stop ends the passes as a missing message does: the MAC's reporting is put back.
    if (stopRequested()) {
      restore();
      return -1;
    }
    if (pass == kMaxReceivePasses) {
      restore();
      report("RF::No HARQSTATSINDICATION received - Fail Verdict: %d, Continue verdict: %d\n");
      return -1;
    }
    if (sendRrcCommand(kStatusOn, 50000) != 0) {
      restore();
      report("RF::ERROR_SENDING_SENDHARQACKNACKSTATUS - Fail Verdict: %d, Continue verdict: %d\n");
      return -1;
    }
    int32_t length = 0;
    if (rrcfront_ReceiveMessage_Length(0, &length, 120000) != 0 || length < 0 || length >= (1 << 20)) {
      restore();
      report("RF::Error in RecieveMsg_Length - Fail Verdict: %d, Continue verdict: %d\n");
      return -1;
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const int read = rrcfront_ReceiveMessage(0, buffer.data(), length + 1, 120000);
    sendRrcCommand(kStatusOff, 50000);
    if (read != 0) {
      restore();
      report("Test Case Fail Verdict: %d, Continue verdict: %d\n");
      return -1;
    }
    const std::string message(buffer.data());
    if (message.find("HARQSTATSINDICATION") == std::string::npos) continue;
    ++*indications;
    HarqCounts counts;
    ParseHarqStatistics(message, counts);
    *acks = addCounts(*acks, counts.acks);
    *nacks = addCounts(*nacks, counts.nacks);
    *dtxs = addCounts(*dtxs, counts.dtxs);
    const int errors = addCounts(*nacks, *dtxs);
    const int verdict = passFailDecision(errors, addCounts(errors, *acks));
    if (verdict == kHarqFail) ++fails;
    if (verdict == kHarqContinue) ++continues;
    sendRrcCommand(kStatusOff, 50000);
  }
  const int code = restore();
  report("End - Fail Verdict: %d, Continue verdict: %d\n");
  return code;
}

}  // namespace t790
