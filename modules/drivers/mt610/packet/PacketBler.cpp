// The block error rate of the test set's BLER-USF mode for GPRS and EGPRS: start (configure the
// multislot set-up and block count, wait until the mode runs), one measurement judged against the
// "Block Error Rate USF" limits, and stop. The network set up last chooses the command form. The
// signalling condition reads 1 with the mode off and 5 once it runs (bit value 4 set).
#include "DriverUtils.h"
#include "GsmMeasurements.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "PacketNetworkRoutines.h"
#include "RunHooks.h"

namespace {

using vs = std::vector<std::string>;

// Polls of the start and stop waits.
constexpr int kBlerPolls = 101;

// "EGPRS" when the network set up last is exactly EGPRS, else "GPRS".
std::string technologyWord(const MT610& m) { return m.Sv_network_type == "EGPRS" ? "EGPRS" : "GPRS"; }

// The band's tag of a failure: "4-" for a GPRS network, "5-" for an EGPRS one, none for another.
void addBlerTag(MT610& m) {
  const std::string& system = m.Sv_network_type;
  const std::string code = system == "GPRS"    ? m.gsmBandFailureCode("4-")
                           : system == "EGPRS" ? m.gsmBandFailureCode("5-")
                                               : std::string();
  if (!code.empty()) m.addFailureCode(code);
}

std::string twoDecimals(double value) { return doubleToFixedString(value, 2); }

}  // namespace

void MT610::svStartBlerUsf(int blockCount, int multislotConfig, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svStartBlerUsf", [&] {
    // Identify the phone again: its record says whether it starts the mode with IUT.
    keepLastShown = true;
    tacStartFile = (couplingFactorSource == 1 || couplingFactorSource == 3) && couplerType != "(USER)" ? "TAC6N.DAT"
                                                                                                       : "TAC6USER.DAT";
    identifyMobileNeu(Imei);
    if (blockCount == 0) blockCount = 1;
    const std::string word = technologyWord(*this);
    sendSCPICmd(":CONFigure:" + word + ":MSTAtion:MSLot " + doubleToString(multislotConfig));
    sendSCPIAsk(":CONFigure:" + word + ":MSTAtion:PSLots?");
    sendSCPICmd(":CONFigure:" + word + ":BLER:COUNT " + doubleToString(blockCount));
    const std::string start = ":CALL:" + word + (phoneIut != 0 ? ":MODE USF,IUT" : ":MODE USF");
    // The start command goes out whenever the mode is off; condition 5 says it runs.
    double condition = 0.0;
    for (int poll = 0; poll < kBlerPolls; ++poll) {
      SETCURRENTPROGRESSEVENT(poll, "Starting BLER-USF");
      condition = stringToDouble(sendSCPIAsk("STATus:OPERation:SIGNalling:" + word + ":CONDition?"), 0);
      if (condition == 1.0) sendSCPICmd(start);
      gsm::pause(500);
      if (condition == 5.0 || stopFlag) break;
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    if ((gsm::truncated(condition) & 4) != 0 && !stopFlag) {
      logMessage("*** BLER-USF running ! ***");
    } else {
      SENDRESULTEVENT("BLER-USF failed!,,,,,FAIL");
      ++Sv_Pfc;
      logMessage("*** Starting BLER-USF failed ! ***");
      stopFlag = true;
      addBlerTag(*this);
    }
    gsm::pause(800);
    svCheckSystemError(results);
  });
}

void MT610::svMesureBlerUsf(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMesureBlerUsf", [&] {
    const std::string word = technologyWord(*this);
    sendSCPICmd(":MEASURE:" + word + ":MULTislot:RFRX:BLER");
    // A first rate above the upper limit is fetched once more.
    double rate = -9999.99;
    bool haveRate = false;
    for (int fetch = 0; fetch < 2; ++fetch) {
      if (runhooks::stepStopped()) break;
      vs fields;
      tokenize(sendSCPIAsk(":FETCH:" + word + ":MULTislot:RFRX:BLER?"), ",", fields);
      if (fields.size() >= 2) {
        rate = stringToDouble(fields[1], 0);
        haveRate = true;
      }
      if (fetch > 0 || !(rate > Li_bler_usf_H)) break;
    }
    results.push_back(measurementDataLine("BLER_USF,", twoDecimals(rate)));
    const std::string item = "Block Error Rate USF,";
    const std::string limits = twoDecimals(Li_bler_usf_L) + "," + twoDecimals(Li_bler_usf_H);
    std::string verdict = "FAIL";
    if (haveRate) {
      verdict = svPfCheck(rate, Li_bler_usf_L, Li_bler_usf_H, "<>");
      SENDRESULTEVENT(item + limits + "," + twoDecimals(rate) + ",%," + verdict);
    } else {
      // No rate in the answer: the item fails with an empty value.
      gsmmeasure::logError(*this, "BLER-USF answer holds no rate");
      gsmmeasure::reportFailedItem(*this, item, limits, "", "%");
    }
    svCheckSystemError(results);
    if (verdict == "FAIL") addBlerTag(*this);
  });
}

void MT610::svStopBlerUsf(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svStopBlerUsf", [&] {
    logMessage("Stop BLER USF()");
    const std::string word = technologyWord(*this);
    sendSCPICmd(":CALL:" + word + ":MODE STOP");
    bool stopped = false;
    int poll = 0;
    do {
      SETCURRENTPROGRESSEVENT(poll++, "Stopping BLER-USF");
      stopped = stringToDouble(sendSCPIAsk(":STATus:OPERation:SIGNalling:" + word + ":CONDition?"), 0) == 1.0;
      gsm::pause(500);
    } while (!stopped && !stopFlag && poll < kBlerPolls);
    // A mode still running (or a wait the operator ended) fails the step instead of passing it by.
    if (!stopped) {
      SENDRESULTEVENT("Stopping BLER-USF failed!,,,,,FAIL");
      ++Sv_Pfc;
      stopFlag = true;
      addBlerTag(*this);
    }
    SETCURRENTPROGRESSEVENT(-1, "");
    svCheckSystemError(results);
  });
}

// ---- Operations ----

void TechRoutine<TechOp::GPRS_StartBlerUsf>::run(MT610& m, const char* operation, vs& args, vs& results) {
  if (args.size() < 2)
    throw m.getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, std::string(operation) + " needs 2 arguments");
  m.svStartBlerUsf(gsm::leadingInt(args[0]), gsm::leadingInt(args[1]), results);
}

void TechRoutine<TechOp::EDGE_StartBlerUsf>::run(MT610& m, const char*, vs& args, vs& results) {
  const int blockCount = args.size() >= 1 ? gsm::leadingInt(args[0]) : 100;
  const int multislotConfig = args.size() >= 2 ? gsm::leadingInt(args[1]) : 1;
  m.svStartBlerUsf(blockCount, multislotConfig, results);
}

void TechRoutine<TechOp::GPRS_BlerUsf>::run(MT610& m, const char*, vs& results) { m.svMesureBlerUsf(results); }
void TechRoutine<TechOp::EDGE_BlerUsf>::run(MT610& m, const char*, vs& results) { m.svMesureBlerUsf(results); }
void TechRoutine<TechOp::GPRS_StopBlerUsf>::run(MT610& m, const char*, vs& results) { m.svStopBlerUsf(results); }
void TechRoutine<TechOp::EDGE_StopBlerUsf>::run(MT610& m, const char*, vs& results) { m.svStopBlerUsf(results); }
