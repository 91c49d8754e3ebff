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
// The registry roots the stack wrapper's header reads name. The platform keeps one per-user store,
// so both lead to the same keys.
constexpr int32_t kHkeyCurrentUser = static_cast<int32_t>(0x80000001u);
constexpr int32_t kHkeyLocalMachine = static_cast<int32_t>(0x80000002u);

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
  // Acknowledges a received frame (bits): 0xFF, then the frame's type and sequence bytes.
  void GenerateAck(const std::string& frameBits);
  // The process-wide system start time, which nothing sets.
  double GetSystemStartTime() const;
  // A text value of the registry; empty when the key or the value is missing or not text.
  std::string GetString(int32_t rootKey, const std::string& path, const std::string& field);
  std::string RegQueryStringValue(const std::string& openKey, const std::string& field);
  // The base station's and the phone's lines of the report header; always returns empty text.
  std::string w_SetRepGenInfo(const std::string& manufacturer, const std::string& model, const std::string& software,
                              const std::string& esn, int16_t bandClass, int16_t channelNumber, int32_t nid,
                              int32_t sid, int16_t mobileProtocolRevision, int16_t protocolRevision,
                              const std::string& systemVersion, const std::string& lowerTestSetSerialNumber,
                              const std::string& companyName, const std::string& systemName,
                              int16_t upperTestSetSerialNumber);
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
  void releaseUnstopped();
  ServerState& server_;
  com::Ptr<gnssvc::IVexor> vexor_;
  bool notConnected_ = true;
  // The set-up has sent the command that switches the scenario on.
  bool switchedOn_ = false;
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

// A worker with nothing of its own: the hub creates one and hands it out, and nothing calls it.
class Calibration {};

// The hub: the workers and the debug log. The properties hand the workers out; after
// Class_DeInitialize they give null.
class MainProxyClassImpl {
 public:
  explicit MainProxyClassImpl(ServerState& server);
  VexorSimulator* PR_objVexorSimulator() const { return simulator.get(); }
  Calibration* PR_objCalibration() const { return calibration.get(); }
  PdStackWrapper* PR_objPdStack() const { return pdStack.get(); }
  PositionLocationProcedure* PR_objPositionLocationProcedure() const { return procedure.get(); }
  ClientSocket* PR_objClientSocket() const { return socket.get(); }
  void WriteLogFile(const std::string& message);
  void Class_DeInitialize();
  std::unique_ptr<PdStackWrapper> pdStack;
  std::unique_ptr<VexorSimulator> simulator;
  std::unique_ptr<PositionLocationProcedure> procedure;
  std::unique_ptr<Calibration> calibration;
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
  double systemStartTime = 0;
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
