#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QMutex>
#include <QObject>
#include <mutex>

#include "rapistream.h"
#include "socketrenewal.h"

class QTcpSocket;
class RapiLogger;

// The exchange interface of protocol 2.
class BinaryRAPIProtocolBase {
 public:
  virtual ~BinaryRAPIProtocolBase() = default;
  // Sends one request frame and returns the reply body; fails with -23 (not connected), -24 (no
  // reply length), -25 (no reply within the wait, or the body stops for longer than its wait).
  virtual QByteArray sendDataReceiveResponse(const QByteArray& request, int timeoutMs) = 0;
  virtual void sendData(const QByteArray&) {}
};

// Protocol 2: a call's values are collected in memory and sent as one frame (8-byte little-endian
// length, then the body); the reply frame is read whole before its first value is taken. The body is
// written with a data stream pinned to the Qt 4.6 format: big-endian, floats at double precision
// (so a float array element takes 8 bytes), except a scalar float, which is its 4 raw little-endian
// bytes.
class BinaryRAPIProtocol : public QObject, public RAPIProtocol, public BinaryRAPIProtocolBase {
  Q_OBJECT
 public:
  BinaryRAPIProtocol(QTcpSocket* socket, bool connectReadyRead, RapiLogger* logger);
  ~BinaryRAPIProtocol() override;

  RapiStreamPtr beginStream(const QString& functionName) override;
  void setCallHandler(std::shared_ptr<IncomingCallHandler> handler) override;
  // Only while no exchange holds the lock: a call in flight keeps its reply and is not waited for.
  int flush() override;
  int version() const override { return 2; }
  void setReconnector(RapiReconnector* reconnector) override;
  bool awaitsReconnection() const override { return renewal_.abandoned(); }
  // An exchange that gives up on its reply (-24, -25) gives up the connection: the next one connects
  // again first.
  QByteArray sendDataReceiveResponse(const QByteArray& request, int timeoutMs) override;

 public slots:
  void dataReady();

 private:
  void sendFrame(const QByteArray& body);

  RapiLogger* logger_;
  CallHandlerSlot handler_;
  QTcpSocket* socket_;
  QMutex mutex_;
  SocketRenewal renewal_;
};

// The stream of one protocol-2 call: a request body being built and, after execute, the reply body.
class RapiStream : public RapiStreamBase {
 public:
  // An outgoing call: the function name is the first value of the request.
  RapiStream(const QString& functionName, RapiLogger* logger, BinaryRAPIProtocolBase* protocol);
  // An incoming call over a received body; nothing is written yet.
  RapiStream(RapiLogger* logger, const QByteArray& receivedBody);
  ~RapiStream() override;

  const QByteArray& requestBody() const { return writeBytes_; }

  RapiStreamBase& execute(int timeoutMs) override;
  RapiStreamBase& send() override;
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

 private:
  void loadReply(const QByteArray& body);
  void checkRead();
  quint16 readTag();
  qint64 readInteger(quint16 expected);
  void expectTag(quint16 expected);
  template <class T>
  RapiStreamBase& readArray(quint16 family, T** buffer, int* capacity);

  BinaryRAPIProtocolBase* protocol_ = nullptr;
  QByteArray writeBytes_;
  QBuffer writeDevice_;
  QDataStream out_;
  QByteArray readBytes_;
  QBuffer readDevice_;
  QDataStream in_;
};

// The data stream settings of protocol 2's bodies.
void pinRapiDataStream(QDataStream& stream);
