#pragma once
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <mutex>

#include "rapistream.h"
#include "socketrenewal.h"

class QTcpSocket;
class RapiLogger;

// The exchange interface of protocol 1.
class StringRAPIProtocolBase {
 public:
  virtual ~StringRAPIProtocolBase() = default;
  // Writes the request text and returns what has arrived at the first readable data: -23 when not
  // connected, -25 when nothing arrives within the wait.
  virtual QByteArray exchange(const QByteArray& request, int timeoutMs) = 0;
  virtual void sendData(const QByteArray&) {}
};

// Protocol 1: a call is one text, name "=" and one "(code=payload)" item per value; scalars as the
// hexadecimal digits of their little-endian bytes, arrays as "count[e1,e2]".
class StringRAPIProtocol : public QObject, public RAPIProtocol, public StringRAPIProtocolBase {
  Q_OBJECT
 public:
  StringRAPIProtocol(QTcpSocket* socket, bool connectReadyRead, RapiLogger* logger);
  ~StringRAPIProtocol() override;

  RapiStreamPtr beginStream(const QString& functionName) override;
  void setCallHandler(std::shared_ptr<IncomingCallHandler> handler) override;
  // Only while no exchange holds the lock: a call in flight keeps its reply and is not waited for.
  int flush() override;
  int version() const override { return 1; }
  void setReconnector(RapiReconnector* reconnector) override;
  bool awaitsReconnection() const override { return renewal_.abandoned(); }
  // An exchange without a reply in time gives up the connection: the next one connects again first.
  QByteArray exchange(const QByteArray& request, int timeoutMs) override;

 public slots:
  void dataReady();

 private:
  RapiLogger* logger_;
  CallHandlerSlot handler_;
  QTcpSocket* socket_;
  QMutex mutex_;
  SocketRenewal renewal_;
};

class StringRapiStream : public RapiStreamBase {
 public:
  StringRapiStream(const QString& functionName, RapiLogger* logger, StringRAPIProtocolBase* protocol);
  // An incoming call over a received message; the reply starts with its name and "=".
  StringRapiStream(RapiLogger* logger, const QByteArray& receivedMessage);

  const QByteArray& message() const { return message_; }
  // Splits a message into its name (before the first "=") and its parenthesised items.
  static void splitMessage(const QByteArray& message, QByteArray* name, QList<QByteArray>* items);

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
  template <class T>
  RapiStreamBase& writeScalar(const char* code, T value);
  template <class T>
  T readScalar(const char* code);
  template <class T>
  RapiStreamBase& writeArray(const char* code, const T* data, int count);
  template <class T>
  RapiStreamBase& readArray(const char* code, T** buffer, int* capacity);
  QByteArray takePayload(const char* code);

  StringRAPIProtocolBase* protocol_ = nullptr;
  QByteArray message_;
  QList<QByteArray> items_;
};
