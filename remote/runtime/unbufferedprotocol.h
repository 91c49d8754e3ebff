#pragma once
#include <QMutex>
#include <QObject>
#include <mutex>

#include "rapistream.h"
#include "socketio.h"

class CallLink;
class QTcpSocket;
class RapiLogger;

// The exchange interface of protocol 3; only the call lock is used.
class UnBufferedBinaryRAPIProtocolBase {
 public:
  virtual ~UnBufferedBinaryRAPIProtocolBase() = default;
  virtual QByteArray sendDataReceiveResponse(const QByteArray&) { return {}; }
  virtual void sendData(const QByteArray&) {}
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

// Protocol 3: the values go to the socket in the order they are written and every read takes its
// bytes from the socket as they arrive; nothing frames a call. One call at a time per protocol object: a call's
// stream holds the call lock from beginStream until the stream is released.
class UnBufferedBinaryRAPIProtocol : public QObject, public RAPIProtocol, public UnBufferedBinaryRAPIProtocolBase {
  Q_OBJECT
 public:
  // connectReadyRead: the protocol answers the calls that arrive on the socket (incoming side).
  UnBufferedBinaryRAPIProtocol(QTcpSocket* socket, bool connectReadyRead, RapiLogger* logger);
  // Calls only, driven on the calling thread over `link`. A call that gives up waiting for its reply
  // abandons the link; the next call goes out on a new one from the reconnector.
  UnBufferedBinaryRAPIProtocol(std::shared_ptr<CallLink> link, RapiLogger* logger);
  ~UnBufferedBinaryRAPIProtocol() override;

  RapiStreamPtr beginStream(const QString& functionName) override;
  // Over a link the call's stream lives on this thread's stack for the call, and a call that fails
  // drops the rest of its reply before it lets the next call have the link.
  void runCall(const QByteArray& functionNameUtf8, RapiStreamStep step) override;
  void setCallHandler(std::shared_ptr<IncomingCallHandler> handler) override;
  // Over a link only while no call holds it: a call in flight keeps its reply and is not waited for.
  int flush() override;
  int version() const override { return 3; }
  void setReconnector(RapiReconnector* reconnector) override;
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }
  // Takes the call lock for a call over the link and gives the link it goes out on: an abandoned one
  // is replaced first (or closed for good, when no new one comes about).
  CallLink* lockForCall();

 public slots:
  void dataReady();

 private:
  void logStreamStart(const QByteArray& functionNameUtf8) const;

  RapiLogger* logger_;
  CallHandlerSlot handler_;
  QTcpSocket* socket_ = nullptr;
  const bool overLink_ = false;
  std::shared_ptr<CallLink> link_;          // used under the call lock
  RapiReconnector* reconnector_ = nullptr;  // used under the call lock
  QMutex mutex_;
};

// The stream of one protocol-3 call. Values are little-endian: tag, then the value; arrays and texts
// carry an 8-byte count or length (-1: a text the sender refused to send).
class UnBufferedRapiStream : public RapiStreamBase {
 public:
  // Takes the call lock of `lockOwner`; the destructor releases it.
  UnBufferedRapiStream(const QString& functionName, RapiLogger* logger, UnBufferedBinaryRAPIProtocolBase* lockOwner,
                       QTcpSocket* socket);
  // A call over the protocol's link (UnBufferedBinaryRAPIProtocol::lockForCall).
  UnBufferedRapiStream(const QString& functionName, RapiLogger* logger, UnBufferedBinaryRAPIProtocol* protocol);
  UnBufferedRapiStream(const QByteArray& functionNameUtf8, RapiLogger* logger, UnBufferedBinaryRAPIProtocol* protocol);
  ~UnBufferedRapiStream() override;

  RapiStreamBase& execute(int timeoutMs) override;
  RapiStreamBase& send() override { return *this; }
  using RapiStreamBase::readText;
  using RapiStreamBase::writeText;
  RapiStreamBase& readText(char** buffer, int* capacity) override;
  RapiStreamBase& writeText(const char* text, int bufferLength) override;
  RapiStreamBase& writeShort(short value) override;
  RapiStreamBase& readShort(short* value) override;
  RapiStreamBase& writeInt(int value) override;
  RapiStreamBase& readInt(int* value) override;
  using RapiStreamBase::readInt32;
  RapiStreamBase& writeInt32(qint32 value) override;
  RapiStreamBase& readInt32(qint32* value) override;
  using RapiStreamBase::readFloat;
  RapiStreamBase& writeFloat(float value) override;
  RapiStreamBase& readFloat(float* value) override;
  using RapiStreamBase::readDouble;
  RapiStreamBase& writeDouble(double value) override;
  RapiStreamBase& readDouble(double* value) override;
  RapiStreamBase& writeChar(char value) override;
  RapiStreamBase& readChar(char* value) override;
  RapiStreamBase& writeBool(bool value) override;
  RapiStreamBase& readBool(bool* value) override;
  RapiStreamBase& writeInt8(qint8 value) override;
  RapiStreamBase& readInt8(qint8* value) override;
  RapiStreamBase& writeUInt8(quint8 value) override;
  RapiStreamBase& readUInt8(quint8* value) override;
  RapiStreamBase& writeInt16(qint16 value) override;
  RapiStreamBase& readInt16(qint16* value) override;
  RapiStreamBase& writeUInt16(quint16 value) override;
  RapiStreamBase& readUInt16(quint16* value) override;
  RapiStreamBase& writeFixedInt32(qint32 value) override;
  RapiStreamBase& readFixedInt32(qint32* value) override;
  RapiStreamBase& writeUInt32(quint32 value) override;
  RapiStreamBase& readUInt32(quint32* value) override;
  RapiStreamBase& writeInt64(qint64 value) override;
  RapiStreamBase& readInt64(qint64* value) override;
  RapiStreamBase& writeUInt64(quint64 value) override;
  RapiStreamBase& readUInt64(quint64* value) override;
  RapiStreamBase& writeShortArray(const short* data, int count) override;
  RapiStreamBase& readShortArray(short** buffer, int* capacity) override;
  RapiStreamBase& writeLongArray(const qint32* data, int count) override;
  RapiStreamBase& readLongArray(qint32** buffer, int* capacity) override;
  RapiStreamBase& writeFloatArray(const float* data, int count) override;
  RapiStreamBase& readFloatArray(float** buffer, int* capacity) override;
  RapiStreamBase& writeDoubleArray(const double* data, int count) override;
  RapiStreamBase& readDoubleArray(double** buffer, int* capacity) override;
  RapiStreamBase& writeCharArray(const char* data, int count) override;
  RapiStreamBase& readCharArray(char** buffer, int* capacity) override;

  // The reply to a failed incoming call: an empty text, then the code as a 4-byte integer.
  void writeErrorReply(long code);
  // After a failure over a link: what is left of the reply is dropped (unless the link was given up).
  void dropRestOfReply();
  // Sends what has been written so far (the values of a call go out when it reads its reply).
  void sendPending() { io_.sendPending(); }
  // The call's first value: its function name, as it goes on the wire.
  void writeFunctionName() {
    const QByteArray& name = functionNameUtf8();
    writeTextBytes(name.constData(), name.size());
  }

 private:
  // Readers of the reply's echoed name compare it in place, without a copy of it.
  void readEchoedName() override;
  // A tag and its value's little-endian bytes, appended to the pending writes as they are.
  template <class T>
  void writeValue(quint16 tag, T value);
  // A tag and an 8-byte count or length: the head of an array or a text.
  void writeHead(quint16 tag, qint64 count);
  // A text of `length` bytes that fits its buffer.
  void writeTextBytes(const char* text, qint64 length);
  template <class T>
  RapiStreamBase& writeArray(quint16 tag, const T* data, int count);
  template <class T>
  RapiStreamBase& readArray(quint16 tag, T** buffer, int* capacity);
  quint16 readTag();
  qint64 readInt64Raw();
  // An integer scalar of the expected tag; the 4- and 8-byte integer reads take either width.
  qint64 readInteger(quint16 expected);
  void readExpectedTag(quint16 expected);
  void dropValue(quint16 tag);
  void skip(qint64 size);
  // Before the call goes out on the link: drops what is already waiting there, with a log entry.
  void dropLateInput(CallLink* link);

  UnBufferedBinaryRAPIProtocolBase* lockOwner_;
  CSocketDataIO io_;
};
