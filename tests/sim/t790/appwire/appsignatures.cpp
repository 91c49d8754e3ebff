#include "appsignatures.h"

namespace t790sim::appwire {

const SignatureTable& signatures() {
  static const SignatureTable table("appwire_", {"Initialise",
                                                 "Shutdown",
                                                 "GetServerVersion",
                                                 "RemoteConnection_Set i>",
                                                 "GetErrorMsgLength i>i",
                                                 "GetErrorMsg ii>s",
                                                 "GetRAPIVersionLength >i",
                                                 "GetRAPIVersion i>s",
                                                 "ApplicationVersion_Get >iiii",
                                                 "OutputMode_Set i>",
                                                 "OutputMode_Get >i",
                                                 "PluginCount_Get i>i",
                                                 "PluginNameLength_Get ii>i",
                                                 "PluginName_Get iii>s",
                                                 "IsPluginAvailable i>i",
                                                 "StartPlugin ii>",
                                                 "SerialNumberLength_Get >i",
                                                 "SerialNumber_Get i>s",
                                                 "ExternalLosses_Get i>d",
                                                 "ExternalLosses_Set id>",
                                                 "SoftwareVersionLength_Get >i",
                                                 "SoftwareVersion_Get i>s",
                                                 "ReferenceClock_Set i>",
                                                 "MultiBoxConfig_Set i>",
                                                 "MultiBoxConfig_Get >i",
                                                 "MasterSlave_Config_Set i>",
                                                 "MasterSlave_Config_Get >i",
                                                 "Synchronize_MultipleBoxes >",
                                                 "GetPlugin i>i",
                                                 "GetPXIConfig >"});
  return table;
}

}  // namespace t790sim::appwire
