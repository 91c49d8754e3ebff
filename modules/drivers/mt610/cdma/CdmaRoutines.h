#pragma once
// The CDMA2000 1x and AMPS command sets: the word, range and limit tables their routines share
// (free functions in cdma::), and the operations of the CDMA and AMPS interfaces that have routines
// (CdmaOperations.cpp). The routines themselves are members of MT610 (MT610.h), one source file per
// subject: bands and channels (CdmaBands.cpp), network and control channel (CdmaNetwork.cpp),
// levels and traffic settings (CdmaLevels.cpp). The set-up record, the results-buffer line, the
// parameter rejection, the control-channel set-up and the identity forms are shared with the other
// models with CDMA (CdmaCommon.h, CdmaIdentity.h).
#include <initializer_list>
#include <string>
#include <vector>

#include "CdmaCommon.h"
#include "CdmaIdentity.h"
#include "CdmaTxQuality.h"
#include "TechnologyRoutines.h"

namespace cdma {

// The canonical band names.
extern const char* const kBandNames[6];  // US800, USPC, KPCS, NMT450, AWS, IMT2000

// A band word of the band resolution (upper-cased): its canonical band, "PRIMARY"/"SECONDARY" for
// the carrier's bands, and "US800" for any word it does not know.
std::string resolvedBandWord(const std::string& upperWord);
// A band word of the traffic-band and control-band set-ups (compared as given): its canonical band,
// "PRIMARY"/"SECONDARY" for the carrier's bands, "" for a word they reject.
std::string setupBandWord(const std::string& word);
// The first canonical band name that occurs in an instrument answer, "" when none does.
std::string bandInAnswer(const std::string& answer);

// The mobile transmit frequency in MHz of a channel by the band's frequency code; a channel outside
// the code's ranges, or an unknown code, gives the channel number itself.
double transmitFrequency(double frequencyCode, double channel);

// A channel word's table: 0 low, 1 mid, 2 high, 3 traffic, 4 control channel, -1 no word.
int channelWord(const std::string& upperWord);

// A word that is sent to the test set as written: false when it holds ';', '"' or a control
// character, which would change the command line.
bool sendableWord(const std::string& word);

// The legal service options of a radio configuration as the message lists them, "" for a radio
// configuration outside 1 to 5.
std::string legalServiceOptions(int radioConfiguration);
bool serviceOptionFits(int radioConfiguration, const std::string& serviceOption);

// The lower level after a high-power warning: the level minus the excess (0.1 when it reads 0),
// cut to the 0.1 dB step at or below it.
double loweredLevel(double level, double excess);
// The most settings of a base level that the test set's warnings lower: every 0.1 dB step from
// 0 dBm down to -50 dBm, below which no level is checked. A test set that keeps warning past them
// refuses the level.
constexpr int kMaxLevelSettings = 501;

// A text of more than 30 characters broken into lines for an operator box, each ended by a line
// break: a line ends right after the last ';', ' ' or ':' at or before its position 30, or after 30
// characters when it holds none of them. A shorter text stays as it is.
std::string brokenText(const std::string& text);

// ---- Power, frame error rate, transmit quality and AMPS transmitter measurements ----
// (CdmaPower.cpp, CdmaFer.cpp, CdmaTxQuality.cpp, AmpsTx.cpp)

// The open-loop estimate's class limits of a band ("US800"; "USPC", "KPCS", "AWS" and "IMT2000"
// share a row; "NMT450") and mobile class.
void openLoopClassLimits(const std::string& band, int mobileClass, bool vzw, double& upper, double& lower);

// Maximum-power limits of a band and power class: from the class's limit pair, the VZW lower
// values, or the band's fallback for a class without a limit. The band is the first of US800,
// USPC, KPC, NMT450, AWS, IMT2000 found in the band name. traces are the step texts the routine
// sends while debugTrace is 1.
struct MaxPowerLimits {
  double upper = 0;
  double lower = 0;
  std::vector<std::string> traces;
};
// The band's word in a name (see above), "" for none; and its class query.
std::string maxPowerBand(const std::string& bandName);
std::string maxPowerClassQuery(const std::string& band);
MaxPowerLimits maxPowerLimits(const CommonTechnology& limits, const std::string& band, int powerClass, bool vzw);

// The CDMA item table (eleven items, mask bits 1 to 1024) over the twelve group positions.
const std::vector<TxqItem>& cdmaTxqItems();

}  // namespace cdma

#define MT610_CDMA_ROUTINE(op, ...)                                \
  template <>                                                      \
  struct TechRoutine<TechOp::op> {                                 \
    static void run(MT610& m, const char* operation, __VA_ARGS__); \
  };
MT610_CDMA_ROUTINE(CDMA_setCarr, std::string carrier)
MT610_CDMA_ROUTINE(CDMA_cdmaNetwork, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_changeCcch, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaTraf, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaLevel, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_setAwgn, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaDRate, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_measurementHeaders, std::string name, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_boxNew, std::string name, std::vector<std::string>& results)

// ---- Registration, identity, printout, calls and hand-offs ----
// (CdmaRegistration.cpp, CdmaPrintout.cpp, CdmaCalls.cpp, CdmaHandoff.cpp; their
// operations in CdmaCallOperations.cpp.)
namespace cdma {

// The modes of the signalling check (MT610::evCdmaGetSignCondition) and the call states it returns.
enum SignCheck { kCheckNoCall = 0, kCheckCallUp = 1, kCheckAny = 2 };
enum CallState { kNoCall = 0, kCallUp = 1, kOnAmpsVoiceChannel = 2 };
// The call state of a signalling condition word: a call unless bit 16, 2 or 1 says otherwise; bit 64
// puts it on an AMPS voice channel.
int callStateOf(int condition);
// A condition or event register answer as a number (its leading digits; 0 when none).
int conditionValue(const std::string& answer);

// The band failure code of a failed step: the group ("0-" power, FER and TX quality; "1-" TX
// frequency error; "3-" calls; "5-" EV-DO) and the number of the band (16 US800, 17 USPC, 18 NMT450,
// 19 KPCS, 20 AWS, or 21 in group "0-", 26 IMT2000); "" for any other band, compared exactly.
std::string bandFailureCode(const std::string& group, const std::string& band);
// The keys the phone dialled: the digits, '*' and '#' of a number answer after its first character.
std::string keypadDigits(const std::string& numberAnswer);
bool keypadComplete(const std::string& digits);  // all twelve keys are there

// The hand-offs' own channel ranges (US800 from 0, NMT450 with 539 to 871): "" for a valid channel
// of the band (upper-cased), else the error item; "ILLEGAL BAND" for a band without a range. A
// channel that could not be sent as written is not valid.
std::string handoffChannelError(const std::string& band, const std::string& channel);
bool ampsChannelIsValid(const std::string& channel);  // 0 to 799 or 991 to 1023
// The SAT code of a SAT word ("5970"/"0" -> "0" ...), "" for any other word.
std::string ampsSatCodeOf(const std::string& word);

}  // namespace cdma

// The operations of the registration, calls and hand-offs (CdmaCallOperations.cpp) and of power,
// FER, TX quality and AMPS TX (CdmaMeasurementOps.cpp).
MT610_CDMA_ROUTINE(CDMA_msReg, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_callByBs, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaCallByMs, std::string word, std::vector<std::string> args,
                   std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaRelByBs, std::string word, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaRelByMs, std::vector<std::string> args, std::string word, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaVoiceCheck, std::vector<std::string> args, std::string word,
                   std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaVoiceCheck_3Btn, std::vector<std::string> args, std::string word,
                   std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaHoffTraf, std::string word, std::vector<std::string> args,
                   std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_ESNNotZeros, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_ESNNotFs, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_CheckAreaCode, std::vector<std::string> args, std::string word,
                   std::vector<std::string>& results)
MT610_CDMA_ROUTINE(AMPS_ampsHoff, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaFerSetup, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaFerVerr, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaPowerControl, std::string word, std::vector<std::string> args,
                   std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaPow, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(CDMA_cdmaTxw, std::vector<std::string> args, std::string word, std::vector<std::string>& results)
MT610_CDMA_ROUTINE(AMPS_ampsStdTx, std::vector<std::string> args, std::vector<std::string>& results)
#undef MT610_CDMA_ROUTINE
