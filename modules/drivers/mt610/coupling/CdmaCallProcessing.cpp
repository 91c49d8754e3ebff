// The steps every CDMA coupling shares: the call-processing failure, paging the phone onto a traffic
// channel of a band class, and the phone's maximum power at one coupler position.
#include "CdmaCouplingTables.h"
#include "CdmaRoutines.h"
#include "CouplingRoutines.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {

void couplingStep(MT610& m) { m.autoCouplingProgress() += m.autoCouplingStep(); }

int cdmaSignalCondition(MT610& m) {
  // An answer that is no whole number sets no bit: the wait it belongs to fails.
  return wholeNumberOf(m.sendSCPIAsk(":STAT:OPER:SIGN:CDMA:COND?")).value_or(0);
}

void setCdmaBaseLevel(MT610& m, double level, vs& results) {
  m.evCdmaSetBaseLevel(doubleToFixedString(level, 1), results);
}

void bandChannels(MT610& m, const std::string& band, bool evdo, double channels[3]) {
  const std::string canonical = band == "USPCS" ? "USPC" : band;
  channels[0] = channels[1] = channels[2] = 0.0;
  if (!evdo) {
    double* const low = m.cdmaLowChannel(canonical);
    if (low == nullptr) return;
    channels[0] = *low;
    channels[1] = *m.cdmaMidChannel(canonical);
    channels[2] = *m.cdmaHighChannel(canonical);
    return;
  }
  const struct {
    const char* band;
    double* low;
    double* mid;
    double* high;
  } kEvdo[] = {
      {"US800", &m.EvEVDOUSCellularLowChannel, &m.EvEVDOUSCellularMidChannel, &m.EvEVDOUSCellularHighChannel},
      {"USPC", &m.EvEVDOUSPCSLowChannel, &m.EvEVDOUSPCSMidchannel, &m.EvEVDOUSPCSHighChannel},
      {"KPCS", &m.EvEVDOKoreanPCSLowChannel, &m.EvEVDOKoreanPCSMidChannel, &m.EvEVDOKoreanPCSHighChannel},
      {"NMT450", &m.EvEVDO450LowChannel, &m.EvEVDO450MidChannel, &m.EvEVDO450HighChannel},
      {"AWS", &m.EvEVDOAwsLowChannel, &m.EvEVDOAwsMidChannel, &m.EvEVDOAwsHighChannel},
      {"IMT2000", &m.EvEVDOIMT2000LowChannel, &m.EvEVDOIMT2000MidChannel, &m.EvEVDOIMT2000HighChannel},
  };
  for (const auto& e : kEvdo)
    if (canonical == e.band) {
      channels[0] = *e.low;
      channels[1] = *e.mid;
      channels[2] = *e.high;
    }
}

void crefPage(MT610& m, int& pageOk, std::string band, std::string channel) {
  m.wrapped(WrapForm::CatchOnly, "crefPage", __FILE__, __LINE__, [&] {
    pageOk = 1;
    vs results;
    m.evCdmaSetTrafBand("PRIMARY", results);
    m.evCdmaSetTrafChan(doubleToFixedString(crefControlChannel(m), 0), results);
    // An origination from the base station that waits up to 120 s for the phone.
    m.evCdmaCallByBS("1", "", "120", results);
    if (!resumeAfterStep(m)) {
      pageOk = 0;
      return;
    }
    auto failed = [&](const std::string& message) {
      crefCallProcFail(m, message);
      m.couplingAbortFlag = 1;
      pageOk = 0;
    };
    if ((cdmaSignalCondition(m) & 8) == 0) failed("Mobile failed to Page");
    if (m.cdmaPhoneBands.find(band) == std::string::npos) {
      m.evCdmaRelByBS(results);
      failed("Mobile is not " + band + " capable");
      return;
    }
    m.evCdmaPerformHandoff(band, channel, "SAME", "SAME", results);
    if ((cdmaSignalCondition(m) & 8) == 0) failed("Mobile failed to Page");
  });
}

void evMeasCdmaAutoPos(MT610& m, const std::string& band, double channel, const std::string& caption, double& power) {
  m.wrapped(WrapForm::CatchOnly, "evMeasCdmaAutoPos", __FILE__, __LINE__, [&] {
    power = -9999.0;
    const std::string c = doubleToFixedString(channel, 0);
    vs results;
    m.evCdmaPerformHandoff(band, c, "SAME", "SAME", results);
    m.sendSCPICmd(":CONF:CDMA:BS:TCH:BAND " + band);
    m.sendSCPICmd(":CONFIGURE:CDMA:BS:TCH:ARFCN " + c + "," + band);
    if ((cdmaSignalCondition(m) & 8) == 0) {
      int pageOk = 0;
      crefPage(m, pageOk, band, c);
      if (pageOk == 0) {
        m.couplingAbortFlag = 1;
        return;
      }
    }
    progressEvent(m, 10, caption);
    m.evCdmaSetPowerControl("ALTERNATING", results);
    m.evCdmaSetPowerControl("RESET", results);
    progressEvent(m, 20, caption);
    m.evCdmaSetPowerControl("UP", results);
    runhooks::pauseMs(1000);
    progressEvent(m, 30, caption);
    runhooks::pauseMs(1000);
    progressEvent(m, 40, caption);
    results.clear();
    m.evCdmaMeasCurrentPower(results, "10");
    progressEvent(m, 50, caption);
    // A measurement that left no power line failed like one that flagged stopFlag.
    const auto line = measuredLine(results, {"CDMA_POWer"}, "CDMA_DROPPED");
    if (runhooks::stopRequested()) {
      // The technician stopped the run: no failure to report, the search just ends.
      m.stopFlag = true;
      m.couplingAbortFlag = 1;
      return;
    }
    if (m.stopFlag || !line || line->front() == "CDMA_DROPPED") {
      crefCallProcFail(m, "Mobile failed Power Measurement on " + band + " Mid Channel");
      m.couplingAbortFlag = 1;
      return;
    }
    power = stringToDouble(line->back(), 0);
    m.evCdmaSetPowerControl("ALTERNATING", results);
    m.evCdmaSetPowerControl("RESET", results);
    progressEvent(m, 100, caption);
  });
}

}  // namespace coupling
