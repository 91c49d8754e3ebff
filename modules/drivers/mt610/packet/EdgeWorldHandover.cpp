// The EDGE world handover: moves a running EGPRS test from one band pair to the other (900/1800 to
// 850/1900, or back), brings the phone over (through a GSM call set up by the network for a phone
// that can follow one, else by a detach and a new attach), restarts the test mode or the BLER-USF
// test with the multislot configuration that ran, and selects the coupling of the new band.
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "PacketRoutines.h"

namespace {

using vs = std::vector<std::string>;

const char* const kEgprsCondition = ":STATUS:OPERATION:SIGNALLING:EGPRs:CONDition?";

// Switches the EGPRS band type to the other pair and takes its channels; currentBand becomes the
// pair's upper band, whose coupling the handover selects at its end (the channel set-ups that follow
// record the band of the channel they use in currentBand).
std::string changeBandPair(MT610& m, vs& results) {
  if (m.sendSCPIAsk("CONFigure:EGPRs:TYPE?").find("9001800") != std::string::npos) {
    m.sendSCPICmd("CONFigure:EGPRs:TYPE GSM9001900");
    results.push_back("NETWORK,EDGE 850/1900");
    m.SENDRESULTEVENT("EDGE 850/1900");
    m.setChannelAllocation("GSM8501900");
    m.bandNumber = 1900;
  } else {
    m.sendSCPICmd("CONFigure:EGPRs:TYPE GSM9001800");
    results.push_back("NETWORK,EDGE 900/1800");
    m.SENDRESULTEVENT("EDGE 900/1800");
    m.setChannelAllocation("E-GSM9001800");
    m.bandNumber = 1800;
  }
  return doubleToString(m.bandNumber);
}

// Restarts what ran before the handover: a BLER-USF test for "BLER" (block count from the sixth
// argument, 100 without one), else the EGPRS test mode; both with the multislot configuration read
// before the handover.
void restart(MT610& m, const vs& args, const std::string& multislot, vs& results) {
  if (args[4] == "BLER") {
    const int blockCount = args.size() > 5 ? gsm::leadingInt(args[5]) : 100;
    m.svStartBlerUsf(blockCount, gsm::leadingInt(multislot), results);
  } else {
    m.svStartEgprsTest(multislot, results);
  }
}

// The network calls the phone on the new band pair; true once it rings (288). At most 100
// condition polls; a call that does not come up fails the run.
bool callByNetwork(MT610& m, vs& results) {
  m.sendSCPICmd(":CALL:GSM:BSOriginate");
  for (int polls = 0;;) {
    m.SETCURRENTPROGRESSEVENT(polls, "Establish call by BS");
    if (++polls > 100) {
      m.stopFlag = true;
      m.SENDRESULTEVENT("Call by BS failed!,,,,,FAIL");
      ++m.Sv_Pfc;
      m.addFailureCode("2-0,");
      m.callActive = 0;
      m.SETCURRENTPROGRESSEVENT(-1, "");
      results.push_back(m.measurementDataLine("BS_CALL,", "FAIL"));
      return false;
    }
    gsm::pause(500);
    const int condition = m.gsmCondition();
    if (condition == 1) m.sendSCPICmd(":CALL:GSM:BSOriginate");
    if (condition == 288 || m.stopFlag) return !m.stopFlag;
  }
}

// After the release the phone updates its location on the new band pair: the EGPRS condition
// passes 3, then reads 1. One counter for both phases; past 100 the update has failed, which
// fails the run (its line, failCount and the band's code).
void waitForLocationUpdate(MT610& m) {
  m.sendSCPICmd(":CALL:GSM:BSRelease");
  int counter = 0;
  double condition = 0.0;
  do {
    m.SETCURRENTPROGRESSEVENT(counter, "Location update");
    ++counter;
    if (!m.stopFlag) {
      condition = stringToDouble(m.sendSCPIAsk(kEgprsCondition), 0);
      gsm::pause(500);
    }
  } while (!m.stopFlag && condition != 3 && counter < 101);
  for (;;) {
    ++counter;
    if (m.stopFlag) break;
    condition = stringToDouble(m.sendSCPIAsk(kEgprsCondition), 0);
    gsm::pause(500);
    if (condition == 1 || counter >= 101) break;
  }
  m.SETCURRENTPROGRESSEVENT(-1, "");
  if (counter <= 100) return;
  m.stopFlag = true;
  m.logMessage("ERR: Location update after worldhandover failed");
  m.SENDRESULTEVENT("Location update failed!,,,,,FAIL");
  ++m.Sv_Pfc;
  const std::string code = m.gsmBandFailureCode("5-");
  if (!code.empty()) m.addFailureCode(code);
}

// A phone that follows a GSM call: stop the test mode, change the pair, call it on the new pair's
// first band, release, wait for its location update, restart, then apply the step's channel set-up.
void handOverInCall(MT610& m, EDGETechnology& edge, const vs& args, std::string& couplingBand, vs& results) {
  if (m.tchChannel() >= 512 && m.tchChannel() <= 855) {
    m.logMessage("ERR: Wrong band for worldhandover");
    m.PRINTINFOEVENT("Wrong band for worldhandover preparation");
    m.stopFlag = true;
    return;
  }
  const std::string multislot = m.sendSCPIAsk(":CONFigure:EGPRS:MSTAtion:MSLot?");
  m.svStopEgprsTest(results);
  if (m.stopFlag) return;
  couplingBand = changeBandPair(m, results);
  m.svCheckSystemError(results);
  if (m.stopFlag) return;
  m.svSetBcch(m.allocatedChannels[0][3]);
  m.svConfigMslTchMSlevel(m.allocatedChannels[0][0], "5", "5", results);
  m.svCheckSystemError(results);
  if (m.stopFlag) return;
  callByNetwork(m, results);
  m.SETCURRENTPROGRESSEVENT(-1, "");
  m.svCheckSystemError(results);
  if (m.stopFlag) return;
  waitForLocationUpdate(m);
  if (m.stopFlag) return;
  restart(m, args, multislot, results);
  if (m.stopFlag) return;
  edge.EDGE_ConfigEgprsCh(args, results);
}

// Any other phone: stop the test mode, detach, change the pair, apply the step's channel set-up,
// attach again and restart.
void handOverByAttach(MT610& m, EDGETechnology& edge, const vs& args, std::string& couplingBand, vs& results) {
  const std::string multislot = m.sendSCPIAsk(":CONFigure:EGPRS:MSTAtion:MSLot?");
  if (m.stopFlag) return;
  m.svStopEgprsTest(results);
  if (m.stopFlag) return;
  m.egprsDetach(results);
  if (m.stopFlag) return;
  couplingBand = changeBandPair(m, results);
  m.svCheckSystemError(results);
  if (!m.stopFlag) m.svSetBcch(m.allocatedChannels[0][3]);
  if (!m.stopFlag) edge.EDGE_ConfigEgprsCh(args, results);
  m.svCheckSystemError(results);
  if (m.stopFlag) return;
  m.egprsAttach(120, results);
  if (m.stopFlag) return;
  restart(m, args, multislot, results);
}

}  // namespace

// Arguments: BS level, MS level of slots 1 and 3, of slots 2 and 4, channel (word or number),
// restart mode ("BLER" or another text) and an optional BLER block count. All five are there
// before the first command goes out.
void TechRoutine<TechOp::EDGE_Worldhandover>::run(MT610& m, const char* operation, vs& args, vs& results) {
  if (m.sv_option_edge != 1) {
    m.getMissingOption("EDGE_CALL_MODE");
    return;
  }
  if (args.size() < 5)
    throw m.getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, std::string(operation) + " needs 5 arguments");
  m.logMessage("Performing worldhandover...");
  EDGETechnology& edge = m;
  std::string couplingBand;
  if (m.phoneWhoGsm != 0)
    handOverInCall(m, edge, args, couplingBand, results);
  else
    handOverByAttach(m, edge, args, couplingBand, results);
  if (!m.stopFlag) m.couplingAuto(couplingBand, results);
}
