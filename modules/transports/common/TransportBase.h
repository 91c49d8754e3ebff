#pragma once
#include <log4cxx/logger.h>

#include <exception>
#include <string>

#include "BasicException.h"
#include "TransportInterface.h"
#include "TransportSettings.h"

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
  auto guarded(const Site& where, Work&& work, Cleanup onTransportFailure = {})
      -> decltype(work()) {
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

  const std::string transportName;
  log4cxx::LoggerPtr logger;
  std::string settingsPath;
  TransportSettings* settings;
};

// Reply handling shared by the links: a reply is cut at its first CR or LF.
std::string cutAtLineEnd(const std::string& reply);
