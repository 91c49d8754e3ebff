#include "unbufferedprotocol.h"

#include <QTcpSocket>
#include <cstring>
#include <vector>

#include "calllink.h"
#include "rapilogger.h"
#include "rapireconnector.h"
#include "rapitestseam.h"
#include "wirebytes.h"

using rapiwire::getLE;
using rapiwire::putLE;

UnBufferedBinaryRAPIProtocol::UnBufferedBinaryRAPIProtocol(QTcpSocket* socket, bool connectReadyRead,
                                                           RapiLogger* logger)
    : logger_(logger), socket_(socket) {
  setLowDelay(socket_);
  if (connectReadyRead) connect(socket_, &QTcpSocket::readyRead, this, &UnBufferedBinaryRAPIProtocol::dataReady);
}

UnBufferedBinaryRAPIProtocol::UnBufferedBinaryRAPIProtocol(std::shared_ptr<CallLink> link, RapiLogger* logger)
    : logger_(logger), overLink_(true), link_(std::move(link)) {}

UnBufferedBinaryRAPIProtocol::~UnBufferedBinaryRAPIProtocol() = default;

void UnBufferedBinaryRAPIProtocol::logStreamStart(const QByteArray& functionNameUtf8) const {
  if (logger_->writes(1)) {
    logger_->log("UnBufferedBinaryRAPIProtocol::beginStream Started -> strFunctionName = " + functionNameUtf8, 1);
  }
}

RapiStreamPtr UnBufferedBinaryRAPIProtocol::beginStream(const QString& functionName) {
  if (logger_->writes(1)) logStreamStart(functionName.toLocal8Bit());
  auto stream = overLink_ ? std::make_shared<UnBufferedRapiStream>(functionName, logger_, this)
                          : std::make_shared<UnBufferedRapiStream>(functionName, logger_, this, socket_);
  stream->writeFunctionName();
  logger_->log("UnBufferedBinaryRAPIProtocol::beginStream finished -> returning ptrStream", 1);
  return stream;
}

void UnBufferedBinaryRAPIProtocol::runCall(const QByteArray& functionNameUtf8, RapiStreamStep step) {
  if (!overLink_) {
    RAPIProtocol::runCall(functionNameUtf8, step);
    return;
  }
  // The entries and bytes of beginStream; the stream is released when this returns or unwinds.
  logStreamStart(functionNameUtf8);
  UnBufferedRapiStream stream(functionNameUtf8, logger_, this);
  stream.writeFunctionName();
  logger_->log("UnBufferedBinaryRAPIProtocol::beginStream finished -> returning ptrStream", 1);
  try {
    step(stream);
  } catch (long) {
    // While the call still holds the link: a caller waiting for it must not find this reply's rest.
    stream.dropRestOfReply();
    throw;
  }
}

CallLink* UnBufferedBinaryRAPIProtocol::lockForCall() {
  mutex_.lock();
  if (link_->abandoned()) {
    std::shared_ptr<CallLink> renewed;
    try {
      if (reconnector_ != nullptr) renewed = reconnector_->reconnectLink();
    } catch (...) {
    }
    if (renewed) {
      link_ = std::move(renewed);
    } else {
      // No new connection: the link is lost for good, and its calls fail with -23.
      link_->close();
    }
  }
  return link_.get();
}

void UnBufferedBinaryRAPIProtocol::setReconnector(RapiReconnector* reconnector) {
  QMutexLocker lock(&mutex_);
  reconnector_ = reconnector;
}

void UnBufferedBinaryRAPIProtocol::setCallHandler(std::shared_ptr<IncomingCallHandler> handler) {
  handler_.set(std::move(handler));
}

int UnBufferedBinaryRAPIProtocol::flush() {
  if (!overLink_) return flushSocket(socket_);
  std::unique_lock<QMutex> held(mutex_, std::try_to_lock);
  if (!held.owns_lock()) return 0;
  return link_->flush();
}

void UnBufferedBinaryRAPIProtocol::dataReady() {
  logger_->log("UnBufferedBinaryRAPIProtocol::dataReady()", 1);
  auto stream = std::make_shared<UnBufferedRapiStream>(QString(), logger_, this, socket_);
  std::optional<long> served = serveIncomingCall(stream, handler_.get(), logger_);
  if (!served) return;
  long errorCode = *served;
  try {
    if (errorCode < 0) stream->writeErrorReply(errorCode);
    stream->sendPending();
  } catch (...) {
    flush();
  }
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

UnBufferedRapiStream::UnBufferedRapiStream(const QString& functionName, RapiLogger* logger,
                                           UnBufferedBinaryRAPIProtocolBase* lockOwner, QTcpSocket* socket)
    : RapiStreamBase(functionName, logger), lockOwner_(lockOwner), io_(socket) {
  lockOwner_->lock();
}

UnBufferedRapiStream::UnBufferedRapiStream(const QString& functionName, RapiLogger* logger,
                                           UnBufferedBinaryRAPIProtocol* protocol)
    : RapiStreamBase(functionName, logger), lockOwner_(protocol), io_(protocol->lockForCall()) {
  // The link's buffers are the call lock's: only now may this stream use them.
  io_.borrowLinkBuffers();
  dropLateInput(io_.link());
}

UnBufferedRapiStream::UnBufferedRapiStream(const QByteArray& functionNameUtf8, RapiLogger* logger,
                                           UnBufferedBinaryRAPIProtocol* protocol)
    : RapiStreamBase(functionNameUtf8, logger), lockOwner_(protocol), io_(protocol->lockForCall()) {
  io_.borrowLinkBuffers();
  dropLateInput(io_.link());
}

void UnBufferedRapiStream::dropLateInput(CallLink* link) {
  // Nothing of a reply can be there before its request has gone out: what is there came after an
  // earlier call had read its reply (a repeated or late reply, the rest of a reply given up on).
  const qint64 dropped = link->dropUnread();
  if (dropped > 0) logDroppedInput(logger(), "the call of " + functionNameUtf8(), dropped);
}

UnBufferedRapiStream::~UnBufferedRapiStream() {
  // What the call still has to send goes out before the next call may start.
  io_.finish();
  lockOwner_->unlock();
}

RapiStreamBase& UnBufferedRapiStream::execute(int timeoutMs) {
  if (!io_.sendAndWait(rapiScaledWait(timeoutMs))) {
    // The reply may still come, on the link only: the next call gets a new one.
    if (io_.link() != nullptr && io_.link()->abandon()) logReplyGivenUp(logger());
    throwRapiCode(-25);
  }
  readEchoedName();
  return *this;
}

void UnBufferedRapiStream::dropRestOfReply() {
  CallLink* link = io_.link();
  if (link == nullptr) return;
  // What the stream has taken and not read goes back to the link first, so the flush drops it too.
  io_.finish();
  if (link->isOpen()) link->flush();
}

void UnBufferedRapiStream::writeErrorReply(long code) {
  writeText("", 0);
  writeInt32(static_cast<qint32>(code));
}

template <class T>
void UnBufferedRapiStream::writeValue(quint16 tag, T value) {
  char bytes[sizeof(quint16) + sizeof(T)];
  rapiwire::putLE(bytes, tag);
  rapiwire::putLE(bytes + sizeof(quint16), value);
  io_.write(bytes, sizeof bytes);
}

void UnBufferedRapiStream::writeHead(quint16 tag, qint64 count) { writeValue<qint64>(tag, count); }

RapiStreamBase& UnBufferedRapiStream::writeText(const char* text, int bufferLength) {
  qint64 length = text == nullptr ? 0 : static_cast<qint64>(std::strlen(text));
  if (bufferLength < 0 || bufferLength < length) {
    writeHead(rapi::TagText, -1);
    execute(rapi::kDefaultCallTimeoutMs);
    qint32 answer = 0;
    readInt32(&answer);
    throwRapiCode(-22);
  }
  writeTextBytes(text, length);
  return *this;
}

void UnBufferedRapiStream::writeTextBytes(const char* text, qint64 length) {
  writeHead(rapi::TagText, length);
  io_.write(text, length);
}

quint16 UnBufferedRapiStream::readTag() {
  char bytes[2];
  io_.read(bytes, 2);
  return getLE<quint16>(bytes);
}

qint64 UnBufferedRapiStream::readInt64Raw() {
  char bytes[8];
  io_.read(bytes, 8);
  return getLE<qint64>(bytes);
}

void UnBufferedRapiStream::skip(qint64 size) {
  char scratch[4096];
  while (size > 0) {
    qint64 part = qMin<qint64>(size, sizeof scratch);
    io_.read(scratch, part);
    size -= part;
  }
}

void UnBufferedRapiStream::dropValue(quint16 tag) {
  if (!rapiwire::knownLayout(tag)) return;
  int size = tag & 0xFF;
  if (!(tag & rapi::kArrayBit)) {
    skip(size);
    return;
  }
  qint64 count = readInt64Raw();
  if (count < 0 || count > rapi::kMaxAnnouncedBytes / size) return;
  skip(count * size);
}

qint64 UnBufferedRapiStream::readInteger(quint16 expected) {
  quint16 tag = readTag();
  bool wide = expected == rapi::TagInt32 || expected == rapi::TagInt64;
  if (tag != expected && !(wide && (tag == rapi::TagInt32 || tag == rapi::TagInt64))) {
    dropValue(tag);
    throwRapiCode(-5);
  }
  char bytes[8];
  int size = tag & 0xFF;
  io_.read(bytes, size);
  return rapiwire::signedLE(bytes, size);
}

void UnBufferedRapiStream::readExpectedTag(quint16 expected) {
  quint16 tag = readTag();
  if (tag != expected) {
    dropValue(tag);
    throwRapiCode(-5);
  }
}

RapiStreamBase& UnBufferedRapiStream::readText(char** buffer, int* capacity) {
  readExpectedTag(rapi::TagText);
  qint64 length = readInt64Raw();
  if (length == -1) {
    writeInt32(-13);
    throwRapiCode(-13);
  }
  RapiReadTarget<char> target = textTarget(buffer, capacity, length);
  io_.read(target.data(), length);
  target.data()[length] = '\0';
  target.commit();
  return *this;
}

void UnBufferedRapiStream::readEchoedName() {
  // The same checks and codes as readText, then the bytes compared piece by piece as they are read.
  readExpectedTag(rapi::TagText);
  const qint64 length = readInt64Raw();
  if (length == -1) {
    writeInt32(-13);
    throwRapiCode(-13);
  }
  if (length < 0 || length >= rapi::kMaxAnnouncedBytes) throwRapiCode(-13);
  const QByteArray& name = functionNameUtf8();
  bool same = length == name.size();
  char piece[256];
  for (qint64 at = 0; at < length;) {
    const qint64 part = qMin<qint64>(length - at, sizeof piece);
    io_.read(piece, part);
    same = same && std::memcmp(piece, name.constData() + at, static_cast<size_t>(part)) == 0;
    at += part;
  }
  if (!same) throwRapiCode(-10);
}

template <class T>
RapiStreamBase& UnBufferedRapiStream::writeArray(quint16 tag, const T* data, int count) {
  writeHead(tag, count);
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(count > 0 ? count : 0) * static_cast<qsizetype>(sizeof(T)));
  for (int i = 0; i < count; ++i) putLE(bytes, data[i]);
  io_.write(bytes.constData(), bytes.size());
  return *this;
}

template <class T>
RapiStreamBase& UnBufferedRapiStream::readArray(quint16 tag, T** buffer, int* capacity) {
  readExpectedTag(tag);
  qint64 count = readInt64Raw();
  RapiReadTarget<T> target = arrayTarget(buffer, capacity, count);
  if (count == 0) return *this;
  std::vector<char> bytes(static_cast<size_t>(count) * sizeof(T));
  io_.read(bytes.data(), static_cast<qint64>(bytes.size()));
  for (qint64 i = 0; i < count; ++i) target.data()[i] = getLE<T>(bytes.data() + i * sizeof(T));
  target.commit();
  return *this;
}

// Scalars: tag, then the value in the tag's width.
RapiStreamBase& UnBufferedRapiStream::writeShort(short value) {
  writeValue<qint16>(rapi::TagInt16, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readShort(short* value) {
  qint64 v = readInteger(rapi::TagInt16);
  if (value) *value = static_cast<short>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeInt(int value) {
  writeValue<qint32>(rapi::TagInt32, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readInt(int* value) {
  qint64 v = readInteger(rapi::TagInt32);
  if (value) *value = static_cast<int>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeInt32(qint32 value) {
  writeValue<qint32>(rapi::TagInt32, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readInt32(qint32* value) {
  qint64 v = readInteger(rapi::TagInt32);
  if (value) *value = static_cast<qint32>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeFloat(float value) {
  writeValue<float>(rapi::TagFloat, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readFloat(float* value) {
  readExpectedTag(rapi::TagFloat);
  char bytes[4];
  io_.read(bytes, 4);
  if (value) *value = getLE<float>(bytes);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeDouble(double value) {
  writeValue<double>(rapi::TagDouble, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readDouble(double* value) {
  readExpectedTag(rapi::TagDouble);
  char bytes[8];
  io_.read(bytes, 8);
  if (value) *value = getLE<double>(bytes);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeChar(char value) {
  writeValue<char>(rapi::TagInt8, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readChar(char* value) {
  qint64 v = readInteger(rapi::TagInt8);
  if (value) *value = static_cast<char>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeBool(bool value) {
  writeValue<qint16>(rapi::TagInt16, value ? 1 : 0);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readBool(bool* value) {
  qint64 v = readInteger(rapi::TagInt16);
  if (value) *value = v != 0;
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeInt8(qint8 value) {
  writeValue<qint8>(rapi::TagInt8, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readInt8(qint8* value) {
  qint64 v = readInteger(rapi::TagInt8);
  if (value) *value = static_cast<qint8>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeUInt8(quint8 value) {
  writeValue<quint8>(rapi::TagInt8, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readUInt8(quint8* value) {
  qint64 v = readInteger(rapi::TagInt8);
  if (value) *value = static_cast<quint8>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeInt16(qint16 value) {
  writeValue<qint16>(rapi::TagInt16, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readInt16(qint16* value) {
  qint64 v = readInteger(rapi::TagInt16);
  if (value) *value = static_cast<qint16>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeUInt16(quint16 value) {
  writeValue<quint16>(rapi::TagInt16, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readUInt16(quint16* value) {
  qint64 v = readInteger(rapi::TagInt16);
  if (value) *value = static_cast<quint16>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeFixedInt32(qint32 value) {
  writeValue<qint32>(rapi::TagInt32, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readFixedInt32(qint32* value) {
  qint64 v = readInteger(rapi::TagInt32);
  if (value) *value = static_cast<qint32>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeUInt32(quint32 value) {
  writeValue<quint32>(rapi::TagInt32, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readUInt32(quint32* value) {
  qint64 v = readInteger(rapi::TagInt32);
  if (value) *value = static_cast<quint32>(v);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeInt64(qint64 value) {
  writeValue<qint64>(rapi::TagInt64, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readInt64(qint64* value) {
  qint64 v = readInteger(rapi::TagInt64);
  if (value) *value = v;
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::writeUInt64(quint64 value) {
  writeValue<quint64>(rapi::TagInt64, value);
  return *this;
}
RapiStreamBase& UnBufferedRapiStream::readUInt64(quint64* value) {
  qint64 v = readInteger(rapi::TagInt64);
  if (value) *value = static_cast<quint64>(v);
  return *this;
}

// Arrays: tag, 8-byte count, the elements.
RapiStreamBase& UnBufferedRapiStream::writeShortArray(const short* data, int count) {
  return writeArray(rapi::TagShortArray, data, count);
}
RapiStreamBase& UnBufferedRapiStream::readShortArray(short** buffer, int* capacity) {
  return readArray(rapi::TagShortArray, buffer, capacity);
}
RapiStreamBase& UnBufferedRapiStream::writeLongArray(const qint32* data, int count) {
  return writeArray(rapi::TagLongArray, data, count);
}
RapiStreamBase& UnBufferedRapiStream::readLongArray(qint32** buffer, int* capacity) {
  return readArray(rapi::TagLongArray, buffer, capacity);
}
RapiStreamBase& UnBufferedRapiStream::writeFloatArray(const float* data, int count) {
  return writeArray(rapi::TagFloatArray, data, count);
}
RapiStreamBase& UnBufferedRapiStream::readFloatArray(float** buffer, int* capacity) {
  return readArray(rapi::TagFloatArray, buffer, capacity);
}
RapiStreamBase& UnBufferedRapiStream::writeDoubleArray(const double* data, int count) {
  return writeArray(rapi::TagDoubleArray, data, count);
}
RapiStreamBase& UnBufferedRapiStream::readDoubleArray(double** buffer, int* capacity) {
  return readArray(rapi::TagDoubleArray, buffer, capacity);
}
RapiStreamBase& UnBufferedRapiStream::writeCharArray(const char* data, int count) {
  return writeArray(rapi::TagCharArray, data, count);
}
RapiStreamBase& UnBufferedRapiStream::readCharArray(char** buffer, int* capacity) {
  return readArray(rapi::TagCharArray, buffer, capacity);
}
