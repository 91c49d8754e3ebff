#pragma once
// The CDMA reference-coupling steps every model with CDMA shares, on the model's DriverCore: the
// measured line of a step's results, the loss key lines, the coupling's stop check, the prompts, the call-processing
// failure and the steering of the phone's power through the model's current-power measurement and
// power-control setting.
#include <optional>
#include <string>
#include <vector>

#include "CdmaSensitivitySearch.h"
#include "DriverCore.h"

namespace coupling {

// The measured line of a result vector: the last line whose first field begins with one of the
// measurement's tags or is its drop tag. Lines added after it (system-error lines) are skipped.
// Returns its non-empty fields, or nullopt when there is none.
std::optional<std::vector<std::string>> measuredLine(const std::vector<std::string>& results,
                                                     const std::vector<std::string>& tags, const std::string& dropTag);

// The sensitivity search's reading of one measurement: the measured line's last field as the value,
// a drop when the line is the drop tag, no line when there is none.
cplsearch::Reading searchReading(const std::vector<std::string>& results, const std::string& tag,
                                 const std::string& dropTag);

// The key-line name of a reference-coupling band ("USPC" is keyed "USPCS"); "" for another band.
std::string lossKeyBand(const std::string& crefBand);
// One key line: key, the three losses by doubleToString joined with ",", and "\n".
std::string lossKeyLine(const std::string& key, const double losses[3]);

// Clears stopFlag for the coupling's next step. When the technician has stopped the run it gives
// up instead: stopFlag stays set, couplingAbortFlag becomes 1 and the result is false.
bool resumeAfterStep(DriverCore& m);

// Whether the last reference coupling or auto position ran to its end (couplingAbortFlag 0): the
// answer of the coupler operations, and all a finder that does not search gives.
bool couplingRanToEnd(const DriverCore& m);

// Asks the technician to change the connection ("<text>\npress CONTINUE\n").
void crefConnect(DriverCore& m, const std::string& text);
// The carrier of the run from carrierList (names separated by ","): more than one is offered to the
// technician in a list box ("~"-joined), whose choice goes into chosenCarrier; otherwise the list
// itself is the carrier. True when the list box was shown.
bool chooseCarrier(DriverCore& m);
// No carrier was chosen: the technician is told the test stops, the failed row, the fail counter
// raised, the progress and information cleared and the test set reset.
void noCarrierSelected(DriverCore& m);
// Reads the chosen carrier's settings and the phone's settings (mobileSettingsName), then takes the
// reference coupling's working copies of the control channel, FER traffic level, SID, radio
// configuration and service option from them.
void readCouplingSettings(DriverCore& m);
// Whether the working set's service option makes a loop-back call (2, 9 or 55); otherwise the
// technician is told to select one and the coupling fails (crefCallProcFail, couplingAbortFlag 1).
bool checkLoopBackServiceOption(DriverCore& m);
// The best of a row of slot scores among the accepted ones: the lowest loss (lowerWins) or the
// highest sum, the earlier slot on a tie; nullopt when no slot was accepted.
std::optional<int> bestSlot(const std::vector<double>& scores, const std::vector<bool>& accepted, bool lowerWins);

// Tells the technician that the measurement was aborted.
void cdmaCouplingError(DriverCore& m);
// Tells the technician and abandons the running coupling (stopFlag, couplingAbortFlag 1).
void crefCallProcFail(DriverCore& m, const std::string& message);
// Measures the phone's power once and steers it back towards -25 dBm (raiseOnly: only up), then
// leaves power control alternating; nothing is steered after a drop or a stop.
void lowerMobilePower(DriverCore& m, bool raiseOnly);

}  // namespace coupling
