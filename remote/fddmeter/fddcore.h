#pragma once
// What the exports of fddmeter share: the connections, the module connection handle, the record
// check and the call frames.
#include <functional>

#include "arrayvalues.h"
#include "connectionregistry.h"
#include "fddmeter.h"
#include "lifecycleframe.h"
#include "rapilogger.h"
#include "rapistream.h"

namespace fddmeter {

constexpr int kTimeoutMs = 60000;
// The result of an export given a null pointer where it has to store a value of its own ("Parameter
// value out of range").
constexpr int32_t kBadArgument = -16;

// The bodies of the exports that store into a caller's pointer; the exports refuse a null one first.
namespace stores {
#define FDD_STORES(Name, Params, Args, Out) int32_t Name Params;
#include "fddexports.def"
}  // namespace stores

ConnectionRegistry& connections();
RapiLogger& logger();
// The connection of the single-connection forms; 0 until the first initialise, never reset.
extern int32_t moduleConnectionHandle;

// A valid record (its `self` is its own address) yields its remote id and handle; anything else,
// null included, yields 0 and 0, which the frame refuses with -15 before sending.
void checkRecord(const FddObjectRecord* record, int32_t* remoteId, int32_t* handle);

using StreamStep = std::function<void(RapiStreamBase&)>;

// The remote-call frame on a record: the remote id goes first, then `arguments`; `outs` (empty: none)
// reads after the result code.
int32_t objectCall(const char* name, FddObjectRecord* record, StreamStep arguments, StreamStep outs);
// The remote-call frame on a connection handle, without a record.
int32_t handleCall(const char* name, int32_t handle, StreamStep arguments, StreamStep outs);

// Typed scalar and array operations, chosen by the C type of the export's parameter (the arrays are
// the runtime's).
inline void writeValue(RapiStreamBase& s, int32_t v) { s.writeInt32(v); }
inline void writeValue(RapiStreamBase& s, float v) { s.writeFloat(v); }
inline void writeValue(RapiStreamBase& s, double v) { s.writeDouble(v); }
inline void readValue(RapiStreamBase& s, int32_t* v) { s.readInt32(v); }
inline void readValue(RapiStreamBase& s, float* v) { s.readFloat(v); }
inline void readValue(RapiStreamBase& s, double* v) { s.readDouble(v); }

using rapi::readArray;
using rapi::writeArray;

}  // namespace fddmeter
