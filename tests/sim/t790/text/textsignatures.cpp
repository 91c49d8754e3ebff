#include "textsignatures.h"

#include <map>
#include <stdexcept>

namespace t790sim::text {

namespace {

// "Name args>outs" after the library's prefix; the handle or generator is the first 'i' of args.
const char* const kTddmeterCalls[] = {
    "RemoteConnection_Set i>",
    "GetErrorMsgLength i>i",
    "CreateObject i>i",
    "Measurement_Start i>",
    "Measurement_Abort i>",
    "Measurement_Enabled_Set iii>",
    "Measurement_Enabled_Get ii>i",
    "Measurement_CaptureState_Get i>i",
    "Measurement_RunState_Get i>i",
    "Measurement_RunMode_Set ii>",
    "Measurement_RunMode_Get i>i",
    "DeleteObject i>",
    "ResultsSet_Get i>i",
    "Measurement_ResultsAvailable_Get i>i",
    "Measurement_NewResultsAvailable_Get i>i",
    "RefLevel_Set if>",
    "RefLevel_Get i>f",
    "AttenuatorMode_Set ii>",
    "AttenuatorMode_Get i>i",
    "RFAttenuation_Set ii>",
    "RFAttenuation_Get i>i",
    "MinCaptureTime_Set id>",
    "MinCaptureTime_Get i>d",
    "Trigger_Delay_Set id>",
    "Trigger_Delay_Get i>d",
    "Trigger_ExternalSource_Set ii>",
    "Trigger_ExternalSource_Get i>i",
    "Trigger_Level_Set if>",
    "Trigger_Level_Get i>f",
    "Trigger_Source_Set ii>",
    "Trigger_Source_Get i>i",
    "Trigger_Polarity_Set ii>",
    "Trigger_Polarity_Get i>i",
    "RFReferenceLocked_Get i>i",
    "ADCOverloaded_Get i>i",
    "Frequency_Set id>",
    "Frequency_Get i>d",
    "SpectrumMask_Type_Set ii>",
    "SpectrumMask_Type_Get i>i",
    "Bandwidth_Set ii>",
    "Bandwidth_Get i>i",
    "CellID_Set ii>",
    "CellID_Get i>i",
    "PilotTracking_Amplitude_Set ii>",
    "PilotTracking_Amplitude_Get i>i",
    "PilotTracking_Phase_Set ii>",
    "PilotTracking_Phase_Get i>i",
    "PilotTracking_Timing_Set ii>",
    "PilotTracking_Timing_Get i>i",
    "Pusch_DmrsDeltaSS_Set ii>",
    "Pusch_DmrsDeltaSS_Get i>i",
    "SyncSlot_Set ii>",
    "SyncSlot_Get i>i",
    "NumberOfSlots_Set ii>",
    "NumberOfSlots_Get i>i",
    "HalfSubcarrierShift_Set ii>",
    "HalfSubcarrierShift_Get i>i",
    "CyclicPrefix_Set ii>",
    "CyclicPrefix_Get i>i",
    "EvmWindowPosition_Set ii>",
    "EvmWindowPosition_Get i>i",
    "ResourceBlock_AutoDetect_Set ii>",
    "ResourceBlock_AutoDetect_Get i>i",
    "Pusch_Dmrs1_Set ii>",
    "Pusch_Dmrs1_Get i>i",
    "AnalysisMode_Set ii>",
    "AnalysisMode_Get i>i",
    "SpectrumFlatness_Mode_Set ii>",
    "SpectrumFlatness_Mode_Get i>i",
    "Burst_RisingEdge_Threshold_Set if>",
    "Burst_RisingEdge_Threshold_Get i>f",
    "Burst_FallingEdge_Threshold_Set if>",
    "Burst_FallingEdge_Threshold_Get i>f",
    "SpectrumFlatness_Upper_SetUserLimits iIF>",
    "SpectrumFlatness_Upper_GetUserLimits iii>IF",
    "SpectrumFlatness_Upper_NumUserPoints_Get i>i",
    "SpectrumFlatness_Lower_SetUserLimits iIF>",
    "SpectrumFlatness_Lower_GetUserLimits iii>IF",
    "SpectrumFlatness_Lower_NumUserPoints_Get i>i",
    "AclrConfig_Set iDDF>",
    "AclrConfig_Get iiii>DDF",
    "AclrNumberOfChannels_Get i>i",
    "PowerVsFreq_GetTraceLength i>i",
    "PowerVsFreq_GetTrace ii>DD",
    "SpectrumMaskVsFreq_GetTraceLength i>i",
    "SpectrumMaskVsFreq_GetTrace ii>DD",
    "SpectrumFlatness_GetTraceLength ii>i",
    "SpectrumFlatness_GetTrace iii>DD",
    "SpectrumFlatness_LowerLimit_GetTraceLength ii>i",
    "SpectrumFlatness_LowerLimit_GetTrace iii>DD",
    "SpectrumFlatness_UpperLimit_GetTraceLength ii>i",
    "SpectrumFlatness_UpperLimit_GetTrace iii>DD",
    "SpectrumForMask_GetTraceLength i>i",
    "SpectrumForMask_GetTrace ii>DD",
    "CapturePowerVsTime_GetTraceLength i>i",
    "CapturePowerVsTime_GetTrace ii>DD",
    "Ccdf_GetTraceLength i>i",
    "Ccdf_GetTrace ii>DD",
    "Constellation_GetTraceLength i>i",
    "Constellation_GetTrace ii>DD",
    "ConstellationExcNonAllocCarriers_GetTraceLength i>i",
    "ConstellationExcNonAllocCarriers_GetTrace ii>DD",
    "EvmVsSymbol_GetTraceLength i>i",
    "EvmVsSymbol_GetTrace ii>DD",
    "EvmVsCarrier_GetTraceLength i>i",
    "EvmVsCarrier_GetTrace ii>DD",
    "EvmRmsVsCarrier_GetTraceLength i>i",
    "EvmRmsVsCarrier_GetTrace ii>DD",
    "EvmVsCarrierExcNonAllocCarriers_GetTraceLength i>i",
    "EvmVsCarrierExcNonAllocCarriers_GetTrace ii>DD",
    "EvmRmsVsCarrierExcNonAllocCarriers_GetTraceLength i>i",
    "EvmRmsVsCarrierExcNonAllocCarriers_GetTrace ii>DD",
    "PowerVsResourceBlock_GetTraceLength i>i",
    "PowerVsResourceBlock_GetTrace ii>DD",
    "PowerRmsVsResourceBlock_GetTraceLength i>i",
    "PowerRmsVsResourceBlock_GetTrace ii>DD",
    "PowerVsSlot_GetTraceLength i>i",
    "PowerVsSlot_GetTrace ii>DD",
    "PowerRmsVsSlot_GetTraceLength i>i",
    "PowerRmsVsSlot_GetTrace ii>DD",
    "Aclr_GetLength i>i",
    "Aclr_Get ii>F",
    "NumberOfAnalyzedSlots_Get i>i",
    "SpectrumFlatness_GetPassFail ii>i",
    "SpectrumFlatness_Lower_GetPassFail ii>i",
    "SpectrumFlatness_Upper_GetPassFail ii>i",
    "AveragePower_Get i>f",
    "SpectrumMask_PassFail_Get i>i",
    "SpectrumMask_FailFreq_Get i>d",
    "SpectrumMask_FailLevel_Get i>f",
    "OccupiedBandwidth_Get i>d",
    "OccupiedBandwidth_LowerFreq_Get i>d",
    "OccupiedBandwidth_UpperFreq_Get i>d",
    "Evm_NonAllocatedCarriers_Get i>f",
    "Evm_Rms_Get i>f",
    "Evm_Rms_Carrier_Get ii>f",
    "Evm_Rms_CarrierExcNonAllocCarriers_Get ii>f",
    "Power_Rms_ResourceBlock_Get ii>f",
    "Power_Rms_Slot_Get ii>f",
    "FreqError_Get i>f",
    "IQOriginOffset_Get i>f",
    "SymbolClkError_Get i>f",
    "IQGainImbalance_Get i>f",
    "IQSkew_Get i>f",
    "Evm_Rms_Pusch_Get i>f",
    "Evm_Rms_Pucch_Get i>f",
    "Evm_Rms_Dmrs_Get i>f",
    "Evm_Rms_Srs_Get i>f",
    "Pusch_Dmrs2_Set iii>",
    "Pusch_Dmrs2_Get ii>i",
    "Pusch_ResBlockOffset_Set iii>",
    "Pusch_ResBlockOffset_Get ii>i",
    "Pusch_NumberOfResBlocks_Set iii>",
    "Pusch_NumberOfResBlocks_Get ii>i",
    "Pusch_ModulationType_Set iii>",
    "Pusch_ModulationType_Get ii>i",
    "OperatingBand_Set ii>",
    "OperatingBand_Get i>i",
    "SpecialSubframeConfiguration_Set ii>",
    "SpecialSubframeConfiguration_Get i>i",
    "UplinkDownlinkConfiguration_Set ii>",
    "UplinkDownlinkConfiguration_Get i>i",
    "Spectrum_FreqAxis_Units_Set ii>",
    "Pucch_NumReservedResourceBlocks_Set ii>",
    "Pucch_Add ii>",
    "Pucch_Delete ii>",
    "Pucch_CyclicShift_Set ii>",
    "Pucch_DeltaShift_Set ii>",
    "Pucch_ResourceIndex2_Set ii>",
    "Prach_LogicalRootSequenceNumber_Set ii>",
    "Prach_NcsConfiguration_Set ii>",
    "TimeMask_Type_Set ii>",
    "TimeMask_SlotOffset_Set ii>",
    "Pucch_Present_Set ii>",
    "Pusch_Present_Set ii>",
    "Evm_ConformanceMode_Set ii>",
    "EvmExcludeExclusionPeriod_Set ii>",
    "Prach_HighSpeedFlag_Set ii>",
    "Prach_Present_Set ii>",
    "Pucch_Format_Set iii>",
    "Pucch_ResourceIndex1_Set iii>",
    "Spectrum_FreqAxis_Units_Get i>i",
    "Pucch_Present_Get i>i",
    "Pusch_Present_Get i>i",
    "Pucch_NumReservedResourceBlocks_Get i>i",
    "Pucch_CyclicShift_Get i>i",
    "Pucch_DeltaShift_Get i>i",
    "Pucch_ResourceIndex2_Get i>i",
    "SpectrumMask_NumUserDefinedPoints_Get i>i",
    "Uplink_InBandEmissions_OverallPassFail_Get i>i",
    "Prach_LogicalRootSequenceNumber_Get i>i",
    "Prach_NcsConfiguration_Get i>i",
    "Prach_PreambleID_Get i>i",
    "Prach_PreambleFormat_Get i>i",
    "Prach_RBOffset_Get i>i",
    "PrachPowerVsTime_GetTraceLength i>i",
    "TimeMask_Type_Get i>i",
    "TimeMask_SlotOffset_Get i>i",
    "TimeMaskPowerVsTime_GetTraceLength i>i",
    "Evm_ConformanceMode_Get i>i",
    "EvmExcludeExclusionPeriod_Get i>i",
    "Prach_HighSpeedFlag_Get i>i",
    "Prach_Present_Get i>i",
    "Prach_OnPower_Get i>f",
    "Prach_LeadingOffPower_Get i>f",
    "Prach_TrailingOffPower_Get i>f",
    "Prach_TrailingGapOffPower_Get i>f",
    "TimeMask_OnPower_Get i>f",
    "TimeMask_LeadingOffPower_Get i>f",
    "TimeMask_TrailingOffPower_Get i>f",
    "TimeMask_OnPower2_Get i>f",
    "MagnitudeError_Rms_Pucch_Get i>f",
    "PhaseError_Rms_Pucch_Get i>f",
    "Prach_StartPosition_Get i>d",
    "Pucch_Format_Get ii>i",
    "Pucch_ResourceIndex1_Get ii>i",
    "Uplink_InBandEmissions_GetTraceLength ii>i",
    "Uplink_InBandEmissionsLimits_GetTraceLength ii>i",
    "Uplink_InBandEmissions_FailRB_Get ii>I",
    "Uplink_InBandEmissions_FailLevel_Get ii>F",
    "PrachPowerVsTime_GetTrace ii>DD",
    "TimeMaskPowerVsTime_GetTrace ii>DD",
    "Uplink_InBandEmissions_GetTrace iii>DD",
    "Uplink_InBandEmissionsLimits_GetTrace iii>DD",
    "SpectrumMask_UserDefined_Set iDFIDi>",
    "SpectrumMask_UserDefined_Get iiiiii>DFID",
    "Install_ResultsAvailable_HandlerCallback >",
    "Uplink_InBandEmissions_PassFail_Get ii>I",
};
// Exports that answer without a request of their own, and the two whose replies are special.
const char* const kTddmeterLocal[] = {"Initialise", "Shutdown", "KestrovaPrivateData_Set"};

const char* const kSgenctlCalls[] = {
    "RemoteConnection_Set i>",
    "GetErrorMsgLength i>i",
    "Frequency_Get i>d",
    "Frequency_Set id>",
    "Level_Get i>d",
    "Level_Set id>",
    "RmsLevel_Get i>d",
    "RmsLevel_Set id>",
    "RFState_Get i>i",
    "RFState_Set ii>",
    "LevellingMode_Get i>i",
    "LevellingMode_Set ii>",
    "ModulationSource_Get i>i",
    "ModulationSource_Set ii>",
    "PerformIQSpotCal i>",
    "PerformDetectorZero i>",
    "AMDepth_Set ii>",
    "AMDepth_Get i>i",
    "AMModulationRate_Set ii>",
    "AMModulationRate_Get i>i",
    "FMDeviation_Set ii>",
    "FMDeviation_Get i>i",
    "FMModulationRate_Set ii>",
    "FMModulationRate_Get i>i",
    "ArbWaveform_RescanAvailableFiles i>",
    "ArbWaveform_Count_Get i>i",
    "ArbWaveform_NameLength_Get ii>i",
    "ArbWaveform_Name_Get iii>s",
    "ArbWaveform_ActiveIndex_Set ii>",
    "ArbWaveform_ActiveName_Set is>",
    "ArbWaveform_ActiveIndex_Get i>i",
    "ArbWaveform_ActiveNameLength_Get i>i",
    "ArbWaveform_ActiveName_Get ii>s",
    "ArbWaveform_PlayingState_Set ii>",
    "ArbWaveform_PlayingState_Get i>i",
};
const char* const kSgenctlLocal[] = {"Initialise", "Shutdown", "KestrovaPrivateData_Set"};

template <size_t Calls, size_t Local>
std::vector<Signature> build(const std::string& prefix, const char* const (&calls)[Calls],
                             const char* const (&local)[Local]) {
  std::vector<Signature> all;
  for (const char* name : local) all.push_back({prefix + name, "", "", ""});
  all.push_back({prefix + "GetServerVersion", prefix + "GetServerVersion", "", "iiii"});
  all.push_back({prefix + "GetErrorMsg", prefix + "GetErrorMsg", "ii", "s"});
  for (const char* entry : calls) {
    std::string text(entry);
    size_t blank = text.find(' ');
    size_t arrow = text.find('>');
    all.push_back({prefix + text.substr(0, blank), prefix + text.substr(0, blank),
                   text.substr(blank + 1, arrow - blank - 1), text.substr(arrow + 1)});
  }
  return all;
}

}  // namespace

const std::vector<Signature>& tddmeterSignatures() {
  static const std::vector<Signature> all = build("tddmeter_", kTddmeterCalls, kTddmeterLocal);
  return all;
}

const std::vector<Signature>& sgenctlSignatures() {
  static const std::vector<Signature> all = build("sgenctl_", kSgenctlCalls, kSgenctlLocal);
  return all;
}

const Signature& signature(const std::string& exportName) {
  static const std::map<std::string, const Signature*> byName = [] {
    std::map<std::string, const Signature*> map;
    for (const Signature& s : tddmeterSignatures()) map[s.exportName] = &s;
    for (const Signature& s : sgenctlSignatures()) map[s.exportName] = &s;
    return map;
  }();
  auto found = byName.find(exportName);
  if (found == byName.end()) throw std::out_of_range("no text-protocol signature for " + exportName);
  return *found->second;
}

std::string item(const Value& value) { return itemP1(defaultCodeP1(value), value); }

void script(T790Server& server, const std::string& exportName, int32_t code, const std::vector<Value>& outs) {
  server.onCall(signature(exportName).wireName, 0, Reply::result(code, outs));
}

void scriptAll(T790Server& server, const std::vector<Signature>& signatures, int32_t code) {
  for (const Signature& s : signatures) {
    if (s.wireName.empty()) continue;
    std::vector<Value> outs;
    for (char kind : s.outs) outs.push_back(sample(kind, kOutSample, kOutCount));
    server.onCall(s.wireName, 0, Reply::result(code, outs));
  }
}

}  // namespace t790sim::text
