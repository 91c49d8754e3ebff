#include "rapilogger.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/profile/inplacefile.h"
#include "rapierrortext.h"
#include "rapilogtext.h"

namespace {
const char kSemaphoreKey[] = "KESTROVA_RAPI_LOGS_SYNC_SEMAPHORE";
const char kSettingsFileName[] = "RAPILoggingSetting.ini";

// dladdr of a function of this file names the shared object (or program) it was linked into.
QString folderOfThisModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&folderOfThisModule), &info) == 0 || info.dli_fname == nullptr) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}
}  // namespace

QString rapiLoggingSettingsPath() {
  const char* named = std::getenv("TALVIR_RAPI_LOGGING_INI");
  if (named != nullptr && *named != '\0') return QString::fromLocal8Bit(named);
  QString folder = folderOfThisModule();
  return folder.isEmpty() ? QString::fromLatin1(kSettingsFileName) : folder + '/' + kSettingsFileName;
}

bool rapiLoggingSwitch(const QString& settingsPath) {
  if (!QFileInfo::exists(settingsPath)) return false;
  QSettings settings(settingsPath, QSettings::IniFormat);
  QString value = settings.value(QStringLiteral("LogLevels/RAPILogging")).toString();
  return value.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0;
}

QString RapiLogger::sharedSemaphoreKey() { return QString::fromLatin1(kSemaphoreKey); }

RapiLogger::RapiLogger(int threshold, const QString& fileName, const QString& semaphoreKey)
    : semaphore_(semaphoreKey, 1, QSystemSemaphore::Open),
      threshold_(threshold),
      fileName_(fileName),
      on_(rapiLoggingSwitch(rapiLoggingSettingsPath())) {}

RapiLogger::~RapiLogger() = default;

RapiLogger& RapiLogger::instance() {
  static RapiLogger logger(3, QStringLiteral("RAPI4_Client.log"));
  return logger;
}

void RapiLogger::write(const QByteArray& text, bool withHead) {
  // With logging off there is nothing to keep apart: no entry takes the system-wide semaphore.
  if (!on_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!semaphore_.acquire()) {
    std::fputs("Failed to acquire semapore of RAPI logs, logging will not be done.", stdout);
    std::fflush(stdout);
    return;
  }
  // Opened never waiting on the name: a named pipe or anything else that is no regular file there
  // is refused, and the entry is dropped as for a log that cannot be opened.
  platform::InPlaceWrite append;
  append.append = true;
  const int fd = platform::openFileForWriting(QFile::encodeName(fileName_).toStdString(), append);
  if (fd >= 0) {
    QByteArray entry;
    if (withHead) {
      entry = "\r\n" + QDateTime::currentDateTime().toString(Qt::TextDate).toLocal8Bit() + ": ";
    }
    // Every text is one line, whatever a peer put into the names and values it carries.
    entry += QByteArray::fromStdString(rapiLogText(std::string_view(text.constData(), size_t(text.size()))));
    for (qsizetype done = 0; done < entry.size();) {
      const ssize_t n = ::write(fd, entry.constData() + done, static_cast<size_t>(entry.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    ::close(fd);
  }
  semaphore_.release(1);
}

void RapiLogger::log(const char* text, int level) {
  if (!writes(level)) return;
  write(QByteArray(text == nullptr ? "" : text), true);
}

void RapiLogger::logString(const QString& text) { log(text.toLocal8Bit(), 1); }

void RapiLogger::logException(int kind, const QString& function, long code) {
  if (threshold_ < 1) return;
  QByteArray number = QByteArray::number(static_cast<qlonglong>(code));
  QByteArray name = function.toLocal8Bit();
  QByteArray text;
  switch (kind) {
    case 1:
      text = "RAPI exception " + number + " (" + rapiErrorText(code) + ") thrown in " + name;
      break;
    case 2:
      text = "Error code " + number + "returned from server in " + name;
      break;
    case 3:
      text = "Error code " + number + "in client wrapper " + name;
      break;
    default:
      text = "Error code " + number + " executing  " + name;
      break;
  }
  write(text, true);
}

void RapiLogger::detail(const QByteArray& text) {
  if (!isLevelEnabled(3)) return;
  write(text, false);
}

void RapiLogger::detail(const char* label, qint64 value) {
  detail(QByteArray(label) + " = " + QByteArray::number(value));
}
