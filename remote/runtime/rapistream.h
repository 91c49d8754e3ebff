#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class RapiLogger;
class RapiReconnector;

// A remote result code: 0 success, 1 and 2 server warnings, -1 .. -30 errors. Inside a call every
// failure travels as a thrown `long` holding the code; the runtime throws nothing else.
using RemoteResultCode = int;
[[noreturn]] void throwRapiCode(long code);

namespace rapi {
// Type tags of the binary protocols: bits 8-11 the family (integer, real, text), bits 0-7 the size
// of one element, bit 12 an array or a text.
enum Tag : quint16 {
  TagInt8 = 0x0101,
  TagInt16 = 0x0102,
  TagInt32 = 0x0104,
  TagInt64 = 0x0108,
  TagFloat = 0x0204,
  TagDouble = 0x0208,
  TagCharArray = 0x1101,
  TagShortArray = 0x1102,
  TagLongArray = 0x1104,
  TagFloatArray = 0x1204,
  TagDoubleArray = 0x1208,
  TagText = 0x1301,
};
constexpr quint16 kArrayBit = 0x1000;
constexpr quint16 kFamilyMask = 0x0F00;
constexpr quint16 kIntegerFamily = 0x0100;
constexpr quint16 kRealFamily = 0x0200;
// A text or array that a peer announces above this many bytes is refused without allocating it.
constexpr qint64 kMaxAnnouncedBytes = 16 * 1024 * 1024;
constexpr int kDefaultCallTimeoutMs = 60000;
}  // namespace rapi

// Where a read puts its elements: the caller's buffer, or, for a null buffer, a new array that stays
// here until commit hands it over (with its size as the capacity when storeCapacity is set). A read
// that fails before commit frees the new array and leaves the caller's pointer and capacity as they
// were, however much the peer announced.
template <class T>
class RapiReadTarget {
 public:
  RapiReadTarget(T** buffer, int* capacity, qint64 size, bool storeCapacity)
      : buffer_(buffer), capacity_(capacity), size_(size), storeCapacity_(storeCapacity) {
    if (*buffer == nullptr && size > 0) owned_.reset(new T[size]);
  }
  T* data() const { return owned_ ? owned_.get() : *buffer_; }
  void commit() {
    if (!owned_) return;
    *buffer_ = owned_.release();
    if (storeCapacity_ && capacity_ != nullptr) *capacity_ = static_cast<int>(size_);
  }

 private:
  T** buffer_;
  int* capacity_;
  qint64 size_;
  bool storeCapacity_;
  std::unique_ptr<T[]> owned_;
};

// An owned C string that readText can fill; freed as an array.
struct RapiCString {
  char* text = nullptr;
  int capacity = 0;

  RapiCString() = default;
  ~RapiCString() { delete[] text; }
  RapiCString(const RapiCString&) = delete;
  RapiCString& operator=(const RapiCString&) = delete;
};

// The value stream of one remote call: the caller writes the arguments as typed values, executes,
// and reads the result code and the out values in the order the server writes them. Incoming calls
// use the same stream to read their arguments and write their reply. Every operation returns the
// stream and throws a result code on failure (-5 type mismatch, -13 buffer too small, -22 text longer
// than its buffer, and the transport codes of the protocol).
//
// Read buffers: a null buffer pointer gets a new array (the caller frees it with delete[]); a text
// read then also stores the new capacity. A non-zero capacity below what the reply announces, or a
// zero capacity with a caller buffer, fails with -13. Scalar reads accept a null pointer and drop
// the value.
class RapiStreamBase {
 public:
  RapiStreamBase(const QString& functionName, RapiLogger* logger);
  // The name as its wire bytes (UTF-8); a stream that lives for one call only may borrow them
  // (QByteArray::fromRawData) from its caller.
  RapiStreamBase(const QByteArray& functionNameUtf8, RapiLogger* logger);
  virtual ~RapiStreamBase();
  RapiStreamBase(const RapiStreamBase&) = delete;
  RapiStreamBase& operator=(const RapiStreamBase&) = delete;

  virtual RapiStreamBase& execute(int timeoutMs) = 0;
  virtual RapiStreamBase& send() = 0;
  virtual RapiStreamBase& readText(char** buffer, int* capacity) = 0;
  virtual RapiStreamBase& readText(RapiCString& text);
  virtual RapiStreamBase& writeText(const char* text, int bufferLength) = 0;
  virtual RapiStreamBase& writeText(const RapiCString& text);
  virtual RapiStreamBase& writeShort(short value) = 0;
  virtual RapiStreamBase& readShort(short* value) = 0;
  virtual RapiStreamBase& writeInt(int value) = 0;
  virtual RapiStreamBase& readInt(int* value) = 0;
  virtual RapiStreamBase& writeInt32(qint32 value) = 0;
  virtual RapiStreamBase& readInt32(qint32* value) = 0;
  virtual RapiStreamBase& writeFloat(float value) = 0;
  virtual RapiStreamBase& readFloat(float* value) = 0;
  virtual RapiStreamBase& writeDouble(double value) = 0;
  virtual RapiStreamBase& readDouble(double* value) = 0;
  virtual RapiStreamBase& writeChar(char value) = 0;
  virtual RapiStreamBase& readChar(char* value) = 0;
  virtual RapiStreamBase& writeBool(bool value) = 0;
  virtual RapiStreamBase& readBool(bool* value) = 0;
  virtual RapiStreamBase& writeInt8(qint8 value) = 0;
  virtual RapiStreamBase& readInt8(qint8* value) = 0;
  virtual RapiStreamBase& writeUInt8(quint8 value) = 0;
  virtual RapiStreamBase& readUInt8(quint8* value) = 0;
  virtual RapiStreamBase& writeInt16(qint16 value) = 0;
  virtual RapiStreamBase& readInt16(qint16* value) = 0;
  virtual RapiStreamBase& writeUInt16(quint16 value) = 0;
  virtual RapiStreamBase& readUInt16(quint16* value) = 0;
  virtual RapiStreamBase& writeFixedInt32(qint32 value) = 0;
  virtual RapiStreamBase& readFixedInt32(qint32* value) = 0;
  virtual RapiStreamBase& writeUInt32(quint32 value) = 0;
  virtual RapiStreamBase& readUInt32(quint32* value) = 0;
  virtual RapiStreamBase& writeInt64(qint64 value) = 0;
  virtual RapiStreamBase& readInt64(qint64* value) = 0;
  virtual RapiStreamBase& writeUInt64(quint64 value) = 0;
  virtual RapiStreamBase& readUInt64(quint64* value) = 0;
  virtual RapiStreamBase& writeShortArray(const short* data, int count) = 0;
  virtual RapiStreamBase& readShortArray(short** buffer, int* capacity) = 0;
  virtual RapiStreamBase& writeLongArray(const qint32* data, int count) = 0;
  virtual RapiStreamBase& readLongArray(qint32** buffer, int* capacity) = 0;
  virtual RapiStreamBase& writeFloatArray(const float* data, int count) = 0;
  virtual RapiStreamBase& readFloatArray(float** buffer, int* capacity) = 0;
  virtual RapiStreamBase& writeDoubleArray(const double* data, int count) = 0;
  virtual RapiStreamBase& readDoubleArray(double** buffer, int* capacity) = 0;
  virtual RapiStreamBase& writeCharArray(const char* data, int count) = 0;
  virtual RapiStreamBase& readCharArray(char** buffer, int* capacity) = 0;

  // Conveniences for the exports.
  RapiStreamBase& readInt32(qint32& value) { return readInt32(&value); }
  RapiStreamBase& readFloat(float& value) { return readFloat(&value); }
  RapiStreamBase& readDouble(double& value) { return readDouble(&value); }
  RapiStreamBase& writeInt8Array(const char* data, int count) { return writeCharArray(data, count); }
  RapiStreamBase& readInt8Array(char** buffer, int* capacity) { return readCharArray(buffer, capacity); }

  // The function name as text, converted once per stream when it was given as bytes.
  const QString& functionName() const;
  void setFunctionName(const QString& name) {
    functionName_ = name;
    nameTextKnown_ = true;
    functionNameUtf8_.clear();
  }
  // The function name as it goes on the wire, converted once per stream when it was given as text.
  const QByteArray& functionNameUtf8() const {
    if (functionNameUtf8_.isNull()) convertFunctionName();
    return functionNameUtf8_;
  }
  RapiLogger* logger() const { return logger_; }
  // Keeps `token` (a call in flight on the stream's connection) until the stream is released.
  void holdWhileAlive(std::shared_ptr<void> token) { callToken_ = std::move(token); }

 protected:
  // Reads the reply's echoed function name and compares all of its bytes with the call's name; a name
  // that differs anywhere, also after a zero byte, fails with -10.
  virtual void readEchoedName();
  // Where a text of `length` bytes and its terminating zero go, after the capacity rules above (-13).
  static RapiReadTarget<char> textTarget(char** buffer, int* capacity, qint64 length);
  // Checks an array of `count` elements against the capacity rules above (-13).
  static void checkArrayCapacity(bool haveBuffer, const int* capacity, qint64 count, int elementSize);
  // Where `count` elements go; its data is null for an empty array read into a null buffer.
  template <class T>
  static RapiReadTarget<T> arrayTarget(T** buffer, int* capacity, qint64 count) {
    checkArrayCapacity(*buffer != nullptr, capacity, count, sizeof(T));
    return RapiReadTarget<T>(buffer, capacity, count, false);
  }

 private:
  void convertFunctionName() const;

  mutable QString functionName_;  // unknown until asked for when the name came as bytes
  mutable bool nameTextKnown_;
  mutable QByteArray functionNameUtf8_;  // null until asked for when the name came as text
  RapiLogger* logger_;
  std::shared_ptr<void> callToken_;  // released after the protocol's stream has finished
};

using RapiStreamPtr = std::shared_ptr<RapiStreamBase>;

// Receives the calls that the instrument makes into the client. The runtime has read the function
// name and written it back as the first reply value; the handler reads the arguments and writes the
// reply values, and reports failure by throwing a result code (anything else counts as -1).
class IncomingCallHandler {
 public:
  virtual void handleCall(const QString& functionName, RapiStreamPtr stream) = 0;
  virtual ~IncomingCallHandler() = default;
};

// The handler for incoming calls, set from one thread and taken from another.
class CallHandlerSlot {
 public:
  void set(std::shared_ptr<IncomingCallHandler> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }
  std::shared_ptr<IncomingCallHandler> get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handler_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<IncomingCallHandler> handler_;
};

class RapiLogger;

// Serves one call the instrument makes on an incoming stream: reads the function name, writes it back
// as the first reply value and lets the handler (when there is one) read the arguments and write the
// reply. Returns the result code to report back (0 when the call went well; a handler's thrown code,
// -1 for anything else it throws, or the stream's code when the name could not be read), or nothing
// when the stream failed in another way and no reply can be sent.
std::optional<long> serveIncomingCall(const RapiStreamPtr& stream, const std::shared_ptr<IncomingCallHandler>& handler,
                                      RapiLogger* logger);

// What a call does with its stream once the function name is written: a function and its context,
// passed without copying or allocating anything.
struct RapiStreamStep {
  void (*run)(void* context, RapiStreamBase& stream);
  void* context;
  void operator()(RapiStreamBase& stream) const { run(context, stream); }

  template <class F>
  static RapiStreamStep of(F& step) {
    return {[](void* context, RapiStreamBase& stream) { (*static_cast<F*>(context))(stream); }, &step};
  }
};

// What the connection and the frame ask of each protocol version.
class RAPIProtocol {
 public:
  virtual ~RAPIProtocol() = default;
  // Starts a call: the stream has the function name as its first request value.
  virtual RapiStreamPtr beginStream(const QString& functionName) = 0;
  // One whole call: the stream of beginStream for the name given as its wire bytes, `step` on it, and
  // the stream's release, also when `step` throws. A protocol may keep that stream off the heap.
  virtual void runCall(const QByteArray& functionNameUtf8, RapiStreamStep step);
  virtual void setCallHandler(std::shared_ptr<IncomingCallHandler> handler) = 0;
  // Discards whatever is still unread on the socket; returns the passes it took.
  virtual int flush() = 0;
  virtual int version() const = 0;
  // The outgoing side's way to connect to the server again once a call has given up waiting for its
  // reply; without one (the default) the connection is then lost. Set under the protocol's call lock.
  virtual void setReconnector(RapiReconnector* /*reconnector*/) {}
  // A call gave up waiting for its reply and the next one connects again: the connection is not lost.
  virtual bool awaitsReconnection() const { return false; }
};
