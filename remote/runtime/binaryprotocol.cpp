#include "binaryprotocol.h"

#include <QTcpSocket>
#include <cstring>

#include "rapilogger.h"
#include "rapitestseam.h"
#include "socketio.h"
#include "wirebytes.h"

void pinRapiDataStream(QDataStream& stream) {
  stream.setVersion(QDataStream::Qt_4_6);
  stream.setByteOrder(QDataStream::BigEndian);
  stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

BinaryRAPIProtocol::BinaryRAPIProtocol(QTcpSocket* socket, bool connectReadyRead, RapiLogger* logger)
    : logger_(logger), socket_(socket), renewal_(socket, logger) {
  if (connectReadyRead) connect(socket_, &QTcpSocket::readyRead, this, &BinaryRAPIProtocol::dataReady);
}

BinaryRAPIProtocol::~BinaryRAPIProtocol() = default;

RapiStreamPtr BinaryRAPIProtocol::beginStream(const QString& functionName) {
  return std::make_shared<RapiStream>(functionName, logger_, this);
}

void BinaryRAPIProtocol::setCallHandler(std::shared_ptr<IncomingCallHandler> handler) {
  handler_.set(std::move(handler));
}

int BinaryRAPIProtocol::flush() { return flushIdleSocket(mutex_, socket_); }

void BinaryRAPIProtocol::setReconnector(RapiReconnector* reconnector) {
  QMutexLocker lock(&mutex_);
  renewal_.setReconnector(reconnector);
}

QByteArray BinaryRAPIProtocol::sendDataReceiveResponse(const QByteArray& request, int timeoutMs) {
  QMutexLocker lock(&mutex_);
  QByteArray body;
  runOnThreadOf(socket_, [&] {
    renewal_.renewIfAbandoned(2);
    if (socket_->state() != QAbstractSocket::ConnectedState) throwRapiCode(-23);
    // Nothing of this call's reply can be there yet: what is there answered an earlier call.
    if (const qint64 dropped = dropUnread(socket_)) logDroppedInput(logger_, "the request", dropped);
    QByteArray frame;
    rapiwire::putLE<qint64>(frame, request.size());
    frame += request;
    if (!socketwire::writeAll(socket_, frame.constData(), frame.size())) throwRapiCode(-23);
    logger_->log("BinaryRAPIProtocol::sendDataReceiveResponse(): Sending " + QByteArray::number(request.size()) +
                     " bytes of data took  ",
                 2);
    if (socket_->bytesAvailable() == 0) socket_->waitForReadyRead(timeoutMs);
    if (socket_->bytesAvailable() == 0 && socket_->state() == QAbstractSocket::ConnectedState) renewal_.giveUp(-25);
    char lengthBytes[8];
    if (socket_->read(lengthBytes, 8) != 8) renewal_.giveUp(-24);
    qint64 length = rapiwire::getLE<qint64>(lengthBytes);
    if (length < 0 || length > rapi::kMaxAnnouncedBytes) renewal_.giveUp(-24);
    logger_->log("BinaryRAPIProtocol::sendDataReceiveResponse(): Read Data Length " + QByteArray::number(length), 1);
    body = socket_->read(length);
    logger_->log(
        "BinaryRAPIProtocol::sendDataReceiveResponse(): Reading " + QByteArray::number(body.size()) + " bytes of data.",
        3);
    while (body.size() < length) {
      if (socket_->bytesAvailable() == 0 && !socket_->waitForReadyRead(rapiScaledWait(1000))) renewal_.giveUp(-25);
      body += socket_->read(length - body.size());
    }
    logger_->log("BinaryRAPIProtocol::sendDataReceiveResponse(): Reading " + QByteArray::number(body.size()) +
                     " bytes of data took  ",
                 3);
  });
  return body;
}

void BinaryRAPIProtocol::sendFrame(const QByteArray& body) {
  QByteArray frame;
  rapiwire::putLE<qint64>(frame, body.size());
  frame += body;
  socketwire::writeAll(socket_, frame.constData(), frame.size());
}

void BinaryRAPIProtocol::dataReady() {
  QMutexLocker lock(&mutex_);
  logger_->log("BinaryRAPIProtocol::dataReady()", 1);
  int wait = rapiScaledWait(1000);
  if (!socketwire::waitForBytes(socket_, 8, wait)) return;
  char lengthBytes[8];
  socket_->read(lengthBytes, 8);
  qint64 length = rapiwire::getLE<qint64>(lengthBytes);
  if (length < 0 || length > rapi::kMaxAnnouncedBytes) return;
  QByteArray body = socket_->read(length);
  while (body.size() < length) {
    if (socket_->bytesAvailable() == 0 && !socket_->waitForReadyRead(wait)) return;
    body += socket_->read(length - body.size());
  }
  logger_->log("BinaryRAPIProtocol::dataReady(): " + QByteArray::number(body.size()) + " Bytes read from socket", 1);

  auto stream = std::make_shared<RapiStream>(logger_, body);
  std::optional<long> served = serveIncomingCall(stream, handler_.get(), logger_);
  if (!served) return;
  long errorCode = *served;
  if (errorCode < 0) {
    RapiStream reply(logger_, QByteArray());
    reply.writeText("", 0);
    reply.writeInt32(static_cast<qint32>(errorCode));
    sendFrame(reply.requestBody());
    return;
  }
  logger_->log("BinaryRAPIProtocol::dataReady(): Outputting " + QByteArray::number(stream->requestBody().size()) +
                   " Bytes read to socket",
               1);
  sendFrame(stream->requestBody());
}

RapiStream::RapiStream(const QString& functionName, RapiLogger* logger, BinaryRAPIProtocolBase* protocol)
    : RapiStreamBase(functionName, logger), protocol_(protocol), writeDevice_(&writeBytes_), readDevice_(&readBytes_) {
  writeDevice_.open(QIODevice::WriteOnly);
  out_.setDevice(&writeDevice_);
  pinRapiDataStream(out_);
  QByteArray name = functionName.toUtf8();
  writeText(name.constData(), name.size());
}

RapiStream::RapiStream(RapiLogger* logger, const QByteArray& receivedBody)
    : RapiStreamBase(QString(), logger), writeDevice_(&writeBytes_), readDevice_(&readBytes_) {
  writeDevice_.open(QIODevice::WriteOnly);
  out_.setDevice(&writeDevice_);
  pinRapiDataStream(out_);
  loadReply(receivedBody);
}

RapiStream::~RapiStream() = default;

void RapiStream::loadReply(const QByteArray& body) {
  in_.setDevice(nullptr);
  readDevice_.close();
  readBytes_ = body;
  readDevice_.open(QIODevice::ReadOnly);
  in_.setDevice(&readDevice_);
  pinRapiDataStream(in_);
}

RapiStreamBase& RapiStream::execute(int timeoutMs) {
  QByteArray reply = protocol_->sendDataReceiveResponse(writeBytes_, rapiScaledWait(timeoutMs));
  if (reply.isEmpty()) throwRapiCode(-14);
  loadReply(reply);
  readEchoedName();
  return *this;
}

RapiStreamBase& RapiStream::send() {
  protocol_->sendData(writeBytes_);
  return *this;
}

// A read that ran past the end of the reply body: the reply holds fewer values than asked for.
void RapiStream::checkRead() {
  if (in_.status() != QDataStream::Ok) throwRapiCode(-28);
}

quint16 RapiStream::readTag() {
  qint16 tag = 0;
  in_ >> tag;
  checkRead();
  return static_cast<quint16>(tag);
}

qint64 RapiStream::readInteger(quint16 expected) {
  quint16 tag = readTag();
  bool wide = expected == rapi::TagInt32 || expected == rapi::TagInt64;
  if (tag != expected && !(wide && (tag == rapi::TagInt32 || tag == rapi::TagInt64))) throwRapiCode(-5);
  qint64 value = 0;
  switch (tag & 0xFF) {
    case 1: {
      qint8 v;
      in_ >> v;
      value = v;
      break;
    }
    case 2: {
      qint16 v;
      in_ >> v;
      value = v;
      break;
    }
    case 4: {
      qint32 v;
      in_ >> v;
      value = v;
      break;
    }
    default:
      in_ >> value;
      break;
  }
  checkRead();
  return value;
}

void RapiStream::expectTag(quint16 expected) {
  if (readTag() != expected) throwRapiCode(-5);
}

RapiStreamBase& RapiStream::writeText(const char* text, int bufferLength) {
  qint64 length = text == nullptr ? 0 : static_cast<qint64>(std::strlen(text));
  if (bufferLength < 0 || bufferLength < length) throwRapiCode(-22);
  out_ << qint16(rapi::TagText) << length;
  out_.writeRawData(text == nullptr ? "" : text, static_cast<int>(length));
  return *this;
}

RapiStreamBase& RapiStream::readText(char** buffer, int* capacity) {
  expectTag(rapi::TagText);
  qint64 length = 0;
  in_ >> length;
  checkRead();
  RapiReadTarget<char> target = textTarget(buffer, capacity, length);
  if (readDevice_.bytesAvailable() < length) throwRapiCode(-28);
  in_.readRawData(target.data(), static_cast<int>(length));
  target.data()[length] = '\0';
  target.commit();
  return *this;
}

template <class T>
RapiStreamBase& RapiStream::readArray(quint16 family, T** buffer, int* capacity) {
  quint16 tag = readTag();
  int size = tag & 0xFF;
  if (!(tag & rapi::kArrayBit) || (tag & rapi::kFamilyMask) != family || !rapiwire::knownLayout(tag)) {
    throwRapiCode(-5);
  }
  qint64 count = 0;
  in_ >> count;
  checkRead();
  // Elements take their own width on the wire, except floats, which the pinned stream writes as doubles.
  checkArrayCapacity(*buffer != nullptr, capacity, count, sizeof(T));
  int wireSize = family == rapi::kRealFamily ? 8 : size;
  if (readDevice_.bytesAvailable() < count * wireSize) throwRapiCode(-28);
  RapiReadTarget<T> target = arrayTarget(buffer, capacity, count);
  for (qint64 i = 0; i < count; ++i) {
    T element{};
    if (family == rapi::kRealFamily) {
      if (size == 4) {
        float v;
        in_ >> v;
        element = static_cast<T>(v);
      } else {
        double v;
        in_ >> v;
        element = static_cast<T>(v);
      }
    } else {
      switch (size) {
        case 1: {
          qint8 v;
          in_ >> v;
          element = static_cast<T>(v);
          break;
        }
        case 2: {
          qint16 v;
          in_ >> v;
          element = static_cast<T>(v);
          break;
        }
        case 4: {
          qint32 v;
          in_ >> v;
          element = static_cast<T>(v);
          break;
        }
        default: {
          qint64 v;
          in_ >> v;
          element = static_cast<T>(v);
          break;
        }
      }
    }
    checkRead();
    target.data()[i] = element;
  }
  target.commit();
  return *this;
}

RapiStreamBase& RapiStream::writeShort(short value) {
  out_ << qint16(rapi::TagInt16) << qint16(value);
  return *this;
}
RapiStreamBase& RapiStream::readShort(short* value) {
  qint64 v = readInteger(rapi::TagInt16);
  if (value) *value = static_cast<short>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeInt(int value) {
  out_ << qint16(rapi::TagInt32) << qint32(value);
  return *this;
}
RapiStreamBase& RapiStream::readInt(int* value) {
  qint64 v = readInteger(rapi::TagInt32);
  if (value) *value = static_cast<int>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeInt32(qint32 value) {
  out_ << qint16(rapi::TagInt32) << value;
  return *this;
}
RapiStreamBase& RapiStream::readInt32(qint32* value) {
  qint64 v = readInteger(rapi::TagInt32);
  if (value) *value = static_cast<qint32>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeFloat(float value) {
  out_ << qint16(rapi::TagFloat);
  QByteArray raw;
  rapiwire::putLE(raw, value);
  out_.writeRawData(raw.constData(), raw.size());
  return *this;
}
RapiStreamBase& RapiStream::readFloat(float* value) {
  expectTag(rapi::TagFloat);
  char raw[4];
  if (in_.readRawData(raw, 4) != 4) throwRapiCode(-28);
  if (value) *value = rapiwire::getLE<float>(raw);
  return *this;
}
RapiStreamBase& RapiStream::writeDouble(double value) {
  out_ << qint16(rapi::TagDouble) << value;
  return *this;
}
RapiStreamBase& RapiStream::readDouble(double* value) {
  expectTag(rapi::TagDouble);
  double v = 0;
  in_ >> v;
  checkRead();
  if (value) *value = v;
  return *this;
}
RapiStreamBase& RapiStream::writeChar(char value) {
  out_ << qint16(rapi::TagInt8) << qint8(value);
  return *this;
}
RapiStreamBase& RapiStream::readChar(char* value) {
  qint64 v = readInteger(rapi::TagInt8);
  if (value) *value = static_cast<char>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeBool(bool value) {
  out_ << qint16(rapi::TagInt16) << qint16(value ? 1 : 0);
  return *this;
}
RapiStreamBase& RapiStream::readBool(bool* value) {
  qint64 v = readInteger(rapi::TagInt16);
  if (value) *value = v != 0;
  return *this;
}
RapiStreamBase& RapiStream::writeInt8(qint8 value) {
  out_ << qint16(rapi::TagInt8) << value;
  return *this;
}
RapiStreamBase& RapiStream::readInt8(qint8* value) {
  qint64 v = readInteger(rapi::TagInt8);
  if (value) *value = static_cast<qint8>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeUInt8(quint8 value) {
  out_ << qint16(rapi::TagInt8) << qint8(value);
  return *this;
}
RapiStreamBase& RapiStream::readUInt8(quint8* value) {
  qint64 v = readInteger(rapi::TagInt8);
  if (value) *value = static_cast<quint8>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeInt16(qint16 value) {
  out_ << qint16(rapi::TagInt16) << value;
  return *this;
}
RapiStreamBase& RapiStream::readInt16(qint16* value) {
  qint64 v = readInteger(rapi::TagInt16);
  if (value) *value = static_cast<qint16>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeUInt16(quint16 value) {
  out_ << qint16(rapi::TagInt16) << qint16(value);
  return *this;
}
RapiStreamBase& RapiStream::readUInt16(quint16* value) {
  qint64 v = readInteger(rapi::TagInt16);
  if (value) *value = static_cast<quint16>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeFixedInt32(qint32 value) {
  out_ << qint16(rapi::TagInt32) << value;
  return *this;
}
RapiStreamBase& RapiStream::readFixedInt32(qint32* value) {
  qint64 v = readInteger(rapi::TagInt32);
  if (value) *value = static_cast<qint32>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeUInt32(quint32 value) {
  out_ << qint16(rapi::TagInt32) << qint32(value);
  return *this;
}
RapiStreamBase& RapiStream::readUInt32(quint32* value) {
  qint64 v = readInteger(rapi::TagInt32);
  if (value) *value = static_cast<quint32>(v);
  return *this;
}
RapiStreamBase& RapiStream::writeInt64(qint64 value) {
  out_ << qint16(rapi::TagInt64) << value;
  return *this;
}
RapiStreamBase& RapiStream::readInt64(qint64* value) {
  qint64 v = readInteger(rapi::TagInt64);
  if (value) *value = v;
  return *this;
}
RapiStreamBase& RapiStream::writeUInt64(quint64 value) {
  out_ << qint16(rapi::TagInt64) << qint64(value);
  return *this;
}
RapiStreamBase& RapiStream::readUInt64(quint64* value) {
  qint64 v = readInteger(rapi::TagInt64);
  if (value) *value = static_cast<quint64>(v);
  return *this;
}

RapiStreamBase& RapiStream::writeShortArray(const short* data, int count) {
  out_ << qint16(rapi::TagShortArray) << qint64(count);
  for (int i = 0; i < count; ++i) out_ << qint16(data[i]);
  return *this;
}
RapiStreamBase& RapiStream::readShortArray(short** buffer, int* capacity) {
  return readArray(rapi::kIntegerFamily, buffer, capacity);
}
RapiStreamBase& RapiStream::writeLongArray(const qint32* data, int count) {
  out_ << qint16(rapi::TagLongArray) << qint64(count);
  for (int i = 0; i < count; ++i) out_ << data[i];
  return *this;
}
RapiStreamBase& RapiStream::readLongArray(qint32** buffer, int* capacity) {
  return readArray(rapi::kIntegerFamily, buffer, capacity);
}
RapiStreamBase& RapiStream::writeFloatArray(const float* data, int count) {
  out_ << qint16(rapi::TagFloatArray) << qint64(count);
  for (int i = 0; i < count; ++i) out_ << data[i];
  return *this;
}
RapiStreamBase& RapiStream::readFloatArray(float** buffer, int* capacity) {
  return readArray(rapi::kRealFamily, buffer, capacity);
}
RapiStreamBase& RapiStream::writeDoubleArray(const double* data, int count) {
  out_ << qint16(rapi::TagDoubleArray) << qint64(count);
  for (int i = 0; i < count; ++i) out_ << data[i];
  return *this;
}
RapiStreamBase& RapiStream::readDoubleArray(double** buffer, int* capacity) {
  return readArray(rapi::kRealFamily, buffer, capacity);
}
RapiStreamBase& RapiStream::writeCharArray(const char* data, int count) {
  out_ << qint16(rapi::TagCharArray) << qint64(count);
  for (int i = 0; i < count; ++i) out_ << qint8(data[i]);
  return *this;
}
RapiStreamBase& RapiStream::readCharArray(char** buffer, int* capacity) {
  return readArray(rapi::kIntegerFamily, buffer, capacity);
}
