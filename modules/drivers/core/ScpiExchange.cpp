// The SCPI exchange with the test set: trace, error queue, system-error check with its recovery by
// reboot, reset and identification.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"
#include "platform/text/numtext.h"

namespace {

// The decimal whole number at the start of an answer (blanks before it skipped), or fallback.
int leadingWholeNumber(const std::string& answer, int fallback) {
  const char* begin = answer.c_str();
  char* end = nullptr;
  long value = std::strtol(begin, &end, 10);
  if (end == begin) return fallback;
  if (value > 2147483647L) return 2147483647;
  if (value < -2147483647L) return -2147483647;
  return static_cast<int>(value);
}

// Upper bound of the status poll after a reboot: two minutes of 500 ms rounds.
constexpr int kMaxRebootPolls = 240;

// Most entries read from the error queue in one go, as many as the error read-out loops ask for at
// most. The count comes from the instrument: an answer out of step with its query (a number left
// over from an earlier query) must not turn into millions of queries.
constexpr int kMaxErrorQueueReads = 20;

int errorQueueReads(int count) { return count < kMaxErrorQueueReads ? count : kMaxErrorQueueReads; }

// Headers of the commands that carry a subscriber key: the instrument gets the key, the trace shows
// the header with its argument hidden.
const char* const kKeyHeaders[] = {":CONF:WCDM:NB:CELL:KI"};

}  // namespace

std::string traced(const std::string& command) {
  const size_t blank = command.find(' ');
  if (blank == std::string::npos) return command;
  const std::string header = command.substr(0, blank);
  for (const char* keyHeader : kKeyHeaders)
    if (strcasecmp(header.c_str(), keyHeader) == 0) return header + " <hidden>";
  return command;
}

void DriverCore::logMessage(const std::string& text) {
  if (logger->isInfoEnabled()) LOG4CXX_INFO(logger, text);
}

std::string DriverCore::dialectText(const std::string& command) const {
  if (profile_->colonPrefix && (command.empty() || (command[0] != ':' && command[0] != '*'))) return ":" + command;
  return command;
}

bool DriverCore::refusedAfterStop(const std::string& command) {
  if (!runhooks::stepStopped()) return false;
  logMessage(stopWatchTimeToString() + "|STOPPED| not sent: " + traced(command));
  return true;
}

DriverCore::SentTrace::SentTrace(DriverCore& core, TransportInterface* link, const std::string& command)
    : link_(link), outer_(link != nullptr ? std::move(link->whenLineSent) : std::function<void()>()) {
  if (link_ == nullptr) return;
  link_->whenLineSent = [&core, command] { core.logMessage(core.stopWatchTimeToString() + "|>>SCPI| " + traced(command)); };
}

DriverCore::SentTrace::~SentTrace() {
  if (link_ != nullptr) link_->whenLineSent = std::move(outer_);
}

void DriverCore::sendSCPICmd(const std::string& text) {
  const std::string command = dialectText(text);
  if (transport == nullptr || !transport->connected || refusedAfterStop(command)) return;
  const SentTrace trace(*this, transport, command);
  const bool gpibEnd = profile_->gpibCarriageReturn && transport->getTransportName() == "GPIB";
  const bool readsReply =
      profile_->commandReadsReply && (!profile_->commandReplyOnTcpOnly || transport->getTransportName() == "TCP");
  transport->sendSCPICmd(gpibEnd ? command + "\r" : command, readsReply);
}

std::string DriverCore::sendSCPIAsk(const std::string& text) {
  const std::string command = dialectText(text);
  if (transport == nullptr || !transport->connected || refusedAfterStop(command)) return std::string();
  std::string sent = command;
  if (profile_->gpibCarriageReturn || profile_->serialQueryTimeout != 0) {
    const std::string name = transport->getTransportName();
    if (profile_->gpibCarriageReturn && name == "GPIB") sent += "\r";
    if (profile_->serialQueryTimeout != 0 && name == "USB/RS232") transport->SetTimeOut(profile_->serialQueryTimeout);
  }
  std::string answer;
  {
    const SentTrace trace(*this, transport, command);
    answer = transport->sendSCPIAsk(sent);
  }
  if (answer.empty() && profile_->emptyAnswerReadAgain) {
    logMessage("NULL String returned");
    answer = transport->receiveMessage();
  }
  if (profile_->nanAnswerInvalid && answer.find("-nan") != std::string::npos) answer = "-9999";
  logMessage(stopWatchTimeToString() + "|SCPI>>| " + answer);
  return keepPrintable(answer);
}

std::vector<std::string> DriverCore::getInternalErrorQueue() {
  return MT610_WRAP(WrapForm::CatchOnly, "getInternalErrorQueue", [&] {
    std::vector<std::string> entries;
    if (profile_->errorQueueQuery != nullptr) {
      // One entry per query until the test set answers that no error is left; an answer in
      // another form counts as an entry, so a set that never gives it is read 20 times.
      for (int i = 0; i < kMaxErrorQueueReads && !runhooks::stepStopped(); ++i) {
        std::string entry = sendSCPIAsk(profile_->errorQueueQuery);
        if (entry == "0,\"No error\"") break;
        entries.push_back(std::move(entry));
      }
      return entries;
    }
    const int count = errorQueueReads(leadingWholeNumber(sendSCPIAsk(":SYSTem:ERRor:COUNt?"), -1));
    for (int i = 0; i < count && !runhooks::stepStopped(); ++i) entries.push_back(sendSCPIAsk(":SYSTem:ERRor:NEXT?"));
    return entries;
  });
}

void DriverCore::clearSystemError() {
  const int count = errorQueueReads(leadingWholeNumber(sendSCPIAsk("SYSTem:ERRor:COUNt?"), 0));
  for (int i = 0; i < count && !runhooks::stepStopped(); ++i) sendSCPIAsk("SYSTem:ERRor:NEXt?");
}

// Reads the error queue empty. A queue still holding errors at the 20th read stops the run; an
// emptied queue leaves stopFlag alone, so an operator's stop or a failed step's stop set before the
// read-out survives it.
void DriverCore::ClearSysErrors(vs&) {
  MT610_WRAP(WrapForm::CatchOnly, "ClearSysErrors", [&] {
    for (int k = 1; k <= 20; ++k) {
      // A stopped step reads no more: the run resets the test set after it.
      if (runhooks::stepStopped()) return;
      std::string answer = sendSCPIAsk(":SYSTEM:ERROR?");
      if (k == 20) {
        stopFlag = true;
        return;
      }
      if (answer.find("No error") != std::string::npos) return;
    }
  });
}

int DriverCore::svCheckSystemError(vs& results) {
  return MT610_WRAP(WrapForm::CatchOnly, "svCheckSystemError", [&] {
    // A stopped step has nothing left to check: the run resets the test set after it.
    if (runhooks::stepStopped()) return 0;
    if (profile_->systemErrorResetAfterRst || profile_->systemErrorAbortWithoutReset)
      return checkSystemErrorWithRst(results);
    int found = 0;
    // The restart advice ends the run only after its results are out: the engine shows no result
    // that comes after the test-over event.
    bool testOver = false;
    // A Stop during one of the recovery's pauses ends the check there: the stopped run resets the
    // test set itself, and the link may be closed by then.
    bool stopped = false;
    auto dataLine = [&](const std::string& entry) {
      if (profile_->systemErrorEntryLog != nullptr) logMessage(profile_->systemErrorEntryLog + entry);
      results.push_back("SYST_ERROR," + resultPrefix + platform::formatC("%.2f", getClock()) + "," + entry);
    };
    for (const std::string& entry : getInternalErrorQueue()) {
      if (entry.find("QNX") != std::string::npos && profile_->systemErrorRestartAdvice) {
        // The operator restarts the test set; the run ends here.
        systemErrorEvent(profile_->systemErrorFatalText != nullptr
                             ? profile_->systemErrorFatalText
                             : "An error occurred!\nThe test has to be stopped.\nIn case this happens again, please "
                               "restart your test equipment!\n");
        SENDRESULTEVENT("FATAL ERROR !!!,,,,,FAIL");
        if (profile_->systemErrorFatalText == nullptr)
          results.push_back("SYST_ERROR," + resultPrefix + ",,! FATAL ERROR !");
        addFailureCode("9-0,");
        ++Sv_Pfc;
        found = 1;
        stopFlag = true;
        SETPROGRESSEVENT(-1, "");
        CLEANINFOEVENT();
        testOver = true;
        break;
      }
      if (entry.find("QNX") != std::string::npos) {
        dataLine(entry);
        svReset();
        found = 1;
        if (!runhooks::pauseMs(2000)) {
          stopped = true;
          break;
        }
        int count = leadingWholeNumber(sendSCPIAsk(":SYSTem:ERRor:COUNt?"), -1);
        if (count == 0) break;
        // The operating-system error persists: abort the test and reboot the instrument.
        SENDRESULTEVENT("FATAL ERROR !!!,,,,,FAIL");
        logMessage("!!! Fatal Error !!!");
        addFailureCode("9-0,");
        ++Sv_Pfc;
        stopFlag = true;
        SETPROGRESSEVENT(-1, "");
        CLEANINFOEVENT();
        SETCURRENTPROGRESSEVENT(-1, "");
        SETREBOOTPROGRESSEVENT(1);
        TESTOVEREVENT();
        std::string name = transport->getTransportName();
        bool waited;
        if (name == "TCP") {
          {
            const SentTrace trace(*this, transport, "REBoot");
            transport->sendSCPICmd("REBoot", false);
          }
          waited = runhooks::pauseMs(80000);
        } else {
          {
            const SentTrace trace(*this, transport, "REStart");
            transport->sendSCPICmd("REStart", false);
          }
          waited = runhooks::pauseMs(23000);
        }
        if (!waited) {
          stopped = true;
          SETREBOOTPROGRESSEVENT(0);
          break;
        }
        if (name == "GPIB" || name == "TCP") {
          transport->disconnect();
          transport->connect_();
        }
        // The poll ends when the instrument reports OK or the operator stops the run; an
        // instrument that never reports OK fails like a transport that gets no answer.
        bool ready = false;
        for (int poll = 0; poll < kMaxRebootPolls && !ready && !runhooks::stopRequested(); ++poll) {
          if (!runhooks::pauseMs(500)) break;
          ready = sendSCPIAsk("DEVIce:SYSTem:STATus?").find("OK") != std::string::npos;
        }
        if (!ready) {
          if (!runhooks::stopRequested()) {
            logMessage("Instrument did not report OK after the reboot");
            auto* e = new TransportException;
            e->code = 10005;
            throw e;
          }
          stopped = true;
        }
        transport->disconnect();
        SETREBOOTPROGRESSEVENT(0);
        break;
      }
      if (!entry.empty() && entry[0] == '0') break;
      if (entry.find("WCDMa:UE:POWClass value: 0") != std::string::npos ||
          entry.find("WMFN value: 0") != std::string::npos) {
        PwrClass =
            std::isfinite(hostLteValue) && std::fabs(hostLteValue) < 2147483647.0 ? static_cast<int>(hostLteValue) : 0;
        break;
      }
      found = 1;
      dataLine(entry);
    }
    if (stopped) return found;
    if (found == 1) {
      if (autoCouplingActive != 0) {
        if (profile_->autoCouplingErrorStops) stopFlag = true;
      } else {
        SENDRESULTEVENT("System Error - Test Aborted,,,,,FAIL");
        addFailureCode("9-0,");
        ++Sv_Pfc;
        stopFlag = true;
        if (profile_->systemErrorResets) svReset();
      }
    }
    if (testOver) TESTOVEREVENT();
    return found;
  });
}

void DriverCore::getDeviceIdentificationInfo() {
  if (transport == nullptr) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
  if (profile_->identifyClearsStatus && transport->getTransportName() == "USB/RS232") {
    sendSCPICmd("*CLS");
    runhooks::pauseMs(1000);
  }
  deviceIdentity = sendSCPIAsk("*IDN?");
  // An older set's identity reads as the model's own (every occurrence of its model number).
  for (const ProductProfile::IdentityRewrite& row : profile_->identityRewrites) {
    if (deviceIdentity.find(row.contains) == std::string::npos) continue;
    deviceIdentity = replaceAll(deviceIdentity, row.from, row.to);
    break;
  }
  std::vector<std::string> fields;
  tokenize(deviceIdentity, ",", fields);
  // Fewer than four fields: the standard library's out-of-range error, turned into a product
  // module exception by the wrapper of the calling operation.
  const std::string& model = fields.at(1);
  serialNumber = fields.at(2);
  rememberFirmware(fields.at(3));
  // The line end of the answer is gone already (sendSCPIAsk); only trailing blanks are cut for the
  // shown text, so the version keeps its last digit.
  std::string shownVersion = fields.at(3);
  if (profile_->firmwareDropsLastCharacter) {
    shownVersion.pop_back();
    firmwareVersionText = shownVersion;
  }
  while (!shownVersion.empty() && shownVersion.back() == ' ') shownVersion.pop_back();
  deviceIdentity = model + "\n" + "Serial Number:   " + serialNumber + "\n" + "FW-Version:      " + shownVersion;
  if (profile_->identityAddressLine) deviceIdentity += "\nTCP/IP address:" + sendSCPIAsk("SYST:COMM:TCPIP:ADDR?");
}

std::string DriverCore::identifyDevice() {
  return MT610_WRAP(WrapForm::Full, "identifyDevice", [&] {
    if (profile_->identifyClearsStatus) runhooks::pauseMs(1000);
    if (transport->getTransportName() == "USB/RS232") transport->SetTimeOut(3);
    try {
      getDeviceIdentificationInfo();
    } catch (...) {
      // A test set that could not be identified is let go as well: one that serves a single
      // client would otherwise stay taken until the program ends.
      try {
        transport->disconnect();
      } catch (BasicException* e) {
        delete e;
      }
      throw;
    }
    transport->disconnect();
    return deviceIdentity;
  });
}

void DriverCore::disconnectTransport() {
  MT610_WRAP(WrapForm::CatchOnly, "disconnectTransport", [&] {
    if (transport == nullptr && profile_->transportRequired) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
    if (transport != nullptr) transport->disconnect();
  });
}

void DriverCore::COMMON_ScpiCmd(std::string command) {
  MT610_WRAP(WrapForm::CheckCatch, "COMMON_ScpiCmd", [&] { sendSCPICmd(command); });
}

std::string DriverCore::COMMON_ScpiAsk(std::string command) {
  return MT610_WRAP(WrapForm::Full, "COMMON_ScpiAsk", [&] { return sendSCPIAsk(command); });
}

void DriverCore::svReset() {
  MT610_WRAP(WrapForm::CatchOnly, "svReset", [&] {
    if (transport == nullptr && profile_->transportRequired) throw getProductModuleException(PM_ERR_NO_TRANSPORT, "");
    if (transport == nullptr) return;
    transport->connect_();
    sendSCPIAsk("*RST;*OPC?");
    // The reset cell holds none of the level, UL target and channel last sent: send them again.
    std::fill(std::begin(openLoopValues), std::end(openLoopValues), -999.0);
    if (Sv_option_audio == 1 && profile_->resetAudioDefaults) {
      sendSCPICmd(":AFGenerator:STATe OFF");
      sendSCPICmd(":AFGenerator:AUXout:STATe OFF");
      sendSCPICmd(":AFANalyser:INPut AF");
      sendSCPICmd(":AFGenerator:OUTPut AF");
    }
  });
}
