/*
 * Holds the parts of a call's stream that do not depend on the protocol version: the function name
 * in its two forms, the size checks made before a read stores anything, and the serving of one
 * incoming call. Failures travel as thrown codes until serveIncomingCall turns them into a return
 * value.
 */
#include "rapistream.h"

#include <cstring>

#include "rapilogger.h"

// The type matters: a handler for long does not catch a thrown int.
void throwRapiCode(long code) { throw code; }

RapiStreamBase::RapiStreamBase(const QString& functionName, RapiLogger* logger)
    : functionName_(functionName), nameTextKnown_(true), logger_(logger) {}

RapiStreamBase::RapiStreamBase(const QByteArray& functionNameUtf8, RapiLogger* logger)
    : nameTextKnown_(false), functionNameUtf8_(functionNameUtf8), logger_(logger) {}

RapiStreamBase::~RapiStreamBase() = default;

RapiStreamBase& RapiStreamBase::readText(RapiCString& text) { return readText(&text.text, &text.capacity); }

RapiStreamBase& RapiStreamBase::writeText(const RapiCString& text) { return writeText(text.text, text.capacity); }

RapiReadTarget<char> RapiStreamBase::textTarget(char** buffer, int* capacity, qint64 length) {
  // The upper limit also keeps length + 1 within an int for the stored capacity.
  if (length < 0 || length >= rapi::kMaxAnnouncedBytes) throwRapiCode(-13);
  int have = capacity == nullptr ? 0 : *capacity;
  // The terminating zero counts: a text of 5 bytes needs a capacity of 6, and 5 fails.
  if (have != 0 && have < length + 1) throwRapiCode(-13);
  if (*buffer != nullptr && have == 0) throwRapiCode(-13);
  return RapiReadTarget<char>(buffer, capacity, length + 1, true);
}

const QString& RapiStreamBase::functionName() const {
  if (!nameTextKnown_) {
    functionName_ = QString::fromUtf8(functionNameUtf8_);
    nameTextKnown_ = true;
  }
  return functionName_;
}

void RapiStreamBase::convertFunctionName() const { functionNameUtf8_ = functionName().toUtf8(); }

void RapiStreamBase::readEchoedName() {
  RapiCString echoed;
  readText(echoed);
  // The stored capacity includes the terminating zero, so a 3-byte name arrives with capacity 4
  // and 3 bytes are compared.
  if (QByteArray(echoed.text, echoed.capacity - 1) != functionNameUtf8()) throwRapiCode(-10);
}

void RapiStreamBase::checkArrayCapacity(bool haveBuffer, const int* capacity, qint64 count, int elementSize) {
  // Dividing the limit avoids an overflowing product; for 8-byte elements at most 2097152 are
  // accepted.
  if (count < 0 || count > rapi::kMaxAnnouncedBytes / elementSize) throwRapiCode(-13);
  int have = capacity == nullptr ? 0 : *capacity;
  if (have != 0 && have < count) throwRapiCode(-13);
  if (haveBuffer && have == 0 && count > 0) throwRapiCode(-13);
}

std::optional<long> serveIncomingCall(const RapiStreamPtr& stream, const std::shared_ptr<IncomingCallHandler>& handler,
                                      RapiLogger* logger) {
  try {
    char* received = nullptr;
    int capacity = 0;
    stream->readText(&received, &capacity);
    std::unique_ptr<char[]> owned(received);
    QString name = QString::fromUtf8(received);
    stream->setFunctionName(name);
    stream->writeText(received, capacity - 1);
    if (!handler) return 0;
    // The inner try separates the handler's failures, which still give a code to report, from a
    // stream failure outside it, where a thrown type other than long yields no result.
    try {
      handler->handleCall(name, stream);
    } catch (long code) {
      logger->log(name.toLocal8Bit() + " threw with error code = " + QByteArray::number(qlonglong(code)), 1);
      return code;
    } catch (...) {
      return -1;
    }
    return 0;
  } catch (long code) {
    return code;
  } catch (...) {
    return std::nullopt;
  }
}

void RAPIProtocol::runCall(const QByteArray& functionNameUtf8, RapiStreamStep step) {
  // The local pointer gives up its stream on return and also when the step throws.
  RapiStreamPtr stream = beginStream(QString::fromUtf8(functionNameUtf8));
  step(*stream);
}
