#include "TransportBase.h"

#include <algorithm>
#include <cstdlib>

#include "platform/fs/programfolder.h"

namespace {
const char* const kVersion = "0.1";
}

void throwTransportException(int code) {
  TransportException* e = new TransportException();
  e->code = code;
  throw e;
}

bool readDecimal(const std::string& text, int* value) {
  const char* p = text.c_str();
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  if (end == p) return false;
  *value = static_cast<int>(v);
  return true;
}

bool readUnsignedDecimal(const std::string& text, unsigned* value) {
  const char* p = text.c_str();
  char* end = nullptr;
  unsigned long v = std::strtoul(p, &end, 10);
  if (end == p) return false;
  *value = static_cast<unsigned>(v);
  return true;
}

std::string cutAtLineEnd(const std::string& reply) {
  size_t end = reply.find_first_of("\r\n");
  return end == std::string::npos ? reply : reply.substr(0, end);
}

TransportBase::TransportBase(const char* name)
    : transportName(name),
      logger(log4cxx::Logger::getLogger(name)),
      settingsPath(platform::programFolderText() + "Transports//transportsSettings.xml"),
      settings(new TransportSettings()) {}

TransportBase::~TransportBase() { delete settings; }

void TransportBase::logFailure(const Site& where, const std::string& message) {
  using log4cxx::spi::LocationInfo;
  logger->error(message,
                LocationInfo(where.file, LocationInfo::calcShortFileName(where.file), where.function, where.line));
}

std::string TransportBase::getParameterValue(std::string name) {
  TransportParameter* p = settings->getParameter(transportName, kVersion, name);
  return p ? p->value : "";
}

void TransportBase::setParameterValue(std::string name, std::string value) {
  TransportParameter* p = settings->getParameter(transportName, kVersion, name);
  if (p) settings->setParameter(transportName, kVersion, name, p->type, value);
}

void TransportBase::setParameter(std::string name, std::string value, std::string type) {
  settings->setParameter(transportName, kVersion, name, type, value);
}

std::string TransportBase::getParameterType(std::string name) {
  TransportParameter* p = settings->getParameter(transportName, kVersion, name);
  return p ? p->type : "";
}

int TransportBase::loadSettings() {
  return guarded(TRANSPORT_SITE, [&] {
    if (settings->readFile(settingsPath) == -1) throwTransportException(10003);
    return 0;
  });
}

int TransportBase::saveSettings() {
  return guarded(TRANSPORT_SITE, [&] {
    const std::string key = transportName + "_" + kVersion;
    TransportSettings merged;
    int result;
    if (merged.readFile(settingsPath) == 0) {
      TransportParameterTable* own = settings->getModuleParameters(transportName, kVersion);
      if (own)
        (*merged.getModules())[key] = *own;
      else
        merged.getModules()->erase(key);
      result = merged.writeFile(settingsPath);
    } else {
      // The file is gone: write everything this store holds (a damaged file is kept: the write fails).
      result = settings->writeFile(settingsPath);
    }
    if (result != 0) throwTransportException(10004);
    return 0;
  });
}

// Only a command's head is kept: it names the exchange in the log and tells the identity query; a
// long text sent to a device is not copied once more.
void TransportBase::noteOwedAnswer(int64_t untilMs, const std::string& sent) {
  constexpr size_t kKept = 256;
  line_->owedUntilMs = untilMs;
  line_->owedCommand.assign(sent, 0, std::min(withoutLineEnd(sent), kKept));
}

std::string TransportBase::getTransportVersion() { return kVersion; }
std::string TransportBase::getTransportName() { return transportName; }
