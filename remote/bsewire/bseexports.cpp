// The remote-call exports, each generated from its row of bseexports.def.
#include "arrayvalues.h"
#include "bsecore.h"
#include "bseresults.h"
#include "bsewire.h"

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

// The texts the frame checks before anything else.
#define BSE_CHECK(kind) BSE_CHECK_##kind
#define BSE_CHECK_In_Text(x) RapiTextArgument{x, x##Length},
#define BSE_CHECK_In_Int(x)
#define BSE_CHECK_In_Float(x)
#define BSE_CHECK_In_Double(x)
#define BSE_CHECK_Out_Int(x)
#define BSE_CHECK_Out_Float(x)
#define BSE_CHECK_Out_Double(x)
#define BSE_CHECK_Out_Text(x)
#define BSE_CHECK_Out_Trace(n)
#define BSE_CHECK_Out_ResultHandle(x)

// What a kind puts into the request, and whether it puts anything.
#define BSE_WRITE(kind) BSE_WRITE_##kind
#define BSE_WRITE_In_Text(x) \
  s.writeText(x, x##Length); \
  s.writeInt32(x##Length);
#define BSE_WRITE_In_Int(x) s.writeInt32(x);
#define BSE_WRITE_In_Float(x) s.writeFloat(x);
#define BSE_WRITE_In_Double(x) s.writeDouble(x);
#define BSE_WRITE_Out_Int(x)
#define BSE_WRITE_Out_Float(x)
#define BSE_WRITE_Out_Double(x)
#define BSE_WRITE_Out_Text(x) s.writeInt32(x##Length);
#define BSE_WRITE_Out_Trace(n) s.writeInt32(n);
#define BSE_WRITE_Out_ResultHandle(x)
#define BSE_SENDS(kind) +BSE_SENDS_##kind
#define BSE_SENDS_In_Text(x) 1
#define BSE_SENDS_In_Int(x) 1
#define BSE_SENDS_In_Float(x) 1
#define BSE_SENDS_In_Double(x) 1
#define BSE_SENDS_Out_Int(x) 0
#define BSE_SENDS_Out_Float(x) 0
#define BSE_SENDS_Out_Double(x) 0
#define BSE_SENDS_Out_Text(x) 1
#define BSE_SENDS_Out_Trace(n) 1
#define BSE_SENDS_Out_ResultHandle(x) 0

// What a kind reads from the reply, and whether it reads anything. A result handle is made as soon
// as the remote result id has been read, whatever the result code.
#define BSE_READ(kind) BSE_READ_##kind
#define BSE_READ_In_Text(x)
#define BSE_READ_In_Int(x)
#define BSE_READ_In_Float(x)
#define BSE_READ_In_Double(x)
#define BSE_READ_Out_Int(x) s.readInt32(x);
#define BSE_READ_Out_Float(x) s.readFloat(x);
#define BSE_READ_Out_Double(x) s.readDouble(x);
#define BSE_READ_Out_Text(x) rapi::readOutText(s, x, x##Length);
#define BSE_READ_Out_Trace(n)                                               \
  rapi::readArray(s, " Array pxAxis: length (nLength)", pxAxis, n); \
  rapi::readArray(s, " Array pyAxis: length (nLength)", pyAxis, n);
#define BSE_READ_Out_ResultHandle(x)                                    \
  {                                                                     \
    qint32 remoteId = 0;                                                \
    s.readInt32(&remoteId);                                             \
    const int32_t made = BseResultTable::instance().add(remoteId, handle); \
    if (x != nullptr) *x = made;                                        \
  }
#define BSE_READS(kind) +BSE_READS_##kind
#define BSE_READS_In_Text(x) 0
#define BSE_READS_In_Int(x) 0
#define BSE_READS_In_Float(x) 0
#define BSE_READS_In_Double(x) 0
#define BSE_READS_Out_Int(x) 1
#define BSE_READS_Out_Float(x) 1
#define BSE_READS_Out_Double(x) 1
#define BSE_READS_Out_Text(x) 1
#define BSE_READS_Out_Trace(n) 1
#define BSE_READS_Out_ResultHandle(x) 1

// The wait of a row, the text its "Executing" entry carries (null: "with default timeout") and what
// runs after the reply.
#define BSE_WAIT_MS_Default rapi::kDefaultCallTimeoutMs
#define BSE_WAIT_TEXT_Default nullptr
#define BSE_AFTER_Default nullptr
#define BSE_WAIT_MS_FullReset 180000
#define BSE_WAIT_TEXT_FullReset "180000"
#define BSE_AFTER_FullReset bsewire::fullResetWait

#define BSE_EXPORT(Name, Form, Wait, Handle, ...)                                                      \
  int32_t bsewire_##Name(BSE_HANDLE_PARAM_##Handle RAPI_FOR_EACH(BSE_PARAM, __VA_ARGS__)) {            \
    BSE_RESOLVE_##Handle RemoteCall call;                                                              \
    call.name = "bsewire_" #Name;                                                                      \
    call.timeoutMs = BSE_WAIT_MS_##Wait;                                                               \
    call.timeoutText = BSE_WAIT_TEXT_##Wait;                                                           \
    call.afterResult = BSE_AFTER_##Wait;                                                               \
    call.checkedTexts = {RAPI_FOR_EACH(BSE_CHECK, __VA_ARGS__)};                                       \
    if (BSE_HANDLE_SENDS_##Handle RAPI_FOR_EACH(BSE_SENDS, __VA_ARGS__)) {                             \
      call.arguments = [&]([[maybe_unused]] RapiStreamBase& s) {                                       \
        BSE_HANDLE_WRITE_##Handle RAPI_FOR_EACH(BSE_WRITE, __VA_ARGS__)                                \
      };                                                                                               \
    }                                                                                                  \
    if (0 RAPI_FOR_EACH(BSE_READS, __VA_ARGS__)) {                                                     \
      call.outs = [&]([[maybe_unused]] RapiStreamBase& s) { RAPI_FOR_EACH(BSE_READ, __VA_ARGS__) };    \
    }                                                                                                  \
    return bsewire::remoteCall(connection, call);                                                      \
  }
#include "bseexports.def"

#undef BSE_RESOLVE_Connection
#undef BSE_RESOLVE_Result
#undef BSE_HANDLE_SENDS_Connection
#undef BSE_HANDLE_SENDS_Result
#undef BSE_HANDLE_WRITE_Connection
#undef BSE_HANDLE_WRITE_Result
#undef BSE_CHECK
#undef BSE_CHECK_In_Text
#undef BSE_CHECK_In_Int
#undef BSE_CHECK_In_Float
#undef BSE_CHECK_In_Double
#undef BSE_CHECK_Out_Int
#undef BSE_CHECK_Out_Float
#undef BSE_CHECK_Out_Double
#undef BSE_CHECK_Out_Text
#undef BSE_CHECK_Out_Trace
#undef BSE_CHECK_Out_ResultHandle
#undef BSE_WRITE
#undef BSE_WRITE_In_Text
#undef BSE_WRITE_In_Int
#undef BSE_WRITE_In_Float
#undef BSE_WRITE_In_Double
#undef BSE_WRITE_Out_Int
#undef BSE_WRITE_Out_Float
#undef BSE_WRITE_Out_Double
#undef BSE_WRITE_Out_Text
#undef BSE_WRITE_Out_Trace
#undef BSE_WRITE_Out_ResultHandle
#undef BSE_SENDS
#undef BSE_SENDS_In_Text
#undef BSE_SENDS_In_Int
#undef BSE_SENDS_In_Float
#undef BSE_SENDS_In_Double
#undef BSE_SENDS_Out_Int
#undef BSE_SENDS_Out_Float
#undef BSE_SENDS_Out_Double
#undef BSE_SENDS_Out_Text
#undef BSE_SENDS_Out_Trace
#undef BSE_SENDS_Out_ResultHandle
#undef BSE_READ
#undef BSE_READ_In_Text
#undef BSE_READ_In_Int
#undef BSE_READ_In_Float
#undef BSE_READ_In_Double
#undef BSE_READ_Out_Int
#undef BSE_READ_Out_Float
#undef BSE_READ_Out_Double
#undef BSE_READ_Out_Text
#undef BSE_READ_Out_Trace
#undef BSE_READ_Out_ResultHandle
#undef BSE_READS
#undef BSE_READS_In_Text
#undef BSE_READS_In_Int
#undef BSE_READS_In_Float
#undef BSE_READS_In_Double
#undef BSE_READS_Out_Int
#undef BSE_READS_Out_Float
#undef BSE_READS_Out_Double
#undef BSE_READS_Out_Text
#undef BSE_READS_Out_Trace
#undef BSE_READS_Out_ResultHandle
#undef BSE_WAIT_MS_Default
#undef BSE_WAIT_TEXT_Default
#undef BSE_AFTER_Default
#undef BSE_WAIT_MS_FullReset
#undef BSE_WAIT_TEXT_FullReset
#undef BSE_AFTER_FullReset
