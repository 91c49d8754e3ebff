#include "rrcsignatures.h"

#include <iterator>

namespace t790sim::rrcwire {

namespace {

// "Name args>outs" of every remote export, without the "rrcwire_" prefix; an event kind's
// installation is "Install:<Kind>".
const char* const kExports[] = {
    // connection and error texts
    "Initialise", "Shutdown", "RemoteConnection_Set i>", "GetErrorMsgLength i>i", "GetErrorMsg ii>s",
    "GetServerVersion",
    // system control and status
    "InitializeSystem i>", "ResetSystem i>", "MultiBoxConfig_Set ii>", "CloseConnection >", "ConnectionStatus_Get >i",
    "SystemStatus_Get >i", "ErrorStatus_Get >i", "UserSourceFilePath_Set si>", "SourceFilePath_Set si>",
    "SourceFilePath_GetLength >i", "SourceFilePath_Get i>s", "SystemOperatingMode_Set i>", "SystemOperatingMode_Get >i",
    "CellType_Set i>", "Deinitialize_ProtocolStackAPIs >", "Deinitialize_SystemAPIs >", "setRRCVersionForBothCells ii>",
    "getMultiBoxStateSlaveInfo >i",
    // commands, messages, timers
    "SendCommand sii>", "SendMessage iisiii>", "SendCommandXML siisiisii>", "ReceiveMessage_Length ii>i",
    "ReceiveMessage iii>s", "WaitForMessagewithID iii>", "ReceiveMessageWithId_Length iii>i",
    "ReceiveMessageWithId iiii>iB", "ReceiveNASMessage iiii>", "StartTimer sii>", "StopTimer si>", "TimerStatus si>ii",
    "IsTimerExpired si>", "Wait i>", "ExecuteTxtCmdsFromFile si>", "ExecuteXMLCmdsFromFile si>",
    // event callbacks
    "Install:RRCEventLoggingStatus", "Install:RRCEventLoggingUserPrompt", "Install:RRCEventLoggingUserPrompt_Remote",
    "Install:RRCCommandResponseLogging", "Install:IntimateReset", "Install:TestcaseStatusIndication",
    "Install:ListApplyOnly", "Install:UpdateFreqForRFMeas", "Install:RRCProtocolLogging",
    "Install:RRCMMIATCommandUserPrompt", "Install:SetSFCRegisterIndication", "Install:ListApply",
    "Install:IntimateParamChange", "Install:GenericCallback_Remote", "Install:RRCProtocolLogging_MSC",
    "Install:GetModeinfo",
    // RRC codecs
    "InitializeCodecs i>", "DeInitializeCodecs >", "EncodingRules_Set i>", "EncodingRules_Get >i",
    "EncodeMsg_Length isi>i", "EncodeMsg isii>s", "EncodeXML_Length isi>i", "EncodeXML isii>s", "DecodeXML isisi>",
    "ValidateUlRRCMsg isisi>", "LastErrorMessage_GetLength >i", "LastErrorMessage_Get i>s",
    "GetULMessageParameters siii>si", "GetDecodedMsgtoLog isii>s", "DecodeUECapabilityInformation si>",
    "ExtractNASFromRRC_Length iBi>i", "ExtractNASFromRRC iBii>B", "GetRRCMsgID iBi>i", "DecodeMsg_Length iBi>i",
    "DecodeMsg iBii>B",
    // NAS and security
    "InitialiseNAS >", "SetNASParams isi>", "EncodeNASXML_Length sii>i", "EncodeNASXML siii>s", "DecodeNASMsg Bi>i",
    "ValidateULNASMsg siBii>", "ComputeAKAKeys >", "CalculateKasme >", "CalculateNasIntegrityAndEncryptionKeys >",
    "NasCountReset >", "CalculateKEnbInitial >", "CalculateRrcIntegrityAndEncryptionKeys ii>",
    "CalculateKEnbUpdated iii>", "PdcpConfigSecurity i>", "PdcpActivateSecurity iii>", "SetNasCount ii>",
    "GetNasCount i>i", "NasSecurityInfo iiii>ssissii",
    // XML
    "GetXmlNodeValue_Length sisi>i", "GetXmlNodeValue sisii>s", "SetXmlNodeValue sisisi>",
    "SetXmlNodeValueByIndex sisiii>s", "IsXmlNodePresent sisi>i", "DeleteXmlNode sisiii>", "AddXmlNode sisisiiisi>",
    "AddXmlNodeSiblingProvided sisisisiisi>", "ParseXML_Length si>i", "ParseXML sii>s",
    // parameters
    "LoadUserParameterFile si>", "LoadTestCaseParameterFile si>", "LoadMasterParameterFile si>", "SaveToParamFile si>",
    "GetParameterValue_Length si>i", "GetParameterValue sii>s", "SetParameterValue sisi>",
    "loadAndApplyParameterFile isisi>", "InitializeForCBM_RF_ParameterHandling i>", "Param_NumParameters_Get >ii",
    "TC_loadParamFile iii>s", "TC_saveParamFile iii>s", "TC_paramFileMapId_Get ii>i", "TC_paramFileName_GetLength ii>i",
    "TC_paramFileName_Get iii>s",
    // transmit power and RF
    "TxPower_Set idi>", "TxPower_Get ii>d", "Tx_PowerStepUpdate ii>", "SetList ii>dd",
    "Tx_CurrentPowerListAddress_Get i>i", "TxPower_GetListIndex id>i", "TxPower_GetPowerListTable i>ddi",
    "FrequencyLevelList_Get i>ddi", "sendTpcSequence iiii>", "FadingMode_Set i>", "FadingMode_Get >i",
    "EnhancedULRates_Get >i", "GetMCS_nPRB siii>ii", "SetWCDMA_UARFCN i>", "GetWCDMA_UARFCN i>s", "SetCombinerMode i>",
    "GetCombinerMode >i", "External_Loss_Set dddd>", "External_Loss_Get >dddd",
    // logging, test-case status, MMI/AT, system modes
    "LogMessage iiiisi>", "LogStatus si>", "LogUserPrompt sii>is", "LogUserPrompt_Remote sii>is",
    "LogMessage_MSC iiiiisi>", "TestcaseStatusIndication sii>", "testcaseStatusIndication sii>", "ListApply >",
    "SendMMIandATCommand siiii>is", "SendMMIandATCommandResponse siisi>", "GetMMIandATCommandResponse sii>is",
    "SetSystemMode ii>", "ConfigSCFGMode ii>", "setModeConfigEvent >", "setConfigInformation ii>",
    "getConfigInformation i>i"};

}  // namespace

const SignatureTable& table() {
  static const SignatureTable all("rrcwire_", std::vector<std::string>(std::begin(kExports), std::end(kExports)));
  return all;
}

const std::vector<Signature>& signatures() { return table().all(); }

const Signature& signature(const std::string& exportName) { return table().of(exportName); }

Value sample(char kind, double number, int count) { return sampleOf(kind, number, count); }

void scriptAll(T790Server& server, int32_t code) { table().scriptAll(server, code); }

void script(T790Server& server, const std::string& exportName, int32_t code, const std::vector<Value>& outs) {
  table().script(server, exportName, code, outs);
}

ParameterStore::ParameterStore(T790Server& server, std::map<std::string, std::string> values)
    : shared_(std::make_shared<Shared>()) {
  shared_->values = std::move(values);
  std::shared_ptr<Shared> shared = shared_;
  // Looks a name up; the first argument of every parameter call is the name.
  auto lookUp = [shared](const std::vector<Value>& args, std::string* value) {
    std::lock_guard<std::mutex> lock(shared->mutex);
    auto found = shared->values.find(args.at(0).text);
    if (found == shared->values.end()) return false;
    *value = found->second;
    return true;
  };
  server.onCallAnswer("rrcwire_GetParameterValue_Length", 2, [lookUp](const std::vector<Value>& args) {
    std::string value;
    if (!lookUp(args, &value)) return Reply::result(-6, {Value::int32(0)});
    return Reply::result(0, {Value::int32(static_cast<int64_t>(value.size()))});
  });
  server.onCallAnswer("rrcwire_GetParameterValue", 3, [lookUp](const std::vector<Value>& args) {
    std::string value;
    if (!lookUp(args, &value)) return Reply::result(-6, {Value::str("")});
    return Reply::result(0, {Value::str(value)});
  });
  server.onCallAnswer("rrcwire_SetParameterValue", 4, [shared](const std::vector<Value>& args) {
    std::lock_guard<std::mutex> lock(shared->mutex);
    auto found = shared->values.find(args.at(0).text);
    if (found == shared->values.end()) return Reply::result(-6);
    found->second = args.at(2).text;
    return Reply::result(0);
  });
}

std::string ParameterStore::value(const std::string& name) const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  auto found = shared_->values.find(name);
  return found == shared_->values.end() ? std::string() : found->second;
}

}  // namespace t790sim::rrcwire
