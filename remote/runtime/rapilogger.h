#pragma once
#include <QByteArray>
#include <QString>
#include <QSystemSemaphore>
#include <mutex>

// The client log shared by every client library and process on the machine. Logging stays off
// unless the settings file turns it on (then an entry costs nothing); entries up to the threshold are
// then appended to the log file, each one under a system-wide semaphore so that entries of different
// processes never mix, and under a mutex of the logger, which the threads of a process share.
// Control characters in an entry's text are escaped (rapiLogText): an entry is one line whatever a
// peer sent.
// Levels: 1 start and end of calls, exceptions, connection life cycle; 2 the steps of a call;
// 3 detail lines.
class RapiLogger {
 public:
  // The semaphore's key is the one every client library shares unless a test names one of its own.
  RapiLogger(int threshold, const QString& fileName, const QString& semaphoreKey = sharedSemaphoreKey());
  ~RapiLogger();
  RapiLogger(const RapiLogger&) = delete;
  RapiLogger& operator=(const RapiLogger&) = delete;

  static QString sharedSemaphoreKey();
  // The library's module logger: threshold 3, "RAPI4_Client.log" in the current folder.
  static RapiLogger& instance();

  void log(const char* text, int level);
  void log(const QByteArray& text, int level) { log(text.constData(), level); }
  void logString(const QString& text);  // level 1
  // Kind 1 "RAPI exception <code> (<text>) thrown in <function>"; 2, 3 and others as the log has
  // always written them. Written when the threshold is at least 1.
  void logException(int kind, const QString& function, long code);
  bool isLevelEnabled(int level) const { return threshold_ >= level; }
  // A level-3 detail line: no entry head, so it continues the entry before it.
  void detail(const QByteArray& text);
  void detail(const char* label, qint64 value);

  bool loggingOn() const { return on_; }
  // True when an entry of this level would be written: callers skip building its text otherwise.
  bool writes(int level) const { return on_ && level <= threshold_; }
  int threshold() const { return threshold_; }

 private:
  void write(const QByteArray& text, bool withHead);

  // Threads of this process are kept apart by the mutex: the system-wide semaphore alone does not
  // do it when another process that made it ends and removes it while an entry is being written.
  std::mutex mutex_;
  QSystemSemaphore semaphore_;
  int threshold_;
  // Opened for each entry and closed after it, so that every process appends to the same file.
  QString fileName_;
  bool on_ = false;
};

// The logging settings file: the file named by TALVIR_RAPI_LOGGING_INI, else
// "RAPILoggingSetting.ini" beside the library (or program) this runtime is built into.
QString rapiLoggingSettingsPath();
// True when group "LogLevels", key "RAPILogging" of the file says "On" (any case).
bool rapiLoggingSwitch(const QString& settingsPath);
