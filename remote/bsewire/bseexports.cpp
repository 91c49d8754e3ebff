// The remote-call exports, each generated from its row of bseexports.def.
#include "bsecore.h"
#include "bseresults.h"
#include "bsewire.h"
#include "rapiexportbodies.h"

// What the handle of a row gives: the connection to call on and, for a result handle, the remote
// result id that goes out first.
#define BSE_RESOLVE_Connection const int32_t connection = handle;
#define BSE_RESOLVE_Result                                                      \
  const BseResultRecord record = BseResultTable::instance().find(resultHandle); \
  const int32_t connection = record.connection;
#define BSE_HANDLE_SENDS_Connection 0
#define BSE_HANDLE_SENDS_Result 1
#define BSE_HANDLE_WRITE_Connection
#define BSE_HANDLE_WRITE_Result s.writeInt32(record.remoteId);

// A trace: nLength goes out; two arrays of doubles come back into pxAxis and pyAxis, each with room
// for nLength values.
#define RAPI_CHECK_Out_Trace(n)
#define RAPI_WRITE_Out_Trace(n) s.writeInt32(n);
#define RAPI_SENDS_Out_Trace(n) 1
#define RAPI_READ_Out_Trace(n)                                      \
  rapi::readArray(s, " Array pxAxis: length (nLength)", pxAxis, n); \
  rapi::readArray(s, " Array pyAxis: length (nLength)", pyAxis, n);
#define RAPI_READS_Out_Trace(n) 1
// A new result handle, made as soon as the remote result id has been read, whatever the result code.
#define RAPI_CHECK_Out_ResultHandle(x)
#define RAPI_WRITE_Out_ResultHandle(x)
#define RAPI_SENDS_Out_ResultHandle(x) 0
#define RAPI_READ_Out_ResultHandle(x)                                      \
  {                                                                        \
    qint32 remoteId = 0;                                                   \
    s.readInt32(&remoteId);                                                \
    const int32_t made = BseResultTable::instance().add(remoteId, handle); \
    if (x != nullptr) *x = made;                                           \
  }
#define RAPI_READS_Out_ResultHandle(x) 1

// The wait of a row, the text its "Executing" entry carries (null: "with default timeout") and what
// runs after the reply.
#define BSE_WAIT_MS_Default rapi::kDefaultCallTimeoutMs
#define BSE_WAIT_TEXT_Default nullptr
#define BSE_AFTER_Default nullptr
#define BSE_WAIT_MS_FullReset 180000
#define BSE_WAIT_TEXT_FullReset "180000"
#define BSE_AFTER_FullReset bsewire::fullResetWait

#define BSE_EXPORT(Name, Form, Wait, Handle, ...)                                            \
  int32_t bsewire_##Name(BSE_HANDLE_PARAM_##Handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)) { \
    BSE_RESOLVE_##Handle RemoteCall call;                                                    \
    call.name = "bsewire_" #Name;                                                            \
    call.timeoutMs = BSE_WAIT_MS_##Wait;                                                     \
    call.timeoutText = BSE_WAIT_TEXT_##Wait;                                                 \
    call.afterResult = BSE_AFTER_##Wait;                                                     \
    RAPI_CALL_SETUP(BSE_HANDLE_SENDS_##Handle, BSE_HANDLE_WRITE_##Handle, __VA_ARGS__)       \
    return bsewire::remoteCall(connection, call);                                            \
  }
#include "bseexports.def"

#undef BSE_RESOLVE_Connection
#undef BSE_RESOLVE_Result
#undef BSE_HANDLE_SENDS_Connection
#undef BSE_HANDLE_SENDS_Result
#undef BSE_HANDLE_WRITE_Connection
#undef BSE_HANDLE_WRITE_Result
#undef RAPI_CHECK_Out_Trace
#undef RAPI_WRITE_Out_Trace
#undef RAPI_SENDS_Out_Trace
#undef RAPI_READ_Out_Trace
#undef RAPI_READS_Out_Trace
#undef RAPI_CHECK_Out_ResultHandle
#undef RAPI_WRITE_Out_ResultHandle
#undef RAPI_SENDS_Out_ResultHandle
#undef RAPI_READ_Out_ResultHandle
#undef RAPI_READS_Out_ResultHandle
#undef BSE_WAIT_MS_Default
#undef BSE_WAIT_TEXT_Default
#undef BSE_AFTER_Default
#undef BSE_WAIT_MS_FullReset
#undef BSE_WAIT_TEXT_FullReset
#undef BSE_AFTER_FullReset
