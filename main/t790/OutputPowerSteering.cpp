// The closed loop that holds the phone at a known output power before a measurement: read the power,
// send the difference as 1 dB TPC commands (blocks of 128 and a rest), read again, per caller row.
#include <log4cxx/logger.h>

#include <cstdio>

#include "CommonTechnology.h"
#include "RunDataNames.h"
#include "RunHooks.h"
#include "Session.h"
#include "SessionSupport.h"
#include "UplinkPower.h"
#include "numberhelpers.h"
#include "platform/text/numtext.h"

namespace t790 {

Session::SteerRow Session::selectivitySteerRow(int bandwidthIndex, int ulDlConfig, int specialSubframe) const {
  SteerRow row;
  row.word = "T790_ADJ_CH_SELECTIVITY";
  row.target = 0.0;
  row.lower = -2.0;
  row.upper = 2.0;
  row.tdd = m_iLteDuplexMode != 0;
  row.bandwidthIndex = bandwidthIndex;
  row.ulDlConfig = ulDlConfig;
  row.specialSubframe = specialSubframe;
  row.cell = 0;
  row.refLevel = 14.0f;
  row.after = SteerRow::After::PowerFirst;
  return row;
}

Session::SteerResult Session::SteerUeOutputPower(const SteerRow& row, float firstReading, int firstCode,
                                                 std::vector<std::string>& results) {
  CommonTechnology* c = common();
  SteerResult out{firstReading, firstCode, false};
  float& power = out.power;
  int& code = out.code;
  auto inWindow = [&] { return power >= row.lower && power <= row.upper; };
  auto endWith = [&](const std::string& line) {
    showLine(line);
    results.push_back(line);
    DetachAndDeleteCell();
    out.ended = true;
    return out;
  };
  auto dropped = [&] {
    if (row.logValueOnDrop) logStep("|ACLR Value: " + DoubleToStringPrec(power, 2));
    return endWith("Dropped the call during " + row.word + ",,,,,FAIL");
  };
  // A refused sequence other than the tolerated -1035 ends the command.
  auto tpcAccepted = [&] {
    if (code >= 0) return true;
    if (code == -1035) {
      logStep("|RetVal == -1035, OK to continue");
      return true;
    }
    if (c != nullptr) rundatanames::stopFlag(*c) = true;
    return false;
  };
  for (int n = 0; n < row.passes && !inWindow(); ++n) {
    const double delta = row.target - power;
    // A reading that gives no whole difference (NaN, an infinity, 9.91E+37) sends no commands, as a
    // failed measurement does: the next pass measures again.
    const std::optional<TpcBlocks> blocks = tpcBlocksOf(delta);
    if (blocks && (row.commandsOnlyAfterZero ? code == 0 : code >= 0)) {
      const int direction = delta <= 0 ? -1 : 1;
      const TpcBlocks& split = *blocks;
      for (int i = 0; i < split.full; ++i) {
        if (code != 0) break;  // a refused block skips the remaining ones
        code = SendUlTpcSequence(0, 1, kTpcBlock, direction);
        if (!tpcAccepted()) return endWith("System Invalid state: Aborting.,,,,,FAIL");
      }
      if (split.rest > 0) {
        code = SendUlTpcSequence(0, 1, split.rest, direction);
        if (!tpcAccepted()) return endWith("System Invalid state: Aborting.,,,,,FAIL");
      }
    }
    if (row.waitMs > 0) runhooks::pauseMs(row.waitMs);
    if (power < -20.0) CheckUeConnection(power);
    if (stopRequested()) return dropped();
    if (!row.logBefore.empty())
      LOG4CXX_INFO(support::menueLogger(), row.logBefore + DoubleToStringPrec(row.refLevel, 2));
    float reading = 0.0f;
    code = measureUplinkPower(row.tdd ? 1 : 0, row.bandwidthIndex, row.ulDlConfig, row.specialSubframe, row.cell,
                              row.refLevel, &reading, row.tdd ? row.tddIgnored : 0, false);
    if (stopRequested()) return dropped();
    power = static_cast<float>(reading + m_dT790_Loss_TX);
    if (row.after == SteerRow::After::PowerFirst)
      logStep("|" + platform::formatC("UE Output power: %f  Loop: %i", power, n + 1));
    else if (row.after == SteerRow::After::PassFirst)
      logStep("|" + platform::formatC(" Loop: %d UE Output power is %f", n, power));
  }
  return out;
}

}  // namespace t790
