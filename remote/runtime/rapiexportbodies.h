#pragma once
// What each parameter kind of rapiexportkinds.h gives a generated export: RAPI_CHECK its length-checked
// input text, RAPI_WRITE what it puts into the request, RAPI_SENDS / RAPI_READS whether it puts or
// reads anything, RAPI_READ what it reads from the reply; and RAPI_CALL_SETUP, which fills a call
// from them.
#include "arrayvalues.h"
#include "rapiexportkinds.h"

#define RAPI_CHECK(kind) RAPI_CHECK_##kind
#define RAPI_CHECK_In_Text(x) RapiTextArgument{x, x##Length},
#define RAPI_CHECK_In_Int(x)
#define RAPI_CHECK_In_Float(x)
#define RAPI_CHECK_In_Double(x)
#define RAPI_CHECK_Out_Int(x)
#define RAPI_CHECK_Out_Float(x)
#define RAPI_CHECK_Out_Double(x)
#define RAPI_CHECK_Out_Text(x)

#define RAPI_WRITE(kind) RAPI_WRITE_##kind
#define RAPI_WRITE_In_Text(x) \
  s.writeText(x, x##Length);  \
  s.writeInt32(x##Length);
#define RAPI_WRITE_In_Int(x) s.writeInt32(x);
#define RAPI_WRITE_In_Float(x) s.writeFloat(x);
#define RAPI_WRITE_In_Double(x) s.writeDouble(x);
#define RAPI_WRITE_Out_Int(x)
#define RAPI_WRITE_Out_Float(x)
#define RAPI_WRITE_Out_Double(x)
#define RAPI_WRITE_Out_Text(x) s.writeInt32(x##Length);

#define RAPI_SENDS(kind) +RAPI_SENDS_##kind
#define RAPI_SENDS_In_Text(x) 1
#define RAPI_SENDS_In_Int(x) 1
#define RAPI_SENDS_In_Float(x) 1
#define RAPI_SENDS_In_Double(x) 1
#define RAPI_SENDS_Out_Int(x) 0
#define RAPI_SENDS_Out_Float(x) 0
#define RAPI_SENDS_Out_Double(x) 0
#define RAPI_SENDS_Out_Text(x) 1

#define RAPI_READ(kind) RAPI_READ_##kind
#define RAPI_READ_In_Text(x)
#define RAPI_READ_In_Int(x)
#define RAPI_READ_In_Float(x)
#define RAPI_READ_In_Double(x)
#define RAPI_READ_Out_Int(x) s.readInt32(x);
#define RAPI_READ_Out_Float(x) s.readFloat(x);
#define RAPI_READ_Out_Double(x) s.readDouble(x);
#define RAPI_READ_Out_Text(x) rapi::readOutText(s, x, x##Length);

#define RAPI_READS(kind) +RAPI_READS_##kind
#define RAPI_READS_In_Text(x) 0
#define RAPI_READS_In_Int(x) 0
#define RAPI_READS_In_Float(x) 0
#define RAPI_READS_In_Double(x) 0
#define RAPI_READS_Out_Int(x) 1
#define RAPI_READS_Out_Float(x) 1
#define RAPI_READS_Out_Double(x) 1
#define RAPI_READS_Out_Text(x) 1

// Fills the RemoteCall `call` of a generated export: the row's texts checked, its values written after
// `firstWrite` (statements on the stream s, or nothing; `firstSends` is 1 when they write anything),
// its outs read.
#define RAPI_CALL_SETUP(firstSends, firstWrite, ...)                                                                \
  call.checkedTexts = {RAPI_FOR_EACH(RAPI_CHECK, __VA_ARGS__)};                                                     \
  if (firstSends RAPI_FOR_EACH(RAPI_SENDS, __VA_ARGS__)) {                                                          \
    call.arguments = [&]([[maybe_unused]] RapiStreamBase& s) { firstWrite RAPI_FOR_EACH(RAPI_WRITE, __VA_ARGS__) }; \
  }                                                                                                                 \
  if (0 RAPI_FOR_EACH(RAPI_READS, __VA_ARGS__)) {                                                                   \
    call.outs = [&]([[maybe_unused]] RapiStreamBase& s) { RAPI_FOR_EACH(RAPI_READ, __VA_ARGS__) };                  \
  }

// The wait of a row and the text its "Executing" entry carries (null: "with default timeout").
#define RAPI_WAIT_MS_Default rapi::kDefaultCallTimeoutMs
#define RAPI_WAIT_TEXT_Default nullptr
#define RAPI_WAIT_MS_Fixed(ms) ms
#define RAPI_WAIT_TEXT_Fixed(ms) #ms

// One generated export that takes the connection handle first: the remote call "<wire>_<Name>" made
// through `remoteCall` (the library's frame on its registry).
#define RAPI_PLAIN_EXPORT(wire, remoteCall, Name, Wait, ...)                     \
  int32_t wire##_##Name(int32_t handle RAPI_FOR_EACH(RAPI_PARAM, __VA_ARGS__)) { \
    RemoteCall call;                                                             \
    call.name = #wire "_" #Name;                                                 \
    call.timeoutMs = RAPI_WAIT_MS_##Wait;                                        \
    call.timeoutText = RAPI_WAIT_TEXT_##Wait;                                    \
    RAPI_CALL_SETUP(0, , __VA_ARGS__)                                            \
    return remoteCall(handle, call);                                             \
  }
