#include "fddcore.h"

#include <QByteArray>
#include <QString>

#include "coreapplicationguard.h"

namespace {
CoreApplicationGuard applicationGuard;
ConnectionRegistry registry({6024, 6025});

void logArrayLength(const char* label, int32_t length) {
  RapiLogger& log = fddmeter::logger();
  if (log.isLevelEnabled(3)) log.detail(label, length);
}

// The runtime hands a null buffer a new array; the exports give the caller nothing, so that array is
// dropped here.
template <class T, class Read>
void readInto(RapiStreamBase& s, const char* label, T* buffer, int32_t capacity, Read read) {
  logArrayLength(label, capacity);
  T* local = buffer;
  int localCapacity = capacity;
  (s.*read)(&local, &localCapacity);
  if (buffer == nullptr) delete[] local;
}
}  // namespace

namespace fddmeter {

int32_t moduleConnectionHandle = 0;

ConnectionRegistry& connections() { return registry; }
RapiLogger& logger() { return RapiLogger::instance(); }

void checkRecord(const FddObjectRecord* record, int32_t* remoteId, int32_t* handle) {
  bool valid = record != nullptr && record->self == record;
  *remoteId = valid ? record->remoteId : 0;
  *handle = valid ? record->handle : 0;
}

int32_t handleCall(const char* name, int32_t handle, StreamStep arguments, StreamStep outs) {
  RemoteCall call;
  call.name = name;
  call.arguments = std::move(arguments);
  call.outs = std::move(outs);
  call.timeoutMs = kTimeoutMs;
  return runRemoteCall(registry, logger(), handle, call);
}

int32_t objectCall(const char* name, FddObjectRecord* record, StreamStep arguments, StreamStep outs) {
  int32_t remoteId = 0;
  int32_t handle = 0;
  checkRecord(record, &remoteId, &handle);
  return handleCall(
      name, handle,
      [remoteId, arguments = std::move(arguments)](RapiStreamBase& s) {
        s.writeInt32(remoteId);
        if (arguments) arguments(s);
      },
      std::move(outs));
}

int32_t olderFrame(const char* name, const std::function<void(int32_t& result)>& body) {
  int32_t result = 0;
  try {
    body(result);
  } catch (long code) {
    logger().logString(QStringLiteral("RAPI Exception %1 Occurred in %2").arg(code).arg(QString::fromUtf8(name)));
    if (result == 0) result = static_cast<int32_t>(code);
  } catch (...) {
    result = -30;
    logger().logException(1, QString::fromUtf8(name), -30);
  }
  return result;
}

void writeArray(RapiStreamBase& s, const char* label, const int32_t* data, int32_t length) {
  logArrayLength(label, length);
  s.writeLongArray(data, length);
  s.writeInt32(length);
}

void writeArray(RapiStreamBase& s, const char* label, const float* data, int32_t length) {
  logArrayLength(label, length);
  s.writeFloatArray(data, length);
  s.writeInt32(length);
}

void writeArray(RapiStreamBase& s, const char* label, const double* data, int32_t length) {
  logArrayLength(label, length);
  s.writeDoubleArray(data, length);
  s.writeInt32(length);
}

void readArray(RapiStreamBase& s, const char* label, int32_t* buffer, int32_t capacity) {
  readInto(s, label, buffer, capacity, &RapiStreamBase::readLongArray);
}

void readArray(RapiStreamBase& s, const char* label, float* buffer, int32_t capacity) {
  readInto(s, label, buffer, capacity, &RapiStreamBase::readFloatArray);
}

void readArray(RapiStreamBase& s, const char* label, double* buffer, int32_t capacity) {
  readInto(s, label, buffer, capacity, &RapiStreamBase::readDoubleArray);
}

}  // namespace fddmeter
