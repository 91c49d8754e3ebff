// The exports that send or read several arrays: flatness user limits, the ACLR configuration and the
// user-defined spectrum mask.
#include <string>

#include "legacymodule.h"
#include "tddmeter.h"

namespace tddarrays {

std::string handleGroup(int32_t handle) { return LegacyTextCodec::encodeInt32(handle); }

int32_t setUserLimits(const char* name, int32_t handle, int32_t* points, int32_t pointCount, float* limits,
                      int32_t limitCount) {
  return legacyCall(name, handleGroup(handle) + LegacyTextCodec::encodeInt32Array(points, pointCount) +
                              LegacyTextCodec::encodeFloatArray(limits, limitCount));
}

int32_t getUserLimits(const char* name, int32_t handle, int32_t* points, int32_t pointCapacity, float* limits,
                      int32_t limitCapacity) {
  return legacyCall(name, handleGroup(handle) + legacyEncode(pointCapacity) + legacyEncode(limitCapacity),
                    {LegacyOut::array(points, pointCapacity), LegacyOut::array(limits, limitCapacity)});
}

}  // namespace tddarrays

int32_t tddmeter_SpectrumFlatness_Upper_SetUserLimits(int32_t handle, int32_t* points, int32_t pointCount,
                                                      float* limits, int32_t limitCount) {
  return tddarrays::setUserLimits("tddmeter_SpectrumFlatness_Upper_SetUserLimits", handle, points, pointCount, limits,
                                  limitCount);
}

int32_t tddmeter_SpectrumFlatness_Lower_SetUserLimits(int32_t handle, int32_t* points, int32_t pointCount,
                                                      float* limits, int32_t limitCount) {
  return tddarrays::setUserLimits("tddmeter_SpectrumFlatness_Lower_SetUserLimits", handle, points, pointCount, limits,
                                  limitCount);
}

int32_t tddmeter_SpectrumFlatness_Upper_GetUserLimits(int32_t handle, int32_t* points, int32_t pointCapacity,
                                                      float* limits, int32_t limitCapacity) {
  return tddarrays::getUserLimits("tddmeter_SpectrumFlatness_Upper_GetUserLimits", handle, points, pointCapacity,
                                  limits, limitCapacity);
}

int32_t tddmeter_SpectrumFlatness_Lower_GetUserLimits(int32_t handle, int32_t* points, int32_t pointCapacity,
                                                      float* limits, int32_t limitCapacity) {
  return tddarrays::getUserLimits("tddmeter_SpectrumFlatness_Lower_GetUserLimits", handle, points, pointCapacity,
                                  limits, limitCapacity);
}

int32_t tddmeter_AclrConfig_Set(int32_t handle, double* values1, int32_t count1, double* values2, int32_t count2,
                                float* values3, int32_t count3) {
  return legacyCall("tddmeter_AclrConfig_Set", tddarrays::handleGroup(handle) +
                                                   LegacyTextCodec::encodeDoubleArray(values1, count1) +
                                                   LegacyTextCodec::encodeDoubleArray(values2, count2) +
                                                   LegacyTextCodec::encodeFloatArray(values3, count3));
}

int32_t tddmeter_AclrConfig_Get(int32_t handle, double* values1, int32_t capacity1, double* values2, int32_t capacity2,
                                float* values3, int32_t capacity3) {
  return legacyCall(
      "tddmeter_AclrConfig_Get",
      tddarrays::handleGroup(handle) + legacyEncode(capacity1) + legacyEncode(capacity2) + legacyEncode(capacity3),
      {LegacyOut::array(values1, capacity1), LegacyOut::array(values2, capacity2),
       LegacyOut::array(values3, capacity3)});
}

int32_t tddmeter_SpectrumMask_UserDefined_Set(int32_t handle, double* pMaskFreqs, int32_t pMaskFreqsLength,
                                              float* pMaskLevels, int32_t pMaskLevelsLength, int32_t* pMaskLevelUnits,
                                              int32_t pMaskLevelUnitsLength, double* pMaskMeasBWs,
                                              int32_t pMaskMeasBWsLength, int32_t last) {
  return legacyCall("tddmeter_SpectrumMask_UserDefined_Set",
                    tddarrays::handleGroup(handle) + LegacyTextCodec::encodeDoubleArray(pMaskFreqs, pMaskFreqsLength) +
                        LegacyTextCodec::encodeFloatArray(pMaskLevels, pMaskLevelsLength) +
                        LegacyTextCodec::encodeInt32Array(pMaskLevelUnits, pMaskLevelUnitsLength) +
                        LegacyTextCodec::encodeDoubleArray(pMaskMeasBWs, pMaskMeasBWsLength) + legacyEncode(last));
}

int32_t tddmeter_SpectrumMask_UserDefined_Get(int32_t handle, double* pMaskFreqs, int32_t pMaskFreqsLength,
                                              float* pMaskLevels, int32_t pMaskLevelsLength, int32_t* pMaskLevelUnits,
                                              int32_t pMaskLevelUnitsLength, double* pMaskMeasBWs,
                                              int32_t pMaskMeasBWsLength, int32_t last) {
  return legacyCall(
      "tddmeter_SpectrumMask_UserDefined_Get",
      tddarrays::handleGroup(handle) + legacyEncode(pMaskFreqsLength) + legacyEncode(pMaskLevelsLength) +
          legacyEncode(pMaskLevelUnitsLength) + legacyEncode(pMaskMeasBWsLength) + legacyEncode(last),
      {LegacyOut::array(pMaskFreqs, pMaskFreqsLength), LegacyOut::array(pMaskLevels, pMaskLevelsLength),
       LegacyOut::array(pMaskLevelUnits, pMaskLevelUnitsLength), LegacyOut::array(pMaskMeasBWs, pMaskMeasBWsLength)});
}
