// The T660's profile: GSM only over the serial line, the T650's limit items, its own refusals.
#include <string>
#include <vector>

#include "MT660.h"

namespace {

const char* const kTechnologies[] = {"GSM"};
const char* const kTransports[] = {"USB/RS232"};

// The T650's limit items, which the T660 shares.
std::span<const char* const> limitKeys() { return t650Profile().limitKeys; }

const CommonRefusal kRefusals[] = {
    {"COMMON_audioOption", RefusalKind::ContinueBox, "AUDIOOPTION isn't supported by T660.\n", WrapForm::Full},
    {"COMMON_bluetooth", RefusalKind::BluetoothBox,
     "Bluetooth test isn't supported by T660.\n\nPlease, disable it in the Config Tab.", WrapForm::CatchOnly},
    {"COMMON_couplingLoss", RefusalKind::Abort, "Script command is not supported by T660.\nTest will be aborted.",
     WrapForm::CatchOnly},
    {"COMMON_couplingData", RefusalKind::Abort,
     "COUPLING_DATA command is not supported by T660.\nTest will be aborted.", WrapForm::CatchOnly},
    {"COMMON_powMeas", RefusalKind::ContinueBox, "POW_MEAS isn't supported by T660.\n", WrapForm::Full},
    {"COMMON_powSupply", RefusalKind::ContinueBox, "POW_SUPPLY is not supported by T660.", WrapForm::Full},
    {"COMMON_powVolt", RefusalKind::ContinueBox, "POW_VOLT is not supported by T660.", WrapForm::Full},
    {"COMMON_checkVersion", RefusalKind::ContinueBox, "Check version command isn't supported by T660.",
     WrapForm::CatchOnly},
    {"GSM_setTslot", RefusalKind::ContinueBox, "SET_TSLOT is not supported by T660.", WrapForm::Full},
    {"GSM_gsmSens", RefusalKind::ContinueBox, "GSM_SENSITIVITY is not supported by T660.", WrapForm::CheckCatch},
    {"GSM_Acpm", RefusalKind::ContinueBox, "ACPM_GSM is not supported by T660.", WrapForm::CheckCatch},
    {"GSM_SendSMS", RefusalKind::ContinueBox, "SMS_SEND is not supported by T660.", WrapForm::CheckCatch},
    {"GSM_WorldhandoverPrepare", RefusalKind::Silent, "", WrapForm::CheckCatch},
};

}  // namespace

const ProductProfile& t660Profile() {
  static const ProductProfile profile = [] {
    ProductProfile p = t650Profile();
    p.moduleName = "T660";
    p.loggerName = "T660";
    p.instrumentName = "T660";
    p.technologies = kTechnologies;
    p.transports = kTransports;
    p.commonRefusals = kRefusals;
    p.limitKeys = limitKeys();
    p.systemErrorInstrumentReset = false;
    // No GPRS: a stopped IMEI comparison releases the GSM call only.
    p.imeiStopRelease = ImeiStopRelease::GsmCall;
    // Its stopped comparison leaves the script-running flag to the stop.
    p.imeiStopEndsScript = false;
    p.readingMobileText = "\nReading mobile parameters\n\n...please wait...";
    return p;
  }();
  return profile;
}
