#include "runtimefixture.h"

#include <cstdlib>

#include "coreapplicationguard.h"

// The test program is the host of the runtime here: it gets its core application the way a client
// library does when it loads.
CoreApplicationGuard testApplication;

namespace rapitest {

std::vector<std::string> logEntries(const std::filesystem::path& file) {
  std::vector<std::string> entries;
  if (!std::filesystem::exists(file)) return entries;
  std::string text = testsupport::readFile(file);
  size_t at = 0;
  while ((at = text.find("\r\n", at)) != std::string::npos) {
    at += 2;
    size_t next = text.find("\r\n", at);
    std::string entry = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    size_t head = entry.find(": ");
    entries.push_back(head == std::string::npos ? entry : entry.substr(head + 2));
  }
  return entries;
}

std::filesystem::path useLoggingSettings(const testsupport::TempDir& dir, const std::string& content) {
  std::filesystem::path path = dir.write("RAPILoggingSetting.ini", content);
  setenv("TALVIR_RAPI_LOGGING_INI", path.c_str(), 1);
  return path;
}

RuntimeTest::RuntimeTest() : logFile_(dir_.path() / "RAPI4_Client.log") {
  useLoggingSettings(dir_, "[LogLevels]\nRAPILogging=On\n");
  logger_ = std::make_unique<RapiLogger>(3, QString::fromStdString(logFile_.string()));
  RapiTestSeam seam;
  seam.incomingPort = 0;
  seam.outgoingPort = sim_.port();
  setRapiTestSeam(seam);
}

RuntimeTest::~RuntimeTest() { setRapiTestSeam(RapiTestSeam{}); }

void RuntimeTest::setWaitScale(double scale) {
  RapiTestSeam seam = rapiTestSeam();
  seam.waitScale = scale;
  setRapiTestSeam(seam);
}

int RuntimeTest::connect() {
  int handle = 0;
  int result = -99;
  try {
    registry_.createConnection(QHostAddress(QHostAddress::LocalHost), *logger_, &handle, &result);
  } catch (long code) {
    ADD_FAILURE() << "createConnection threw " << code << ", set-up result " << result;
  }
  return handle;
}

int RuntimeTest::call(int handle, const char* name, std::function<void(RapiStreamBase&)> arguments,
                      std::function<void(RapiStreamBase&)> outs) {
  RemoteCall remote;
  remote.name = name;
  remote.arguments = std::move(arguments);
  remote.outs = std::move(outs);
  return runRemoteCall(registry_, *logger_, handle, remote);
}

}  // namespace rapitest
