#pragma once
// The CDMA routines that every model with CDMA builds the same way on the driver core: the set-up
// record's entries, the results-buffer line, the rejection of a script parameter, the control
// channel's set-up over the model's own network and control-channel routines, the VZW-limits
// switch, the band failure codes, the header line, the identity checks and the three-button voice
// check. Free functions over the model's DriverCore (CdmaResultsBuffer.cpp, CdmaCommon.cpp,
// CdmaStepChecks.cpp); the identity forms are in CdmaIdentity.h.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "DriverCore.h"

namespace cdma {

// Entries of the set-up record (resultsBuffer) that the CDMA and AMPS routines write.
enum RecordEntry {
  kRegistrationStatus = 0,  // "Yes"/"No" of the last registration, judged by the coupler routines
  kTrafficBand = 3,
  kControlBand = 4,
  kTrafficChannel = 5,
  kControlChannel = 6,
  kTrafficRadioConfig = 7,
  kTrafficServiceOption = 8,
  kTrafficLevel = 9,
  kTrafficDataRate = 10,
  kBaseLevel = 11,
  kAmpsMac = 12,
  kAmpsSat = 13,
  kAmpsSatFrequency = 14,
  kErrorParamName = 15,
  kErrorParamValue = 16,
};

// An entry of the set-up record.
inline std::string& record(DriverCore& m, int entry) { return m.resultsBuffer[static_cast<size_t>(entry)]; }
// The run's results-buffer switch: the lines are added while it is 1 (set when a T610-family module
// is created), or always when the model's profile keeps the buffer on.
inline int& resultsBufferSwitch(DriverCore& m) { return m.cdmaCoreWords[0]; }
// The run's trace switch: the routines send their step texts as result lines while it is 1.
inline int& debugTrace(DriverCore& m) { return m.cdmaCoreWords[1]; }

// True when word is one of words (compared exactly).
bool oneOf(const std::string& word, std::initializer_list<const char*> words);

// The results-buffer line: the step's tag (name, with "CDMA_" before it unless it starts with
// "CDMA"), the set-up record's entries 2 to 42, then the mark b and the values in the order d, e, c.
// A model's DriverCore::evCdmaResultsBufferAdd adds its lines through this.
void evCdmaResultsBufferAdd(DriverCore& m, std::string name, std::string b, std::string c, std::string d, std::string e,
                            std::vector<std::string>& results);

// Rejects a script parameter: record entries 15/16 (name, text), stopFlag, a "BAD_PARAM" buffer
// line (through the model's evCdmaResultsBufferAdd), the routine's ILLEGAL line (item ",,," text
// tail), the log text and Sv_Pfc + 1.
void rejectCdmaParameter(DriverCore& m, const std::string& name, const std::string& text, const std::string& item,
                         const std::string& tail, const std::string& logText, std::vector<std::string>& results);

// The control channel set up as the coupler routines need it: every empty word becomes "SAME", then
// the model's evCdmaNet and evCdmaCcch run with the seven words; their result lines are dropped.
void evCdmaSetupCcch(DriverCore& m, std::string band, std::string channel, std::string sid, std::string level,
                     std::string mcc, std::string mnc, std::string nid);

// Channel validity of a band class by its canonical or range-check name (US800, USPC, KPCS,
// NMT450, AWS, IMT2000, SEC800, PAMR400, PAMR800, TACS, JTACS, 900M, 1800M): the channel number lies
// in one of the band's ranges of whole channels; an unknown band gives false. channelIsValid is the
// CDMA set-up's reading of the text: NMT450 with atoi, every other band as a decimal number.
bool channelNumberIsValid(const std::string& band, double channel);
bool channelIsValid(const std::string& band, const std::string& channel);

// An AMPS average cut to a whole number (digits 0) or two decimals: written with five decimals and
// cut behind the wanted digit, never rounded; a whole number stays as it is (CdmaAmps.cpp).
double ampsCut(double value, int digits);
// The SAT frequency text of an AMPS SAT code ("0" 5970, "1" 6000, "2" 6030); "-9999" for any other.
std::string ampsSatFrequency(const std::string& code);
// The AMPS power limits of a MAC code "0" to "7" from the limit file (36.5 and 2.5 dBm for any other
// code); with trace on, the limits are shown as result lines.
void ampsMacPowerLimits(DriverCore& m, const std::string& mac, double& upper, double& lower, bool trace);

// The failure code of a band in a group ("3-" calls): the group, the number the model's band table
// gives the band (found by its set-up word) and ","; "" for a band the table lacks.
std::string bandTableFailureCode(const ProductProfile& profile, const std::string& group, const std::string& band);
// Adds the failure code of the set-up record's traffic band in a group, once.
void addBandFailureCode(DriverCore& m, const std::string& group);

// CDMA_measurementHeaders and CDMA_boxNew: a results-buffer line named by the step's text, without
// mark or values.
void CDMA_measurementHeaders(DriverCore& m, const std::string& name, std::vector<std::string>& results);

// The identity checks: a null (evCdmaESNNotZeros) or all-ones (evCdmaESNNotFs) ESN or MEID fails
// ("Mobile ID All Zeros", "Mobile ID All F's") and stops the run; any other passes without a line.
void evCdmaESNNotZeros(DriverCore& m, std::vector<std::string>& results);
void evCdmaESNNotFs(DriverCore& m, std::vector<std::string>& results);

// The voice checks' close prompt: the shield box is asked to close again.
void closeShieldBox(DriverCore& m);
// CDMA_cdmaVoiceCheck_3Btn: a step without words reads the box definition ("DecisionBoxes", "CDMA
// VOICE CHECK 3 BTN"), cut at its commas, and runs the check; words or a definition of fewer than 14
// fields are a parameter error.
void CDMA_cdmaVoiceCheck_3Btn(DriverCore& m, const std::vector<std::string>& args, const std::string& word,
                              std::vector<std::string>& results);
// The three-button voice check of a definition: box text, item name, three button labels, then for
// the answers 1, 3 and 2 the result words, the verdicts (exactly "PASS" passes) and the
// descriptions. A box closed without a button fails with an empty result word. The shield box is
// handled when the profile says so; a failure adds the traffic band's "3-" code.
void evCdmaVoice_3Btn(DriverCore& m, const std::vector<std::string>& texts, std::vector<std::string>& results);

// CDMA_cdmaVzwLimits: the carrier's built-in limits are used while vzwLimits is 1, which an
// argument reading as the number 1 sets; any other argument clears it.
void CDMA_cdmaVzwLimits(DriverCore& m, std::string arg);

}  // namespace cdma
