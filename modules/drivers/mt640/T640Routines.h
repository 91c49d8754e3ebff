#pragma once
// The routines behind the T640's CDMA and AMPS operations. Every operation has a slot,
// T640Routine<T640Op::name>, which its routine specialises with
// static run(MT640&, const char* operation, arguments...); the slot itself is only declared, so an
// operation without a routine does not compile.
#include <optional>
#include <string>
#include <vector>

#include "CdmaTxQuality.h"
#include "MT640.h"

enum class T640Op {
#define MT640_OP_ENUM(name, pattern) name,
  TECHNOLOGY_OPS_CDMA(MT640_OP_ENUM) TECHNOLOGY_OPS_AMPS(MT640_OP_ENUM)
#undef MT640_OP_ENUM
};

template <T640Op op>
struct T640Routine;

#define MT640_ROUTINE(op, ...)                                          \
  template <>                                                           \
  struct T640Routine<T640Op::op> {                                      \
    static void run(MT640& module, const char* operation, __VA_ARGS__); \
  };
// The CDMA network and the control channel (cdma/CdmaNetwork.cpp).
MT640_ROUTINE(CDMA_cdmaNetwork, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_changeCcch, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
// The traffic channel's band, channel, radio configuration and service option (cdma/CdmaTraffic.cpp).
MT640_ROUTINE(CDMA_cdmaTraf, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
// The call steps with their word defaults (cdma/CdmaStepArguments.cpp).
MT640_ROUTINE(CDMA_msReg, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_callByBs, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_cdmaFerVerr, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
// The base level and the automatic coupling (coupling/CableCompensation.cpp, cdma/CdmaLevels.cpp).
MT640_ROUTINE(CDMA_cdmaLevel, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_CouplingAuto, std::string network, std::vector<std::string>& results)
// The call state, the levels and set-ups of the traffic channel, registration, calls and release
// (cdma/CdmaCallState.cpp, cdma/CdmaLevels.cpp, cdma/CdmaCalls.cpp).
MT640_ROUTINE(CDMA_CheckAreaCode, std::vector<std::string> args, std::string word, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_setAwgn, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_cdmaDRate, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_cdmaPowerControl, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_cdmaFerSetup, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_cdmaCallByMs, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_cdmaRelByBs, std::string word, std::vector<std::string>& results)
// ---- Power limits, voice check, carrier, hand-offs and AMPS ----
// The VZW-limits switch (cdma/CdmaPowerLimits.cpp).
MT640_ROUTINE(CDMA_cdmaVzwLimits, std::string arg)
// The voice check, the carrier and the release by the phone (cdma/CdmaVoice.cpp).
MT640_ROUTINE(CDMA_cdmaVoiceCheck, std::vector<std::string> args, std::string arg, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_setCarr, std::string carrier)
MT640_ROUTINE(CDMA_cdmaRelByMs, std::vector<std::string> args, std::string arg, std::vector<std::string>& results)
// The traffic hand-off (cdma/CdmaHandoff.cpp) and the AMPS operations (amps/).
MT640_ROUTINE(CDMA_cdmaHoffTraf, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(AMPS_ampsHoff, std::vector<std::string> args, std::vector<std::string>& results)
MT640_ROUTINE(AMPS_ampsStdTx, std::vector<std::string> args, std::vector<std::string>& results)
// The power step and the TX quality step (cdma/T640Power.cpp, cdma/T640TxQuality.cpp).
MT640_ROUTINE(CDMA_cdmaPow, std::string name, std::vector<std::string> params, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_cdmaTxw, std::vector<std::string> params, std::string name, std::vector<std::string>& results)
// The CDMA reference coupling or position finder of a band class; true unless the coupling failed
// (coupling/T640ReferenceCoupling.cpp).
template <>
struct T640Routine<T640Op::CPL_CDMA_evSetCRefCpl> {
  static bool run(MT640& module, const char* operation, std::string band, unsigned char finder);
};
// ---- Identity checks, headers and the three-button voice check (cdma/T640StepChecks.cpp) and the
// CDMA finders, which do not search on the T640 (coupling/T640FinderAnswers.cpp) ----
MT640_ROUTINE(CDMA_measurementHeaders, std::string name, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_boxNew, std::string name, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_cdmaVoiceCheck_3Btn, std::vector<std::string> args, std::string word,
              std::vector<std::string>& results)
MT640_ROUTINE(CDMA_ESNNotZeros, std::vector<std::string>& results)
MT640_ROUTINE(CDMA_ESNNotFs, std::vector<std::string>& results)
template <>
struct T640Routine<T640Op::CPL_CDMA_positionFinderYOnly> {
  static bool run(MT640& module, const char* operation, std::string band);
};
template <>
struct T640Routine<T640Op::CPL_CDMA_positionFinderBestXY> {
  static bool run(MT640& module, const char* operation, std::string band);
};

namespace t640 {
// The open-loop estimate's limits of a traffic band ("CELL", "PCS", "KOR" contained) and power class
// (0: unknown), the VZW lower limits when vzw; 36.5 and -4.5 for any other band.
struct PowerLimits {
  double upper, lower;
};
PowerLimits openLoopLimits(const std::string& trafficBand, int powerClass, bool vzw);
// A power-class answer as a whole class (fraction dropped; 0 when it is no number).
int powerClassOf(const std::string& answer);
// The voice check's failure code of a traffic band ("" for a band without one).
std::string voiceFailureCode(const std::string& trafficBand);
// The ESN of its manufacturer code and serial number: 11 decimal digits, or 8 hexadecimal ones.
std::string esnFromParts(const std::string& makerCode, const std::string& serialNumber, bool hex);
// The hand-off's channel check of a band in capitals: "" for a channel in range, else the band's
// ILLEGAL line ("ILLEGAL BAND" for a band without channel ranges).
std::string handoffChannelError(const std::string& band, const std::string& channel);
// Whether a service option suits a radio configuration ("1" to "5").
bool serviceOptionSuits(const std::string& rc, const std::string& so);
// A failed hand-off's failure code by the band of the call ("" for a band without one).
std::string handoffFailureCode(const std::string& band);
// An AMPS voice channel typed as a number: 0 to 799 or 991 to 1023.
bool ampsChannelIsValid(const std::string& channel);
}  // namespace t640
#undef MT640_ROUTINE

namespace t640 {
// The call state of a "CALL:TYPE?" answer: 0 idle ("A", "B", "CCCA", "CCCB"), 2 AMPS call ("AMPS",
// "NAMP"), 1 CDMA call (any other answer, an empty one too).
enum CallState { kIdle = 0, kCdmaCall = 1, kAmpsCall = 2 };
CallState callStateOf(const std::string& answer);
// The channel word of a traffic channel in a band ("CELL", "PCS", "KOR") by the band's test channels
// (low, middle, high, traffic; "LOW" when none matches); empty for any other band.
std::string channelWordOf(MT640& m, const std::string& band, double channel);
// The release's bound: "CALL:ERR?" polls before the release counts as failed.
inline constexpr int kReleasePollLimit = 20;
}  // namespace t640

namespace t640 {
// The registration step's time-out (115 s when the step gives none) and its second number (0).
struct RegistrationArguments {
  int timeout;
  int retry;
};
RegistrationArguments registrationArguments(const std::vector<std::string>& args);
// The call-by-base-station step's print switch, calling number and time-out ("0", "", "120");
// false for more than three words.
struct CallArguments {
  std::string printSwitch;
  std::string number;
  std::string timeout;
};
bool callArguments(const std::vector<std::string>& args, CallArguments& out);
// A text shown in a box, in lines of at most 31 characters: each ends after the last ';', ' ' or ':'
// within reach, or after 30 characters when there is none; a line feed ends the text.
std::string wrappedText(const std::string& text);
// The range-check name of a T640 band ("CELL" US800, "PCS" USPC, "KOR" KPCS, "NMT450").
std::string rangeBand(const std::string& band);
// The FER step's poll limit.
inline constexpr int kFerPollLimit = 50;
// The FER completion wait's polls (250 ms apart) for a frame count: 20 ms a frame and 5 s more.
double ferCompletionBudget(int maxFrames);
// A FER reading cut after the second digit behind its point (not rounded).
std::string ferReadingCut(const std::string& text);
// The transmitter-quality measurement (cdma/T640TxQuality.cpp). A vector-error reading is twelve
// fields; each has the item bit that measures it (0: never measured), its query, the text it
// holds while not measured and the decimals its average keeps.
struct TxqField {
  int bit;
  const char* query;
  const char* startText;
  int decimals;
};
enum TxqFieldIndex {
  kPphaField,
  kPhasField,
  kPeakField,
  kRmseField,
  kFreqField,
  kPowField,
  kPmagField,
  kMagField,
  kTimeField,
  kWquaField,
  kCarrField,
  kIqimField
};
const std::vector<TxqField>& txqFields();
// The T640 item table: the eleven items in the order they are judged, the power item last, then
// the maximum-power and minimum-power forms of the power item.
const std::vector<cdma::TxqItem>& txqItems();
// A band's failure code ("CELL" 16, "PCS" 17, "NMT450" 18, "KOR" 19) after prefix; "" for others.
std::string txqBandCode(const std::string& prefix, const std::string& band);
// The rows of a measurement: the limit file's pairs, the traffic band's frequency limits (-300 to
// 300 Hz for another band), the peak phase error judged on its smallest reading, and the power item
// of the power mode (0 open loop from the base level, 1 the given maximum-power limits, 2 minimum).
std::vector<cdma::TxqRow> txqRows(DriverCore& m, int powerMode, double maxUpper, double maxLower,
                                  double peakPhaseMinimum);
// The averages of the field sums: the single reading after one repetition, else each quotient cut
// to its field's decimals.
std::vector<double> txqAverages(const std::vector<double>& sums, double repetitions);
// The readings or repetitions of a measurement ("" is one): the whole part of the text when it is at
// least 1; else the parameter-error report of syntax, and nothing (cdma/T640Power.cpp).
std::optional<int> measurementCount(MT640& m, const std::string& text, const std::string& syntax);
}  // namespace t640
