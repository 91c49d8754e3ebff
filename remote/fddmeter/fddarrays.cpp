// The exports that carry several arrays: spectrum-flatness user limits, the ACLR channel list and the
// user-defined spectrum mask.
#include "fddcore.h"

using namespace fddmeter;

namespace {

int32_t setUserLimits(const char* name, FddObjectRecord* record, int32_t* pCarriers, int32_t pCarriersLength,
                      float* pLimits, int32_t pLimitsLength) {
  return objectCall(name, record,
                    [=](RapiStreamBase& s) {
                      writeArray(s, " Array pCarriers: pCarriersLength", pCarriers, pCarriersLength);
                      writeArray(s, " Array pLimits: pLimitsLength", pLimits, pLimitsLength);
                    },
                    {});
}

int32_t getUserLimits(const char* name, FddObjectRecord* record, int32_t* pCarriers, int32_t pCarriersLength,
                      float* pLimits, int32_t pLimitsLength) {
  return objectCall(
      name, record,
      [=](RapiStreamBase& s) {
        s.writeInt32(pCarriersLength);
        s.writeInt32(pLimitsLength);
      },
      [=](RapiStreamBase& s) {
        readArray(s, " Array pCarriers: length (pCarriersLength)", pCarriers, pCarriersLength);
        readArray(s, " Array pLimits: length (pLimitsLength)", pLimits, pLimitsLength);
      });
}

}  // namespace

int32_t fddmeter_SpectrumFlatness_Upper_SetUserLimits(FddObjectRecord* record, int32_t* pCarriers,
                                                      int32_t pCarriersLength, float* pLimits, int32_t pLimitsLength) {
  return setUserLimits("fddmeter_SpectrumFlatness_Upper_SetUserLimits", record, pCarriers, pCarriersLength, pLimits,
                       pLimitsLength);
}

int32_t fddmeter_SpectrumFlatness_Upper_GetUserLimits(FddObjectRecord* record, int32_t* pCarriers,
                                                      int32_t pCarriersLength, float* pLimits, int32_t pLimitsLength) {
  return getUserLimits("fddmeter_SpectrumFlatness_Upper_GetUserLimits", record, pCarriers, pCarriersLength, pLimits,
                       pLimitsLength);
}

int32_t fddmeter_SpectrumFlatness_Lower_SetUserLimits(FddObjectRecord* record, int32_t* pCarriers,
                                                      int32_t pCarriersLength, float* pLimits, int32_t pLimitsLength) {
  return setUserLimits("fddmeter_SpectrumFlatness_Lower_SetUserLimits", record, pCarriers, pCarriersLength, pLimits,
                       pLimitsLength);
}

int32_t fddmeter_SpectrumFlatness_Lower_GetUserLimits(FddObjectRecord* record, int32_t* pCarriers,
                                                      int32_t pCarriersLength, float* pLimits, int32_t pLimitsLength) {
  return getUserLimits("fddmeter_SpectrumFlatness_Lower_GetUserLimits", record, pCarriers, pCarriersLength, pLimits,
                       pLimitsLength);
}

int32_t fddmeter_AclrConfig_Set(FddObjectRecord* record, const double* pBandwidths, int32_t pBandwidthsLength,
                                const double* pFrequencyes, int32_t pFrequencyesLength, const float* pAlphas,
                                int32_t pAlphasLength) {
  return objectCall("fddmeter_AclrConfig_Set", record,
                    [=](RapiStreamBase& s) {
                      writeArray(s, " Array pBandwidths: pBandwidthsLength", pBandwidths, pBandwidthsLength);
                      writeArray(s, " Array pFrequencyes: pFrequencyesLength", pFrequencyes, pFrequencyesLength);
                      writeArray(s, " Array pAlphas: pAlphasLength", pAlphas, pAlphasLength);
                    },
                    {});
}

int32_t fddmeter_AclrConfig_Get(FddObjectRecord* record, double* pBandwidths, int32_t pBandwidthsLength,
                                double* pFrequencyes, int32_t pFrequencyesLength, float* pAlphas,
                                int32_t pAlphasLength) {
  return objectCall(
      "fddmeter_AclrConfig_Get", record,
      [=](RapiStreamBase& s) {
        s.writeInt32(pBandwidthsLength);
        s.writeInt32(pFrequencyesLength);
        s.writeInt32(pAlphasLength);
      },
      [=](RapiStreamBase& s) {
        readArray(s, " Array pBandwidths: length (pBandwidthsLength)", pBandwidths, pBandwidthsLength);
        readArray(s, " Array pFrequencyes: length (pFrequencyesLength)", pFrequencyes, pFrequencyesLength);
        readArray(s, " Array pAlphas: length (pAlphasLength)", pAlphas, pAlphasLength);
      });
}

int32_t fddmeter_SpectrumMask_UserDefined_Set(FddObjectRecord* record, double* pMaskFreqs, int32_t pMaskFreqsLength,
                                              float* pMaskLevels, int32_t pMaskLevelsLength, int32_t* pMaskLevelUnits,
                                              int32_t pMaskLevelUnitsLength, double* pMaskMeasBWs,
                                              int32_t pMaskMeasBWsLength, int32_t option) {
  return objectCall("fddmeter_SpectrumMask_UserDefined_Set", record,
                    [=](RapiStreamBase& s) {
                      writeArray(s, " Array pMaskFreqs: pMaskFreqsLength", pMaskFreqs, pMaskFreqsLength);
                      writeArray(s, " Array pMaskLevels: pMaskLevelsLength", pMaskLevels, pMaskLevelsLength);
                      writeArray(s, " Array pMaskLevelUnits: pMaskLevelUnitsLength", pMaskLevelUnits,
                                 pMaskLevelUnitsLength);
                      writeArray(s, " Array pMaskMeasBWs: pMaskMeasBWsLength", pMaskMeasBWs, pMaskMeasBWsLength);
                      s.writeInt32(option);
                    },
                    {});
}

int32_t fddmeter_SpectrumMask_UserDefined_Get(FddObjectRecord* record, double* pMaskFreqs, int32_t pMaskFreqsLength,
                                              float* pMaskLevels, int32_t pMaskLevelsLength, int32_t* pMaskLevelUnits,
                                              int32_t pMaskLevelUnitsLength, double* pMaskMeasBWs,
                                              int32_t pMaskMeasBWsLength, int32_t option) {
  return objectCall(
      "fddmeter_SpectrumMask_UserDefined_Get", record,
      [=](RapiStreamBase& s) {
        s.writeInt32(pMaskFreqsLength);
        s.writeInt32(pMaskLevelsLength);
        s.writeInt32(pMaskLevelUnitsLength);
        s.writeInt32(pMaskMeasBWsLength);
        s.writeInt32(option);
      },
      [=](RapiStreamBase& s) {
        readArray(s, " Array pMaskFreqs: length (pMaskFreqsLength)", pMaskFreqs, pMaskFreqsLength);
        readArray(s, " Array pMaskLevels: length (pMaskLevelsLength)", pMaskLevels, pMaskLevelsLength);
        readArray(s, " Array pMaskLevelUnits: length (pMaskLevelUnitsLength)", pMaskLevelUnits, pMaskLevelUnitsLength);
        readArray(s, " Array pMaskMeasBWs: length (pMaskMeasBWsLength)", pMaskMeasBWs, pMaskMeasBWsLength);
      });
}
