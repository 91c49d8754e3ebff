// The LTE cell preparation (band, frequencies and duplexing of cell 1, the uplink grant, the
// downlink level, the tested-band marks), the channel change by handover and the battery test.
#include <log4cxx/logger.h>

#include <cmath>
#include <cstring>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "T790Names.h"
#include "numberhelpers.h"
#include "platform/text/numtext.h"
#include "platform/text/wholenumber.h"

namespace t790 {
namespace {

// Per LTE band: the lowest downlink frequency (MHz) and the channel-number offset of the band's
// downlink channel numbering.
struct DownlinkNumbering {
  int band;
  double lowMHz;
  int offset;
};
constexpr DownlinkNumbering kDownlinkNumbering[] = {
    {1, 2110, 0},    {2, 1930, 600},    {3, 1805, 1200},    {4, 2110, 1950},    {5, 869, 2400},   {7, 2620, 2750},
    {8, 925, 3450},  {9, 1844.9, 3800}, {11, 1475.9, 4750}, {12, 729, 5010},    {13, 746, 5180},  {17, 734, 5730},
    {18, 860, 5850}, {19, 875, 6000},   {20, 791, 6150},    {21, 1495.9, 6450}, {25, 1930, 8040}, {26, 859, 8690},
    {28, 758, 9210}, {38, 2570, 37750}, {40, 2300, 38650},  {41, 2496, 39650}};

// Downlink minus uplink frequency (MHz) per band, for a channel given by its uplink only.
struct DuplexSpacing {
  int band;
  double spacingMHz;
};
constexpr DuplexSpacing kDuplexSpacing[] = {
    {1, 190}, {2, 80},  {3, 95},  {4, 400},  {5, 45},  {7, 120}, {8, 45},  {9, 95},  {11, 48}, {12, 30}, {13, -31},
    {17, 30}, {18, 45}, {19, 45}, {20, -41}, {21, 48}, {25, 80}, {26, 45}, {28, 55}, {38, 0},  {40, 0},  {41, 0}};

// The bit of each band in the run's tested LTE bands; other bands have none.
constexpr std::pair<int, int> kTestedBandBits[] = {
    {1, 0},   {2, 1},   {3, 2},   {4, 3},   {5, 4},   {7, 5},   {8, 6},   {9, 7},   {11, 8},  {12, 9},  {13, 10},
    {17, 11}, {18, 12}, {19, 13}, {20, 14}, {21, 15}, {25, 16}, {26, 17}, {28, 18}, {38, 19}, {40, 20}, {41, 21}};
constexpr int kLteTechnologyBit = 0x200;
constexpr int kFrequencyOutsideBand = -1108;
constexpr const char kIncorrectFrequency[] = "Incorrect Freq Set.!\nHandover and Measurement aborted!";

void logChannelInfo(const std::string& text) { LOG4CXX_INFO(support::menueLogger(), text); }

size_t channelTableIndex(int band) { return band >= 0 && band < 50 ? static_cast<size_t>(band) : 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Cell preparation

int Session::SetLTEBandSelectedByUser(int band) {
  // Each setting logs its item; the first that fails ends the preparation with its code.
  auto set = [&](const char* name, const std::string& value, const char* item) {
    const int code = rrcfront_SetParameterValue(name, static_cast<int32_t>(std::strlen(name)), value.c_str(),
                                                static_cast<int32_t>(value.size()));
    logChannelInfo(std::string("rrcfront_SetParameterValue for ") + item + (code == 0 ? " passed" : " failed"));
    return code;
  };
  const size_t b = channelTableIndex(band);
  const RunState& s = run_.state;
  const bool tdd = band > 31;
  int code = set("TX1 Reference Level", "-30", "TX1 Reference Level");
  if (code == 0) code = set("px_BandID", DoubleToStringPrec(band, 1), "px_BandId");
  if (code == 0) {
    m_iLteDuplexMode = tdd ? 1 : 0;
    code = set("px_duplexingscheme_cell1", tdd ? "1" : "0", "px_duplexingscheme_cell1");
  }
  if (code == 0) code = set("TX1 Frequency", DoubleToString(s.lteDlChannel[1][b] * 1000000.0), "TX1 Frequency");
  if (code == 0) code = set("RX1 Frequency", DoubleToString(s.lteUlChannel[1][b] * 1000000.0), "RX1 Frequency");
  if (code == 0) code = set("ulBandwidth_cell1", "3", "Cell1 Uplink Bandwidth");
  if (code == 0) code = set("dlBandwidth_cell1", "3", "Cell1 Downlink Bandwidth");
  if (code == 0 && band > 32) {
    code = SetT790Parameter("px_uldlConfig", "1");
    logChannelInfo(std::string("rrcfront_SetParameterValue for px_uldlConfig") + (code == 0 ? " passed" : " failed"));
    if (code == 0) {
      code = SetT790Parameter("px_spSfPattern", "4");
      logChannelInfo(std::string("rrcfront_SetParameterValue for px_spSfPattern") +
                     (code == 0 ? " passed" : " failed"));
    }
  }
  return code;
}

int Session::SetupCellUlScheduler() {
  int bandwidthIndex = 3;
  GetUlBandwidth(&bandwidthIndex);
  readParameter("RX1 Frequency", nullptr, true, true);
  int cellId = 0;
  GetCellId(&cellId);
  ConfigureUlScheduler(cellId, 0, 50, 9, 3);
  return 0;
}

int Session::SetLteBsLevel(double level) {
  // A level no int holds (NaN, an infinity, 9.91E+37) is not sent: the setting fails with -1.
  const std::optional<int> whole = platform::wholeNumber<int>(level);
  const int code = whole ? rrcfront_TxPower_Set(0, level, 1) : -1;
  if (code == 0)
    logStep("|Setting parameter dLTEBsLevel passed =" + std::to_string(*whole));
  else
    logStep("|Setting parameter dLTEBsLevel failed = " + std::to_string(code));
  return code;
}

void Session::MarkLteBandTested() {
  CommonTechnology* c = common();
  if (c == nullptr || rundatanames::runningNetwork(*c) != "LTE") return;
  rundatanames::usedCouplingBands(*c) |= kLteTechnologyBit;
  for (const auto& [band, bit] : kTestedBandBits)
    if (band == g_iT790Band) names::lteBandsTestedMask(*c) |= 1 << bit;
}

// ---------------------------------------------------------------------------------------------
// Channel change by handover

void Session::LoadLteBandChannels() {
  const size_t b = channelTableIndex(g_iT790Band);
  const RunState& s = run_.state;
  m_dLteChannelUlLow = s.lteUlChannel[0][b];
  m_dLteChannelDlLow = s.lteDlChannel[0][b];
  m_dLteChannelUlMid = s.lteUlChannel[1][b];
  m_dLteChannelDlMid = s.lteDlChannel[1][b];
  m_dLteChannelUlHigh = s.lteUlChannel[2][b];
  m_dLteChannelDlHigh = s.lteDlChannel[2][b];
}

int Session::LteDownlinkEarfcn(int band, double downlinkMHz) {
  for (const DownlinkNumbering& n : kDownlinkNumbering)
    if (n.band == band) {
      // Tenths of MHz; the small margin keeps 1862.4 MHz from truncating one channel low.
      const double channel = 10.0 * downlinkMHz - 10.0 * n.lowMHz + n.offset;
      const std::optional<int> earfcn = platform::wholeNumber<int>(channel + (channel >= 0 ? 1e-6 : -1e-6));
      return earfcn && *earfcn >= 0 ? *earfcn : kNoEarfcn;
    }
  return 0;
}

void Session::ConfigLTEChannel(std::vector<std::string> args, std::vector<std::string>&) {
  if (args.size() < 3) {
    logStep("|T790_CONFIG_CH needs the level, a number and the channel");
    failStep("T790_CONFIG_CH: missing parameter,,,,,FAIL");
    return;
  }
  const double level = platform::atofC(args[0].c_str());
  LoadLteBandChannels();
  g_sLteChannelPosition = args[2];
  int band = g_iT790Band;
  MarkLteBandTested();

  double uplink = 0.0, downlink = 0.0;
  const std::string& channel = args[2];
  if (channel == "LOW") {
    uplink = m_dLteChannelUlLow;
    downlink = m_dLteChannelDlLow;
  } else if (channel == "MID") {
    uplink = m_dLteChannelUlMid;
    downlink = m_dLteChannelDlMid;
  } else if (channel == "HIGH") {
    uplink = m_dLteChannelUlHigh;
    downlink = m_dLteChannelDlHigh;
  } else {
    uplink = platform::atofC(channel.c_str());
    if (args.size() > 3) {
      // Both frequencies given: the channel stays in the session's band.
      downlink = platform::atofC(args[3].c_str());
    } else {
      band = run_.couplingMeasurement().lteCplBand;
      for (const DuplexSpacing& d : kDuplexSpacing)
        if (d.band == band) downlink = uplink + d.spacingMHz;
    }
  }

  if (downlink != m_dLastLteDlFrequency) {
    ComposeLteLosses(g_iT790Band, g_sLteChannelPosition);
    logChannelInfo("Inside ConfigLTEChannel Coupling_Auot == True");
    logChannelInfo("Calculating Losses for BandId =: " + std::to_string(g_iT790Band) + "FreqChn " +
                   g_sLteChannelPosition);
    Config_Channel(band, level, uplink, downlink);
  } else if (!couplingMeasurementRunning()) {
    showLine("UL/DL Channel: " + RunController::FormatNoDecimals(uplink) + "/" +
             RunController::FormatNoDecimals(downlink));
    showLine("HANDOVER ,,,,,PASS");
  }
}

void Session::Config_Channel(int band, double level, double uplinkMHz, double downlinkMHz) {
  try {
    SetLteBsLevel(level);
    // Only a passed handover makes the frequency the current one: a failed or skipped one must not
    // let the next step to the same channel report a handover that never happened.
    if (ChangeLteChannelByHandover(band, uplinkMHz, downlinkMHz)) m_dLastLteDlFrequency = downlinkMHz;
    MarkLteBandTested();
    runhooks::pumpMessages();
    CommonTechnology* c = common();
    if (c != nullptr && rundatanames::stopFlag(*c)) DetachAndDeleteCell();
  } catch (...) {
  }
}

bool Session::ChangeLteChannelByHandover(int band, double uplinkMHz, double downlinkMHz) {
  CommonTechnology* c = common();
  const bool coupling = couplingMeasurementRunning();
  logStep("  LTE_Channel =" + DoubleToString(uplinkMHz) + "/" + DoubleToString(downlinkMHz));
  run_.ShowStepProgress(2, "Channel Config");
  showLine("UL/DL Channel: " + RunController::FormatNoDecimals(uplinkMHz) + "/" +
           RunController::FormatNoDecimals(downlinkMHz));
  const int earfcn = LteDownlinkEarfcn(band, downlinkMHz);
  logStep("nDwnlnkEARFCN : " + std::to_string(earfcn));
  if (!m_bLteCellCreated) {
    m_iLteKeepRegistered = 0;
    logStep("There is no active cell currently please create and register primary first");
    return false;
  }
  ConfigureUlScheduler(0, 0, 12, 5, 0);
  runhooks::pauseMs(200);
  if (c != nullptr && rundatanames::stopFlag(*c)) return false;

  // A downlink without a channel number (below the band's first channel, or no number at all) is
  // outside the band: the handover fails as the T790 refuses such a channel, without asking it.
  int code = kFrequencyOutsideBand;
  if (earfcn == kNoEarfcn) {
    logStep("|No downlink channel number for " + DoubleToString(downlinkMHz) + " MHz");
  } else {
    code = cellfront_ChannelChange(band, earfcn);
    logStep("ChannelChange() retuned retval = " + std::to_string(code));
  }
  ConfigureUlScheduler(0, 0, 12, 5, 3);
  if (code != 0) {
    std::string name;
    RapiErrorName(code, name, false);
    if (c != nullptr) {
      rundatanames::stopFlag(*c) = true;
      ++rundatanames::failCount(*c);
    }
    m_bLteHandoverPassed = false;
    m_bLteUeRegistered = false;
    if (!coupling) {
      if (code == kFrequencyOutsideBand) showLine("FREQ Clipping Band Limit ,,,,,FAIL");
      showLine("HANDOVER ,,,,,FAIL");
    } else if (code == kFrequencyOutsideBand) {
      run_.op.messageBox(kIncorrectFrequency, RunOperator::Icon::Warning);
    }
    logStep("Handover Failed");
    logStep("|ChannelChange() error: " + name);
    return false;
  }
  logStep("|Frequency switch Passed: ");
  if (c != nullptr) rundatanames::stopFlag(*c) = false;
  g_dLteUlFrequencyHz = uplinkMHz * 1000000.0;
  if (!coupling) showLine("HANDOVER ,,,,,PASS");
  m_bLteHandoverPassed = true;
  logStep("Handover Passed");
  return true;
}

// ---------------------------------------------------------------------------------------------
// Battery test and protocol logging

void Session::LteBatteryTest(std::vector<std::string>& results) {
  try {
    if (run_.currentTransport == nullptr) return;
    CommonTechnology* c = common();
    if (!m_bLteUeRegistered) {
      showLine("DUT not on call for LTE Battery Test,,,,,FAIL");
      results.push_back("T790_BATTERY_TEST,,HH:MM:SS,FAIL");
      return;
    }
    showLine("Beginning LTE Battery Test");
    showLine("Waiting for device to drop the call");
    const double start = run_.GetElapsedSeconds();
    int progress = 0;
    // Set when the connection check, not the operator, ended the wait.
    bool dropped = false;
    for (;;) {
      runhooks::pumpMessages();
      if (progress >= 101) progress = 0;
      for (int i = 0; i < 5; ++i) {
        run_.ShowStepProgress(progress, "LTE Battery Test");
        progress += 4;
        runhooks::pauseMs(2000);
      }
      CheckUeConnection(0.0);
      if (!m_bLteUeRegistered) dropped = true;
      if (c == nullptr || rundatanames::stopFlag(*c)) break;
    }
    const std::string duration = FormatDuration(run_.GetElapsedSeconds() - start);

    // Result lines are shown only while a run is active.
    const int runningBefore = run_.state.scriptRunning;
    if (runningBefore == 0) run_.state.scriptRunning = 1;
    // A call the phone dropped on an intact link passes; a lost link or a user break does not.
    const std::string verdict = dropped && m_bLteCellCreated ? "PASS" : "FAIL";
    showLine("Battery Time,,," + duration + ",hh:mm:ss," + verdict);
    run_.state.scriptRunning = runningBefore;
    results.push_back("T790_BATTERY_TEST," + duration + ",HH:MM:SS," + verdict);

    DetachAndDeleteCell();
    // The call drop that ended the test is its expected end, not a failure.
    if (dropped && c != nullptr) --rundatanames::failCount(*c);
    run_.ShowStepProgress(-1, "");
  } catch (TransportException*) {
    throw;
  } catch (ProductModuleException*) {
    throw;
  } catch (...) {
    support::rethrowAsProductModuleError();
  }
}

int Session::SetT790ProtocolLogging(int state) {
  if (!m_bT790ConnectionDefined) {
    logStep("|T790_PROTOCOL_LOGGING Command failed (T790 not initialized)", true);
    return -1;
  }
  int32_t current = 0;
  int code = bsefront_LoggingState_Get(&current);
  if (code < 0 || current == state) return code;
  code = bsefront_LoggingState_Set(state);
  if (code >= 0) {
    const std::string text = std::string("T790 Protocol Logging ") + (state != 0 ? "On " : "Off ");
    logStep(text);
    showLine(text);
  }
  return code;
}

}  // namespace t790
