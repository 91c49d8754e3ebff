#pragma once
#include <log4cxx/logger.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "BasicException.h"
#include "TransportInterface.h"
#include "TransportSettings.h"
#include "platform/clock/clock.h"
#include "platform/serial/linestate.h"
#include "platform/waits/onewait.h"

// The source location of a guarded block, as LOG4CXX_LOCATION gives it.
#define TRANSPORT_SITE (::TransportBase::Site{__FILE__, __LOG4CXX_FUNC__, __LINE__})

// Creates the exception a transport throws: code set, text empty.
[[noreturn]] void throwTransportException(int code);

// Reads a leading decimal number as scanf's "%d" does (blanks, sign, digits; rest ignored).
// False, value untouched, when the text does not start with a number.
bool readDecimal(const std::string& text, int* value);
bool readUnsignedDecimal(const std::string& text, unsigned* value);

// What every transport shares: the logger and settings store named after the transport, the
// parameter operations, the settings file operations and the failure wrapper.
class TransportBase : public TransportInterface {
 public:
  std::string getParameterValue(std::string name) override;
  void setParameterValue(std::string name, std::string value) override;
  void setParameter(std::string name, std::string value, std::string type) override;
  std::string getParameterType(std::string name) override;
  // TransportException 10003 when the file cannot be loaded.
  int loadSettings() override;
  // Writes this transport's module into the file as it now stands on disk, so a save through one
  // transport does not undo a save made since through another. TransportException 10004 on failure.
  int saveSettings() override;
  std::string getTransportVersion() override;
  std::string getTransportName() override;

 protected:
  // Steps of construction common to all transports; the link's constructor sets its own start
  // values and then calls loadSettings.
  explicit TransportBase(const char* name);
  ~TransportBase();
  TransportBase(const TransportBase&) = delete;
  TransportBase& operator=(const TransportBase&) = delete;

  // The failure wrapper: runs work; a TransportException* is logged with its code and passes on
  // (after onTransportFailure, when given); any std::exception becomes 10001 and anything else
  // 10002, each after one ERROR record at the caller's source location.
  struct NoCleanup {
    void operator()() const {}
  };
  // Where a guarded block stands (TRANSPORT_SITE). It becomes a log location only when the block
  // fails, so a block that succeeds does no work for it.
  struct Site {
    const char* file;
    const char* function;
    int line;
  };
  template <class Work, class Cleanup = NoCleanup>
  auto guarded(const Site& where, Work&& work, Cleanup onTransportFailure = {}) -> decltype(work()) {
    try {
      return work();
    } catch (TransportException* e) {
      logFailure(where, std::to_string(e->code));
      onTransportFailure();
      throw;
    } catch (std::exception* e) {
      std::string what = e->what();
      delete e;
      logFailure(where, what);
      throwTransportException(10001);
    } catch (const std::exception& e) {
      logFailure(where, e.what());
      throwTransportException(10001);
    } catch (...) {
      logFailure(where, "10002");
      throwTransportException(10002);
    }
  }
  void logFailure(const Site& where, const std::string& message);

  // What the link carried, for the answer a stopped read still owes: an answer read whole, given
  // with the line the link sent last (the command with its line end, as the link keeps it for its
  // write). Only the identity query's answer is kept; no other exchange copies anything for it.
  void noteAnswer(const std::string& sent, const std::string& reply) {
    if (!reply.empty() && isIdentityQuery(sent)) line_->identity = reply;
  }
  // A read that ended without its answer (a Stop, a dialog's Cancel, a worker's errand given up,
  // its own time-out or cap) leaves the device owing that answer until untilMs (on
  // platform::msSinceStart). The link settles it before its next command, so that the late answer
  // is never read as the answer of a later command, the reset's or the next run's. sent is the line
  // the link sent last, as for noteAnswer.
  void noteOwedAnswer(int64_t untilMs, const std::string& sent);
  // The time the owed answer is owed until (0: none owed).
  int64_t owedUntil() const { return line_->owedUntilMs; }
  // Nothing is owed any more (the connection that owed it is gone).
  void forgetOwedAnswer() {
    line_->owedUntilMs = 0;
    line_->identitiesOwed = 0;
  }
  // What the link owes is kept in state: the link's own until attachLine names the line's (a serial
  // line's outlives the link object, see platform/serial/linestate.h).
  void attachLine(platform::serial::LineState& state) { line_ = &state; }
  platform::serial::LineState& line() { return *line_; }

  using Drain = platform::serial::Drain;
  // Drops what the device on the line still owes (platform::serial::drainOwedAnswer, on the line
  // this link is attached to) and logs what was dropped. *last is the last byte dropped (0 for none).
  template <class SendLine, class ReadSome>
  Drain dropOwedAnswer(int64_t untilMs, size_t mostBytes, SendLine sendLine, ReadSome readSome, char* last) {
    const platform::serial::DrainEnd end =
        platform::serial::drainOwedAnswer(*line_, untilMs, mostBytes, sendLine, readSome);
    *last = end.last;
    if (end.how == Drain::Ended) {
      logger->warn("The settle of the answer a stopped exchange (" + line_->owedCommand +
                   ") still owes was ended: it stays owed; dropped so far: " + end.shown);
    } else {
      logger->warn("The answer a stopped exchange (" + line_->owedCommand + ") still owed was dropped" +
                   (end.how == Drain::Settled ? "" : " (not settled in its time)") + ": " + end.shown);
    }
    return end.how;
  }

  static constexpr const char* kIdentityQuery = platform::serial::kIdentityQuery;
  // The length of a line sent without its line end.
  static size_t withoutLineEnd(const std::string& sent) {
    size_t end = sent.size();
    while (end > 0 && (sent[end - 1] == '\r' || sent[end - 1] == '\n')) --end;
    return end;
  }
  // Whether a line sent, line end aside, is the identity query.
  static bool isIdentityQuery(const std::string& sent) {
    constexpr size_t kLength = 5;
    return withoutLineEnd(sent) == kLength && std::memcmp(sent.data(), kIdentityQuery, kLength) == 0;
  }
  // What the link owes, where it is kept (see attachLine).
  platform::serial::LineState ownLine_;
  platform::serial::LineState* line_ = &ownLine_;

  const std::string transportName;
  log4cxx::LoggerPtr logger;
  std::string settingsPath;
  TransportSettings* settings;
};

// Reply handling shared by the links: a reply is cut at its first CR or LF.
std::string cutAtLineEnd(const std::string& reply);
