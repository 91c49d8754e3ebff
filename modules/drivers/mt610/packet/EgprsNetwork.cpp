// EGPRS network set-up (call system, band pair, a new location area code) and the wait for the
// phone's EGPRS attach.
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "RunHooks.h"
#include "platform/clock/clock.h"

namespace {

// Location area codes 65534 and 65535 are reserved: a cell takes 1 to 65533.
constexpr int kHighestLac = 65533;

}  // namespace

// Takes any band of a pair, so 850 and 1900 lead to the same set-up. Call system and band type are
// read before anything is changed, and each is switched only if it differs.
void MT610::svEgprsNetwork(int network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svEgprsNetwork", [&] {
    if (sv_option_edge != 1) {
      getMissingOption("EDGE_CALL_MODE");
      return;
    }
    const std::string system = sendSCPIAsk(":CONFIGURE:CSYStem?");
    const std::string type = sendSCPIAsk(":CONFIGURE:EGPRs:TYPE?");
    // The version is asked for only when the model's row has the firmware rule; without that rule
    // the result is false and the newer order applies.
    const bool olderFirmware = rows().networkSwitchByFirmware && firmwareVersionValue() < 15;
    const bool switchSystem = system.find("EGPR") == std::string::npos;
    // Older firmware switches the system before the band type, newer firmware (and a model without
    // the firmware rule) after the new LAC.
    if (olderFirmware && switchSystem) sendSCPIAsk(":CONFigure:CSYStem EGPRs;*OPC?");
    if (network == 850 || network == 1900) {
      if (type.find("GSM9001900") == std::string::npos) sendSCPICmd("CONFigure:EGPRs:TYPE GSM9001900");
      results.push_back("NETWORK,EDGE 850/1900");
      SENDRESULTEVENT("EDGE 850/1900");
    } else if (network == 900 || network == 1800) {
      if (type.find("GSM9001800") == std::string::npos) sendSCPICmd("CONFigure:EGPRs:TYPE GSM9001800");
      results.push_back("NETWORK,EDGE 900/1800");
      SENDRESULTEVENT("EDGE 900/1800");
    } else {
      logMessage("ERR: Wrong parameter for EGPRS Network selection");
      stopFlag = true;
    }
    // A new location area code makes the phone register again.
    const int currentLac = gsm::leadingInt(sendSCPIAsk(":CONFigure:EGPRs:BS:LAI:LAC?"));
    platform::winSrand(static_cast<uint32_t>(runhooks::msSinceStart() - static_cast<int64_t>(runStartTicks)));
    int lac = 0;
    // Draws again while the code equals the current one, which would not look new to the phone, or
    // is reserved. A draw of 0.99999 gives 65535 and is rejected; a draw of 0 gives 1.
    do {
      lac = roundToInt(randomUnit() * 65535 + 1);
    } while (lac == currentLac || lac > kHighestLac);
    sendSCPICmd(":CONFigure:EGPRs:BS:LAI:LAC " + doubleToString(lac));
    if (!olderFirmware && switchSystem) sendSCPIAsk(":CONFigure:CSYStem EGPRs;*OPC?");
    // The BLER-USF routines compare this text exactly to choose between EGPRS and GPRS commands.
    Sv_network_type = "EGPRS";
    // Filled only while empty, so a later network change does not replace the first entry.
    if (preloadTechnology.empty()) {
      preloadTechnology = "EGPRS";
      preloadArgument = doubleToString(network);
    }
    svCheckSystemError(results);
  });
}

// attachTimeout counts polls, not clock time: 120 allows at most 120 queries, each followed by
// pause(1000). At least one query is made, even for 0.
void MT610::egprsAttach(int attachTimeout, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "egprsAttach", [&] {
    registrationCount = 0;
    const std::string plain =
        "\n" + getSpecialUserEntry("InformationBoxes", "EGPRS Attach ",
                                   "Please * switch the phone (off and) on. * * waiting for EGPRS-Attach...");
    const std::string shield =
        "\n" + getSpecialUserEntry("InformationBoxes", "EGPRS Attach w C733 ",
                                   "Please, * switch the phone (off and) on. * * waiting for EGPRS-Attach... ** "
                                   "Please* close the RF Shield *afterwards.");
    query2SBC733Event("LOCK:STATus?", "locked", shield, plain);
    int counter = 0;
    int remaining = attachTimeout;
    bool attached = false;
    do {
      // Only the displayed progress starts over after 100; remaining alone limits the wait.
      if (counter == 101) counter = 0;
      SETCURRENTPROGRESSEVENT(counter, "EGPRS Attach");
      ++counter;
      // Tests the lowest bit instead of the whole number, so 1, 3 and 5 all count as attached.
      attached = (gsm::leadingInt(sendSCPIAsk(":STATUS:OPERATION:SIGNALLING:EGPRs:CONDition?")) & 1) != 0;
      gsm::pause(1000);
      --remaining;
    } while (!attached && remaining > 0 && !stopFlag);
    SETCURRENTPROGRESSEVENT(-1, "");
    CLEANINFOEVENT();
    // A phone that attaches on the very last poll is not a timeout, although remaining is 0 by
    // then.
    if (!attached && remaining <= 0) {
      stopFlag = true;
      svReset();
    }
    // Reached by a timeout, through the flag set above, and by a stop from elsewhere; both report
    // the same failure.
    if (stopFlag) {
      SENDRESULTEVENT("Timeout! Attach failed!,,,,,FAIL");
      const std::string code = gsmBandFailureCode("5-");
      if (!code.empty()) addFailureCode(code);
      ++Sv_Pfc;
    } else {
      logMessage("*** EGPRS attached ! ***");
      results.push_back("EGPRS_attached,EDGE connection attached," + resultPrefix);
      ++registrationCount;
    }
    svCheckSystemError(results);
  });
}
