// The T670's profile: TETRA over TCP or the serial line.
#include <string>
#include <vector>

#include "MT670.h"

namespace {

const char* const kTechnologies[] = {"COMMON2", "TETRA"};
const char* const kTransports[] = {"TCP", "USB/RS232"};

// The COMMON operations the T670 refuses or leaves out.
const CommonRefusal kRefusals[] = {
    {"COMMON_audioOption", RefusalKind::Silent, "", WrapForm::Nothing},
    {"COMMON_bluetooth", RefusalKind::BluetoothBox,
     "Bluetooth test isn't supported by T670.\n\nPlease, disable it in the Config Tab.", WrapForm::CatchOnly},
    {"COMMON_checkVersion", RefusalKind::ContinueBox, "CHECK_VERSION isn't supported by T670.", WrapForm::CatchOnly},
    {"COMMON_channel", RefusalKind::ContinueBox,
     "TEST_CHANNEL isn't supported by T670.\nThe test channels can only be defined by the Model Editor.",
     WrapForm::CatchOnly},
    {"COMMON_couplingData", RefusalKind::Abort,
     "COUPLING_DATA command is not supported by T670.\nTest will be aborted.", WrapForm::CatchOnly},
    {"COMMON_couplingLoss", RefusalKind::Abort, "COUPLING_LOSS is not supported by T670.\nTest will be aborted.",
     WrapForm::CatchOnly},
    {"COMMON_imeiRdcmp", RefusalKind::Silent, "", WrapForm::Nothing},
    {"COMMON_powMeas", RefusalKind::Silent, "", WrapForm::Nothing},
    {"COMMON_powSupply", RefusalKind::Silent, "", WrapForm::Nothing},
    {"COMMON_powVolt", RefusalKind::Silent, "", WrapForm::Nothing},
};

}  // namespace

const ProductProfile& t670Profile() {
  static const ProductProfile profile{
      .moduleName = "T670",
      .moduleVersion = "0.1",
      .loggerName = "T670",
      .instrumentName = "T670",
      .technologies = kTechnologies,
      .transports = kTransports,
      .cdmaBands = {},
      .transportRequired = true,
      .parameterErrorLogLine = false,
      .commonRefusals = kRefusals,
      .commandReplyOnTcpOnly = true,
      .systemErrorAbortWithoutReset = true,
  };
  return profile;
}
