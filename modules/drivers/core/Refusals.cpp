// Operations a model refuses (its profile's refusal rows), and the error-queue check of the models
// that reset with "*RST" after an instrument error.
#include <string_view>

#include "DriverCore.h"
#include "DriverUtils.h"
#include "RunHooks.h"
#include "platform/text/numtext.h"

// Looks up whether the model's profile refuses an operation and carries the refusal out, and
// checks the instrument's error queue for profiles that take the "*RST" path. An operation calls
// refusalOf with its own name; nullptr means it may go on, otherwise the first matching row goes
// to refuse. The error check is reached through svCheckSystemError and returns 1 if it found an
// error, else 0.
const CommonRefusal* DriverCore::refusalOf(const char* operation) const {
  for (const CommonRefusal& r : profile_->commonRefusals)
    if (std::string_view(r.operation) == operation) return &r;
  return nullptr;
}

void DriverCore::refuse(const CommonRefusal& refusal) {
  MT610_WRAP(refusal.wrap, refusal.operation, [&] {
    switch (refusal.kind) {
      case RefusalKind::ContinueBox:
        CONTINUEEVENT(refusal.text);
        break;
      case RefusalKind::BluetoothBox:
        // Outside Bluetooth test mode this refusal shows nothing and the operation simply does
        // nothing.
        if (bluetoothTestMode != 0) CONTINUEEVENT(refusal.text);
        break;
      case RefusalKind::Abort:
        // No failure code: the fail counter and stopFlag end the run.
        PRINTINFOEVENT(refusal.text);
        // Keeps the message on screen for a second before the next call clears it.
        runhooks::pauseMs(1000);
        CLEANINFOEVENT();
        SENDRESULTEVENT("Command not supported,,,,,FAIL");
        ++Sv_Pfc;
        stopFlag = true;
        break;
      case RefusalKind::Silent:
        break;
      case RefusalKind::FailRow:
        SENDRESULTEVENT(std::string(refusal.text) + ",,,,,FAIL");
        logMessage(refusal.text);
        break;
    }
  });
}

int DriverCore::checkSystemErrorWithRst(vs& results) {
  int found = 0;
  for (const std::string& entry : getInternalErrorQueue()) {
    if (entry.find("QNX") != std::string::npos) {
      systemErrorEvent(
          "FATAL ERROR !\nPlease restart the program\nand reboot your test equipment!\nThe test will be stopped ...");
      SENDRESULTEVENT("FATAL ERROR !!!,,,,,FAIL");
      if (profile_->systemErrorAbortWithoutReset) results.push_back("SYST_ERROR," + resultPrefix + ",,! FATAL ERROR !");
      addFailureCode("9-0,");
      ++Sv_Pfc;
      stopFlag = true;
      found = 1;
      SETPROGRESSEVENT(-1, "");
      runFlags[kRunContinueFlag] = false;
      CLEANINFOEVENT();
      TESTOVEREVENT();
      break;
    }
    // The entry that reports no error ends the queue.
    if (!entry.empty() && entry[0] == '0') break;
    // An entry such as -113,"Undefined header" counts, and so does an empty answer, since only a
    // leading 0 ends the loop.
    found = 1;
    results.push_back("SYST_ERROR," + resultPrefix + platform::formatC("%.2f", getClock()) + "," + entry);
  }
  // During auto coupling, ordinary errors are recorded and reported to the caller, but this block
  // does not stop the run.
  if (found == 1 && autoCouplingActive == 0) {
    SENDRESULTEVENT("System Error - Test Aborted,,,,,FAIL");
    addFailureCode("9-0,");
    ++Sv_Pfc;
    stopFlag = true;
    if (!profile_->systemErrorAbortWithoutReset) {
      sendSCPICmd("*RST");
      if (profile_->systemErrorInstrumentReset) svReset();
    }
  }
  return found;
}
