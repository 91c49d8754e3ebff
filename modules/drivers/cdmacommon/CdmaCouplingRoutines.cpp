#include "CdmaCouplingRoutines.h"

#include "CdmaCouplingData.h"
#include "DriverUtils.h"
#include "RunHooks.h"

namespace coupling {

void progressEvent(DriverCore& m, int stage, const std::string& caption) {
  m.SETAUTOCOUPLINGPROGRESSEVENT(stage, caption, wholeNumber<int>(autoCouplingProgress(m)).value_or(0));
}

void progressStep(DriverCore& m, int stage, const std::string& caption) {
  autoCouplingProgress(m) += autoCouplingStep(m);
  progressEvent(m, stage, caption);
}

std::optional<std::vector<std::string>> measuredLine(const std::vector<std::string>& results,
                                                     const std::vector<std::string>& tags, const std::string& dropTag) {
  for (auto line = results.rbegin(); line != results.rend(); ++line) {
    std::vector<std::string> fields;
    tokenize(*line, ",", fields);
    if (fields.empty()) continue;
    if (fields.front() == dropTag) return fields;
    for (const std::string& tag : tags)
      if (fields.front().compare(0, tag.size(), tag) == 0) return fields;
  }
  return std::nullopt;
}

cplsearch::Reading searchReading(const std::vector<std::string>& results, const std::string& tag,
                                 const std::string& dropTag) {
  const auto line = measuredLine(results, {tag}, dropTag);
  if (!line) return cplsearch::Reading::none();
  if (line->front() == dropTag) return cplsearch::Reading::dropped();
  return cplsearch::Reading::of(stringToDouble(line->back(), 0));
}

std::string lossKeyBand(const std::string& crefBand) {
  for (const char* band : {"US800", "KPCS", "NMT450", "AWS", "IMT2000"})
    if (crefBand == band) return band;
  return crefBand == "USPC" ? "USPCS" : "";
}

std::string lossKeyLine(const std::string& key, const double losses[3]) {
  return key + doubleToString(losses[0]) + "," + doubleToString(losses[1]) + "," + doubleToString(losses[2]) + "\n";
}

bool couplingRanToEnd(const DriverCore& m) { return m.couplingAbortFlag == 0; }

bool resumeAfterStep(DriverCore& m) {
  if (runhooks::stopRequested()) {
    m.stopFlag = true;
    m.couplingAbortFlag = 1;
    return false;
  }
  m.stopFlag = false;
  return true;
}

bool chooseCarrier(DriverCore& m) {
  std::vector<std::string> carriers;
  tokenize(carrierList(m), ",", carriers);
  if (carriers.size() <= 1) {
    chosenCarrier(m) = carrierList(m);
    return false;
  }
  std::string choices = carriers.front();
  for (size_t i = 1; i < carriers.size(); ++i) choices += "~" + carriers[i];
  m.LISTBOXENTRYEVENT("Please choose the carrier ", choices, &chosenCarrier(m));
  return true;
}

void noCarrierSelected(DriverCore& m) {
  m.CONTINUEEVENT("No Carrier selected !\nThe test will be stopped...\npress 'CONTINUE'");
  m.SENDRESULTEVENT("No Carrier selected,,,,,FAIL");
  ++m.Sv_Pfc;
  m.SETPROGRESSEVENT(-1, "");
  m.CLEANINFOEVENT();
  m.svReset();
}

void readCouplingSettings(DriverCore& m) {
  m.svReadCarrierSettings(chosenCarrier(m));
  m.svReadMobileSettings(mobileSettingsName(m));
  crefControlChannel(m) = m.cdmaControlChannel;
  crefTrafficLevel(m) = m.cdmaFerTestTrafficLevel;
  crefSid(m) = m.cdmaSid;
  crefRadioConfig(m) = m.cdmaRadioConfiguration;
  crefServiceOption(m) = m.cdmaServiceOption;
}

bool checkLoopBackServiceOption(DriverCore& m) {
  const int so = crefServiceOption(m);
  if (so == 2 || so == 9 || so == 55) return true;
  crefCallProcFail(m, "Service Option = " + std::to_string(so) + "\nPlease Select a Loop Back Service Option\n");
  return false;
}

std::optional<int> bestSlot(const std::vector<double>& scores, const std::vector<bool>& accepted, bool lowerWins) {
  std::optional<int> best;
  for (size_t i = 0; i < scores.size(); ++i) {
    if (i >= accepted.size() || !accepted[i]) continue;
    const double score = scores[i];
    if (!best || (lowerWins ? score < scores[*best] : score > scores[*best])) best = static_cast<int>(i);
  }
  return best;
}

void crefConnect(DriverCore& m, const std::string& text) {
  m.wrapped(WrapForm::CatchOnly, "crefConnect", __FILE__, __LINE__,
            [&] { m.CONTINUEEVENT(text + "\npress CONTINUE\n"); });
}

void cdmaCouplingError(DriverCore& m) {
  m.wrapped(WrapForm::CatchOnly, "cdmaCouplingError", __FILE__, __LINE__,
            [&] { m.CONTINUEEVENT("An error has occured!\n\rMeasurement aborted!"); });
}

void crefCallProcFail(DriverCore& m, const std::string& message) {
  m.wrapped(WrapForm::CatchOnly, "crefCallProcFail", __FILE__, __LINE__, [&] {
    m.stopFlag = true;
    m.CONTINUEEVENT(message);
    m.couplingAbortFlag = 1;
  });
}

void lowerMobilePower(DriverCore& m, bool raiseOnly) {
  m.wrapped(WrapForm::CatchOnly, "Lower_Mobile_Power", __FILE__, __LINE__, [&] {
    std::vector<std::string> results;
    m.evCdmaMeasCurrentPower(results, "1");
    m.couplingAbortFlag = 0;
    if (!resumeAfterStep(m)) return;
    const auto line = measuredLine(results, {"CDMA_POWer"}, "CDMA_DROPPED");
    if (!line || line->front() == "CDMA_DROPPED") return;
    const std::optional<int> steps = cplsearch::steerSteps(stringToDouble(line->back(), 0), raiseOnly);
    if (!steps) return;
    m.evCdmaSetPowerControl(std::to_string(*steps), results);
    runhooks::pauseMs(100);
    m.evCdmaSetPowerControl("ALT", results);
  });
}

}  // namespace coupling
