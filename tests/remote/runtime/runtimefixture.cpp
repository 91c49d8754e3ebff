/*
 * Ties the client runtime to a simulated server for the length of one test. The constructor writes
 * the logging settings, builds the logger and redirects the ports through the test seam, which is
 * state outside the fixture and so is reset by the destructor. After that connect() yields a
 * handle, and call() runs one remote call on it with the same registry and logger.
 */
#include "runtimefixture.h"

#include <cstdlib>

#include "coreapplicationguard.h"

// The test program is the host of the runtime here: it gets its core application the way a client
// library does when it loads.
CoreApplicationGuard testApplication;

namespace rapitest {

std::filesystem::path useLoggingSettings(const testsupport::TempDir& dir, const std::string& content) {
  std::filesystem::path path = dir.write("RAPILoggingSetting.ini", content);
  setenv("TALVIR_RAPI_LOGGING_INI", path.c_str(), 1);
  return path;
}

RuntimeTest::RuntimeTest() : logFile_(dir_.path() / "RAPI4_Client.log") {
  // The settings file and the variable that names it are in place before the logger is built.
  useLoggingSettings(dir_, "[LogLevels]\nRAPILogging=On\n");
  logger_ = std::make_unique<RapiLogger>(3, QString::fromStdString(logFile_.string()));
  RapiTestSeam seam;
  seam.incomingPort = 0;
  seam.outgoingPort = sim_.port();
  setRapiTestSeam(seam);
}

RuntimeTest::~RuntimeTest() { setRapiTestSeam(RapiTestSeam{}); }

void RuntimeTest::setWaitScale(double scale) {
  // Starts from the seam in force, so the simulator's port set by the constructor is kept.
  RapiTestSeam seam = rapiTestSeam();
  seam.waitScale = scale;
  setRapiTestSeam(seam);
}

void RuntimeTest::offerProtocolsUpTo(uint16_t highest) {
  t790sim::Handshake handshake;
  handshake.highest = highest;
  sim_.setHandshake(handshake);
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
