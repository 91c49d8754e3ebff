#include "fddsignatures.h"

#include <map>
#include <stdexcept>

namespace t790sim::fddmeter {

namespace {

const char* const kPrefix = "fddmeter_";

// Object exports: "Name args>outs", the remote id implied ahead of args.
const char* const kObjectExports[] = {
    // measurement control
    "Measurement_Start >", "Measurement_Abort >", "Measurement_Enabled_Set ii>", "Measurement_Enabled_Get i>i",
    "Measurement_CaptureState_Get >i", "Measurement_RunState_Get >i", "Measurement_RunMode_Set i>",
    "Measurement_RunMode_Get >i", "Measurement_ResultsAvailable_Get >i", "Measurement_NewResultsAvailable_Get >i",
    "DeleteObject >",
    // analyser
    "RefLevel_Set f>", "RefLevel_Get >f", "AttenuatorMode_Set i>", "AttenuatorMode_Get >i", "RFAttenuation_Set i>",
    "RFAttenuation_Get >i", "MinCaptureTime_Set d>", "MinCaptureTime_Get >d", "Trigger_Delay_Set d>",
    "Trigger_Delay_Get >d", "Trigger_ExternalSource_Set i>", "Trigger_ExternalSource_Get >i", "Trigger_Level_Set f>",
    "Trigger_Level_Get >f", "Trigger_Source_Set i>", "Trigger_Source_Get >i", "Trigger_Polarity_Set i>",
    "Trigger_Polarity_Get >i", "RFReferenceLocked_Get >i", "ADCOverloaded_Get >i", "UplinkFrequency_Set d>",
    "UplinkFrequency_Get >d", "SpectrumMask_Type_Set i>", "SpectrumMask_Type_Get >i", "Bandwidth_Set i>",
    "Bandwidth_Get >i", "CellID_Set i>", "CellID_Get >i", "PilotTracking_Amplitude_Set i>",
    "PilotTracking_Amplitude_Get >i", "PilotTracking_Phase_Set i>", "PilotTracking_Phase_Get >i",
    "PilotTracking_Timing_Set i>", "PilotTracking_Timing_Get >i", "Pusch_DmrsDeltaSS_Set i>",
    "Pusch_DmrsDeltaSS_Get >i", "SyncSlot_Set i>", "SyncSlot_Get >i", "NumberOfSlots_Set i>", "NumberOfSlots_Get >i",
    "HalfSubcarrierShift_Set i>", "HalfSubcarrierShift_Get >i", "CyclicPrefix_Set i>", "CyclicPrefix_Get >i",
    "EvmWindowPosition_Set i>", "EvmWindowPosition_Get >i", "ResourceBlock_AutoDetect_Set i>",
    "ResourceBlock_AutoDetect_Get >i", "Pusch_Dmrs1_Set i>", "Pusch_Dmrs1_Get >i", "AnalysisMode_Set i>",
    "AnalysisMode_Get >i", "SpectrumFlatness_Mode_Set i>", "SpectrumFlatness_Mode_Get >i",
    // flatness user limits
    "SpectrumFlatness_Upper_SetUserLimits IiFi>", "SpectrumFlatness_Upper_GetUserLimits ii>IF",
    "SpectrumFlatness_Upper_NumUserPoints_Get >i", "SpectrumFlatness_Lower_SetUserLimits IiFi>",
    "SpectrumFlatness_Lower_GetUserLimits ii>IF", "SpectrumFlatness_Lower_NumUserPoints_Get >i",
    // ACLR
    "AclrConfig_Set DiDiFi>", "AclrConfig_Get iii>DDF", "AclrNumberOfChannels_Get >i", "Aclr_GetLength >i",
    "Aclr_Get i>F",
    // PUSCH allocation, band, units
    "Pusch_Dmrs2_Set ii>", "Pusch_Dmrs2_Get i>i", "Pusch_ResBlockOffset_Set ii>", "Pusch_ResBlockOffset_Get i>i",
    "Pusch_NumberOfResBlocks_Set ii>", "Pusch_NumberOfResBlocks_Get i>i", "Pusch_ModulationType_Set ii>",
    "Pusch_ModulationType_Get i>i", "OperatingBand_Set i>", "OperatingBand_Get >i", "Spectrum_FreqAxis_Units_Get >i",
    "Spectrum_FreqAxis_Units_Set i>",
    // scalar results
    "NumberOfAnalyzedSlots_Get >i", "SpectrumFlatness_GetPassFail i>i", "SpectrumFlatness_Lower_GetPassFail i>i",
    "SpectrumFlatness_Upper_GetPassFail i>i", "AveragePower_Get >f", "SpectrumMask_PassFail_Get >i",
    "SpectrumMask_FailFreq_Get >d", "SpectrumMask_FailLevel_Get >f", "OccupiedBandwidth_Get >d",
    "OccupiedBandwidth_LowerFreq_Get >d", "OccupiedBandwidth_UpperFreq_Get >d", "Evm_NonAllocatedCarriers_Get >f",
    "Evm_DmrsCarriers_Get >f", "Evm_Rms_Get >f", "Evm_Rms_Carrier_Get i>f",
    "Evm_Rms_CarrierExcNonAllocCarriers_Get i>f", "Power_Rms_ResourceBlock_Get i>f", "Power_Rms_Slot_Get i>f",
    "FreqError_Get >f", "IQOriginOffset_Get >f", "SymbolClkError_Get >f", "IQGainImbalance_Get >f", "IQSkew_Get >f",
    // PUCCH, PUSCH, EVM
    "Pucch_Present_Set i>", "Pucch_Present_Get >i", "Pusch_Present_Set i>", "Pusch_Present_Get >i",
    "Pucch_Format_Set ii>", "Pucch_Format_Get i>i", "Evm_Rms_Pucch_Get >f", "Evm_Rms_Pusch_Get >f",
    "Evm_Rms_Dmrs_Get >f", "Pucch_NumReservedResourceBlocks_Set i>", "Pucch_NumReservedResourceBlocks_Get >i",
    "Pucch_Add i>", "Pucch_Delete i>", "Pucch_CyclicShift_Set i>", "Pucch_CyclicShift_Get >i",
    "Pucch_DeltaShift_Set i>", "Pucch_DeltaShift_Get >i", "Pucch_ResourceIndex1_Set ii>",
    "Pucch_ResourceIndex1_Get i>i", "Pucch_ResourceIndex2_Set i>", "Pucch_ResourceIndex2_Get >i",
    "Evm_ConformanceMode_Set i>", "Evm_ConformanceMode_Get >i", "EvmExcludeExclusionPeriod_Set i>",
    "EvmExcludeExclusionPeriod_Get >i",
    // user mask, in-band emissions
    "SpectrumMask_UserDefined_Set DiFiIiDii>", "SpectrumMask_UserDefined_Get iiiii>DFID",
    "SpectrumMask_NumUserDefinedPoints_Get >i", "InBandEmissions_OverallPassFail_Get >i",
    "InBandEmissions_PassFail_Get i>I", "InBandEmissions_FailRB_Get i>I", "InBandEmissions_FailLevel_Get i>F",
    "InBandEmissions_GetTraceLength i>i", "InBandEmissionsLimits_GetTraceLength i>i", "InBandEmissions_GetTrace ii>DD",
    "InBandEmissionsLimits_GetTrace ii>DD",
    // PRACH
    "Prach_HighSpeedFlag_Set i>", "Prach_HighSpeedFlag_Get >i", "Prach_LogicalRootSequenceNumber_Set i>",
    "Prach_LogicalRootSequenceNumber_Get >i", "Prach_NcsConfiguration_Set i>", "Prach_NcsConfiguration_Get >i",
    "Prach_Present_Set i>", "Prach_Present_Get >i", "Prach_StartPosition_Get >d", "Prach_PreambleID_Get >i",
    "Prach_PreambleFormat_Get >i", "Prach_RBOffset_Get >i", "Prach_OnPower_Get >f", "Prach_LeadingOffPower_Get >f",
    "Prach_TrailingOffPower_Get >f", "Prach_TrailingGapOffPower_Get >f", "PrachPowerVsTime_GetTraceLength >i",
    "PrachPowerVsTime_GetTrace i>DD",
    // time mask, PUCCH errors, DTX
    "TimeMask_Type_Set i>", "TimeMask_Type_Get >i", "TimeMask_SlotOffset_Set i>", "TimeMask_SlotOffset_Get >i",
    "TimeMask_OnPower_Get >f", "TimeMask_LeadingOffPower_Get >f", "TimeMask_TrailingOffPower_Get >f",
    "TimeMaskPowerVsTime_GetTraceLength >i", "TimeMaskPowerVsTime_GetTrace i>DD", "MagnitudeError_Rms_Pucch_Get >f",
    "PhaseError_Rms_Pucch_Get >f", "Dtx_Present_Set i>", "Dtx_Present_Get >i"};

// The result traces: each a length and a trace export; the flatness family takes an index first.
const char* const kPlainTraces[] = {"PowerVsFreq",
                                    "SpectrumMaskVsFreq",
                                    "SpectrumForMask",
                                    "CapturePowerVsTime",
                                    "Ccdf",
                                    "Constellation",
                                    "ConstellationExcNonAllocCarriers",
                                    "EvmVsSymbol",
                                    "EvmVsCarrier",
                                    "EvmRmsVsCarrier",
                                    "EvmVsCarrierExcNonAllocCarriers",
                                    "EvmRmsVsCarrierExcNonAllocCarriers",
                                    "PowerVsResourceBlock",
                                    "PowerRmsVsResourceBlock",
                                    "PowerVsSlot",
                                    "PowerRmsVsSlot"};
const char* const kIndexedTraces[] = {"SpectrumFlatness", "SpectrumFlatness_Slot_LowerLimit",
                                      "SpectrumFlatness_Slot_UpperLimit"};

std::vector<Signature> build() {
  std::vector<Signature> all = {
      {"fddmeter_Initialise", "", "", ""},
      {"fddmeter_Instrument_Initialise", "", "", ""},
      {"fddmeter_Shutdown", "", "", ""},
      {"fddmeter_Instrument_Shutdown", "", "", ""},
      {"fddmeter_CreateObject", "", "", ""},
      {"fddmeter_Instrument_CreateObject", "fddmeter_CreateObject", "i", "i"},
      {"fddmeter_RemoteConnection_Set", "fddmeter_RemoteConnection_Set", "i", ""},
      {"fddmeter_GetServerVersion", "", "", ""},
      {"fddmeter_GetErrorMsgLength", "fddmeter_GetErrorMsgLength", "i", "i"},
      {"fddmeter_GetErrorMsg", "fddmeter_GetErrorMsg", "ii", "s"},
      {"fddmeter_ResultsSet_Get", "fddmeter_ResultsSet_Get", "i", "i"},
  };
  auto add = [&all](const std::string& name, const std::string& args, const std::string& outs) {
    all.push_back({kPrefix + name, kPrefix + name, "i" + args, outs});
  };
  for (const char* entry : kObjectExports) {
    std::string text(entry);
    size_t blank = text.find(' ');
    size_t arrow = text.find('>');
    add(text.substr(0, blank), text.substr(blank + 1, arrow - blank - 1), text.substr(arrow + 1));
  }
  for (const char* trace : kPlainTraces) {
    add(std::string(trace) + "_GetTraceLength", "", "i");
    add(std::string(trace) + "_GetTrace", "i", "DD");
  }
  for (const char* trace : kIndexedTraces) {
    add(std::string(trace) + "_GetTraceLength", "i", "i");
    add(std::string(trace) + "_GetTrace", "ii", "DD");
  }
  return all;
}

}  // namespace

const std::vector<Signature>& signatures() {
  static const std::vector<Signature> all = build();
  return all;
}

const Signature& signature(const std::string& exportName) {
  static const std::map<std::string, const Signature*> byName = [] {
    std::map<std::string, const Signature*> map;
    for (const Signature& s : signatures()) map[s.exportName] = &s;
    return map;
  }();
  auto found = byName.find(exportName);
  if (found == byName.end()) throw std::out_of_range("no fddmeter signature for " + exportName);
  return *found->second;
}

Value sample(char kind, double number, int count) {
  std::vector<double> reals;
  std::vector<int64_t> integers;
  for (int i = 0; i < count; ++i) {
    reals.push_back(number + i);
    integers.push_back(static_cast<int64_t>(number) + i);
  }
  switch (kind) {
    case 'i':
      return Value::int32(static_cast<int64_t>(number));
    case 'f':
      return Value::float32(static_cast<float>(number));
    case 'd':
      return Value::float64(number);
    case 'I':
      return Value::integerArray(4, integers);
    case 'F':
      return Value::floatArray(reals);
    case 'D':
      return Value::doubleArray(reals);
    default:
      return Value::str(std::string(static_cast<size_t>(count), 'x'));
  }
}

uint16_t tagOf(char kind) { return sample(kind, 0).tag; }

void script(T790Server& server, const std::string& exportName, int32_t code, const std::vector<Value>& outs) {
  const Signature& s = signature(exportName);
  server.onCall(s.wireName, static_cast<int>(s.args.size()), Reply::result(code, outs));
}

void resultsAvailableAfter(T790Server& server, int polls) {
  const Signature& s = signature("fddmeter_Measurement_ResultsAvailable_Get");
  std::vector<Reply> earlier(static_cast<size_t>(polls > 0 ? polls : 0), Reply::result(0, {Value::int32(0)}));
  server.onCallAfter(s.wireName, static_cast<int>(s.args.size()), earlier, Reply::result(0, {Value::int32(1)}));
}

void scriptAll(T790Server& server, int32_t code, int32_t objectId) {
  for (const Signature& s : signatures()) {
    if (s.wireName.empty()) continue;
    std::vector<Value> outs;
    for (char kind : s.outs) outs.push_back(sample(kind, 0));
    if (s.wireName == "fddmeter_CreateObject" || s.wireName == "fddmeter_ResultsSet_Get") {
      outs = {Value::int32(objectId)};
    }
    server.onCall(s.wireName, static_cast<int>(s.args.size()), Reply::result(code, outs));
  }
}

}  // namespace t790sim::fddmeter
