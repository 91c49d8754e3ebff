// The exports of the table's regular shapes: each one remote call on its record under its own name.
#include "fddcore.h"

using fddmeter::objectCall;
using fddmeter::readArray;
using fddmeter::readValue;
using fddmeter::writeValue;

#define FDD_NAME(Name) "fddmeter_" #Name

#define FDD_CALL(Name) \
  int32_t fddmeter_##Name(FddObjectRecord* record) { return objectCall(FDD_NAME(Name), record, {}, {}); }
#define FDD_SET(Name, T)                                                                                 \
  int32_t fddmeter_##Name(FddObjectRecord* record, T value) {                                            \
    return objectCall(FDD_NAME(Name), record, [value](RapiStreamBase& s) { writeValue(s, value); }, {}); \
  }
#define FDD_GET(Name, T)                                                                                \
  int32_t fddmeter_##Name(FddObjectRecord* record, T* value) {                                          \
    return objectCall(FDD_NAME(Name), record, {}, [value](RapiStreamBase& s) { readValue(s, value); }); \
  }
#define FDD_SET_AT(Name)                                                           \
  int32_t fddmeter_##Name(FddObjectRecord* record, int32_t index, int32_t value) { \
    return objectCall(FDD_NAME(Name), record,                                      \
                      [index, value](RapiStreamBase& s) {                          \
                        s.writeInt32(index);                                       \
                        s.writeInt32(value);                                       \
                      },                                                           \
                      {});                                                         \
  }
#define FDD_GET_AT(Name, T)                                                          \
  int32_t fddmeter_##Name(FddObjectRecord* record, int32_t index, T* value) {        \
    return objectCall(                                                               \
        FDD_NAME(Name), record, [index](RapiStreamBase& s) { s.writeInt32(index); }, \
        [value](RapiStreamBase& s) { readValue(s, value); });                        \
  }
#define FDD_GET_THEN_INDEX(Name)                                                     \
  int32_t fddmeter_##Name(FddObjectRecord* record, int32_t* value, int32_t index) {  \
    return objectCall(                                                               \
        FDD_NAME(Name), record, [index](RapiStreamBase& s) { s.writeInt32(index); }, \
        [value](RapiStreamBase& s) { readValue(s, value); });                        \
  }
#define FDD_ARRAY_GET(Name, T, Buffer)                                                                 \
  int32_t fddmeter_##Name(FddObjectRecord* record, T* Buffer, int32_t Buffer##Length) {                \
    return objectCall(                                                                                 \
        FDD_NAME(Name), record, [Buffer##Length](RapiStreamBase& s) { s.writeInt32(Buffer##Length); }, \
        [Buffer, Buffer##Length](RapiStreamBase& s) {                                                  \
          readArray(s, " Array " #Buffer ": length (" #Buffer "Length)", Buffer, Buffer##Length);      \
        });                                                                                            \
  }

namespace {
void readAxes(RapiStreamBase& s, double* pxAxis, double* pyAxis, int32_t nLength) {
  readArray(s, " Array pxAxis: length (nLength)", pxAxis, nLength);
  readArray(s, " Array pyAxis: length (nLength)", pyAxis, nLength);
}
}  // namespace

#define FDD_TRACE(Trace)                                                                                          \
  int32_t fddmeter_##Trace##_GetTraceLength(FddObjectRecord* record, int32_t* length) {                           \
    return objectCall(FDD_NAME(Trace##_GetTraceLength), record, {},                                               \
                      [length](RapiStreamBase& s) { s.readInt32(length); });                                      \
  }                                                                                                               \
  int32_t fddmeter_##Trace##_GetTrace(FddObjectRecord* record, double* pxAxis, double* pyAxis, int32_t nLength) { \
    return objectCall(                                                                                            \
        FDD_NAME(Trace##_GetTrace), record, [nLength](RapiStreamBase& s) { s.writeInt32(nLength); },              \
        [=](RapiStreamBase& s) { readAxes(s, pxAxis, pyAxis, nLength); });                                        \
  }
#define FDD_INDEXED_TRACE(Trace)                                                                              \
  int32_t fddmeter_##Trace##_GetTraceLength(FddObjectRecord* record, int32_t index, int32_t* length) {        \
    return objectCall(                                                                                        \
        FDD_NAME(Trace##_GetTraceLength), record, [index](RapiStreamBase& s) { s.writeInt32(index); },        \
        [length](RapiStreamBase& s) { s.readInt32(length); });                                                \
  }                                                                                                           \
  int32_t fddmeter_##Trace##_GetTrace(FddObjectRecord* record, int32_t index, double* pxAxis, double* pyAxis, \
                                      int32_t nLength) {                                                      \
    return objectCall(                                                                                        \
        FDD_NAME(Trace##_GetTrace), record,                                                                   \
        [index, nLength](RapiStreamBase& s) {                                                                 \
          s.writeInt32(index);                                                                                \
          s.writeInt32(nLength);                                                                              \
        },                                                                                                    \
        [=](RapiStreamBase& s) { readAxes(s, pxAxis, pyAxis, nLength); });                                    \
  }

// The exports that store into a caller's pointer: a null one is refused before anything is logged or
// sent; otherwise the hand-written body runs.
#define FDD_STORES(Name, Params, Args, Out)              \
  int32_t fddmeter_##Name Params {                       \
    if ((Out) == nullptr) return fddmeter::kBadArgument; \
    return fddmeter::stores::Name Args;                  \
  }

#include "fddexports.def"
