/*
 * Connects the run to the T790 instrument: it looks up command words, brings the instrument's
 * client libraries up and down, reads and writes cell parameters and releases the call.
 * ReadT790Settings or OnT790Settings puts the address into g_aT790IpOctets, and InitializeT790
 * then binds the libraries, initialises them in a fixed order and raises the state flags at the
 * end. Parameter and scheduler calls go through the rrcfront functions, test scripts through the
 * cellfront ones, so the binding has to come first. The flags for initialised, ready, cell created
 * and phone registered are shared by the methods; PROT_CHK and CheckUeConnection clear them when
 * the link is lost, and later steps test them. Failures reach the run through the stop flag and
 * fail count of the current technology, which may be absent.
 */
#include "Session.h"

#include <log4cxx/logger.h>

#include <QSystemSemaphore>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

#include "Binding.h"
#include "CommonTechnology.h"
#include "CouplingMeasurement.h"
#include "Forwarders.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "SessionSupport.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/inplacefile.h"
#include "platform/profile/profile.h"
#include "platform/text/numtext.h"
#include "platform/text/wholenumber.h"
#include "stringhelpers.h"

namespace t790 {
using support::usableLength;
namespace {

log4cxx::LoggerPtr menue() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

// The four numbers of a dotted address (empty pieces dropped), each piece read as atol reads it;
// nothing when there are not four pieces or a piece's number is not from 0 to 255.
std::optional<std::array<int, 4>> addressOctets(const std::string& address) {
  // Because empty pieces are dropped before the count, a doubled point does no harm as long as
  // four numbers remain. Three or five pieces give nothing, and so does a piece such as 256 or -1.
  // Callers can therefore use the four values without a further range check.
  std::vector<std::string> pieces;
  Tokenize(address, ".", pieces);
  if (pieces.size() != 4) return std::nullopt;
  std::array<int, 4> octets{};
  for (size_t i = 0; i < 4; ++i) {
    const std::optional<int> octet = platform::parseIntegerC<int>(pieces[i]);
    if (!octet || *octet < 0 || *octet > 255) return std::nullopt;
    octets[i] = *octet;
  }
  return octets;
}

// The initialisation's records name the session's source.
void logInit(const log4cxx::LevelPtr& level, const std::string& text, int line) {
  // forcedLog writes without looking at the logger's level, so the level has to be tested here
  // first.
  if (!menue()->isEnabledFor(level)) return;
  menue()->forcedLog(level, text, log4cxx::spi::LocationInfo("CommonT790", "CommonT790", "", line));
}
// These are macros so that __LINE__ expands where the message is written; inside logInit it would
// give the same line for every record.
#define T790_INFO(text) logInit(log4cxx::Level::getInfo(), text, __LINE__)
#define T790_ERROR(text) logInit(log4cxx::Level::getError(), text, __LINE__)

// The key the client libraries' log writers share, so that the time stamp never lands in the
// middle of one of their entries.
constexpr const char kClientLogSemaphore[] = "KESTROVA_RAPI_LOGS_SYNC_SEMAPHORE";
constexpr const char kClientLog[] = "RAPI4_Client.log";
constexpr const char kSettingsFile[] = "T790-settings.ini";
// Result lines are comma-separated with the verdict in the sixth field, as in "Delete Primary
// Cell,,,,,PASS"; here the verdict stays empty.
constexpr const char kConnectionLost[] = "T790 Connection Lost,,,,,";
constexpr const char kConnectionLostBox[] = "T790 Connection Lost \nCheck T790 Hardware\nRestart Talvir";

// The key parameters whose values never reach the log.
bool isSecret(const char* name) { return std::strcmp(name, "px_k") == 0 || std::strcmp(name, "px_OP") == 0; }

std::string wholeNumber(int code) { return std::to_string(code); }

}  // namespace

// A word's position is its index into commands_, so the two arrays must have the same length and
// order. The size of 28 has to match the entries: with fewer, the rest would be null pointers, and
// comparing a string with one of those is undefined.
const std::array<const char*, 28> Session::kWords = {"T790_CMD",
                                                     "T790_SET_PARAM",
                                                     "T790_INITIALIZE",
                                                     "T790_PROTOCOL_LOGGING",
                                                     "T790_CONNECT",
                                                     "T790_DISCONNECT",
                                                     "T790_MEAS",
                                                     "T790_POWER_MAX",
                                                     "T790_POWER_MIN",
                                                     "T790_CARRIER_LEAKAGE",
                                                     "T790_EMISSION_NON",
                                                     "T790_REF_SENS",
                                                     "T790_REF_BLER",
                                                     "T790_THROUGHPUT",
                                                     "T790_ADJ_CH_SELECTIVITY",
                                                     "T790_ADJ_CH_POWER",
                                                     "T790_SPECTRUM_FLATNESS",
                                                     "T790_UE_ON",
                                                     "T790_UE_OFF",
                                                     "T790_LTE_TYPE",
                                                     "T790_TDD_TYPE",
                                                     "T790_REGISTRATION_TIMEOUT",
                                                     "T790_CONFIG_CH",
                                                     "T790_COUPLING_AUTO",
                                                     "T790_COUPLING_MODEL",
                                                     "T790_EXTERNAL_LOSS",
                                                     "T790_DL_EPRE",
                                                     "T790_BATTERY_TEST"};

Session::Session(RunController& run, SessionWindow& window)
    : m_bT790Initialized(run.state.t790Initialised),
      m_bT790ConnectionDefined(run.state.t790InUse),
      m_bT790Ready(run.state.t790Ready),
      m_bDualCardT790(run.state.t790DualCard),
      m_strT790SwVersion(run.state.t790FirmwareVersion),
      m_strT790SerialNumber(run.state.t790SerialNumber),
      m_strT790IpAddress(run.state.t790IpAddress),
      run_(run),
      window_(window) {
  // The installers run before the hooks are handed out, so nothing the run calls back can arrive
  // ahead of this set-up.
  installConnectionCommands();
  installCellCommands();
  installPowerCommands();
  installSpectrumCommands();
  installReceiverTests();
  // The run's T790 hooks: the coupling measurement's initialisation, the call release (the
  // coupling measurement's and a stopping failed result's), the technology-scope selection's phone
  // look-up and the print program's LTE coupling. The run may outlive the session (and the session
  // the run): each hook works only while the session lives.
  std::weak_ptr<bool> alive = alive_;
  // Each hook holds a copy of the weak pointer and tests it before touching this. When alive_ goes
  // with the session the pointer expires, and the hook then does nothing or returns an empty
  // result.
  run_.couplingMeasurement().t790.readSettingsAndInitialize = [this, alive] {
    if (!alive.expired()) ReadT790SettingsAndInitialize();
  };
  // With the session gone the identity is emptied, so the caller does not take an older text for a
  // fresh registration.
  run_.couplingMeasurement().t790.registerLteUe = [this, alive](std::string& identity) {
    if (alive.expired())
      identity.clear();
    else
      RegisterLteUe(identity);
  };
  run_.couplingMeasurement().t790.ltePositionFinder = [this, alive](const std::string& selection) {
    return !alive.expired() && CPL_LTE_positionFinder(selection);
  };
  run_.couplingMeasurement().t790.detachAndDeleteCell = [this, alive] {
    if (!alive.expired()) DetachAndDeleteCell();
  };
  run_.state.findTacEntry = [this, alive](const std::string& imei) {
    return alive.expired() ? ScopeBits() : FindTacEntry(imei);
  };
  // The values are read at each call and returned by value, so the caller gets the losses as they
  // stand at that moment. With the session gone it gets a default LteCoupling.
  run_.state.lteCoupling = [this, alive] {
    RunState::LteCoupling lte;
    if (alive.expired()) return lte;
    lte.uplink = m_adLteUlCouplingLoss;
    lte.downlink = m_adLteDlCouplingLoss;
    lte.uplinkLoss = m_dT790_Loss_TX;
    lte.downlinkLoss = m_dT790_Loss_RX;
    return lte;
  };
}

// The hooks left in the run see the session gone through alive_; the run itself may be gone
// already, so it is not touched here.
Session::~Session() = default;

// The pointer is null while the run has no current technology, so it needs a test before use. It
// is fetched anew on each call and not stored in the session.
CommonTechnology* Session::common() const { return run_.currentCommon; }

bool Session::couplingMeasurementRunning() const {
  return common() != nullptr && rundatanames::autoCouplingRunning(*common()) != 0;
}

// ---------------------------------------------------------------------------------------------
// Conventions of the commands

void Session::logStep(const std::string& text, bool error) {
  const std::string line = run_.GetElapsedTimeText() + text;
  if (error)
    LOG4CXX_ERROR(menue(), line);
  else
    LOG4CXX_INFO(menue(), line);
}

void Session::showLine(const std::string& line) { run_.SendResultLine(line); }

// The line is shown in either case; the stop flag and the fail count need a current technology and
// are skipped without one.
void Session::failStep(const std::string& line) {
  showLine(line);
  if (CommonTechnology* c = common()) {
    rundatanames::stopFlag(*c) = true;
    ++rundatanames::failCount(*c);
  }
}

// The window title is the command word with "Error" directly behind it, as in "T790_MEASError".
// The run is told to stop, but unlike in failStep the fail count stays as it is.
void Session::errorBox(const std::string& word, const std::string& text) {
  window_.messageBox(text, word + "Error", SessionWindow::Icon::Stop, false);
  if (CommonTechnology* c = common()) rundatanames::stopFlag(*c) = true;
}

// upperCase affects the start banner alone; the end banner is written " END" whatever it says.
void Session::banner(const std::string& word, bool start, bool upperCase) {
  const char* tail = start ? (upperCase ? " START" : " start") : " END";
  logStep("|**********" + word + tail + "*****************");
}

// ---------------------------------------------------------------------------------------------
// Dispatcher

void Session::DispatchT790Command(std::string word, std::vector<std::string>& args, std::vector<std::string>& results) {
  // The comparison is exact, including upper and lower case. The first equal word decides the
  // slot, its command runs with the caller's args and results, and the search ends there.
  // hasCommand tells beforehand whether a slot is filled.
  for (size_t i = 0; i < kWords.size(); ++i) {
    if (word != kWords[i]) continue;
    T790Call call{word, args, results};
    commands_[i](call);
    return;
  }
  // Any other word does nothing.
}

void Session::setCommand(const std::string& word, T790Command command) {
  // The loop runs on after a match, which is harmless because the words in kWords differ: command
  // is moved from once at most. A second word equal to the first would receive a moved-from
  // command. An unknown word drops the command without a message.
  for (size_t i = 0; i < kWords.size(); ++i)
    if (word == kWords[i]) commands_[i] = std::move(command);
}

// False has two causes: the word is not in kWords, or its slot has had no command installed.
bool Session::hasCommand(const std::string& word) const {
  for (size_t i = 0; i < kWords.size(); ++i)
    if (word == kWords[i]) return static_cast<bool>(commands_[i]);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Result-code check and the lost link

void Session::lostLinkBox() {
  const std::string text = GetSpecialUserEntryList("InformationBoxes", "T790 Connection Lost", kConnectionLostBox);
  // With a current technology the text goes through its own continue event; without one the run
  // asks directly, so the box does not depend on a technology being selected.
  if (CommonTechnology* c = common())
    c->CONTINUEEVENT(text);
  else
    run_.AskDecision(text, 1);
}

// The code is returned unchanged, so a library call can be wrapped in this check and its result
// still be used. Zero passes silently, a positive code is logged as a warning, and a negative one
// as an error. Codes -23 and -25 also mean a lost link. For example, the first -23 stops the run,
// opens the box and clears the flags; a second -23 finds m_bT790Initialized false and just writes
// its error line.
int Session::PROT_CHK(int code, const char* name) {
  if (code == 0) return code;
  const std::string function = name != nullptr ? name : "";
  if (code > 0) {
    LOG4CXX_ERROR(menue(), "PROT_CHK::Warning::" + function + wholeNumber(code));
    return code;
  }
  LOG4CXX_ERROR(menue(), "PROT_CHK::Error::" + function + wholeNumber(code));
  // A lost link is reported once: after it the session is uninitialised, and further calls that
  // find the link gone only write their error line.
  if ((code == -23 || code == -25) && m_bT790Initialized) {
    CommonTechnology* c = common();
    showLine(kConnectionLost);
    // The stop and system error flags are raised before the box opens, so code that looks at them
    // while the box is waiting already sees the failure.
    if (c != nullptr) {
      rundatanames::stopFlag(*c) = true;
      rundatanames::systemErrorFlag(*c) = 1;
    }
    m_bLteUeRegistered = false;
    showLine(kConnectionLost);
    lostLinkBox();
    // All four state flags drop together with the registration above, so that later steps do not
    // treat the cell or the connection as still present. Clearing m_bT790Initialized is also what
    // keeps this block from running again for the same loss.
    m_bLteCellCreated = false;
    m_bT790ConnectionDefined = false;
    m_bT790Initialized = false;
    m_bT790Ready = false;
    if (c != nullptr) ++rundatanames::failCount(*c);
  }
  return code;
}

// ---------------------------------------------------------------------------------------------
// Call check and release

void Session::CheckUeConnection(double) {
  // Any non-zero script result, positive ones included, is taken as a dropped call: it stops the
  // run, counts one failure and clears the registration. If the code is -23 or -25 and the session
  // was initialised, the lost link is handled as well and counts a second failure. A -23 thus
  // raises the fail count by two, any other code by one. The double argument is not used.
  const std::string scenario = "CHECK UE CONNECTION STATUS";
  const int result = cellfront_RunTestScript(scenario.c_str(), static_cast<int32_t>(scenario.size()), kParameterFile,
                                             static_cast<int32_t>(std::strlen(kParameterFile)));
  if (result == 0) return;
  CommonTechnology* c = common();
  logStep("Scenario::CHECK UE CONNECTION STATUS Failed");
  logStep("Call Drop");
  if (c != nullptr) {
    rundatanames::stopFlag(*c) = true;
    rundatanames::runTimeStampOnStop(*c) = 1;
    ++rundatanames::failCount(*c);
  }
  // This is cleared for every failed check, because the phone counts as gone even when the link to
  // the instrument still stands.
  m_bLteUeRegistered = false;
  if ((result == -23 || result == -25) && m_bT790Initialized) {
    showLine(kConnectionLost);
    logStep("!!!Connection With T790 Lost!!!");
    lostLinkBox();
    m_bLteCellCreated = false;
    m_bT790Initialized = false;
    m_bT790ConnectionDefined = false;
    m_bT790Ready = false;
    if (c != nullptr) ++rundatanames::failCount(*c);
  }
}

// Releases in the reverse order of the set-up: the phone is detached first, then the cell is
// deleted. Each script runs only if its flag says there is something to release, so a second call
// after a complete release sends neither.
void Session::DetachAndDeleteCell() {
  m_bLteHandoverPassed = false;
  // The next channel set-up changes the channel whatever it was before.
  m_dLastLteDlFrequency = 0.0;
  // The handover flag and the last frequency are reset above this return, so they are cleared even
  // when the instrument is not initialised and no script can run.
  if (!m_bT790Initialized) return;
  const support::T790Reset resetting(run_);
  run_.ShowStepProgress(85, "Disconnect");
  const int32_t fileLength = static_cast<int32_t>(std::strlen(kParameterFile));
  if (m_bLteUeRegistered) {
    // The second argument is the length of the script name: 6 for "DETACH", and 19 for "DELETE
    // PRIMARY CELL" below. Changing a name means changing its number too.
    const int result = cellfront_RunTestScript("DETACH", 6, kParameterFile, fileLength);
    if (result == 0) {
      logStep("|Detach Connection Passed: ");
    } else {
      std::string name;
      RapiErrorName(result, name, false);
      logStep("|Detach Connection failed: " + name);
    }
  }
  if (m_bLteCellCreated) {
    const int result = cellfront_RunTestScript("DELETE PRIMARY CELL", 19, kParameterFile, fileLength);
    if (result == 0) {
      m_bLteCellCreated = false;
      // While the automatic coupling measurement runs, the PASS line is held back from the
      // results.
      if (!couplingMeasurementRunning()) showLine("Delete Primary Cell,,,,,PASS");
    } else {
      std::string name;
      RapiErrorName(result, name, false);
      logStep("|Delete Primary Cell failed: " + name);
    }
  }
  // Both flags fall whatever the scripts returned. After a failed detach or delete the session
  // still treats phone and cell as gone, and the next set-up starts from the beginning.
  m_bLteUeRegistered = false;
  m_bLteCellCreated = false;
  if (couplingMeasurementRunning()) m_iCouplingUeRegistered = 0;
  run_.ShowStepProgress(0, "");
}

// ---------------------------------------------------------------------------------------------
// Utilities

void Session::RapiErrorName(int code, std::string& text, bool box) {
  // The table is indexed by -code - 1, so -1 takes entry 0 and -14 takes entry 13,
  // "NoResponseRecievedFromServer(-14)". The order of the names is therefore fixed, and a new name
  // needs the range test below widened with it.
  static const char* const kNames[] = {"UnknownError(-1)",
                                       "ParameterFormatIncorrect(-2)",
                                       "ParameterConversionFailed(-3)",
                                       "ArrayLengthMismatch(-4)",
                                       "ParameterTypeMismatch(-5)",
                                       "ParameterContentsMismatch(-6)",
                                       "UnknownTransmissionError(-7)",
                                       "FunctionNotFound(-8)",
                                       "IncorrectParameterCount(-9)",
                                       "UnexecutedResponseMessage(-10)",
                                       "ReturnedParameterCountIncorrect(-11)",
                                       "CannotExtractReturnCode(-12)",
                                       "ArrayBufferTooSmall(-13)",
                                       "NoResponseRecievedFromServer(-14)",
                                       "InvalidClientHandle(-15)",
                                       "ParameterValueOutOfRange(-16)",
                                       "FunctionNotImplementedInRemoteMode(-17)",
                                       "InternalObjectNotRecognised(-18)",
                                       "CouldNotLoadServerDll(-19)",
                                       "UnexpectedParameterType(-20)",
                                       "AnotherClientConnected(-21)"};
  // Codes outside -1 to -21 get the "Unknown Error" text with their number; that includes the
  // lost-link codes -23 and -25 and all positive ones.
  if (code <= -1 && code >= -21)
    text = kNames[-code - 1];
  else
    text = "Unknown Error - " + DoubleToString(code);
  if (box) window_.messageBox(text, kCaption, SessionWindow::Icon::Error, false);
}

// Computes the Luhn check digit over the first 14 digits and appends it, so any digits from the
// fifteenth on are replaced by the computed one. For 49015420323751 the digits at even positions
// add 4+0+5+2+3+3+5 = 22, the doubled ones 9+2+8+0+4+5+2 = 30; the sum 52 gives 10 - 2 = 8, and
// the text becomes 490154203237518.
void Session::AppendImeiCheckDigit(std::string& imei) {
  if (imei.size() < 14) {
    // Too short to carry a check digit: left as it is.
    LOG4CXX_INFO(menue(), "AppendImeiCheckDigit: \"" + imei + "\" has fewer than 14 digits; left unchanged");
    return;
  }
  imei = imei.substr(0, 14);
  // A character that is no digit counts as 0 but stays in the text.
  auto digit = [&](size_t i) { return imei[i] >= '0' && imei[i] <= '9' ? imei[i] - '0' : 0; };
  int sum = 0;
  for (size_t i = 0; i <= 12; i += 2) {
    sum += digit(i);
    int doubled = digit(i + 1) * 2;
    // Subtracting 9 equals adding the two digits of the doubled value: 18 becomes 9, 14 becomes 5.
    if (doubled > 9) doubled -= 9;
    sum += doubled;
  }
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten; without it the
  // character after '9' would be appended.
  imei += static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Reads px_TAC, adds one and writes it back with at least four digits, so "0007" becomes "0008". A
// value that cannot be read or is no integer stays as it is, and the caller is not told.
void Session::IncrementTac() {
  int32_t length = 0;
  if (rrcfront_GetParameterValue_Length("px_TAC", 6, &length) != 0 || !usableLength(length)) return;
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  if (rrcfront_GetParameterValue("px_TAC", 6, buffer.data(), length + 1) != 0) return;
  buffer.back() = '\0';
  const std::optional<long> tac = platform::parseIntegerC<long>(buffer.data());
  if (!tac) {
    LOG4CXX_ERROR(menue(), std::string("IncrementTac: px_TAC \"") + buffer.data() + "\" is no integer; left as it is");
    return;
  }
  long value = *tac + 1;
  // The area code cycles from 0 to 99: "0099" gives 100, which is written as "0000".
  if (value >= 100) value = 0;
  char text[24];
  std::snprintf(text, sizeof text, "%04ld", value);
  SetT790Parameter("px_TAC", text);
}

namespace {
// A scheduler control-table command: the head, the cell, the entry count and the entries between
// braces (a count below 1 leaves the braces with two blanks between them).
std::string schedulerText(const std::string& head, int cell, int count, const std::function<std::string(int)>& entry) {
  // The head has to end with a blank, because the cell number follows it directly. With cell 0, a
  // count of 2 and the entries a and b, the text after the head is "0 1 2 { a , b }".
  std::string text = head + std::to_string(cell) + " 1 " + std::to_string(count) + " { ";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += " , ";
    text += entry(i);
  }
  return text + " }";
}
}  // namespace

// The arguments are the cell, the first resource block, the number of blocks, the MCS and the
// power-control value, in the order ConfigureUlSchedulerTdd names them. Duplexing scheme 1 goes to
// that method; any other value, or a scheme that cannot be read, takes the eight entries here.
// With 0, 0, 50, 20, 1 the first entry reads "0 1 1 ( 0 0 0 50 20 1 0 0 )". The results of the two
// commands are not examined: the return value is 0 on each path.
int Session::ConfigureUlScheduler(int a, int b, int c, int d, int e) {
  int scheme = 0;
  if (GetDuplexingScheme(&scheme) == 0 && scheme == 1) {
    return ConfigureUlSchedulerTdd(a, b, c, d, e);
  }
  const std::string text = schedulerText("FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY ", a, 8, [&](int i) {
    return std::to_string(i) + " 1 1 ( 0 0 " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) +
           " " + std::to_string(e) + " 0 0 )";
  });
  rrcfront_SendCommand(text.c_str(), static_cast<int32_t>(text.size()), 5000);
  // The entries are sent first and the activation second; the same pair closes each scheduler
  // method here. 19 is the length of the command text.
  rrcfront_SendCommand("FORW TE ACTIVATE -1", 19, 12000);
  return 0;
}

// Works like ConfigureUlScheduler, with cell, first resource block, number of blocks and MCS. For
// 0, 0, 50, 20 the first of the eight entries is "0 ( 2 ( 0 50 ) 1 { 0 -2 20 } [ 0 ] [ 0 ] 1 1 1 2
// 1 1 )". Here too a scheme that cannot be read counts as not TDD, and the return value is 0.
int Session::ConfigureDlScheduler(int a, int b, int c, int d) {
  int scheme = 0;
  if (GetDuplexingScheme(&scheme) == 0 && scheme == 1) {
    return ConfigureDlSchedulerTdd(a, b, c, d);
  }
  const std::string text = schedulerText("FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY ", a, 8, [&](int i) {
    return std::to_string(i) + " ( 2 ( " + std::to_string(b) + " " + std::to_string(c) + " ) 1 { 0 -2 " +
           std::to_string(d) + " } [ 0 ] [ 0 ] 1 1 1 2 1 1 )";
  });
  rrcfront_SendCommand(text.c_str(), static_cast<int32_t>(text.size()), 5000);
  rrcfront_SendCommand("FORW TE ACTIVATE -1", 19, 12000);
  return 0;
}

void Session::SetupFixedSchedulerTables(unsigned bandwidthClass, int mcs) {
  static const int kResourceBlocks[6] = {6, 15, 25, 50, 75, 100};
  // The class is unsigned, so a negative number passed in becomes a large one and fails this test
  // as well. Outside 0 to 5 no table is sent and just the activation below goes out. Inside, class
  // 3 for example spreads both tables of cell 0 over 50 resource blocks starting at block 0.
  if (bandwidthClass <= 5) {
    const std::string blocks = std::to_string(kResourceBlocks[bandwidthClass]);
    const std::string downlink = schedulerText("FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY ", 0, 8, [&](int i) {
      return std::to_string(i) + " ( 2 ( 0 " + blocks + " ) 1 { 0 1 9 } [ 0 ] [ 0 ] 1 1 1 1 1 1 )";
    });
    const std::string uplink = schedulerText("FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY ", 0, 8, [&](int i) {
      return std::to_string(i) + " 1 1 ( 0 0 0 " + blocks + " 9 " + std::to_string(mcs) + " 0 0 )";
    });
    rrcfront_SendCommand(downlink.c_str(), static_cast<int32_t>(downlink.size()), 5000);
    rrcfront_SendCommand(uplink.c_str(), static_cast<int32_t>(uplink.size()), 5000);
  }
  rrcfront_SendCommand("FORW TE ACTIVATE -1", 19, 12000);
}

namespace {
// HARQ processes of a TDD cell by uplink-downlink configuration 0-6: uplink, downlink.
int tddEntryCount(int configuration, bool uplink) {
  // The columns are uplink and downlink, so configuration 1 has 4 uplink and 7 downlink entries.
  // The -1 for a configuration outside 0 to 6 keeps the table from being read past its ends;
  // schedulerText then writes no entries.
  static const int kCounts[7][2] = {{7, 4}, {4, 7}, {2, 10}, {3, 9}, {2, 12}, {1, 15}, {6, 6}};
  if (configuration < 0 || configuration > 6) return -1;
  return kCounts[configuration][uplink ? 0 : 1];
}
}  // namespace

// Differs from the other uplink form in the number of entries, which follows the cell's
// configuration, and in the second field, -2 instead of 1. Under configuration 1, the values 0, 0,
// 50, 20, 1 give four entries, the first "0 -2 1 ( 0 0 0 50 20 1 0 0 )".
int Session::ConfigureUlSchedulerTdd(int cell, int start, int resourceBlocks, int mcs, int tpc) {
  int configuration = 1;
  // A configuration that cannot be read counts as 1, so a table of that size is still sent.
  if (GetUlDlConfig(&configuration) != 0) configuration = 1;
  const std::string fields = " 0 0 " + std::to_string(start) + " " + std::to_string(resourceBlocks) + " " +
                             std::to_string(mcs) + " " + std::to_string(tpc) + " 0 0 )";
  const std::string text =
      schedulerText("FORW TE SCHEDULERADDULSCHCTRLTABLEENTRY ", cell, tddEntryCount(configuration, true),
                    [&](int i) { return std::to_string(i) + " -2 1 (" + fields; });
  rrcfront_SendCommand(text.c_str(), static_cast<int32_t>(text.size()), 5000);
  rrcfront_SendCommand("FORW TE ACTIVATE -1", 19, 20000);
  return 0;
}

int Session::ConfigureDlSchedulerTdd(int cell, int start, int resourceBlocks, int mcs) {
  int configuration = 1;
  if (GetUlDlConfig(&configuration) != 0) configuration = 1;
  // Without a readable bandwidth the index is 3, which selects the wide form of the entry. The
  // uplink bandwidth parameter decides here although the entry is for the downlink.
  int bandwidthIndex = 3;
  if (GetUlBandwidth(&bandwidthIndex) != 0) bandwidthIndex = 3;
  // 1.4 and 3 MHz cells take the narrow form of the entry.
  const std::string narrow = bandwidthIndex == 0 || bandwidthIndex == 1 ? "1" : "2";
  // These fields are the same for every process; the loop in schedulerText adds just the entry
  // number in front. The number of entries comes from the downlink column, for example 7 for
  // configuration 1 and 15 for configuration 5.
  const std::string fields = " ( 2 ( " + std::to_string(start) + " " + std::to_string(resourceBlocks) + " ) 1 { 0 -2 " +
                             std::to_string(mcs) + " } [ 0 ] [ 0 ] 1 1 2 " + narrow + " 1 1 )";
  const std::string text =
      schedulerText("FORW TE SCHEDULERADDDLSCHCTRLTABLEENTRY ", cell, tddEntryCount(configuration, false),
                    [&](int i) { return std::to_string(i) + fields; });
  rrcfront_SendCommand(text.c_str(), static_cast<int32_t>(text.size()), 5000);
  rrcfront_SendCommand("FORW TE ACTIVATE -1", 19, 20000);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Cell parameters

void Session::InitT790ParameterTable() {
  // The position of a name is its key in g_mapT790Parameters, from 0 to 29, so inserting a name in
  // the middle renumbers those behind it. The array size and the loop bound must change together.
  static const char* const kNames[30] = {"px_dteAttribType",
                                         "automationMode",
                                         "px_rrc_ciphering_enabled",
                                         "px_nas_ciphering_enabled",
                                         "px_rrc_integrity_enabled",
                                         "px_nas_integrity_enabled",
                                         "px_authentication",
                                         "px_AKA_Milenage",
                                         "px_rand",
                                         "px_OP",
                                         "px_k",
                                         "px_sqn",
                                         "px_BandID",
                                         "px_MCC",
                                         "px_MNC",
                                         "TX2 Level Step",
                                         "TX1 Level Step",
                                         "TX2 Reference Level",
                                         "TX1 Reference Level",
                                         "TX2 Frequency",
                                         "RX2 Level",
                                         "RX2 Frequency",
                                         "TX1 Frequency",
                                         "RX1 Level",
                                         "RX1 Frequency",
                                         "hardwareMode",
                                         "px_Timer_ULRRCMsg",
                                         "px_pdntype",
                                         "ulBandwidth_cell1",
                                         "px_TAC"};
  // Both maps are emptied before they are filled, so calling this again rebuilds them without
  // leftovers.
  g_mapT790Parameters.clear();
  for (int i = 0; i < 30; ++i) g_mapT790Parameters[i] = kNames[i];

  // Band, uplink centre and downlink centre in MHz, width in MHz.
  struct Band {
    int band;
    double ul, dl, width;
  };
  // Bands 38, 40 and 41 have the same centre for uplink and downlink because both directions share
  // one frequency range. A band that is not listed gets no entry in FreqMap.
  static const Band kBands[] = {
      {1, 1950, 2140, 60},      {2, 1880, 1960, 60},    {3, 1747, 1842, 75},      {4, 1732.5, 2132.5, 45},
      {5, 836.5, 881.5, 25},    {6, 835, 880, 10},      {7, 2535, 2655, 70},      {8, 897.5, 942.5, 35},
      {9, 1767.4, 1862.4, 35},  {10, 1740, 2140, 60},   {11, 1437.9, 1485.9, 20}, {12, 707, 737, 18},
      {13, 782, 751, 10},       {14, 793, 763, 10},     {15, 1910, 2610, 20},     {16, 2017.5, 2592.5, 15},
      {17, 710, 740, 12},       {18, 822.5, 867.5, 15}, {19, 837.5, 882.5, 15},   {20, 847, 806, 30},
      {21, 1455, 1503, 15},     {22, 3450, 3550, 90},   {23, 2010, 2190, 20},     {24, 1643, 1542, 34},
      {25, 1882.5, 1962.5, 65}, {26, 831.5, 876.5, 35}, {28, 725.5, 780.5, 45},   {38, 2595, 2595, 50},
      {40, 2350, 2350, 100},    {41, 2593, 2593, 194}};
  FreqMap.clear();
  for (const Band& band : kBands) {
    // Each band is stored as three texts in Hz: the two centres with six decimals, the width with
    // none. Band 1 gives "1950000000.000000", "2140000000.000000" and "60000000".
    FreqMap[band.band] = {platform::formatC("%.6f", band.ul * 1e6), platform::formatC("%.6f", band.dl * 1e6),
                          platform::formatC("%.0f", band.width * 1e6)};
  }
}

// Writes a parameter only when its present value differs or cannot be read. An equal value returns
// 0 without a write; otherwise the library's own result code is returned. A null name or value
// gives -1 before any call. The comparison is by text, so "1" and "01" count as different and lead
// to a write.
int Session::SetT790Parameter(const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return -1;
  const int32_t nameLength = static_cast<int32_t>(std::strlen(name));
  int32_t length = 0;
  if (rrcfront_GetParameterValue_Length(name, nameLength, &length) == 0 && usableLength(length)) {
    // One byte more than the reported length is reserved and the last one is set to zero after the
    // read, so the text ends even if the library fills the whole length. The other parameter reads
    // follow the same pattern.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    if (rrcfront_GetParameterValue(name, nameLength, buffer.data(), length + 1) != 0) {
      LOG4CXX_INFO(menue(), std::string("rrcfront_GetParameterValue (parameter name:: ") + name + " ) failed");
    } else {
      buffer.back() = '\0';
      const std::string current = buffer.data();
      // The value read back is masked for px_k and px_OP. The other messages in this method give
      // the name alone, and a new message must not show the value of these two either.
      LOG4CXX_INFO(menue(), std::string("Value of parameter ") + name + " retrieved is " +
                                (isSecret(name) ? std::string("****") : current));
      if (current == value) {
        LOG4CXX_INFO(menue(), std::string("Parameter ") + name + " ==> Value to be set and already set are SAME");
        return 0;
      }
      LOG4CXX_INFO(menue(), std::string("Parameter ") + name + " ==> Value to be set and already set are Different");
    }
  }
  return rrcfront_SetParameterValue(name, nameLength, value, static_cast<int32_t>(std::strlen(value)));
}

// Returns 0 and sets *value when the parameter holds an integer, otherwise returns -1 and leaves
// *value alone; callers rely on that by presetting a default. value may be null, which just checks
// and logs. The two switches cover the read failure and the success line, while a text that is no
// integer is logged regardless of them.
int Session::readParameter(const char* name, int* value, bool logFailure, bool logSuccess) {
  const int32_t nameLength = static_cast<int32_t>(std::strlen(name));
  int32_t length = 0;
  bool ok = rrcfront_GetParameterValue_Length(name, nameLength, &length) == 0 && usableLength(length);
  std::vector<char> buffer;
  if (ok) {
    buffer.assign(static_cast<size_t>(length) + 1, '\0');
    ok = rrcfront_GetParameterValue(name, nameLength, buffer.data(), length + 1) == 0;
  }
  if (!ok) {
    if (logFailure) logStep(std::string("|Error obtaining the value of parameter ") + name + ".");
    return -1;
  }
  buffer.back() = '\0';
  const std::optional<int> read = platform::parseIntegerC<int>(buffer.data());
  if (!read) {
    logStep(std::string("|The value ") + buffer.data() + " of parameter " + name + " is no integer.", true);
    return -1;
  }
  if (value != nullptr) *value = *read;
  if (logSuccess) logStep(std::string("|") + name + ": " + buffer.data());
  return 0;
}

// The four flags of these getters differ on purpose of use: a failed read of the scheme or the
// uplink bandwidth writes no line, and the callers here go on with their defaults. For the scheme
// that default is 0, which means the entries for FDD.
int Session::GetDuplexingScheme(int* value) { return readParameter("px_duplexingscheme_cell1", value, false, true); }
int Session::GetCellId(int* value) { return readParameter("cellID_cell1", value, true, true); }
int Session::GetUlDlConfig(int* value) { return readParameter("px_uldlConfig", value, true, true); }
int Session::GetSpecialSubframePattern(int* value) { return readParameter("px_spSfPattern", value, true, true); }
int Session::GetUlBandwidth(int* value) { return readParameter("ulBandwidth_cell1", value, false, false); }

// Picks one comma-separated field after the first opening brace. Types 0, 1, 3 and 4 stand for the
// first to fourth field; any other type, a null message or a message without a brace gives 1. For
// "X{a,b,c}", type 1 steps over "a" and returns "b" with length 1, and type 3 finds no comma after
// "b" and ends "c" at the closing brace.
int Session::getULMessageParams(const char* message, unsigned type, char* out, int* length) {
  int wanted = 0;
  switch (type) {
    case 0:
      wanted = 1;
      break;
    case 1:
      wanted = 2;
      break;
    case 3:
      wanted = 3;
      break;
    case 4:
      wanted = 4;
      break;
    default:
      return 1;
  }
  if (message == nullptr) return 1;
  const std::string text = message;
  size_t brace = text.find('{');
  if (brace == std::string::npos) return 1;
  size_t from = brace + 1;
  for (int field = 1; field <= wanted; ++field) {
    const size_t comma = text.find(',', from);
    if (comma != std::string::npos) {
      if (field == wanted) {
        const std::string value = text.substr(from, comma - from);
        // The copy includes the terminating zero, so out must have room for the field plus one
        // byte; *length does not count that byte. Either pointer may be null when its value is not
        // wanted.
        if (out != nullptr) std::memcpy(out, value.c_str(), value.size() + 1);
        if (length != nullptr) *length = static_cast<int>(value.size());
        return 0;
      }
      from = comma + 1;
      continue;
    }
    // The last field has no comma behind it, so the closing brace ends it.
    const size_t close = text.find('}', from);
    if (close == std::string::npos) continue;
    const std::string value = text.substr(from, close - from);
    if (out != nullptr) std::memcpy(out, value.c_str(), value.size() + 1);
    if (length != nullptr) *length = static_cast<int>(value.size());
    return 0;
  }
  return 1;
}

// Reads waiting messages and throws their contents away until no usable length is reported or a
// read fails. Both ends count as a cleared buffer, so the return value is 0 either way, and the
// logged count covers just the messages that were read.
int Session::_CleanReceieveBuffer() {
  int count = 0;
  for (;;) {
    int32_t length = 0;
    if (rrcfront_ReceiveMessage_Length(0, &length, 0) != 0 || !usableLength(length)) break;
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    if (rrcfront_ReceiveMessage(0, buffer.data(), length, 0) != 0) break;
    ++count;
  }
  logStep("|_CleanReceieveBuffer: Buffer Cleared, Messsages Received = " + std::to_string(count) + " ");
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Security, signal quality and shut-down

void Session::SetSecurityParameters() {
  const RunState& state = run_.state;
  // Authentication, integrity and ciphering are switched on first. px_authentication is then
  // written again from the run's setting, so the later line decides its final value and the two
  // must keep this order.
  SetT790Parameter("px_authentication", "1");
  SetT790Parameter("px_nas_integrity_enabled", "1");
  SetT790Parameter("px_rrc_integrity_enabled", "1");
  SetT790Parameter("px_nas_ciphering_enabled", "1");
  SetT790Parameter("px_rrc_ciphering_enabled", "1");
  SetT790Parameter("px_AKA_Milenage", state.akaMilenage == 1 ? "1" : "0");
  SetT790Parameter("px_authentication", state.lteAuthentication == 1 ? "1" : "0");
  SetT790Parameter("px_pdntype", "1");
  // An empty key text means the run has none to offer, and the value already in the instrument
  // stays.
  if (!state.lteKValue.empty()) SetT790Parameter("px_k", state.lteKValue.c_str());
  if (!state.lteOpValue.empty()) SetT790Parameter("px_OP", state.lteOpValue.c_str());
  const std::string imsi = common() != nullptr ? rundatanames::imsiText(*common()) : std::string();
  if (!imsi.empty()) {
    // The first three digits of the IMSI are the country code and the next two the network code:
    // 001010123456789 gives "001" and "01". Without a current technology or an IMSI both
    // parameters stay as they are.
    SetT790Parameter("px_MCC", imsi.substr(0, 3).c_str());
    SetT790Parameter("px_MNC", StrMid(imsi, 3, 2).c_str());
  }
}

// The script makes the measurement and the second call fetches its values, so the fetch is
// attempted only after the script returned 0. The readings go into locals first, and a result
// other than 0 leaves the caller's two numbers untouched. Either pointer may be null.
int Session::GetRsrpRsrq(double* rsrp, double* rsrq) {
  int result = -1;
  double readRsrp = 0.0, readRsrq = 0.0;
  try {
    result =
        cellfront_RunTestScript("GET RSRP/RSRQ", 13, kParameterFile, static_cast<int32_t>(std::strlen(kParameterFile)));
    if (result == 0) result = cellfront_getRSRP_RSRQ(&readRsrp, &readRsrq);
  } catch (...) {
  }
  // An RSRP no int holds (NaN, an infinity, the "no value" 9.91E+37) is no reading: the read failed.
  const std::optional<int> wholeRsrp = platform::wholeNumber<int>(readRsrp);
  if (result == 0 && !wholeRsrp) result = -1;
  if (result == 0) {
    if (rsrp != nullptr) *rsrp = readRsrp;
    if (rsrq != nullptr) *rsrq = readRsrq;
    logStep("Success to get RSRP-RSRQ values" + wholeNumber(*wholeRsrp));
  } else {
    const double shownRsrq = rsrq != nullptr ? *rsrq : 0.0;
    // After a failure the log shows the caller's own RSRQ, not a reading. It may hold anything, so
    // a number that does not fit an int is shown as 0.
    logStep("Failure to get RSRP-RSRQ values" + wholeNumber(platform::wholeNumber<int>(shownRsrq).value_or(0)));
  }
  return result;
}

void Session::ShutdownT790() {
  struct Step {
    int (*call)();
    const char* text;
  };
  // The shutdown calls run in the order of this table, and each one is made even when an earlier
  // one failed; a failure is logged and nothing more.
  const Step steps[] = {{&bsefront_Shutdown, "bsefront_Shutdown failed: "},
                        {&appfront_Shutdown, "appfront_Shutdown failed: "},
                        {&rrcfront_Shutdown, "rrcfront_Shutdown failed: "},
                        {&cellfront_DeInitialize, "cellfront_DeInitialize failed: "},
                        {&cellfront_Shutdown, "cellfront_Shutdown failed : "},
                        {&fddmeter_Shutdown, "fddmeter_Shutdown failed: "},
                        {&tddmeter_Shutdown, "tddmeter_Shutdown failed: "},
                        {&sgenctl_Shutdown, "sgenctl_Shutdown failed: "}};
  for (const Step& step : steps) {
    const int result = step.call();
    if (result != 0) LOG4CXX_ERROR(menue(), step.text + wholeNumber(result));
  }
}

// ---------------------------------------------------------------------------------------------
// Connection settings

void Session::OnT790Settings() {
  // The stored address and port, or the defaults, fill the dialog as one quoted interface text,
  // and the edited text is taken apart again below. Cancelling the dialog returns before anything
  // is changed.
  const std::string file = GetInitDataPath(kSettingsFile);
  char address[80] = {}, port[80] = {};
  platform::GetPrivateProfileString("T790", "Adr", defaultT790Address.c_str(), address, sizeof address, file.c_str());
  platform::GetPrivateProfileString("T790", "Port", "49200", port, sizeof port, file.c_str());
  const std::string interfaceText = std::string("\"TCPIP:addr=") + address + ",port=" + port + "\"";
  std::optional<std::string> answer = window_.tcpSettingsDialog(interfaceText);
  if (!answer) return;

  // Product and transport are preset only when no default transport has been chosen, so a choice
  // made earlier is kept.
  if (!run_.state.defaultTransportSet && run_.registry() != nullptr) {
    run_.currentProduct = run_.registry()->getProductReference("T610");
    run_.currentTransport = run_.registry()->getTransportReference("TCP");
  }
  m_bT790ConnectionDefined = true;

  const std::string& text = *answer;
  std::string newAddress;
  // The address lies between the first equals sign and the next comma, which works because addr=
  // comes before port= in the text. Without a comma the rest of the text is taken, and
  // addressOctets then decides whether it is acceptable.
  const size_t equals = text.find('=');
  if (equals != std::string::npos) {
    const size_t comma = text.find(',', equals + 1);
    newAddress = text.substr(equals + 1, comma == std::string::npos ? std::string::npos : comma - equals - 1);
  }
  std::string newPort;
  const size_t portAt = text.find("port=");
  if (portAt != std::string::npos) {
    // The 5 is the length of "port="; the port ends at the closing quotation mark, or at the end
    // of the text if that mark is gone.
    const size_t quote = text.find('"', portAt + 5);
    newPort = text.substr(portAt + 5, quote == std::string::npos ? std::string::npos : quote - portAt - 5);
  }
  const std::optional<std::array<int, 4>> octets = addressOctets(newAddress);
  // A refused address ends the method here, so neither Adr nor Port is written and g_aT790IpOctets
  // keeps its values.
  if (!octets) {
    window_.messageBox("The T790 address " + newAddress +
                           " is not four numbers from 0 to 255: it is not stored as Adr in " + file + ".",
                       kCaption, SessionWindow::Icon::Error, false);
    return;
  }
  std::string stored;
  // The stored text is rebuilt from the four checked numbers instead of the typed text, so
  // ReadT790Settings later finds the plain form it expects.
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0) stored += ".";
    stored += RunController::FormatNoDecimals((*octets)[i]);
  }
  platform::WritePrivateProfileString("T790", "Adr", stored.c_str(), file.c_str());
  platform::WritePrivateProfileString("T790", "Port", newPort.c_str(), file.c_str());
  g_aT790IpOctets = *octets;
}

void Session::OnT790SettingsSkipHoSetup() {
  // While this flag is up InitializeT790 leaves out the Channel HO step. It is raised for the
  // length of the settings call and lowered again, so later initialisations include the step.
  m_bSkipChannelHoSetup = true;
  OnT790Settings();
  m_bSkipChannelHoSetup = false;
}

int Session::ReadT790Settings() {
  const std::string file = GetInitDataPath(kSettingsFile);
  // The file is read once just to see that it exists. The profile call below would answer a
  // missing file with the default address, and the caller could not tell that apart from a stored
  // one.
  if (std::string bytes; !platform::readWholeFile(platform::resolvePath(file), bytes)) return -1;
  char address[80] = {};
  platform::GetPrivateProfileString("T790", "Adr", defaultT790Address.c_str(), address, sizeof address, file.c_str());
  const std::optional<std::array<int, 4>> octets = addressOctets(address);
  if (!octets) {
    LOG4CXX_ERROR(menue(),
                  file + ": the address Adr=" + address +
                      " of section T790 is not four numbers from 0 to 255; the T790 address is left as it was");
    return -1;
  }
  g_aT790IpOctets = *octets;
  return 0;
}

bool Session::InitializeT790() {
  // The page's wish is copied in one direction: it can switch the success message on here but not
  // off.
  if (page_ != nullptr && page_->showT790InitSuccess) showT790InitSuccess = true;
  InitializeT790(g_aT790IpOctets[0], g_aT790IpOctets[1], g_aT790IpOctets[2], g_aT790IpOctets[3]);
  return m_bT790Initialized;
}

// ---------------------------------------------------------------------------------------------
// Initialisation

void Session::writeClientLogStamp() {
  // Open creates the semaphore with one free place if it does not exist, and otherwise uses it
  // with its present count. acquire waits until no other holder is left.
  QSystemSemaphore semaphore(QString::fromLatin1(kClientLogSemaphore), 1, QSystemSemaphore::Open);
  const bool locked = semaphore.acquire();
  {
    // The inner block closes the file, and so flushes it, before the semaphore is released.
    // Truncating makes the log start afresh with this time stamp at each initialisation.
    platform::FileWriteStream log(platform::programFolder() / kClientLog, std::ios::out | std::ios::trunc);
    if (log) {
      char date[32] = {}, time[32] = {};
      GetDateOrTimeString(date, 0);
      GetDateOrTimeString(time, 97);
      log << date << ' ' << time << '\n';
    }
  }
  // Releasing without having acquired would add a second free place and let two writers in at
  // once.
  if (locked) semaphore.release();
}

// Binds the libraries, connects each to the address a.b.c.d in a fixed order, sets the
// instrument's modes and raises the state flags after the last step. Negative results are
// failures, and most of them end the method with a box; positive ones count as success. The TDD
// library is the exception: its failure switches TDD off and the rest goes on. The method returns
// nothing, so the flags carry the outcome.
void Session::InitializeT790(int a, int b, int c, int d) {
  std::string errorText;
  int result = -1;
  bool askPxi = true;
  int pxiConfig = -1;
  char errorBuffer[200];
  // Remembered so that finish resets the flag only if no run was active before; resetting it
  // during a run would make that run look finished.
  const int scriptRunningBefore = run_.state.scriptRunning;
  bool infoShown = false;

  // Closes the information window and gives the run flag back: the initialisation shows its
  // window like a run, but it does not leave the program looking like one.
  auto finish = [&] {
    if (infoShown) run_.clinInfo();
    if (scriptRunningBefore == 0) run_.state.scriptRunning = 0;
  };
  // Shows the reason and then cleans up through finish. An early exit has to come through here or
  // call finish itself, or the information window stays open and the run flag stays set.
  auto abortWith = [&](const std::string& box) {
    window_.messageBox(box, kCaption, SessionWindow::Icon::None, false);
    finish();
  };
  // The library's text of a code; the ERROR line with it when both calls succeed.
  auto fetchError = [&](int (*lengthOf)(int32_t, int32_t*), int (*textOf)(int32_t, char*, int32_t), int code,
                        const std::string& line) {
    // The length is asked for but serves just as a first test; the text goes into the fixed buffer
    // of 200 bytes, whose last byte is forced to zero. If either call fails, errorText keeps its
    // former content and no line is written.
    int32_t length = 0;
    if (lengthOf(code, &length) < 0) return;
    std::memset(errorBuffer, 0, sizeof errorBuffer);
    if (textOf(code, errorBuffer, 200) < 0) return;
    errorBuffer[199] = '\0';
    errorText = errorBuffer;
    T790_ERROR(line + errorText);
  };

  try {
    writeClientLogStamp();

    struct Binder {
      bool (*bind)(LibraryVersion&);
      const char* log;
      const char* words;
    };
    const Binder binders[] = {
        {&BindAppfront, "Application Control Load Library failed", "Application Control"},
        {&BindBsefront, "Bse Plugin Control Load Library failed", "Bse Plugin Control"},
        {&BindRrcfront, "RRC Api Interface Load Library failed", "RRC Api Interface"},
        {&BindCellfront, "RRC Library Load Library failed", "RRC Library"},
        {&BindFddmeter, "LTE Uplink Control Load Library failed", "LTE Uplink Control"},
        {&BindTddmeter, "LTE TDD Control Load Library failed", "LTE TDD Control"},
        {&BindSgenctl, "Sig Gen Control Load Library failed", "Sig Gen Control"},
    };
    // All libraries are bound before the first of their functions is called, and the first that
    // fails ends the initialisation. The information window is not open yet at that point, so
    // finish has just the run flag to look after.
    for (const Binder& binder : binders) {
      LibraryVersion version = kNoVersion;
      if (!binder.bind(version)) {
        T790_INFO(binder.log);
        window_.messageBox(std::string("T790 system initialization failed due to ") + binder.words +
                               " Library failed to Load.\nPlease Reinstall the T790 RAPI Installer.\n",
                           kCaption, SessionWindow::Icon::None, false);
        finish();
        return;
      }
    }

    run_.state.scriptRunning = 1;
    run_.printInfo("T790 Initialization in progress..please wait");
    infoShown = true;

    result = appfront_Initialise(a, b, c, d);
    if (result < 0) {
      fetchError(&appfront_GetErrorMsgLength, &appfront_GetErrorMsg, result,
                 "Application Control DLL initialization failed: ");
      return abortWith("T790 system initialization failed.\nApplication Control Dll Initialise failed.");
    }
    T790_INFO("Application Control DLL initialization succeeded");

    // Software version.
    int32_t length = 0;
    result = appfront_SoftwareVersionLength_Get(&length);
    // A length that cannot be used is turned into a failure, so the version is neither read nor
    // evaluated and askPxi stays true.
    if (result == 0 && !usableLength(length)) result = -1;
    if (result == 0) {
      std::vector<char> version(static_cast<size_t>(length) + 1, '\0');
      result = appfront_SoftwareVersion_Get(version.data(), length + 1);
      if (result == 0) {
        version.back() = '\0';
        const std::string text = version.data();
        T790_INFO("T790 Sw Version is " + text);
        const size_t v = text.find('v');
        // Text before the first 'v' is cut off: "T790 v1.4" is kept as "v1.4". Without a 'v' the
        // whole text is kept.
        m_strT790SwVersion = v == std::string::npos ? text : text.substr(v);
        // Without "SM" in the version the hardware query is skipped, and setting output mode 2
        // serves as the test instead. Success means two cards, and pxiConfig is set to 12 so that
        // the choice below agrees; failure ends the initialisation.
        if (text.find("SM") == std::string::npos) {
          T790_INFO("appfront_GetPXIConfig skipped....Not Supported");
          askPxi = false;
          result = appfront_OutputMode_Set(2);
          if (result == 0) {
            T790_INFO("appfront_OutputMode_Set(appctl_omHandover) returned success --- Dual set Hardware");
            m_bDualCardT790 = true;
            pxiConfig = 12;
          } else {
            T790_INFO("appfront_OutputMode_Set(appctl_omHandover) returned failure --- Single set Hardware");
            m_bDualCardT790 = false;
            return abortWith(
                "T790 system initialization failed.\nPlease install the correct version of the T790 software");
          }
        }
      }
    }

    // Hardware configuration.
    if (askPxi) pxiConfig = appfront_GetPXIConfig();
    if (pxiConfig == 3) {
      m_bDualCardT790 = false;
      T790_INFO("m_bDualCardT790 = false");
    } else if (pxiConfig == 12) {
      m_bDualCardT790 = true;
      T790_INFO("m_bDualCardT790 = true");
    } else {
      T790_INFO("appfront_GetPXIConfig returned error -1");
      result = appfront_OutputMode_Set(2);
      if (result == 0) {
        T790_INFO("appfront_OutputMode_Set(appctl_omHandover) returned success --- Dual set Hardware");
        m_bDualCardT790 = true;
      } else {
        T790_INFO("appfront_OutputMode_Set(appctl_omHandover) returned failure --- Single set Hardware");
        m_bDualCardT790 = false;
        result = 0;
      }
    }

    if (result >= 0) {
      // The BSE plugin is started before the library that controls it is initialised.
      result = appfront_StartPlugin(19, -1);
      if (result < 0) {
        fetchError(&appfront_GetErrorMsgLength, &appfront_GetErrorMsg, result,
                   "Application Control Start BSE Plugin failed: ");
        return abortWith("T790 system initialization failed.\nApplication Control Dll Start Plugin failed.");
      }
      T790_INFO("Application Control Start BSE Plugin succeeded");

      result = bsefront_Initialise(a, b, c, d);
      if (result < 0) {
        fetchError(&bsefront_GetErrorMsgLength, &bsefront_GetErrorMsg, result,
                   "BSE Plugin Control DLL initialization failed: ");
        return abortWith("T790 system initialization failed.\nBSE Control Dll Initialise failed.");
      }
      T790_INFO("BSE Plugin Control DLL initialization succeeded");

      result = rrcfront_Initialise(a, b, c, d);
      if (result < 0) {
        fetchError(&rrcfront_GetErrorMsgLength, &rrcfront_GetErrorMsg, result,
                   "RRC API Interface DLL initialization failed: ");
        return abortWith("T790 system initialization failed.\nRRC Api Interface Dll Initialise failed.");
      }
      T790_INFO("RRC API Interface DLL initialization succeeded");

      result = cellfront_Initialise(a, b, c, d);
      if (result < 0) {
        RapiErrorName(result, errorText, false);
        T790_ERROR("RRC Library DLL initialization failed: " + errorText);
        return abortWith("T790 system initialization failed.\nRRC Library Dll Initialise failed");
      }
      T790_INFO("RRC Library DLL initialization succeeded");

      // This sets the final output mode from the card decision, 2 for two cards and 0 for one,
      // whatever mode the tests above have left.
      result = appfront_OutputMode_Set(m_bDualCardT790 ? 2 : 0);
      if (result < 0) {
        fetchError(&appfront_GetErrorMsgLength, &appfront_GetErrorMsg, result,
                   "Application Control DLL failed to set output mode to 2: ");
        return abortWith("T790 system initialization failed.\nRRC Api Interface Dll Set Output Mode failed.");
      }
      T790_INFO("Application Control DLL successfully set output mode to 2");

      // The numbers behind the texts are their lengths: 12 for "hardwareMode", 14 for "TX1 Level
      // Step" and 4 for "-1.0". These two settings are written directly, without the comparison
      // SetT790Parameter makes.
      result = rrcfront_SetParameterValue("hardwareMode", 12, "0", 1);
      if (result < 0) {
        fetchError(&rrcfront_GetErrorMsgLength, &rrcfront_GetErrorMsg, result,
                   "RRC API Interface DLL failed to set hardware mode to 0: ");
        return abortWith("T790 system initialization failed.\n");
      }
      T790_INFO("RRC API Interface DLL successfully set hardware mode to 0");

      result = rrcfront_SetParameterValue("TX1 Level Step", 14, "-1.0", 4);
      if (result < 0) {
        fetchError(&rrcfront_GetErrorMsgLength, &rrcfront_GetErrorMsg, result,
                   "RRC API Interface DLL failed to set TX1 Level Step: ");
        return abortWith("T790 system initialization failed.\n");
      }
      T790_INFO("RRC API Interface DLL successfully set TX1 Level Step to -1.0");

      if (!m_bSkipChannelHoSetup) {
        // The preset 255 differs from 12, so a status the library does not fill in leads to the
        // mode being set. An instrument that already reports 12 is left alone.
        int32_t status = 255;
        result = rrcfront_SystemStatus_Get(&status);
        if (result < 0) return abortWith("T790 system initialization failed.\nSet ChannelHO mode failed");
        if (status == 12) {
          T790_INFO("Channel HO mode already configured. Set ChannelHO mode Skipped");
        } else {
          result = rrcfront_SetSystemMode(12, 255);
          if (result < 0) {
            fetchError(&rrcfront_GetErrorMsgLength, &rrcfront_GetErrorMsg, result,
                       "RRC API Interface DLL failed to reset the system: ");
            return abortWith("T790 system initialization failed.\nSet ChannelHO mode failed");
          }
          T790_INFO("Set ChannelHO mode completed");
        }
      }

      // This is a different function from cellfront_Initialise above, despite the name: that one
      // takes the address, this one takes nothing and has to follow it.
      result = cellfront_Initialize();
      if (result < 0) {
        RapiErrorName(result, errorText, false);
        T790_ERROR("RRC Library DLL failed to initialize: " + errorText);
        return abortWith("T790 system initialization failed.\n");
      }
      T790_INFO("RRC Library DLL initialized succeeded");

      result = fddmeter_Initialise(a, b, c, d);
      if (result < 0) {
        fetchError(&fddmeter_GetErrorMsgLength, &fddmeter_GetErrorMsg, result,
                   "LTE FDD Uplink Control DLL failed to initialize: ");
        return abortWith("T790 system initialization failed.\n");
      }
      T790_INFO("LTE FDD Uplink Control DLL initialization succeeded");
    }

    if (result >= 0) {
      result = tddmeter_Initialise(a, b, c, d);
      if (result < 0) {
        fetchError(&tddmeter_GetErrorMsgLength, &tddmeter_GetErrorMsg, result,
                   "LTE TDD Control DLL failed to initialize: ");
        T790_ERROR("**** --- T790 Initialize will not stop --- ****");
        T790_ERROR("**** --- TDD will not be executed as RAPI does not support it --- ****");
        T790_ERROR("**** --- Upgrade RAPI dlls ---");
        m_bTddAvailable = false;
        result = 0;
      } else {
        T790_INFO("LTE TDD Control DLL initialization succeeded");
        m_bTddAvailable = false;
        // askPxi is false when the version text lacks "SM", and TDD then stays off. For "v1.4.2"
        // the point is at index 2, three characters from index 1 give "1.4", and 1.4 is above 1.3;
        // "v1.3" gives exactly 1.3 and leaves TDD off.
        if (askPxi) {
          // The digit before the version's first point, the point and what follows, as a number
          // ("v1.4..." gives 1.4); a version without a point leaves TDD off.
          const size_t point = m_strT790SwVersion.find('.');
          if (point != std::string::npos && point >= 1) {
            const double number = platform::atofC(m_strT790SwVersion.substr(point - 1, point + 1).c_str());
            if (number > 1.3) m_bTddAvailable = true;
          }
        }
      }

      if (result >= 0) {
        result = sgenctl_Initialise(a, b, c, d);
        if (result < 0) {
          fetchError(&sgenctl_GetErrorMsgLength, &sgenctl_GetErrorMsg, result,
                     "SigGen Control DLL failed to initialize: ");
          return abortWith("T790 system initialization failed.\n");
        }
        T790_INFO("SigGen Control DLL initialization succeeded");
      }

      // Serial number.
      length = 0;
      // If the length call itself fails, the serial number is left out and the start goes on. If
      // the length is there but unusable, result becomes -1 and the success block below is
      // skipped.
      if (appfront_SerialNumberLength_Get(&length) == 0) {
        std::vector<char> serial;
        if (usableLength(length)) {
          serial.assign(static_cast<size_t>(length) + 1, '\0');
          result = appfront_SerialNumber_Get(serial.data(), length + 1);
        } else {
          result = -1;
        }
        if (result == 0) {
          serial.back() = '\0';
          m_strT790SerialNumber = serial.data();
        } else {
          T790_INFO(run_.GetElapsedTimeText() + "|" + errorText);
        }
      }

      // The quotation marks are part of the stored text.
      m_strT790IpAddress =
          "\"" + DoubleToString(a) + "." + DoubleToString(b) + "." + DoubleToString(c) + "." + DoubleToString(d) + "\"";
      // The initialised and ready flags are raised here, after every library has answered, so they
      // do not stand for a half-finished start.
      if (result >= 0) {
        m_bT790Initialized = true;
        m_bT790Ready = true;
        T790_INFO("T790 initialization successful");
        if (showT790InitSuccess)
          window_.messageBox("T790 system initialization successful", kCaption, SessionWindow::Icon::None, true);
        // The command is built once, at the first success, and reused: 31 zeros, the one mask
        // value and 32 zeros make 64 fields. The result of sending it is not examined, so a
        // refusal does not undo the initialisation.
        static const std::string kDspLogging = [] {
          std::string text = "LCFG DSP ALL ";
          for (int i = 0; i < 31; ++i) text += " 0";
          text += " 0x00000020";
          for (int i = 0; i < 32; ++i) text += " 0";
          return text;
        }();
        rrcfront_SendCommand(kDspLogging.c_str(), static_cast<int32_t>(kDspLogging.size()), 10000);
      }
      if (m_bT790Initialized) {
        m_bT790ConnectionDefined = true;
      } else {
        T790_INFO("T790 initialization unsuccessful");
        window_.messageBox("T790 system initialization unsuccessful...please re-start T790 system and try again!!",
                           kCaption, SessionWindow::Icon::None, false);
      }
    }

    // Remote-API version.
    length = 0;
    // This comes after the flags are set and does not change them. It can still take TDD away: if
    // the length of the version cannot be fetched, m_bTddAvailable falls even when the software
    // version allowed it above.
    result = appfront_GetRAPIVersionLength(&length);
    if (result != 0) {
      T790_INFO("T790 RAPI version not fetched !!!! appfront_GetRAPIVersionLength returned error ");
      T790_INFO("LTE TDD can not be executed; ");
      m_bTddAvailable = false;
    } else if (usableLength(length)) {
      std::vector<char> version(static_cast<size_t>(length) + 1, '\0');
      if (appfront_GetRAPIVersion(version.data(), length + 1) == 0) {
        version.back() = '\0';
        T790_INFO(std::string("T790 RAPI Version :: ") + version.data());
      }
    }
  } catch (const std::exception&) {
    T790_ERROR("T790 Initialize - Unhandled exception: " + errorText);
  } catch (...) {
    T790_ERROR("T790 Initialize - Unhandled exception: " + errorText);
  }
  finish();
}

}  // namespace t790
