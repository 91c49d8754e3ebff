// The proxy's workers: the debug log, the stack wrapper, the session loop, the GPS simulator's
// set-up and the position test's set-up and clean-up.
#include <log4cxx/logger.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "agpsclock.h"
#include "gpsproxy.h"
#include "platform/com/callcancel.h"
#include "platform/fs/programfolder.h"
#include "platform/net/net.h"
#include "platform/profile/inplacefile.h"
#include "platform/registry/registry.h"
#include "platform/text/numtext.h"
#include "server.h"

namespace gpsproxy {

namespace {

// One total for the whole process, atomic because sessions may send on different threads.
std::atomic<uint64_t> bytesSent{0};

void defaultPipeWait(int socket, int milliseconds) {
  if (socket < 0) {
    // Without a socket there is nothing to wait on; sleeping keeps the session loop from spinning.
    agps::sleepMs(static_cast<uint32_t>(milliseconds));
    return;
  }
  platform::net::waitReadable(socket, milliseconds);
}
// Atomic, so that setPipeWait can change it while a session loop is reading it.
std::atomic<PipeWait> pipeWait{defaultPipeWait};

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("gpsproxy"); }

// A failed stack or simulator call as an error carrying the callee's description.
void check(com::HRESULT hr) {
  if (com::SUCCEEDED(hr)) return;
  com::ErrorInfo info;
  // The callee's own error text is preferred; the bare result code serves only when none was left.
  if (com::GetErrorInfo(info)) throw ProxyError{info.source, info.description};
  throw raised("Automation error " + com::hresultText(hr));
}

constexpr double kStartTime = 681929920.0;

// A call the client has cancelled ends at the proxy's next turn or pause as a failure of the member
// under way.
void endIfCancelled() {
  if (com::callCancelled()) throw raised("The client ended the call.");
}

// The proxy's own waits: a cancelled call ends them at once.
void pause(uint32_t milliseconds) {
  agps::sleepMs(milliseconds);
  endIfCancelled();
}

}  // namespace

void setPipeWait(PipeWait wait) { pipeWait = wait ? wait : defaultPipeWait; }
uint64_t dataPipeBytesSent() { return bytesSent.load(); }
void noteBytesSent(uint64_t bytes) { bytesSent += bytes; }

int16_t simulatorPort() {
  // A variable that is set but empty counts as unset.
  if (const char* text = std::getenv("TALVIR_VEXOR_PORT"); text != nullptr && *text != 0)
    return static_cast<int16_t>(std::atoi(text));
  return 5025;
}

// Up to 15 significant digits without trailing zeros, so 0.05 stays "0.05" and -130.0 becomes
// "-130". The simulator's level command uses this text too, not just the log.
std::string numberText(double value) { return platform::formatC("%.15g", value); }

// Seconds since midnight with a millisecond fraction: 01:02:03.500 gives 3723.5.
double pcClock() {
  const SYSTEMTIME t = agps::timeOfDay();
  return t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond + t.wMilliseconds / 1000.0;
}

// Rethrows the exception being handled to sort it by type. It must be called from within a catch
// block: without a current exception, the bare throw ends the process.
ProxyError currentError() {
  try {
    throw;
  } catch (const ProxyError& e) {
    return e;
  } catch (const std::exception& e) {
    return raised(e.what());
  } catch (...) {
    return raised("Unknown error");
  }
}

// Logs the current error and returns it with newSource put in front of its source, so the source
// grows into a call path as the error climbs. It does not throw: callers either throw the result
// or drop it and return a failure code.
ProxyError passOn(ServerState& server, const std::string& logPrefix, const std::string& newSource) {
  ProxyError e = currentError();
  server.log(logPrefix + e.source + e.description);
  return ProxyError{newSource + e.source, e.description};
}

// ---- The hub and the debug log ----

MainProxyClassImpl::MainProxyClassImpl(ServerState& server) : server_(server) {
  pdStack = std::make_unique<PdStackWrapper>(server);
  simulator = std::make_unique<VexorSimulator>(server);
  procedure = std::make_unique<PositionLocationProcedure>(server);
  calibration = std::make_unique<Calibration>();
  socket = std::make_unique<ClientSocket>(server);
}

void MainProxyClassImpl::Class_DeInitialize() {
  // Taken down in the reverse of the order of construction. The hub itself stays, with empty
  // pointers, until its owner drops it.
  socket.reset();
  calibration.reset();
  procedure.reset();
  simulator.reset();
  pdStack.reset();
}

void MainProxyClassImpl::WriteLogFile(const std::string& message) {
  // Exactly 1 turns the log on; other levels write nothing.
  if (server_.debugFlag != 1) return;
  const std::filesystem::path folder = platform::programFolder() / ".." / "DebugLogs";
  std::error_code ec;
  // The error_code overloads do not throw on a file system failure; a missing folder shows up as a
  // failed stream below.
  if (!std::filesystem::is_directory(folder, ec)) std::filesystem::create_directory(folder, ec);
  // Opened in append mode for each message and closed again on return, so lines already written
  // survive a crash of the process.
  platform::FileWriteStream file(folder / "GpsProxyDebug.txt", std::ios::app | std::ios::binary);
  if (file) file << message << "\r\n";
  if (file) file.flush();
  if (!file && !logFailureReported_) {
    // A log that cannot be written must not fail the position test: said once, then left alone.
    logFailureReported_ = true;
    LOG4CXX_WARN(logger(), "The GPS proxy's debug log cannot be written: " + (folder / "GpsProxyDebug.txt").string() +
                               " (" + file.error() + ")");
  }
}

// ---- The stack wrapper ----

int16_t PdStackWrapper::CreatePdStack(const std::string& scriptName, const std::vector<int16_t>& prns,
                                      const std::vector<double>& powers, std::vector<double>& parameters) {
  try {
    server_.log("Inside CreatePdStack Function. ");
    started_ = 0;
    testName_ = scriptName;
    com::CLSID clsid;
    // Any answer but S_OK is turned into "class not registered", since check would let other
    // success codes through with no usable class id.
    check(com::CLSIDFromProgID("pdstack.GPSPerformanceTest", &clsid) == com::S_OK ? com::S_OK
                                                                                  : com::REGDB_E_CLASSNOTREG);
    check(com::CreateInstance(clsid, pdstack::IGPSPerformanceTest::iid, stack_));
    // The steps from here on all call the stack, so they must follow CreateInstance.
    SetMinSpecificationsGPSPerformance(parameters);
    SetReqSatellites(prns, powers);
    const std::string path = platform::programFolderText() + "Scenarios\\";
    check(stack_->put_ScenarioPath(path));
    server_.log("CreatePdStack Mid  Scn path : " + path);
    SetReportHeader();
    // The proxy's flag 1 becomes the stack's level 4 and 0 becomes 1. Any other flag leaves the
    // stack's own level alone.
    if (server_.debugFlag == 1) {
      server_.log("Inside enable logging. ");
      check(stack_->put_DebugLevel(4));
    } else if (server_.debugFlag == 0) {
      server_.log("Inside disable logging. ");
      check(stack_->put_DebugLevel(1));
    }
    server_.log("CreatePdStack Function end ");
    return 0;
  } catch (...) {
    // Logged and turned into the code 2, by which the caller tells a stack failure from a
    // simulator failure.
    passOn(server_, "Err PdStack.CreatePdStack : ", "");
    return 2;
  }
}

void PdStackWrapper::SetMinSpecificationsGPSPerformance(std::vector<double>& e) {
  try {
    // Index 17 is the highest one read below, so 18 values are the least that will do.
    if (e.size() < 18) throw raised("Subscript out of range");
    // Written into the caller's own vector, and before the call below that passes this element on.
    e[10] = 0;
    auto u = [](double v) { return static_cast<uint32_t>(v); };
    auto f = [](double v) { return static_cast<float>(v); };
    check(stack_->SetMinSpecProvidePseudoRange(u(e[0]), u(e[1]), f(e[2]), f(e[3]), f(e[4]), f(e[5]), u(e[6]), u(e[7]),
                                               u(e[8]), u(e[9]), f(e[10]), u(e[11]), u(e[12])));
    // The session reports the same 37.0 and -122.0 as the true position when it ends, so the two
    // places must change together.
    check(stack_->SetMSNominalPositionParams(37.0, -122.0, 100));
    check(stack_->SetMinSpecLocationResp(static_cast<int32_t>(e[14]), static_cast<int32_t>(e[15]), u(e[16]), u(e[17])));
    check(stack_->SetMinSpecMSInfo(u(e[13])));
    // Element 1 serves twice, as part of the pseudo-range limits and as the time-out for them.
    // Element 15 does the same for the location response further down.
    check(stack_->put_PseudoRangeTimeOut(u(e[1])));
    check(stack_->put_BSScenarioName("CS0036_2_2_X_X_MS"));
    check(stack_->put_MSScenarioName("CS0036_2_2_X_X_MS"));
    check(stack_->SetReqPseudoRangeMsgParams(3, 0, 16, 1));
    check(stack_->put_LocationRespTimeOut(u(e[15])));
    check(stack_->SetRespAcquisitionAssistanceRespMsgParams(0));
    check(stack_->put_MSInfoTimeOut(5000));
    check(stack_->put_MSSupportsLoc(com::VARIANT_TRUE));
    check(stack_->put_CheckMSInfo(com::VARIANT_TRUE));
  } catch (...) {
    throw passOn(server_,
                 "Err PdStack.SetMinSpecificationsGPSPerformance : ", "PdStack.SetMinSpecificationsGPSPerformance : ");
  }
}

void PdStackWrapper::SetReqSatellites(const std::vector<int16_t>& prns, const std::vector<double>& powers) {
  try {
    for (size_t i = 0; i < prns.size(); ++i) {
      // Powers may outnumber the satellites but not the reverse. Satellites before the gap have
      // already been set when this throws.
      if (i >= powers.size()) throw raised("Subscript out of range");
      check(stack_->SetSatSigLevel(static_cast<uint32_t>(prns[i]), static_cast<float>(powers[i])));
    }
  } catch (...) {
    throw passOn(server_, "Err PdStack.SetReqSatellites : ", "PdStack.SetReqSatellites");
  }
}

void PdStackWrapper::SetReportHeader() {
  try {
    const std::string base = "SOFTWARE\\Kestrova\\CDMA-Nelto\\";
    // GetString ignores the root it is given, so the two root constants in these calls make no
    // difference to where a value is read.
    const std::string systemVersion = GetString(kHkeyLocalMachine, base + "Install", "SysVersion");
    const std::string manufacturer = GetString(kHkeyCurrentUser, base + "TestCampaign", "ATManufacturer");
    const std::string model = GetString(kHkeyCurrentUser, base + "TestCampaign", "ATModel");
    const std::string software = GetString(kHkeyCurrentUser, base + "TestCampaign", "ATSoftware");
    // Must be set before SetRepGenMPSInfo below, which builds it into the report text.
    mstrSERVICEOPTION = "35";
    // The arguments go by position, many of them plain numbers of types that convert silently, so
    // check the order against the signature when changing one.
    w_SetRepGenInfo(manufacturer, model, software, "123456", 0, 1, 4, 2, 6, 6, systemVersion, "N/A", "Kestrova",
                    "CDMA-Nelto", 3);
    using com::Variant;
    check(stack_->SetRepGenMPSInfo(
        Variant(testName_), Variant("Recommended Minimum Performance Requirements for Spread Spectrum Mobile Stations"),
        Variant("RMPS Publication Version 1.0"), Variant("Service Option used for Test is " + mstrSERVICEOPTION)));
  } catch (...) {
    throw passOn(server_, "Err PdStack.SetReportHeader : ", "PdStack.SetReportHeader");
  }
}

std::string PdStackWrapper::GetString(int32_t, const std::string& path, const std::string& field) {
  try {
    // Both roots lead to the one per-user store of the platform.
    if (!platform::regKeyExists(path)) return "";
    return RegQueryStringValue(path, field);
  } catch (...) {
    throw passOn(server_, "Err StartPdStack.GetString : ", "PdStack.GetString : ");
  }
}

std::string PdStackWrapper::RegQueryStringValue(const std::string& openKey, const std::string& field) {
  try {
    const auto value = platform::regGetValue(openKey, field);
    if (!value || value->type != platform::RegType::String) return "";
    // Registry strings may be stored with their terminating NUL, so the text ends at the first
    // one. Without any NUL, find returns npos and the whole value is kept.
    return value->data.substr(0, value->data.find('\0'));
  } catch (...) {
    throw passOn(server_, "Err StartPdStack.RegQueryStringValue : ", "PdStack.RegQueryStringValue : ");
  }
}

std::string PdStackWrapper::w_SetRepGenInfo(const std::string& manufacturer, const std::string& model,
                                            const std::string& software, const std::string& esn, int16_t bandClass,
                                            int16_t channelNumber, int32_t nid, int32_t sid,
                                            int16_t mobileProtocolRevision, int16_t protocolRevision,
                                            const std::string& systemVersion,
                                            const std::string& lowerTestSetSerialNumber, const std::string& companyName,
                                            const std::string& systemName, int16_t upperTestSetSerialNumber) {
  try {
    if (!stack_) throw raised("Object variable not set: the stack has not been created.");
    using com::Variant;
    check(stack_->SetRepGenBSInfo(Variant(companyName), Variant(systemName), Variant(protocolRevision),
                                  Variant(systemVersion), Variant(upperTestSetSerialNumber),
                                  Variant(lowerTestSetSerialNumber)));
    check(stack_->SetRepGenMSInfo(Variant(manufacturer), Variant(model), Variant(software), Variant(esn),
                                  Variant(bandClass), Variant(channelNumber), Variant(nid), Variant(sid),
                                  Variant(mobileProtocolRevision)));
    // Success is the empty text; failures leave through the handler as exceptions.
    return "";
  } catch (...) {
    throw passOn(server_, "Err StartPdStack.w_SetRepGenInfo : ", "PdStack.w_SetRepGenInfo : ");
  }
}

void PdStackWrapper::CleanUpPdStack() {
  try {
    started_ = 0;
    if (!stack_) return;
    // The pointer leaves the member before Shutdown is called. If that fails, the wrapper is
    // already empty, the object is still released at the end of the scope, and a second clean-up
    // finds nothing to do.
    auto stack = std::move(stack_);
    stack_ = {};
    check(stack->Shutdown());
    server_.log("CleanUpPdStack Function.");
  } catch (...) {
    throw passOn(server_, "Err PdStack.CleanUpPdStack : ", "PdStack.CleanUpPdStack");
  }
}

void PdStackWrapper::SendMessage(const std::string& message, DataPipeMessageType type) {
  try {
    // Advanced before the frame is built, so afterwards the counter equals the number just sent.
    // The simulator's set-up relies on that to work out the acknowledgement it expects.
    server_.frameCounter = nextSequence(server_.frameCounter);
    int bits = 0;
    const std::string frame = buildFrame(type, server_.frameCounter, message, &bits);
    if (type == DB_MSG) server_.log("Message Length of Message to be send : " + std::to_string(bits));
    // buildFrame gives nothing for types that cannot be sent. Such a call still uses up a sequence
    // number.
    if (frame.empty()) return;
    server_.main().socket->SendDataToBuffer(server_.dataPipeSocket, frame);
  } catch (...) {
    throw passOn(server_, "Err StartPdStack.SendMessage : ", "PdStack.SendMessage : ");
  }
}

// The answer is 0xFF followed by the first two bytes of the frame, its type and sequence number: a
// frame starting 01 07 is answered with FF 01 07. This is the three-byte record that FrameReader
// takes as ACK_MSG.
void PdStackWrapper::GenerateAck(const std::string& frameBits) {
  try {
    if (frameBits.size() < 16) throw raised("The frame to acknowledge is shorter than two bytes.");
    server_.main().socket->SendDataToBuffer(server_.dataPipeSocket,
                                            StringToBinary("11111111" + frameBits.substr(0, 16)));
  } catch (...) {
    throw passOn(server_, "Err StartPdStack.GenerateAck : ", "PdStack.GenerateAck : ");
  }
}

double PdStackWrapper::GetSystemStartTime() const { return server_.systemStartTime; }

void PdStackWrapper::readPipe() {
  bool closed = false;
  // The bytes are stored before the close is reported, but the exception then ends the caller's
  // work, so a last frame sent just before the close is not handled.
  reader.append(server_.main().socket->ReadDataToBuffer(server_.dataPipeSocket, &closed));
  if (closed) throw raised("The GPS data pipe was closed by the test set.");
}

// Asks the test set for its system time and returns how far that lies ahead of the PC's time of
// day, in seconds.
double PdStackWrapper::GetOffsetTime() {
  try {
    server_.log("Inside getoffset function.");
    const double t0 = pcClock();
    // Reads and throws away what was already waiting, so an old time answer cannot be mistaken for
    // the reply to this request.
    readPipe();
    reader.clear();
    SendMessage("", CDMA_SYS_TIME_MSG);
    std::string bits;
    for (int counter = 0;; ++counter) {
      readPipe();
      DataPipeMessageType type;
      // Frames of other kinds that arrive meanwhile are dropped.
      while ((type = reader.take(bits)) != UNK_MSG && type != CDMA_SYS_TIME_MSG) {
      }
      if (type == CDMA_SYS_TIME_MSG) break;
      // Reached after 4000 pauses of 1 ms, so the wait is at least about four seconds.
      if (counter >= 4000) throw raised("System time not received in expected time.");
      pause(1);
    }
    const double t1 = pcClock();
    const double delay = t1 - t0;
    server_.log("Delay in Call : " + numberText(delay) + "PCTime : " + numberText(t1));
    // The payload comes low byte first and is turned round before it is read as a number.
    const double systemTime = BinToDouble(EndianConversion(bits));
    server_.log("Current system time :" + numberText(systemTime));
    // The delay cancels t1, so the result is the system time less t0. With t0 = 100.0, t1 = 100.2
    // and a system time of 500000, it is 500 - 100.2 + 0.2 = 400.
    const double offset = systemTime / 1000 - t1 + delay;
    server_.log("Get Offset Time : " + numberText(offset));
    return offset;
  } catch (...) {
    throw passOn(server_, "Err StartPdStack.GetOffsetTime : ", "PdStack.GetOffsetTime : ");
  }
}

void PdStackWrapper::StartPdStack(int sessionType) {
  try {
    if (!stack_) throw raised("Object variable not set: the stack has not been created.");
    // Measured before the stack starts, because the offset is one of the start arguments. This
    // also empties the frame reader.
    const double offset = GetOffsetTime();
    server_.log("Getoffset function returns : " + numberText(offset));
    check(stack_->StartPdStack(sessionType, kStartTime, offset, 0));
    server_.log("PdStack :StratMode : " + std::to_string(started_));
    started_ = 1;
  } catch (...) {
    throw passOn(server_, "Err PdStack.StartPdStack : ", "PdStack.StartPdStack : ");
  }
}

// Runs one session to its end by carrying messages between the stack and the data pipe. Errors do
// not leave this method: they are logged and give false, just as a session that ends with a status
// other than 1 does.
bool PdStackWrapper::EstablishPosLocSession_TestMode4(int sessionType) {
  try {
    reader.clear();
    StartPdStack(sessionType);
    int16_t status = 0;
    // The loop has no time limit of its own. It ends with a status from the stack, an error such
    // as a closed pipe, or a cancel by the client.
    while (status == 0) {
      int16_t waiting = 0;
      check(stack_->CheckRespMsgStatus(&waiting));
      // Every message that was waiting at the start of the turn goes out before anything is read.
      for (int i = 0; i < waiting; ++i) {
        std::string pddm;
        int32_t id = 0;
        check(stack_->GetPDDM_Msg(1, &pddm, &id));
        const std::string message = CreateHeader(pddm);
        server_.log("Start sending DB message to GPS Data Pipe.");
        SendMessage(message, DB_MSG);
        server_.log("After sending DB message to GPS Data Pipe.");
        // Reported only after the frame has been handed to the socket, so the stack does not count
        // from a moment before the sending.
        check(stack_->SetMsgSendTime(static_cast<uint16_t>(id)));
      }
      check(stack_->CheckSessionStatus(&status));
      readPipe();
      // One frame a turn, after the turn's status check: a frame that follows a failure in the
      // same read is never handed on. Further frames and the rest of a cut one wait in the buffer.
      std::string bits;
      // A frame taken here is still handed on when the status has just ended the session; the loop
      // condition is tested only afterwards.
      const DataPipeMessageType type = reader.take(bits);
      if (type == DB_MSG) {
        server_.log("After receiving DB message from GPS Data Pipe.");
        server_.log("DB message received from GPS Data Pipe");
        int32_t kind = 0;
        check(stack_->HandleDB_Msg(bits, 0, &kind));
        server_.log("After sending DB Message to HandleDB_msg function of pdstack.");
      }
      // Nothing to do until the phone answers or the stack's codec has moved on.
      if (status == 0 && waiting == 0 && type == UNK_MSG) pipeWait.load()(server_.dataPipeSocket, 20);
      // Checked in each turn, so a cancel is noticed even when the phone and the stack stay
      // silent.
      endIfCancelled();
    }
    server_.trueLatitude = 37.0;
    server_.trueLongitude = -122.0;
    server_.log("After Messaging Part. Stopping Protocol Stack");
    com::VARIANT_BOOL repeat = 0;
    // The stack is stopped before its results are fetched, for failed sessions too.
    check(stack_->Stop(&repeat));
    check(stack_->GetCalcLatitude(&server_.calcLatitude));
    check(stack_->GetCalcLongitude(&server_.calcLongitude));
    server_.log("Protocol Stack Stopped. Lat, Long Calculated.");
    server_.log("Calc Latitude , Calc Longitude, True Latitude, True Longitude" + numberText(server_.calcLatitude) +
                ", " + numberText(server_.calcLongitude) + ", " + numberText(server_.trueLatitude) + ", " +
                numberText(server_.trueLongitude));
    check(stack_->GetMobileCNo(&server_.mobileCNo));
    server_.log("Average Mobile CNo :" + numberText(server_.mobileCNo));
    // Only a complete session delivered a position.
    return status == 1;
  } catch (...) {
    passOn(server_, "Err PdStack.EstablishPosLocSession_TestMode4 : ", "");
    return false;
  }
}

// ---- The GPS simulator ----

void VexorSimulator::send(const std::string& command) { check(vexor_->SendCommand(com::Variant(command))); }

std::string VexorSimulator::queryTurn() {
  server_.log("Fetching Response from Message queue.");
  std::string response;
  check(vexor_->ReceiveResponse(&response));
  server_.log("Delay: 1 Sec");
  pause(1000);
  // Drops the first character and keeps at most seven more, which is the length of both "Stopped"
  // and "Running": "xRunning\n" becomes "Running". NODATA is left whole so that it stays
  // recognisable.
  if (response != "NODATA") response = response.size() > 1 ? response.substr(1, 7) : "";
  return response;
}

// Asks up to 40 times, each turn with a pause of one second, and returns the last answer whether
// or not it is the wanted one, so callers must compare it. An empty until accepts either state.
std::string VexorSimulator::poll(const std::string& until, const std::string& resendOn, const std::string& resendLog) {
  std::string response;
  for (int turn = 0; turn < 40; ++turn) {
    response = queryTurn();
    if (response == until || (until.empty() && (response == "Stopped" || response == "Running"))) break;
    if (!resendOn.empty() && response == resendOn) {
      server_.log(resendLog);
      // An answer tells the state at the time of asking, so seeing a change takes a new query.
      send("GPS:SIM:TRUN?");
    }
  }
  return response;
}

int16_t VexorSimulator::CreateVexorSimulatorSetup(const std::string&) {
  try {
    // Both flags start from the state "nothing to undo". The handler below and the clean-up decide
    // from them what must still be released.
    notConnected_ = true;
    switchedOn_ = false;
    com::CLSID clsid;
    if (com::CLSIDFromProgID("gnssvc.Vexor", &clsid) != com::S_OK)
      throw raised("ActiveX component can't create object");
    check(com::CreateInstance(clsid, gnssvc::IVexor::iid, vexor_));
    check(vexor_->Initialise());
    server_.log("Initialise Vexor Simulator.");
    check(vexor_->put_DebugLevel(1));
    check(vexor_->ConnectVexorSim(com::Variant(server_.simulatorAddress), simulatorPort()));
    server_.log("Open Connection at GPS Simulator.");
    // Cleared only once the connection stands, so that a failure before this point does not lead
    // to a disconnect.
    notConnected_ = false;
    if (SetOutputPowerLevel() == 1) {
      server_.log("CreatePositionDeterminationSetUp.SetOutputPowerLevel:Exit Function  ");
      return 1;
    }
    // Old answers must go before the query, or poll could take one of them for the present state.
    check(vexor_->ClearResponseList());
    pause(1000);
    server_.log("Sending GPS:SIM:TRUN? ");
    send("GPS:SIM:TRUN?");
    std::string response = poll("", "", "");
    server_.log("Response of GPS:SIM:TRUN? : " + response);
    check(vexor_->ClearResponseList());
    if (response == "Running") {
      // A running scenario is stopped first, so that every test starts with a fresh one.
      server_.log("inside running: sending 1st GPS:SIM:TRUN");
      // The same command starts and stops the scenario, which is why the present state has to be
      // known before it is sent.
      send("GPS:SIM:TRUN");
      server_.log("Delay: 1.5 Sec");
      pause(1500);
      server_.log("Sending GPS:SIM:TRUN? : ");
      send("GPS:SIM:TRUN?");
      response = poll("Stopped", "Running", "Status is still running, so resending GPS:SIM:TRUN?");
      server_.log("Response of GPS:SIM:TRUN? : " + response);
      check(vexor_->ClearResponseList());
      if (response != "Stopped") throw failure("TRUN Command Failed. -1");
      server_.log("Delay: 1 Sec");
      pause(1000);
      server_.log("inside running: sending 2nd GPS:SIM:TRUN");
      // Set before the command goes out: if sending fails or is cancelled half-way, the scenario
      // may be running and must be treated as switched on.
      switchedOn_ = true;
      send("GPS:SIM:TRUN");
      server_.log("Delay: 2 Sec");
      pause(2000);
    } else if (response == "Stopped") {
      server_.log("inside stopped : sending GPS:SIM:TRUN");
      switchedOn_ = true;
      send("GPS:SIM:TRUN");
      server_.log("Delay: 2 Sec");
      pause(2000);
    } else {
      // Reached when 40 turns brought neither state, for example only NODATA.
      throw failure("Query command failed");
    }
    server_.log("Sending GPS:SIM:TRUN?");
    send("GPS:SIM:TRUN?");
    response = poll("Running", "Stopped", "Status is Stopped, resending GPS:SIM:TRUN?");
    server_.log("Response of GPS:SIM:TRUN? : " + response);
    if (response != "Running") throw failure("TRUN command failed");

    // Synchronise the test set with the simulator: the sync frame, then its acknowledgement.
    check(vexor_->ClearResponseList());
    PdStackWrapper& stack = *server_.main().pdStack;
    server_.log("before sending sync pulse");
    stack.SendMessage("", SYNC_MSG);
    // The acknowledgement repeats the type and number of the sync frame after 0xFF. With frame
    // number 1 it is "111111110000001100000001".
    const std::string expected = "1111111100000011" + LongToBin(server_.frameCounter, 8);
    server_.log("After sending sync pulse : " + numberText(pcClock()));
    // Clears leftovers before the first read and not after it, since that read may already bring
    // the acknowledgement.
    stack.reader.clear();
    stack.readPipe();
    std::string lastBits;
    for (int counter = 0;; ++counter) {
      std::string bits;
      DataPipeMessageType type;
      while ((type = stack.reader.take(bits)) != UNK_MSG && type != ACK_MSG) {
      }
      if (type == ACK_MSG) {
        lastBits = bits;
        server_.log("value of sync ack received is " + bits + numberText(pcClock()));
        break;
      }
      // Allows 41 pauses of one second. Giving up leaves lastBits empty, which then fails the
      // comparison below.
      if (counter >= 41) break;
      pause(1000);
      stack.readPipe();
      server_.log("Inside sync : " + stack.reader.pending());
    }
    server_.log(" after is " + lastBits);
    if (lastBits != expected) throw failure("Sync message not received");
    // Bytes that came in behind the acknowledgement are dropped, so the session starts with an
    // empty reader.
    stack.readPipe();
    stack.reader.clear();
    return 0;
  } catch (...) {
    passOn(server_, "Err VexorSimulator.CreateVexorSimulatorSetup : ", "");
    // Only a cancelled set-up lets go of the simulator here. After any other failure it is kept
    // for CleanupSimulatorSetup.
    if (com::callCancelled() && !switchedOn_) releaseUnstopped();
    return 1;
  }
}

void VexorSimulator::releaseUnstopped() {
  // A set-up the client ended before it switched the scenario on lets the simulator go as it is,
  // without a stop command: the clean-up's toggle would switch on a scenario that never ran. One it
  // switched on stays connected for the clean-up to stop.
  if (!vexor_) return;
  // A simulator that was created but not connected is just released.
  if (!notConnected_) vexor_->DisconnectVexorSim();
  notConnected_ = true;
  vexor_.reset();
}

int16_t VexorSimulator::SetOutputPowerLevel() {
  try {
    // The level from the stored loss; the loss itself stays as given.
    const double level = server_.cableLoss - 130;
    send("GPS:SIM:RF:LEV " + numberText(level));
    return 0;
  } catch (...) {
    passOn(server_, "Err VexorSimulator.SetOutputPowerLevel : ", "");
    return 1;
  }
}

// Stops the scenario, checks that it has stopped, then disconnects and releases the simulator. The
// release also happens when a step fails, and the error is thrown afterwards.
void VexorSimulator::CleanupSimulatorSetup() {
  if (!vexor_) return;
  try {
    check(vexor_->ClearResponseList());
    server_.log("Inside CleanupSimulatorSetup, Sending GPS:SIM:TRUN to stop Vexor.");
    // Works as a stop only because the scenario is expected to be running; the poll below confirms
    // the outcome.
    send("GPS:SIM:TRUN");
    server_.log("Delay: 0.5 Sec");
    pause(500);
    server_.log("Sending GPS:SIM:TRUN? : ");
    send("GPS:SIM:TRUN?");
    const std::string response = poll("Stopped", "Running", "Status is Running, resending GPS:SIM:TRUN?");
    server_.log("Response of GPS:SIM:TRUN? : " + response);
    check(vexor_->ClearResponseList());
    if (response != "Stopped") throw failure("TRUN Command Failed. at Deinitialise.");
    server_.log("Disconnecting VEXORSIM.");
    vexor_->DisconnectVexorSim();
    server_.log("Delay: 0.5 Sec");
    pause(500);
    notConnected_ = true;
    vexor_.reset();
    server_.log("After setting vexorobject to nothing");
  } catch (...) {
    // Captured first, while the original exception is still the current one, so the release below
    // cannot replace it.
    ProxyError e =
        passOn(server_, "ErrRaise VexorSimulator.CleanupSimulatorSetup : ", "VexorSimulator.CleanupSimulatorSetup : ");
    if (vexor_) {
      if (!notConnected_) {
        vexor_->DisconnectVexorSim();
        // Uses the plain sleep and not pause: pause would throw again after a cancel and skip the
        // release that follows.
        agps::sleepMs(2000);
      }
      vexor_.reset();
    }
    throw e;
  }
}

// ---- The position test ----

int16_t PositionLocationProcedure::CreatePositionDeterminationSetUp(const std::string& scriptName, TestType type,
                                                                    const std::vector<int16_t>& prns,
                                                                    const std::vector<double>& powers,
                                                                    std::vector<double>& parameters) {
  try {
    MainProxyClassImpl& hub = server_.main();
    // Test types outside this list go straight to the stack without a simulator.
    if (type == GPS_PERF || type == GPS_PROTO || type == HYBRID_PERF || type == HYBRID_PROTO) {
      const int16_t r = hub.simulator->CreateVexorSimulatorSetup(scriptName);
      // A failed simulator ends the set-up here, so no stack is created for a test that cannot
      // run.
      if (r == 1 || r == 3) return r;
    }
    return hub.pdStack->CreatePdStack(scriptName, prns, powers, parameters) == 2 ? 2 : 4;
  } catch (...) {
    passOn(server_, "Err PositionLocationProcedure.CreatePositionDeterminationSetUp : ", "");
    return 0;
  }
}

void PositionLocationProcedure::CleanupSetup() {
  // Every step runs; the first failure is reported, and the simulator and the data pipe are always
  // released.
  std::optional<ProxyError> first;
  MainProxyClassImpl& hub = server_.main();
  // Runs one release step and keeps its error instead of letting it out, so the next step still
  // runs. Every failure is logged, but only the first is kept.
  auto step = [&](auto&& f) {
    try {
      f();
    } catch (...) {
      ProxyError e =
          passOn(server_, "Err PositionLocationProcedure.CleanupSetup : ", "PositionLocationProcedure.CleanupSetup : ");
      if (!first) first = e;
    }
  };
  step([&] { hub.pdStack->CleanUpPdStack(); });
  step([&] { hub.simulator->CleanupSimulatorSetup(); });
  step([&] { hub.socket->ShutdownSocket(); });
  // Thrown last, so by then all three steps have been tried. DeInitailiseAGPSSystem turns it into
  // a false result.
  if (first) throw *first;
}

}  // namespace gpsproxy
