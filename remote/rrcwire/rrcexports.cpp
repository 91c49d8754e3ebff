// The remote-call exports, each generated from its row of rrcexports.def.
#include "arrayvalues.h"
#include "rrccore.h"

// The texts the frame checks before anything else.
#define RRC_CHECK(kind) RRC_CHECK_##kind
#define RRC_CHECK_In_Text(x) RapiTextArgument{x, x##Length},
#define RRC_CHECK_In_Int(x)
#define RRC_CHECK_In_Double(x)
#define RRC_CHECK_In_Bytes(x)
#define RRC_CHECK_Out_Int(x)
#define RRC_CHECK_Out_Double(x)
#define RRC_CHECK_Out_Text(x)
#define RRC_CHECK_Out_Bytes(x)

// What a kind puts into the request, and whether it puts anything.
#define RRC_WRITE(kind) RRC_WRITE_##kind
#define RRC_WRITE_In_Text(x) \
  s.writeText(x, x##Length); \
  s.writeInt32(x##Length);
#define RRC_WRITE_In_Int(x) s.writeInt32(x);
#define RRC_WRITE_In_Double(x) s.writeDouble(x);
#define RRC_WRITE_In_Bytes(x) rapi::writeArray(s, " Array " #x ": " #x "Length", x, x##Length);
#define RRC_WRITE_Out_Int(x)
#define RRC_WRITE_Out_Double(x)
#define RRC_WRITE_Out_Text(x) s.writeInt32(x##Length);
#define RRC_WRITE_Out_Bytes(x) s.writeInt32(x##Length);
#define RRC_SENDS(kind) +RRC_SENDS_##kind
#define RRC_SENDS_In_Text(x) 1
#define RRC_SENDS_In_Int(x) 1
#define RRC_SENDS_In_Double(x) 1
#define RRC_SENDS_In_Bytes(x) 1
#define RRC_SENDS_Out_Int(x) 0
#define RRC_SENDS_Out_Double(x) 0
#define RRC_SENDS_Out_Text(x) 1
#define RRC_SENDS_Out_Bytes(x) 1

// What a kind reads from the reply, and whether it reads anything.
#define RRC_READ(kind) RRC_READ_##kind
#define RRC_READ_In_Text(x)
#define RRC_READ_In_Int(x)
#define RRC_READ_In_Double(x)
#define RRC_READ_In_Bytes(x)
#define RRC_READ_Out_Int(x) s.readInt32(x);
#define RRC_READ_Out_Double(x) s.readDouble(x);
#define RRC_READ_Out_Text(x) rapi::readOutText(s, x, x##Length);
#define RRC_READ_Out_Bytes(x) rapi::readArray(s, " Array " #x ": length (" #x "Length)", x, x##Length);
#define RRC_READS(kind) +RRC_READS_##kind
#define RRC_READS_In_Text(x) 0
#define RRC_READS_In_Int(x) 0
#define RRC_READS_In_Double(x) 0
#define RRC_READS_In_Bytes(x) 0
#define RRC_READS_Out_Int(x) 1
#define RRC_READS_Out_Double(x) 1
#define RRC_READS_Out_Text(x) 1
#define RRC_READS_Out_Bytes(x) 1

// The wait of a row and the text its "Executing" entry carries (null: "with default timeout").
#define RRC_WAIT_MS_Default rapi::kDefaultCallTimeoutMs
#define RRC_WAIT_TEXT_Default nullptr
#define RRC_WAIT_MS_Fixed(ms) ms
#define RRC_WAIT_TEXT_Fixed(ms) #ms
#define RRC_WAIT_MS_Caller(x, text) rapiCallerTimeout(x)
#define RRC_WAIT_TEXT_Caller(x, text) text

#define RRC_EXPORT(Name, Form, Wait, ...)                                                                \
  int32_t rrcwire_##Name(int32_t handle RRC_FOR_EACH(RRC_PARAM, __VA_ARGS__)) {                          \
    RemoteCall call;                                                                                     \
    call.name = "rrcwire_" #Name;                                                                        \
    call.timeoutMs = RRC_WAIT_MS_##Wait;                                                                 \
    call.timeoutText = RRC_WAIT_TEXT_##Wait;                                                             \
    call.checkedTexts = {RRC_FOR_EACH(RRC_CHECK, __VA_ARGS__)};                                          \
    if (0 RRC_FOR_EACH(RRC_SENDS, __VA_ARGS__)) {                                                        \
      call.arguments = [&]([[maybe_unused]] RapiStreamBase& s) { RRC_FOR_EACH(RRC_WRITE, __VA_ARGS__) }; \
    }                                                                                                    \
    if (0 RRC_FOR_EACH(RRC_READS, __VA_ARGS__)) {                                                        \
      call.outs = [&]([[maybe_unused]] RapiStreamBase& s) { RRC_FOR_EACH(RRC_READ, __VA_ARGS__) };       \
    }                                                                                                    \
    return rrcwire::remoteCall(handle, call);                                                            \
  }
#include "rrcexports.def"

#undef RRC_CHECK
#undef RRC_CHECK_In_Text
#undef RRC_CHECK_In_Int
#undef RRC_CHECK_In_Double
#undef RRC_CHECK_In_Bytes
#undef RRC_CHECK_Out_Int
#undef RRC_CHECK_Out_Double
#undef RRC_CHECK_Out_Text
#undef RRC_CHECK_Out_Bytes
#undef RRC_WRITE
#undef RRC_WRITE_In_Text
#undef RRC_WRITE_In_Int
#undef RRC_WRITE_In_Double
#undef RRC_WRITE_In_Bytes
#undef RRC_WRITE_Out_Int
#undef RRC_WRITE_Out_Double
#undef RRC_WRITE_Out_Text
#undef RRC_WRITE_Out_Bytes
#undef RRC_SENDS
#undef RRC_SENDS_In_Text
#undef RRC_SENDS_In_Int
#undef RRC_SENDS_In_Double
#undef RRC_SENDS_In_Bytes
#undef RRC_SENDS_Out_Int
#undef RRC_SENDS_Out_Double
#undef RRC_SENDS_Out_Text
#undef RRC_SENDS_Out_Bytes
#undef RRC_READ
#undef RRC_READ_In_Text
#undef RRC_READ_In_Int
#undef RRC_READ_In_Double
#undef RRC_READ_In_Bytes
#undef RRC_READ_Out_Int
#undef RRC_READ_Out_Double
#undef RRC_READ_Out_Text
#undef RRC_READ_Out_Bytes
#undef RRC_READS
#undef RRC_READS_In_Text
#undef RRC_READS_In_Int
#undef RRC_READS_In_Double
#undef RRC_READS_In_Bytes
#undef RRC_READS_Out_Int
#undef RRC_READS_Out_Double
#undef RRC_READS_Out_Text
#undef RRC_READS_Out_Bytes
#undef RRC_WAIT_MS_Default
#undef RRC_WAIT_TEXT_Default
#undef RRC_WAIT_MS_Fixed
#undef RRC_WAIT_TEXT_Fixed
#undef RRC_WAIT_MS_Caller
#undef RRC_WAIT_TEXT_Caller
