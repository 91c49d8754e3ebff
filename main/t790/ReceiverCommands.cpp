// The T790's downlink receiver commands: T790_THROUGHPUT (seven fixed downlink cases) and
// T790_ADJ_CH_SELECTIVITY (the throughput with an interferer played from the signal generator).
// Both judge the throughput computed from the phone's HARQ acknowledgements.
#include <log4cxx/logger.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "ReceiverTests.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "UplinkPower.h"
#include "numberhelpers.h"
#include "platform/text/numtext.h"

namespace t790 {
namespace {

// The three CFI texts list eight entries each, the same number throughputSchedulerCommand builds
// for the scheduler table, so the two lengths have to change together.
constexpr const char* kCfiFiveEntries =
    "FORW TE CONFIGCFIVALUE 0 8 { 0 (1) , 1 (1) , 2 (1) , 3 (1) , 4 (1) , 5 (1) , 6 (1) , 7 (1) }";
constexpr const char* kCfiOnes = "FORW TE CONFIGCFIVALUE 0 8 { 1 , 1 , 1 , 1 , 1 , 1 , 1 , 1 }";
constexpr const char* kCfiTwos = "FORW TE CONFIGCFIVALUE 0 8 { 2 , 2 , 2 , 2 , 2 , 2 , 2 , 2 }";

// commandThroughput finds a row by its level, so levels must stay distinct or the later row is
// never reached. A null CFI text means that no CFI command is sent. The two retry texts may be
// null only where the case does not repeat, because the repeating path joins them to a
// std::string.
constexpr ThroughputCase kThroughputCases[] = {
    {-54, "Throughput (-54dBm)", 25, 50, 28, kCfiFiveEntries, 36696, 100, false, false, 10810,
     "Throughput(-54dBm/64QAM)", "LTE_THROUGH,(-54dBm/64QAM),", "|Throughput(-54/64QAM): ", nullptr, nullptr},
    {-65, "Throughput (-65dBm)", 25, 43, 28, kCfiOnes, 31704, 10, true, true, 10810, "Throughput(-65dBm/64QAM MCSI 28)",
     "LTE_THROUGH,(-65dBm/64QAM MCSI 28),", "|Throughput(-65dBm/64QAM MCSI 28): ",
     "|T790_THROUGHPUT @ -65dBm: RetryCount:", "|Number of retries for Throughput(-65dBm/64QAM MCSI 28)::"},
    {-70, "Throughput (-70dBm)", 25, 50, 28, kCfiFiveEntries, 36696, 10, false, false, 10810,
     "Throughput(-70dBm/64QAM)", "LTE_THROUGH,(-70dBm/64QAM),", "|Throughput(-70/64QAM): ", nullptr, nullptr},
    {-80, "Throughput (-80dBm)", 25, 43, 16, kCfiTwos, 14112, 10, true, true, 10810, "Throughput(-80dBm/16QAM MCSI 16)",
     "LTE_THROUGH,(-80dBm/16QAM MCSI 16),", "|Throughput(-80dBm/16QAM MCSI 16): ",
     "|T790_THROUGHPUT @ -80dBm: RetryCount:", "|Number of retries for Throughput(-80dBm/16QAM MCSI 16)::"},
    {-85, "Throughput (-85dBm)", 25, 43, 13, kCfiTwos, 11064, 10, true, true, 10810, "Throughput(-85dBm/16QAM MCSI 13)",
     "LTE_THROUGH,(-85dBm/16QAM MCSI 13),", "|Throughput(-85dBm/16QAM MCSI 13): ",
     "|T790_THROUGHPUT @ -85dBm: RetryCount:", "Number of retries for Throughput(-85dBm/16QAM MCSI 13)::"},
    {-90, "Throughput (-90dBm)", 25, 50, 13, nullptr, 11448, 100, false, false, 3778, "Throughput(-90dBm/16QAM/MCS 13)",
     "LTE_THROUGH,(-90dBm/16QAM/MCS 13),", "|Throughput(-90/16QAM/MCS 13): ", nullptr, nullptr},
    {-97, "Throughput (-97dBm)", 25, 50, 5, nullptr, 4392, 100, false, false, 3778, "Throughput(-97dBm/QPSK/MCS 5)",
     "LTE_THROUGH,(-97dBm/QPSK/MCS 5),", "|Throughput(-97/QPSK/MCS 5): ", nullptr, nullptr},
};

// A step field read as a number truncated toward zero; nothing when the field is missing or empty.
std::optional<int> caseNumberField(const std::vector<std::string>& args, size_t i) {
  // A field of only spaces and tabs counts as empty, so the caller's value_or default applies to
  // it as well.
  if (i >= args.size() || args[i].find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  const double value = platform::atofC(args[i].c_str());
  // The range test is written as a negation so that NaN fails it too; casting NaN or an
  // out-of-range double to int is undefined. Such a field reads as 0, not as missing, so the
  // caller's default does not replace it. "-54.9" passes the test and becomes -54.
  if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
  return static_cast<int>(value);
}

// Uses the same blank test as caseNumberField, but leaves the parsing to the caller, which reads
// the limit with ParseScaledNumber and so keeps its fraction.
bool caseFieldGiven(const std::vector<std::string>& args, size_t i) {
  return i < args.size() && args[i].find_first_not_of(" \t") != std::string::npos;
}

std::string noDecimals(double v) { return DoubleToStringPrec(v, 0); }
std::string twoDecimals(double v) { return DoubleToStringPrec(v, 2); }

int sendReceiverText(const std::string& text, int timeoutMs) {
  return rrcfront_SendCommand(text.c_str(), static_cast<int32_t>(text.size()), timeoutMs);
}

}  // namespace

// The match is exact, and the returned pointer refers to a static table, so it stays valid and is
// not to be freed. Null means no case has that level, which commandThroughput turns into a FAIL
// line.
const ThroughputCase* throughputCase(int level) {
  for (const ThroughputCase& c : kThroughputCases)
    if (c.level == level) return &c;
  return nullptr;
}

// Builds one entry per index 0 to 7, separated by commas, with the block count and MCS filled in.
// For -90 on bandwidth index 2, entry 5 reads "5 ( 2 ( 0 13 ) 1 { 0 1 28 } [ 0 ] [ 0 ] 1 1 1 0 1 1
// )". Every bandwidth index other than 2 takes the wide block count.
std::string throughputSchedulerCommand(const ThroughputCase& c, int bandwidthIndex) {
  const bool narrow = bandwidthIndex == 2;
  const int blocks = narrow ? c.narrowBlocks : c.wideBlocks;
  std::string text = "FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY 0 1 8 { ";
  for (int i = 0; i < 8; ++i) {
    int entryBlocks = blocks, entryMcs = c.mcs;
    // The narrow table of -90 dBm schedules a 13-block MCS 28 allocation in subframe 5.
    if (narrow && c.level == -90 && i == 5) {
      entryBlocks = 13;
      entryMcs = 28;
    }
    // The third number from the end is 0 throughout the narrow table. In the wide table it is 2
    // for entry 0 and 1 for the others, except at -97, where entry 0 has 1 as well.
    int x = 0;
    if (!narrow) x = c.level == -97 ? 1 : (i == 0 ? 2 : 1);
    if (i > 0) text += " , ";
    text += std::to_string(i) + " ( 2 ( 0 " + std::to_string(entryBlocks) + " ) 1 { 0 1 " + std::to_string(entryMcs) +
            " } [ 0 ] [ 0 ] 1 1 1 " + std::to_string(x) + " 1 1 )";
  }
  return text + "}";
}

float harqThroughputKbps(int acks, int transportBlockBits, int scale, int indications) {
  // Guards the division below; without an indication the throughput is 0, which cannot exceed a
  // positive limit.
  if (indications <= 0) return 0.0f;
  // Whole-number kilobits first, as the T790's figures are; 64 bits so no count can overflow.
  const int64_t kilobits = static_cast<int64_t>(acks) * transportBlockBits / 1000 * scale;
  return static_cast<float>(static_cast<double>(kilobits) / static_cast<double>(indications));
}

void Session::logDownlinkShortfall(const std::string& referenceLevel, double expectedDbm) {
  // Truncation toward zero hides a shortfall of less than 1 dB. With -30.3 expected, a reference
  // of -31.0 differs by -0.7 and logs nothing, while -32.5 differs by -2.2 and logs -2. The test
  // itself changes no verdict.
  const double difference = std::trunc(platform::atofC(referenceLevel.c_str()) - expectedDbm);
  if (difference < 0) logStep("|" + platform::formatC("theDifference = %f\n", difference));
}

// Returns the parameter as text, or an empty string when the query fails. commandThroughput has
// the failure logged by name; the selectivity test passes false and logs just the text it got.
std::string Session::readReferenceLevel(bool logFailure) {
  char buffer[20] = {};
  const int code = rrcfront_GetParameterValue("TX1 Reference Level", 19, buffer, 20);
  // The query is told 19 characters, and the last byte is cleared again afterwards, so the
  // conversion to std::string ends inside the buffer.
  buffer[19] = '\0';
  if (code != 0) {
    if (logFailure) {
      std::string name;
      RapiErrorName(code, name, false);
      logStep("|Error in obtaining value of TX1 Reference Level: " + name);
    }
    return {};
  }
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// T790_THROUGHPUT

void Session::commandThroughput(T790Call& call) {
  CommonTechnology* c = common();
  logStep("|**********T790_THROUGHPUT START*****************");
  // Field 0 is the level, field 1 the limit and field 2 the number of attempts. The level is
  // truncated before the lookup, so "-65.9" selects the -65 case.
  const int level = caseNumberField(call.args, 0).value_or(-54);
  const int attempts = caseNumberField(call.args, 2).value_or(5);
  int bandwidthIndex = 3;
  GetUlBandwidth(&bandwidthIndex);
  bool passed = false;

  if (const ThroughputCase* tc = throughputCase(level)) {
    run_.ShowStepProgress(25, tc->progress);
    if (tc->level == -54) logStep("|T790_THROUGHPUT @ -54dBm");
    // A limit in the step overrides the one in the table. The value chosen is also stored in the
    // run data, when there is any, before the measurement starts.
    const double limit = caseFieldGiven(call.args, 1) ? ParseScaledNumber(call.args[1], 0) : tc->defaultLimit;
    if (c != nullptr) rundatanames::lteThroughputLimit(*c) = limit;
    // The downlink level is set by an earlier step; a level below the case's is only logged.
    const std::string reference = readReferenceLevel(true);
    // The offset depends on the bandwidth index: the -54 case expects -30.3 up to index 3 and
    // -33.3 above it, each plus the receive loss.
    logDownlinkShortfall(reference, tc->level + (bandwidthIndex > 3 ? 20.7 : 23.7) + m_dT790_Loss_RX);

    float throughput = 0.0f;
    std::string verdict = "FAIL";
    int attempt = 0;
    // The body runs before any condition is tested, so one measurement is made even for a case
    // that does not repeat, for an attempt count of 0 or less, or when a stop is already
    // requested.
    do {
      if (tc->repeats) logStep(tc->retryLog + noDecimals(attempt));
      verdict = "FAIL";
      sendReceiverText(throughputSchedulerCommand(*tc, bandwidthIndex), 5000);
      if (tc->cfiCommand != nullptr) sendReceiverText(tc->cfiCommand, 5000);
      // Activation follows the scheduler and CFI texts in each pass, so the count below is taken
      // after this case's tables have been sent.
      sendReceiverText("FORW TE ACTIVATE -1", 5000);
      int indications = 0, acks = 0, nacks = 0, dtxs = 0;
      const int code = CountHarqAckNack(10, &indications, &acks, &nacks, &dtxs);
      if (tc->repeats) {
        logStep("|Acks: " + DoubleToString(acks) + " Nacks: " + DoubleToString(nacks) +
                " DTXs: " + DoubleToString(dtxs) + " numOfIndications:" + DoubleToString(indications));
        logStep("|STARTING_THROUGHPUT_CALC");
      }
      if (code == 0) {
        throughput = harqThroughputKbps(acks, tc->transportBlockBits, tc->scale, indications);
        logStep(tc->throughputLog + noDecimals(throughput) + " kbps");
        // In the strict cases a throughput equal to the limit fails, and the comparison is made
        // here without CheckLimit or the run data. The other cases leave the verdict to
        // CheckLimit.
        if (tc->strictlyAbove)
          verdict = throughput > limit ? "PASS" : "FAIL";
        else
          verdict = CheckLimit(throughput, limit, limit, ">", c);
      }
      ++attempt;
    } while (tc->repeats && attempt < attempts && verdict == "FAIL" && !stopRequested());
    // By now attempt has been incremented, so this number includes the first try: a case that
    // passes at once logs 1, although its retryLog line showed 0.
    if (tc->repeats) logStep(tc->retriesLog + noDecimals(attempt));

    // An attempt without a HARQ count reports its FAIL with the throughput it kept (0 at first).
    const std::string shown =
        std::string(tc->item) + "," + noDecimals(limit) + ",," + noDecimals(throughput) + ",kbps," + verdict;
    // The stored record formats the limit with DoubleToString, while the shown line prints it
    // without decimals, so the two texts can differ for a fractional limit.
    const std::string record = std::string(tc->tag) + noDecimals(throughput) + "," + DoubleToString(limit);
    if (tc->repeats) {
      call.results.push_back(record);
      showLine(shown);
    } else {
      showLine(shown);
      call.results.push_back(record);
    }
    passed = verdict == "PASS";
  } else {
    // No case has this level: nothing is sent, and the step fails visibly.
    showLine("LTE Throughput Test case failed,,,,,FAIL");
  }
  if (!passed) LOG4CXX_INFO(support::menueLogger(), "LTE Throughput Test case failed");
  logStep("|**********T790_THROUGHPUT END*****************");
}

// ---------------------------------------------------------------------------------------------
// T790_ADJ_CH_SELECTIVITY

void Session::commandAdjacentChannelSelectivity(T790Call& call) {
  CommonTechnology* c = common();
  const char* progress = "Adjacent Channel Selectivity (-95dBm)";
  logStep("|**********T790_ADJ_CH_SELECTIVITY START*****************");
  // Without the second card the test is reported as not applicable: it stores the NA record,
  // counts no failure and returns before any plugin or scheduler is touched.
  if (!m_bDualCardT790) {
    showLine("Adjacent Channel Selectivity");
    call.results.push_back("LTE_ADJ_CH_SELECTIVITY_NA");
    showLine("  Missing Hardware Option");
    return;
  }
  showLine(progress);
  run_.ShowStepProgress(25, progress);
  logStep("|T790_ADJ_CH_SELECTIVITY");
  auto countFailure = [&] {
    if (c != nullptr) ++rundatanames::failCount(*c);
  };

  // The signal generator carries the interferer; without it nothing can be measured.
  const int generator = appfront_StartPlugin(0, 1);
  if (generator < 0) {
    std::string name;
    RapiErrorName(generator, name, false);
    logStep("|Setting Generator failed: " + name);
    showLine("Setting Generator,,,,,FAIL");
    countFailure();
    return;
  }
  // The generator is silenced during set-up; the interferer starts only when playInterferer is
  // called for each case.
  StopSignalGenerator(1);
  appfront_StartPlugin(m_iLteDuplexMode == 0 ? 1 : 21, 1);
  const std::string reference = readReferenceLevel(false);
  logStep("|TX1 Reference Level: " + reference);
  int bandwidthIndex = 3, ulDl = 1, specialSubframe = 4;
  GetUlBandwidth(&bandwidthIndex);
  GetUlDlConfig(&ulDl);
  GetSpecialSubframePattern(&specialSubframe);
  ConfigureDlScheduler(0, 0, 50, 9);
  ConfigureUlScheduler(0, 0, narrowUplinkBlocks(bandwidthIndex), 9, 1);
  // Sensitivity and offset follow g_iLteUlBandwidthIndex, not the index queried above. For band 1
  // and index 3 the sensitivity is -89.3, so powUl is -65.6 plus the receive loss, and the
  // interferer of case 1 plays at -44.1.
  const double refSens = GetRefSensLevel(m_iLteBand, g_iLteUlBandwidthIndex, 1);
  const double allocationOffset = g_iLteUlBandwidthIndex > 3 ? 20.7 : 23.7;
  double powUl = refSens + allocationOffset + m_dT790_Loss_RX;
  logStep("|Bandwidth: " + DoubleToString(g_iLteUlBandwidthIndex));
  logStep("|BandID: " + DoubleToString(m_iLteBand));
  logStep("|powUL: " + twoDecimals(powUl));
  logDownlinkShortfall(reference, powUl + 14.0);

  constexpr double kInterfererHz = 789507500.0;
  const char* kWaveform = "5MhzCell39_QPSK.aiq";
  const double limit = c != nullptr ? c->Li_LTE_A_CH_SEL_L : 0.0;
  float throughput1 = 0.0f, throughput2 = 0.0f;
  // A generator error does not end the test. The false returned here is handed to judge, which
  // then fails the case whatever was counted.
  auto playInterferer = [&](double levelDbm) {
    const int code = playArbFileOnSigGen(1, kInterfererHz, levelDbm, kWaveform);
    if (code < 0) logStep("|playArbFileOnSigGen returned: " + noDecimals(code));
    return code >= 0;
  };
  auto countThroughput = [&](bool calcLog) {
    int indications = 0, acks = 0, nacks = 0, dtxs = 0;
    const int code = CountHarqAckNack(10, &indications, &acks, &nacks, &dtxs);
    // The interferer is stopped as soon as the count returns, also when the count failed, so it
    // does not run on into the steering between the two cases.
    StopSignalGenerator(1);
    logStep("|Acks: " + DoubleToString(acks) + "Nacks: " + DoubleToString(nacks) + "DTXs: " + DoubleToString(dtxs) +
            "numOfIndications: " + DoubleToString(indications));
    if (calcLog) logStep("|STARTING_THROUGHPUT_CALC");
    const float throughput = code == 0 ? harqThroughputKbps(acks, 4392, 100, indications) : 0.0f;
    logStep("|Throughput: " + twoDecimals(throughput) + " kbps");
    return throughput;
  };
  // CheckLimit gets no run data here, unlike in commandThroughput; a FAIL is added to the failure
  // count once, through countFailure. The played test comes after it because a throughput reached
  // without the interferer proves nothing.
  auto judge = [&](float throughput, bool played) {
    std::string verdict = CheckLimit(throughput, limit, limit, ">");
    if (!played) verdict = "FAIL";
    if (verdict == "FAIL") countFailure();
    return verdict;
  };
  auto resultLine = [&](const char* item, float throughput, const std::string& verdict) {
    showLine(std::string(item) + "," + twoDecimals(limit) + ", ," + twoDecimals(throughput) + ",kbps," + verdict);
  };
  // Captures by reference, so it stores the values at the time of the call. After a stop in case 1
  // the second throughput is still 0.
  auto record = [&] {
    call.results.push_back("LTE_ADJ_CH_SELECTIVITY," + twoDecimals(throughput1) + "," + twoDecimals(throughput2) + "," +
                           twoDecimals(limit));
  };

  // Case 1: the interferer at the reference sensitivity + 45.2 dB, the phone raised and lowered.
  const bool played1 = playInterferer(refSens + 45.2);
  // A stop request ends the rounds early, but the zero sequence below is still sent and case 1 is
  // still counted and judged.
  for (int i = 0; i < 3 && !stopRequested(); ++i) {
    sendReceiverText("FORW TE PHYSENDULTPCSEQUENCE 0 1 10 {3,3,3,3,3,3,3,3,3,3}", 5000);
    sendReceiverText("FORW TE ACTIVATE -1", 12000);
  }
  sendReceiverText("FORW TE PHYSENDULTPCSEQUENCE 0 1 4 {0, 0, 0, 0}", 5000);
  sendReceiverText("FORW TE ACTIVATE -1", 12000);
  run_.ShowStepProgress(45, progress);
  throughput1 = countThroughput(false);
  std::string verdict = judge(throughput1, played1);
  resultLine("    Throughput (REF_SENS + 14 dBm)", throughput1, verdict);
  // Only a failed case 1 combined with a stop ends here. After a pass, a stop request is caught
  // further down and reported as a dropped call.
  if (verdict == "FAIL" && stopRequested()) {
    logStep(
        "|Adj Chan Selectivity - Throughput (REF_SENS + 14 dBm) failed; StopTest True; not continuing with "
        "further tests");
    record();
    return;
  }

  // Case 2: the phone steered to about 0 dBm, the interferer at -30 dBm.
  run_.ShowStepProgress(65, progress);
  logDownlinkShortfall(reference, -56.5 + allocationOffset + m_dT790_Loss_RX);
  // Ends the test with a FAIL line that is both shown and stored, then detaches and deletes the
  // cell. It does not call record, so the throughput of case 1 is not stored on this path.
  auto dropped = [&](float power) {
    logStep("|ACLR Value: " + twoDecimals(power));
    const std::string line = "Dropped the call during " + call.word + ",,,,,FAIL";
    showLine(line);
    call.results.push_back(line);
    DetachAndDeleteCell();
  };
  if (stopRequested()) return dropped(0.0f);
  SteerRow row = selectivitySteerRow(bandwidthIndex, ulDl, specialSubframe);
  row.word = call.word;
  float power = 0.0f;
  // The measurement takes its settings from the same row that SteerUeOutputPower uses, and its
  // power and status are the starting point of the steering.
  const int code = measureUplinkPower(row.tdd ? 1 : 0, row.bandwidthIndex, row.ulDlConfig, row.specialSubframe,
                                      row.cell, row.refLevel, &power, row.tddIgnored, false);
  if (stopRequested()) return dropped(power);
  // When the steering reports that it ended the test, the method leaves without playing the second
  // interferer or calling record.
  if (SteerUeOutputPower(row, power, code, call.results).ended) return;
  const bool played2 = playInterferer(-30.0);
  run_.ShowStepProgress(90, progress);
  // Gives the interferer a moment on the air before the HARQ count begins.
  runhooks::pauseMs(50);
  throughput2 = countThroughput(true);
  verdict = judge(throughput2, played2);
  record();
  resultLine("    Throughput(-56.5 dBm)", throughput2, verdict);
  run_.ShowStepProgress(99, "");
  logStep("|**********T790_ADJ_CH_SELECTIVITY END*****************");
}

}  // namespace t790
