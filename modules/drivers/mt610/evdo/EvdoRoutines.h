#pragma once
// The 1xEV-DO command set: the word, range and status tables its routines share (free functions in
// evdo::), and the operations of the EV-DO interface that have routines (EvdoOperations.cpp). The
// routines are members of MT610 (MT610.h), one source file per subject: status registers,
// signalling state and abort (EvdoStatus.cpp), bands and channels (EvdoBands.cpp), network and
// base level (EvdoNetwork.cpp), sector and access parameters (EvdoSector.cpp), power control and
// power class (EvdoPowerControl.cpp), the phone's power check (EvdoMobilePower.cpp), test
// applications (EvdoTestApp.cpp), the connection (EvdoConnection.cpp), sessions (EvdoSession.cpp),
// PER (EvdoPer.cpp), TX quality (EvdoTxQuality.cpp), hand-off (EvdoHandoff.cpp), hardware identity
// (EvdoIdentity.cpp), the second test set on its
// serial port (EvdoSecondTestSet.cpp).
#include <string>
#include <vector>

#include "TechnologyRoutines.h"

namespace cdma {
struct TxqItem;
}

namespace evdo {

// Entries of the set-up record (resultsBuffer) that the EV-DO routines write; evdoClearParams
// empties kFirstParam to kLastParam.
enum RecordEntry {
  kTrafficBand = 3,
  kErrorParamName = 15,
  kErrorParamValue = 16,
  kFirstParam = 17,
  kCchBand = 17,
  kCchChannel = 18,
  kSectorId = 19,
  kBaseLevel = 20,
  kTchBand = 21,
  kTchChannel = 22,
  kFtapRate = 23,
  kFtapRateText = 24,
  kAckBitFixMode = 25,
  kPacketPercent = 26,
  kLimitedTap = 27,
  kRtapRate = 28,
  kRtapRateText = 29,
  kSubnetMask = 30,
  kMcc = 31,
  kColorCode = 32,
  kProtocolRev = 33,
  kPowerClass = 34,
  kTestApp = 35,
  kHandoffBand = 36,
  kHandoffChannel = 37,
  kPowerControlMode = 38,
  kPnOffset = 39,
  kPreambleLength = 40,
  kProbeSteps = 41,
  kCchDataRate = 42,
  kLastParam = 42,
};

// The firmware revision major.minor.build counts as before 15.0.<build>: a major below 15, or
// 15.0 with a lower build, except 15.0.1, which never counts as before.
bool firmwareBefore(int major, int minor, int build, int n);

// The six commands that arm a status-register word ("TX", "CONNECTED" ...; exact), with its trace
// text first; an unknown word gives an empty list.
std::vector<std::string> statusMaskCommands(const std::string& word, std::string* trace = nullptr);

// The three band-word columns (the word upper-cased): the resolver's canonical band ("PRIMARY" /
// "SECONDARY" / "CONFIG" for the carrier's bands, "US800" for a word it does not know), the
// traffic-band setter's and the control-band setter's ("" for a word they reject).
std::string resolverBand(const std::string& upperWord);
std::string trafficBandWord(const std::string& upperWord);
std::string controlBandWord(const std::string& upperWord);

// A channel word's column: 0 low, 1 mid, 2 high, 3 traffic, 4 control channel, -1 no word. The
// traffic and control setters take fewer words than the channel resolver (no MEDIUM).
int channelColumn(const std::string& upperWord);
bool setterChannelWord(const std::string& upperWord);

// The random PN offset of the control-channel set-up from a draw of 0 to 1 (exclusive of 0): scaled
// into 1 to 511.
int pnOffsetOf(double draw);

// A sector ID reduced to its hexadecimal digits and padded to 32; "" and *badCharacter set for a
// character other than a digit or a blank, "" alone for no digit or more than 32.
std::string standardSectorId(const std::string& text, bool* badCharacter);

// The control-channel data rate name of a word ("R38400" or "R76800").
std::string cchDataRateName(const std::string& word, bool numeric);

// The configured power class of a band word (upper-cased) from the classes of US800, USPC,
// NMT450, KPCS, AWS and IMT2000, without decimals; "3" for any other band.
std::string powerClassOfBand(const std::string& band, const double classes[6]);

// The test set's texts for the reasons an open failed and a connection closed ("Unknown" for an
// answer without one).
std::string connectFailReason(const std::string& answer);
std::string connectCloseReason(const std::string& answer);

// The rate names of a data rate in kbit/s (strictly inside a row's bounds; "" for none) and the
// printable form of a rate name ("" for an unknown name).
std::string rtapRateName(double rate);
std::string ftapRateName(double rate);
std::string rtapRatePrintable(const std::string& name);
std::string ftapRatePrintable(const std::string& name);

// The PER answer cut after its second decimal (not rounded), and the status polls of a PER
// measurement by the maximum frames of its set-up (0: none, taken as 10,000).
std::string cutPerAnswer(const std::string& answer);
int perPollRounds(int maxFrames);

// The EV-DO item table of the transmit-quality evaluator (eleven items, mask bits 1 to 1024).
const std::vector<cdma::TxqItem>& evdoTxqItems();

// The identity items a print word selects (bits 1 hex and 2 decimal identity always set; -1 for an
// illegal word), the Luhn check digit of an identity in base 10 or 16, and the phone's power-class
// text of a band word ("" for a word without one; the IMT2000 words have none without that band).
int printMask(const std::string& word, bool numeric);
std::string checkDigit(const std::string& text, bool hexadecimal);
std::string powerClassText(const std::string& bandMode, const double classes[6], bool withImt2000 = true);

// The model group of a second test set by its identity answer.
enum class SecondTestSetGroup { Older, Newer, Unknown };
SecondTestSetGroup secondTestSetGroup(const std::string& identity);
// A time or date answer of a second test set that may go on to the T610: digits, blanks, ',',
// ':', '.', '+' and '-', 1 to 32 characters.
bool clockAnswer(const std::string& answer);
// The registration's poll cycles: the single numeric, non-zero word, else 30.
int registrationTimeOut(const std::vector<std::string>& words, bool numeric);

// Runs work as the routines that catch only std::exception: every inner failure, a transport's or
// the module's included, is logged and leaves as a new 10100 (10101 for one that is no
// std::exception).
template <class Work>
void catchingAsStd(MT610& m, Work&& work) {
  try {
    work();
  } catch (std::exception* e) {
    LOG4CXX_ERROR(m.logger, e->what());
    delete e;
    throw m.getProductModuleException(PM_ERR_STD_EXCEPTION, "");
  } catch (...) {
    LOG4CXX_ERROR(m.logger, "10101");
    throw m.getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "");
  }
}

// The status-register wait: the event registers cleared, word armed, command run, the trace; false
// when stopFlag says the condition failed, else the mask is reset and the events cleared again.
template <class Command>
bool awaitStatus(MT610& m, const char* word, const char* trace, Command&& command) {
  m.evdoClrEvntSgnl();
  m.evdoSetStatusMsk(word);
  command();
  m.logMessage(trace);
  if (m.stopFlag) return false;
  m.evdoSetStatusMsk("RESET");
  m.evdoClrEvntSgnl();
  return true;
}

}  // namespace evdo

#define MT610_EVDO_ROUTINE(op, ...)                                \
  template <>                                                      \
  struct TechRoutine<TechOp::op> {                                 \
    static void run(MT610& m, const char* operation, __VA_ARGS__); \
  };
#define MT610_EVDO_ROUTINE0(op)                       \
  template <>                                         \
  struct TechRoutine<TechOp::op> {                    \
    static void run(MT610& m, const char* operation); \
  };
MT610_EVDO_ROUTINE0(EVDO_evdoNetwook)
MT610_EVDO_ROUTINE0(EVDO_EvdoShutdown)
MT610_EVDO_ROUTINE(EVDO_setCarr, std::string carrier)
MT610_EVDO_ROUTINE(EVDO_evdoUseStatusWait, std::string value)
MT610_EVDO_ROUTINE(EVDO_evdoChangeCch, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoLevel, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_EvdoMeasurmentHeaders, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoMeasPower, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoPowerControl, std::string word, std::vector<std::string> args,
                   std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoConnect, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoCloseConnect, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoFtapParams, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoTraf, std::vector<std::string> args, std::string word, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoTxWqu, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoPerSetup, std::string word, std::vector<std::string> args,
                   std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoPer, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_EvdoHoff, std::string word, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_EvdoOpenSession, std::string word, std::vector<std::string> args,
                   std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoCloseSession, std::string word, std::vector<std::string> args,
                   std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoMobileId, std::vector<std::string> args, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_IDNotZeros, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_IDNotFs, std::vector<std::string>& results)
MT610_EVDO_ROUTINE(EVDO_evdoTimeSync, void* port, bool crLf)
MT610_EVDO_ROUTINE(EVDO_cdmaMsReg_SecondTS, void* port, bool crLf, std::vector<std::string> words,
                   std::vector<std::string>& results)
#undef MT610_EVDO_ROUTINE0
#undef MT610_EVDO_ROUTINE
