#include "arrayvalues.h"

#include "rapilogger.h"
#include "rapistream.h"

namespace {

void logArrayLength(RapiStreamBase& s, const char* label, qint32 length) {
  RapiLogger* log = s.logger();
  if (log != nullptr && log->isLevelEnabled(3)) log->detail(label, length);
}

// The detail line, then -16 for a length the data cannot have (negative, or elements without data):
// the request is still unsent then, so nothing goes out.
template <class T>
void beginArray(RapiStreamBase& s, const char* label, const T* data, qint32 length) {
  logArrayLength(s, label, length);
  if (length < 0 || (data == nullptr && length > 0)) throwRapiCode(-16);
}

// The runtime hands a null buffer a new array; the exports give the caller nothing, so that array is
// dropped here.
template <class T, class Read>
void readInto(RapiStreamBase& s, const char* label, T* buffer, qint32 capacity, Read read) {
  logArrayLength(s, label, capacity);
  T* local = buffer;
  int localCapacity = capacity;
  (s.*read)(&local, &localCapacity);
  if (buffer == nullptr) delete[] local;
}

}  // namespace

namespace rapi {

void writeArray(RapiStreamBase& s, const char* label, const qint32* data, qint32 length) {
  beginArray(s, label, data, length);
  s.writeLongArray(data, length);
  s.writeInt32(length);
}

void writeArray(RapiStreamBase& s, const char* label, const float* data, qint32 length) {
  beginArray(s, label, data, length);
  s.writeFloatArray(data, length);
  s.writeInt32(length);
}

void writeArray(RapiStreamBase& s, const char* label, const double* data, qint32 length) {
  beginArray(s, label, data, length);
  s.writeDoubleArray(data, length);
  s.writeInt32(length);
}

void writeArray(RapiStreamBase& s, const char* label, const char* data, qint32 length) {
  beginArray(s, label, data, length);
  s.writeInt8Array(data, length);
  s.writeInt32(length);
}

void readArray(RapiStreamBase& s, const char* label, qint32* buffer, qint32 capacity) {
  readInto(s, label, buffer, capacity, &RapiStreamBase::readLongArray);
}

void readArray(RapiStreamBase& s, const char* label, float* buffer, qint32 capacity) {
  readInto(s, label, buffer, capacity, &RapiStreamBase::readFloatArray);
}

void readArray(RapiStreamBase& s, const char* label, double* buffer, qint32 capacity) {
  readInto(s, label, buffer, capacity, &RapiStreamBase::readDoubleArray);
}

void readArray(RapiStreamBase& s, const char* label, char* buffer, qint32 capacity) {
  readInto(s, label, buffer, capacity, &RapiStreamBase::readCharArray);
}

void readOutText(RapiStreamBase& s, char* buffer, qint32 capacity) {
  char* local = buffer;
  int localCapacity = capacity;
  s.readText(&local, &localCapacity);
  if (buffer == nullptr) delete[] local;
}

}  // namespace rapi
