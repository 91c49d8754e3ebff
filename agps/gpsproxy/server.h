#pragma once
// The proxy's server instance and its workers: the debug log, the stack wrapper with the data
// pipe's frames and the session loop, the GPS simulator's set-up and the position test's set-up.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clientsocket.h"
#include "frames.h"
#include "gnssvc.h"
#include "proxyerror.h"
#include "sessionclasses.h"

namespace gpsproxy {

enum SessionType { GPS_MT = 0, GPS_MO = 1, AFLT_MT = 2, AFLT_MO = 3, HYBRID_MT = 4, HYBRID_MO = 5 };
enum TestType { GPS_PERF = 0, GPS_PROTO = 1, AFLT_PERF = 2, AFLT_PROTO = 3, HYBRID_PERF = 4, HYBRID_PROTO = 5 };

void noteBytesSent(uint64_t bytes);
// A double as the debug log writes numbers: shortest form, no trailing zeros.
std::string numberText(double value);
// Seconds since local midnight on the A-GPS clock.
double pcClock();

class ServerState;

class PdStackWrapper {
 public:
  explicit PdStackWrapper(ServerState& server) : server_(server) {}
  int16_t CreatePdStack(const std::string& scriptName, const std::vector<int16_t>& prns,
                        const std::vector<double>& powers, std::vector<double>& parameters);
  void CleanUpPdStack();
  bool EstablishPosLocSession_TestMode4(int sessionType);
  void StartPdStack(int sessionType);
  double GetOffsetTime();
  // One frame out on the data pipe.
  void SendMessage(const std::string& message, DataPipeMessageType type);
  // Reads what the data pipe holds into the receive buffer.
  void readPipe();
  std::string mstrSERVICEOPTION;
  FrameReader reader;

 private:
  void SetReportHeader();
  void SetMinSpecificationsGPSPerformance(std::vector<double>& e);
  void SetReqSatellites(const std::vector<int16_t>& prns, const std::vector<double>& powers);
  ServerState& server_;
  com::Ptr<pdstack::IGPSPerformanceTest> stack_;
  std::string testName_;
  int16_t started_ = 0;
};

class VexorSimulator {
 public:
  explicit VexorSimulator(ServerState& server) : server_(server) {}
  int16_t CreateVexorSimulatorSetup(const std::string& scriptName);
  int16_t SetOutputPowerLevel();
  void CleanupSimulatorSetup();

 private:
  void send(const std::string& command);
  std::string queryTurn();
  std::string poll(const std::string& until, const std::string& resendOn, const std::string& resendLog);
  ServerState& server_;
  com::Ptr<gnssvc::IVexor> vexor_;
  bool notConnected_ = true;
};

class PositionLocationProcedure {
 public:
  explicit PositionLocationProcedure(ServerState& server) : server_(server) {}
  int16_t CreatePositionDeterminationSetUp(const std::string& scriptName, TestType type,
                                           const std::vector<int16_t>& prns, const std::vector<double>& powers,
                                           std::vector<double>& parameters);
  void CleanupSetup();

 private:
  ServerState& server_;
};

// The hub: the workers and the debug log.
class MainProxyClassImpl {
 public:
  explicit MainProxyClassImpl(ServerState& server);
  void WriteLogFile(const std::string& message);
  void Class_DeInitialize();
  std::unique_ptr<PdStackWrapper> pdStack;
  std::unique_ptr<VexorSimulator> simulator;
  std::unique_ptr<PositionLocationProcedure> procedure;
  std::unique_ptr<ClientSocket> socket;

 private:
  ServerState& server_;
  bool logFailureReported_ = false;
};

// Process-wide values, from the first GpsProxyMain to the last.
class ServerState {
 public:
  std::unique_ptr<MainProxyClassImpl> hub;
  std::string simulatorAddress, dataPipeAddress;
  int32_t dataPipePort = 0;
  double cableLoss = 0;
  int16_t debugFlag = 0;
  int32_t dataPipeSocket = -1;
  int32_t frameCounter = 0;
  double calcLatitude = 0, calcLongitude = 0, trueLatitude = 0, trueLongitude = 0, mobileCNo = 0;

  void log(const std::string& message) {
    if (hub) hub->WriteLogFile(message);
  }
  MainProxyClassImpl& main() {
    if (!hub) throw raised("The proxy has been de-initialised.");
    return *hub;
  }
};

// Turns the exception being handled into a ProxyError (stack and client failures included).
ProxyError currentError();
// Logs prefix + source + description and gives the error with the new source in front.
ProxyError passOn(ServerState& server, const std::string& logPrefix, const std::string& newSource);

}  // namespace gpsproxy
