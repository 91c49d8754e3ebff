#include "bsesignatures.h"

namespace t790sim::bsewire {

const SignatureTable& signatures() {
  // A result call's first value is the plug-in's remote result id; a handle-making call answers one.
  static const SignatureTable table(
      "bsewire_",
      {// connection, errors, reset, the message-count callback
       "Initialise", "Shutdown", "RemoteConnection_Set i>", "GetServerVersion", "GetErrorMsgLength i>i",
       "GetErrorMsg ii>s", "FullProtocolReset >", "Install:ProtocolLogs_MessageCountChanged",
       // receiver, transmitter, test cases, switches
       "RX_CentreFrequency_Set id>", "RX_CentreFrequency_Get i>d", "RX_InputLevel_Set if>", "RX_InputLevel_Get i>f",
       "TX_CentreFrequency_Set id>", "TX_CentreFrequency_Get i>d", "TX_ReferenceLevel_Set if>",
       "TX_ReferenceLevel_Get i>f", "TestCase_Count_Get >i", "TestCase_NameLength_Get i>i", "TestCase_Name_Get ii>s",
       "TestCase_GroupNameLength_Get i>i", "TestCase_GroupName_Get ii>s", "TestCase_Run i>", "LoggingState_Set i>",
       "LoggingState_Get >i", "RFMeasurement_State_Set i>", "RFMeasurement_State_Get >i", "ConnectionStatus_Get >i",
       // protocol and LTE results
       "Protocol_MeasurementEnabled_Set ii>", "Protocol_MeasurementEnabled_Get i>i",
       "Protocol_Results_Available_Get >i", "Protocol_Results_GetHandle >i", "Results_DeleteHandle i>",
       "Protocol_Results_GetTraceLength ii>i", "Protocol_Results_GetTrace iii>DD",
       "Protocol_Results_GetResultItem ii>dd", "LTE_MeasurementEnabled_Set iii>", "LTE_MeasurementEnabled_Get ii>i",
       "ADCOverloaded_Get i>i", "LTE_Results_Available_Get i>i", "LTE_Results_GetHandle i>i",
       "LTE_Results_Cell_Get i>i", "LTE_Results_GetTraceLength ii>i", "LTE_Results_GetTrace iii>DD",
       "LTE_Results_Evm_Rms_Get i>f", "LTE_Results_Evm_Carrier_Get i>f", "LTE_Results_Evm_NonAllocatedCarriers_Get i>f",
       "LTE_Results_FreqError_Get i>f", "LTE_Results_CarrierLeak_Get i>f", "LTE_Results_SymbolClkError_Get i>f",
       "LTE_Results_IQGainImbalance_Get i>f", "LTE_Results_IQSkew_Get i>f",
       // scenarios and debug filters
       "Scenario_Count_Get >i", "Scenario_NameLength_Get i>i", "Scenario_Name_Get ii>s", "Scenario_Upload sisi>",
       "Scenario_DownloadSize_Get si>i", "Scenario_Download sii>s", "Scenario_Execute si>", "Scenario_IsRunning_Get >i",
       "DebugFilters_GetCount >i", "DebugFilters_NameLength_Get i>i", "DebugFilters_Name_Get ii>s",
       "DebugFilters_State_Set sii>", "DebugFilters_State_Get si>i", "DebugFilters_AcceptChanges >",
       "DebugFilters_RejectChanges >",
       // protocol messages, parameter files, protocol logs, log files, time stamps, LTE TDD, events
       "ProtocolMessageXml_Count_Get >i", "ProtocolMessageXml_NameLength_Get i>i", "ProtocolMessageXml_Name_Get ii>s",
       "ProtocolMessageXml_Upload sisi>", "ProtocolMessageXml_UploadAtPath sisisi>",
       "ProtocolMessageXml_DownloadSize_Get si>i", "ProtocolMessageXml_Download sii>s", "SystemParamFile_Count_Get >i",
       "SystemParamFile_NameLength_Get i>i", "SystemParamFile_Name_Get ii>s", "ProtocolLogs_MessageCount_Get >i",
       "ProtocolLogs_Message_GetLengths i>iii", "ProtocolLogs_Message_Get iiii>ssiiiis", "LogFile_Count_Get >i",
       "LogFile_Name_GetLength i>i", "LogFile_Name_Get ii>s", "LogFile_Delete si>", "LogFile_Convert si>",
       "LogFile_SaveCurrent si>", "LogFile_NetworkExport sisi>", "GetTimestamp_Length i>i", "GetTimestamp ii>s",
       "LTETDD_MeasurementEnabled_Set iii>", "LTETDD_MeasurementEnabled_Get ii>i", "GetNumberOfEvents si>i"});
  return table;
}

}  // namespace t790sim::bsewire
