#pragma once
// fddmeter: the client library of the T790's LTE FDD uplink analyser. Every export returns a remote
// result code (0 success, 1 and 2 warnings, -1 .. -30 errors); nearly every one is one remote call.
#include <cstdint>

#define FDDMETER_EXPORT extern "C" __attribute__((visibility("default")))

// The caller's handle of one server object (a measurement object or a results set). The library
// allocates it and never frees it; it is valid while `self` holds its own address.
struct FddObjectRecord {
  int32_t remoteId;
  int32_t handle;
  FddObjectRecord* self;
};

#define FDD_CUSTOM(Name, Params) FDDMETER_EXPORT int32_t fddmeter_##Name Params;
#define FDD_STORES(Name, Params, Args, Out) FDDMETER_EXPORT int32_t fddmeter_##Name Params;
#define FDD_CALL(Name) FDDMETER_EXPORT int32_t fddmeter_##Name(FddObjectRecord* record);
#define FDD_SET(Name, T) FDDMETER_EXPORT int32_t fddmeter_##Name(FddObjectRecord* record, T value);
#define FDD_GET(Name, T) FDDMETER_EXPORT int32_t fddmeter_##Name(FddObjectRecord* record, T* value);
#define FDD_SET_AT(Name) FDDMETER_EXPORT int32_t fddmeter_##Name(FddObjectRecord* record, int32_t index, int32_t value);
#define FDD_GET_AT(Name, T) FDDMETER_EXPORT int32_t fddmeter_##Name(FddObjectRecord* record, int32_t index, T* value);
#define FDD_GET_THEN_INDEX(Name) \
  FDDMETER_EXPORT int32_t fddmeter_##Name(FddObjectRecord* record, int32_t* value, int32_t index);
#define FDD_ARRAY_GET(Name, T, Buffer) \
  FDDMETER_EXPORT int32_t fddmeter_##Name(FddObjectRecord* record, T* Buffer, int32_t Buffer##Length);
#define FDD_TRACE(Trace)                                                                                       \
  FDDMETER_EXPORT int32_t fddmeter_##Trace##_GetTraceLength(FddObjectRecord* record, int32_t* length);         \
  FDDMETER_EXPORT int32_t fddmeter_##Trace##_GetTrace(FddObjectRecord* record, double* pxAxis, double* pyAxis, \
                                                      int32_t nLength);
#define FDD_INDEXED_TRACE(Trace)                                                                                      \
  FDDMETER_EXPORT int32_t fddmeter_##Trace##_GetTraceLength(FddObjectRecord* record, int32_t index, int32_t* length); \
  FDDMETER_EXPORT int32_t fddmeter_##Trace##_GetTrace(FddObjectRecord* record, int32_t index, double* pxAxis,         \
                                                      double* pyAxis, int32_t nLength);
#include "fddexports.def"
