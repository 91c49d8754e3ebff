#include "stringprotocol.h"

#include <QTcpSocket>
#include <cstring>
#include <vector>

#include "rapilogger.h"
#include "rapitestseam.h"
#include "socketio.h"
#include "wirebytes.h"

StringRAPIProtocol::StringRAPIProtocol(QTcpSocket* socket, bool connectReadyRead, RapiLogger* logger)
    : logger_(logger), socket_(socket), renewal_(socket, logger) {
  if (connectReadyRead) connect(socket_, &QTcpSocket::readyRead, this, &StringRAPIProtocol::dataReady);
}

StringRAPIProtocol::~StringRAPIProtocol() = default;

RapiStreamPtr StringRAPIProtocol::beginStream(const QString& functionName) {
  return std::make_shared<StringRapiStream>(functionName, logger_, this);
}

void StringRAPIProtocol::setCallHandler(std::shared_ptr<IncomingCallHandler> handler) {
  handler_.set(std::move(handler));
}

int StringRAPIProtocol::flush() { return flushIdleSocket(mutex_, socket_); }

void StringRAPIProtocol::setReconnector(RapiReconnector* reconnector) {
  QMutexLocker lock(&mutex_);
  renewal_.setReconnector(reconnector);
}

QByteArray StringRAPIProtocol::exchange(const QByteArray& request, int timeoutMs) {
  QMutexLocker lock(&mutex_);
  QByteArray reply;
  runOnThreadOf(socket_, [&] {
    renewal_.renewIfAbandoned(1);
    if (socket_->state() != QAbstractSocket::ConnectedState) throwRapiCode(-23);
    // Nothing of this call's reply can be there yet: what is there answered an earlier call.
    if (const qint64 dropped = dropUnread(socket_)) logDroppedInput(logger_, "the request", dropped);
    if (!socketwire::writeAll(socket_, request.constData(), request.size())) throwRapiCode(-23);
    if (socket_->bytesAvailable() == 0) socket_->waitForReadyRead(timeoutMs);
    if (socket_->bytesAvailable() == 0 && socket_->state() == QAbstractSocket::ConnectedState) renewal_.giveUp(-25);
    reply = socket_->readAll();
  });
  return reply;
}

void StringRAPIProtocol::dataReady() {
  QMutexLocker lock(&mutex_);
  QByteArray received = socket_->readAll();
  auto stream = std::make_shared<StringRapiStream>(logger_, received);
  QByteArray reply;
  try {
    if (auto handler = handler_.get()) handler->handleCall(stream->functionName(), stream);
    reply = stream->message();
  } catch (long code) {
    logger_->log(
        stream->functionName().toLocal8Bit() + " threw with error code = " + QByteArray::number(qlonglong(code)), 1);
    StringRapiStream error(logger_, received);
    error.writeInt32(static_cast<qint32>(code));
    reply = error.message();
  } catch (...) {
    StringRapiStream error(logger_, received);
    error.writeInt32(-1);
    reply = error.message();
  }
  socketwire::writeAll(socket_, reply.constData(), reply.size());
}

StringRapiStream::StringRapiStream(const QString& functionName, RapiLogger* logger, StringRAPIProtocolBase* protocol)
    : RapiStreamBase(functionName, logger), protocol_(protocol), message_(functionName.toLatin1() + "=") {}

StringRapiStream::StringRapiStream(RapiLogger* logger, const QByteArray& receivedMessage)
    : RapiStreamBase(QString(), logger) {
  QByteArray name;
  splitMessage(receivedMessage, &name, &items_);
  setFunctionName(QString::fromLatin1(name));
  message_ = name + "=";
}

void StringRapiStream::splitMessage(const QByteArray& message, QByteArray* name, QList<QByteArray>* items) {
  items->clear();
  int equals = message.indexOf('=');
  *name = equals < 0 ? message : message.left(equals);
  if (equals < 0) return;
  int i = equals + 1;
  while (i < message.size()) {
    int start = message.indexOf('(', i);
    if (start < 0) return;
    int depth = 0;
    int end = -1;
    for (int j = start; j < message.size(); ++j) {
      if (message[j] == '(') {
        ++depth;
      } else if (message[j] == ')' && --depth == 0) {
        end = j;
        break;
      }
    }
    if (end < 0) return;
    items->append(message.mid(start, end - start + 1));
    i = end + 1;
  }
}

RapiStreamBase& StringRapiStream::execute(int timeoutMs) {
  QByteArray reply = protocol_->exchange(message_, rapiScaledWait(timeoutMs));
  if (reply.isEmpty()) throwRapiCode(-14);
  QByteArray name;
  splitMessage(reply, &name, &items_);
  if (QString::fromLatin1(name) != functionName()) throwRapiCode(-10);
  return *this;
}

RapiStreamBase& StringRapiStream::send() {
  protocol_->sendData(message_);
  return *this;
}

QByteArray StringRapiStream::takePayload(const char* code) {
  if (items_.isEmpty()) throwRapiCode(-9);
  QByteArray item = items_.takeFirst();
  int equals = item.indexOf('=');
  if (equals < 0 || !item.endsWith(')')) throwRapiCode(-2);
  if (item.mid(1, equals - 1) != code) throwRapiCode(-5);
  return item.mid(equals + 1, item.size() - equals - 2);
}

namespace {
bool isHex(const QByteArray& text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The bytes of a scalar payload: exactly 2 x size hexadecimal digits (-6).
QByteArray scalarBytes(const QByteArray& payload, int size) {
  if (payload.size() != 2 * size || !isHex(payload)) throwRapiCode(-6);
  return QByteArray::fromHex(payload);
}

template <class T>
QByteArray hexOf(T value) {
  QByteArray bytes;
  rapiwire::putLE(bytes, value);
  return bytes.toHex();
}
}  // namespace

template <class T>
RapiStreamBase& StringRapiStream::writeScalar(const char* code, T value) {
  message_ += '(' + QByteArray(code) + '=' + hexOf(value) + ')';
  return *this;
}

template <class T>
T StringRapiStream::readScalar(const char* code) {
  QByteArray bytes = scalarBytes(takePayload(code), sizeof(T));
  return rapiwire::getLE<T>(bytes.constData());
}

template <class T>
RapiStreamBase& StringRapiStream::writeArray(const char* code, const T* data, int count) {
  QByteArray item = '(' + QByteArray(code) + '=' + QByteArray::number(count) + '[';
  for (int i = 0; i < count; ++i) {
    if (i > 0) item += ',';
    item += hexOf(data[i]);
  }
  message_ += item + "])";
  return *this;
}

template <class T>
RapiStreamBase& StringRapiStream::readArray(const char* code, T** buffer, int* capacity) {
  QByteArray payload = takePayload(code);
  int open = payload.indexOf('[');
  QByteArray countText = open < 0 ? payload : payload.left(open);
  bool ok = !countText.isEmpty();
  for (char c : countText) ok = ok && c >= '0' && c <= '9';
  qint64 count = ok ? countText.toLongLong(&ok) : 0;
  if (!ok) throwRapiCode(-3);
  checkArrayCapacity(*buffer != nullptr, capacity, count, sizeof(T));
  int close = payload.lastIndexOf(']');
  QList<QByteArray> elements;
  if (count > 0) elements = payload.mid(open + 1, close < 0 ? -1 : close - open - 1).split(',');
  if (elements.size() < count) throwRapiCode(-6);
  std::vector<T> values(static_cast<size_t>(count));
  for (qint64 i = 0; i < count; ++i) {
    values[i] = rapiwire::getLE<T>(scalarBytes(elements[i], sizeof(T)).constData());
  }
  RapiReadTarget<T> target = arrayTarget(buffer, capacity, count);
  for (qint64 i = 0; i < count; ++i) target.data()[i] = values[i];
  target.commit();
  if (capacity != nullptr) *capacity = static_cast<int>(count);
  return *this;
}

RapiStreamBase& StringRapiStream::writeText(const char* text, int bufferLength) {
  if (text == nullptr) {
    message_ += "(s=NULL)";
    return *this;
  }
  qint64 length = static_cast<qint64>(std::strlen(text));
  if (bufferLength < 0 || bufferLength < length) throwRapiCode(-22);
  message_ += "(s=" + QByteArray(text) + ")";
  return *this;
}

RapiStreamBase& StringRapiStream::readText(char** buffer, int* capacity) {
  QByteArray payload = takePayload("s");
  if (payload == "NULL") payload.clear();
  RapiReadTarget<char> target = textTarget(buffer, capacity, payload.size());
  std::memcpy(target.data(), payload.constData(), payload.size());
  target.data()[payload.size()] = '\0';
  target.commit();
  return *this;
}

RapiStreamBase& StringRapiStream::writeBool(bool value) {
  message_ += value ? "(b=true)" : "(b=false)";
  return *this;
}

RapiStreamBase& StringRapiStream::readBool(bool* value) {
  QByteArray payload = takePayload("b");
  bool result;
  if (payload == "true") {
    result = true;
  } else if (payload == "false") {
    result = false;
  } else {
    throwRapiCode(-6);
  }
  if (value) *value = result;
  return *this;
}

// Scalars by type code.
#define RAPI_TEXT_SCALAR(Write, Read, Type, WireType, Code)           \
  RapiStreamBase& StringRapiStream::Write(Type value) {               \
    return writeScalar<WireType>(Code, static_cast<WireType>(value)); \
  }                                                                   \
  RapiStreamBase& StringRapiStream::Read(Type* value) {               \
    WireType v = readScalar<WireType>(Code);                          \
    if (value) *value = static_cast<Type>(v);                         \
    return *this;                                                     \
  }
RAPI_TEXT_SCALAR(writeShort, readShort, short, qint16, "sh")
RAPI_TEXT_SCALAR(writeInt, readInt, int, qint32, "i")
RAPI_TEXT_SCALAR(writeInt32, readInt32, qint32, qint32, "n")
RAPI_TEXT_SCALAR(writeFloat, readFloat, float, float, "f")
RAPI_TEXT_SCALAR(writeDouble, readDouble, double, double, "d")
RAPI_TEXT_SCALAR(writeChar, readChar, char, char, "c")
RAPI_TEXT_SCALAR(writeInt8, readInt8, qint8, qint8, "i8")
RAPI_TEXT_SCALAR(writeUInt8, readUInt8, quint8, quint8, "u8")
RAPI_TEXT_SCALAR(writeInt16, readInt16, qint16, qint16, "i16")
RAPI_TEXT_SCALAR(writeUInt16, readUInt16, quint16, quint16, "u16")
RAPI_TEXT_SCALAR(writeFixedInt32, readFixedInt32, qint32, qint32, "i32")
RAPI_TEXT_SCALAR(writeUInt32, readUInt32, quint32, quint32, "u32")
RAPI_TEXT_SCALAR(writeInt64, readInt64, qint64, qint64, "i64")
RAPI_TEXT_SCALAR(writeUInt64, readUInt64, quint64, quint64, "u64")
#undef RAPI_TEXT_SCALAR

RapiStreamBase& StringRapiStream::writeShortArray(const short* data, int count) {
  return writeArray("sa", data, count);
}
RapiStreamBase& StringRapiStream::readShortArray(short** buffer, int* capacity) {
  return readArray("sa", buffer, capacity);
}
RapiStreamBase& StringRapiStream::writeLongArray(const qint32* data, int count) {
  return writeArray("na", data, count);
}
RapiStreamBase& StringRapiStream::readLongArray(qint32** buffer, int* capacity) {
  return readArray("na", buffer, capacity);
}
RapiStreamBase& StringRapiStream::writeFloatArray(const float* data, int count) {
  return writeArray("fa", data, count);
}
RapiStreamBase& StringRapiStream::readFloatArray(float** buffer, int* capacity) {
  return readArray("fa", buffer, capacity);
}
RapiStreamBase& StringRapiStream::writeDoubleArray(const double* data, int count) {
  return writeArray("da", data, count);
}
RapiStreamBase& StringRapiStream::readDoubleArray(double** buffer, int* capacity) {
  return readArray("da", buffer, capacity);
}
RapiStreamBase& StringRapiStream::writeCharArray(const char* data, int count) { return writeArray("ca", data, count); }
RapiStreamBase& StringRapiStream::readCharArray(char** buffer, int* capacity) {
  return readArray("ca", buffer, capacity);
}
