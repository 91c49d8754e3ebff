// The stack object: debug log, station clock, queues and data bursts, session control,
// supervision and the codec thread.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "agpsclock.h"
#include "pdstack.h"
#include "platform/fs/paths.h"
#include "platform/profile/inplacefile.h"

namespace pdstack {

namespace {

std::string format(const char* fmt, double value) {
  char text[96];
  std::snprintf(text, sizeof text, fmt, value);
  return text;
}

std::string withoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

}  // namespace

PdStack::PdStack() : decoder(*this), encoder(*this) {}

PdStack::~PdStack() {
  try {
    stopCodecThread();
  } catch (...) {
  }
}

// ---- debug log, clock, state

std::string PdStack::debugLogPath() const {
  const size_t at = scenarioFolder.find("Scenarios");
  const std::string base = at == std::string::npos ? std::string() : scenarioFolder.substr(0, at);
  return base + "..\\DebugLogs\\pdstackDebug.txt";
}

void PdStack::Log(const std::string& text) const {
  if (debugLevel.load() < 4) return;
  std::string path = debugLogPath();
  // A rooted folder without a drive stands for the C drive, as on the station.
  if (path.size() > 1 && path[0] == '\\' && path[1] != '\\') path = "C:" + path;
  platform::InPlaceWrite append;
  append.append = true;
  std::FILE* file = platform::openCFileForWriting(platform::resolvePath(path), append);
  if (!file) return;
  std::fprintf(file, "\n %s", text.c_str());
  std::fclose(file);
}

void PdStack::SetSessionState(int value) { state.store(value); }

void PdStack::SetSessionOutcome(int value) {
  int current = state.load();
  while ((current == 0 || current == 1) && !state.compare_exchange_weak(current, value)) {
  }
}

bool PdStack::sessionFailed() const {
  const int current = state.load();
  return current != 0 && current != 1;
}

IS801_Exception PdStack::error(int code) {
  lastErrorCode.store(code);
  return IS801_Exception(code);
}

double PdStack::BSTime() const {
  const SYSTEMTIME now = agps::timeOfDay();
  double t = now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds * 0.001 + clockOffset;
  if (t < startTime) t += 86400;
  return t;
}

void PdStack::CheckAlive() const {
  if (shutDown_.load()) throw IS801_Exception(61);
}

bool PdStack::IsLocationResponseMode() const {
  return checkMSInfo.load() != 0 ? decoder.msLocCapable : msSupportsLoc.load() != 0;
}

// ---- queues and data bursts

void PdStack::AddReceivedMessage(double time, const std::string& bits) {
  std::lock_guard<std::mutex> lock(rxLock);
  rxQueue.push_back({time, bits});
}

void PdStack::AddResponseMessage(const std::string& bits, int id) {
  try {
    std::lock_guard<std::mutex> lock(txLock);
    txQueue.push_back({bits, id});
  } catch (const std::exception&) {
    throw error(2);
  }
}

bool PdStack::TakeResponseMessage(TxEntry& entry) {
  std::lock_guard<std::mutex> lock(txLock);
  if (txQueue.empty()) return false;
  entry = std::move(txQueue.front());
  txQueue.pop_front();
  return true;
}

void PdStack::SetSendTime(int id, double time) {
  std::lock_guard<std::recursive_mutex> lock(sendTimeLock);
  sendTimes[static_cast<unsigned>(id)] = time;
}

double PdStack::SendTime(int id) const {
  std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(sendTimeLock));
  auto it = sendTimes.find(static_cast<unsigned>(id));
  return it != sendTimes.end() ? it->second : 0;
}

void PdStack::SetMsgSendTime(unsigned msgId) {
  CheckAlive();
  const double now = BSTime();
  std::lock_guard<std::recursive_mutex> lock(sendTimeLock);
  sendTimes[msgId] = now;
  if (decoder.referenceTime == 0) decoder.referenceTime = now;
}

double PdStack::GetMsgSendTime(unsigned msgId) {
  const double time = SendTime(static_cast<int>(msgId));
  Log(format("The message Send Time = %.6f\n", time));
  return time;
}

int16_t PdStack::CheckRespMsgStatus() const {
  CheckAlive();
  std::lock_guard<std::mutex> lock(txLock);
  return static_cast<int16_t>(txQueue.size());
}

std::string DataBurstHeader(const std::string& address, int ackReq) {
  const std::string ack = static_cast<int16_t>(ackReq) != 0 ? "1" : "0";
  const std::string addressBits = withoutBlanks(address);
  if (addressBits.empty())
    return "00000100"
           "000"
           "000" +
           ack + "00" +
           "00000001"
           "000101"
           "00000001";
  return "00001001"
         "000"
         "000" +
         ack + "0" + addressBits +
         "00000001"
         "000101"
         "00000001";
}

namespace {

std::pair<std::string, RxMsgType> checkedBurst(PdStack& stack, const std::string& bits, size_t p) {
  if (p + 30 > bits.size()) throw stack.error(50);
  if (bits.substr(p + 8, 6) != "000101") throw stack.error(24);
  if (bits.substr(p, 8) != "00000001") throw stack.error(22);
  if (bits.substr(p + 14, 8) != "00000001") throw stack.error(23);
  return {bits.substr(p + 30), DB_PDDM};
}

// k bits at p as a number; reading past the end is invalid contents.
int readAt(PdStack& stack, const std::string& bits, size_t p, size_t k) {
  if (p + k > bits.size()) throw stack.error(50);
  return bitsToInt(bits.substr(p, k));
}

}  // namespace

std::pair<std::string, RxMsgType> ExtractTrafficDataBurst(PdStack& stack, const std::string& bits) {
  if (bits.empty()) throw stack.error(50);
  const std::string type = bits.substr(0, 8);
  if (type == "00000100") {
    if (bits.size() < 47) throw stack.error(50);
    return checkedBurst(stack, bits, 17);
  }
  if (type == "00000001")
    return {bits, bits.substr(std::min<size_t>(17, bits.size()), 6) == "010101" ? REL_ORD : OTHER};
  return {bits, OTHER};
}

std::pair<std::string, RxMsgType> ExtractAccessDataBurst7(PdStack& stack, const std::string& bits) {
  const std::string type = bits.size() >= 8 ? bits.substr(2, 6) : "";
  if (type == "000100") return {bits, ORIG_RS1};
  if (type != "000011") return {bits, OTHER};
  size_t p = 8 * readAt(stack, bits, 22, 4) + 26;
  const int b = readAt(stack, bits, p, 2);
  p += 2 + (b != 0 ? 32 : 0);
  const int c = readAt(stack, bits, p, 1);
  p += 1;
  const int d = readAt(stack, bits, p, 3);
  p += 3;
  if (c == 1 && d == 1) p += 8;
  p += 8;
  const int e = readAt(stack, bits, p, 3);
  p += 23 * e + 3;
  const int f = readAt(stack, bits, p, 3);
  p += 3;
  for (int i = 0; i < f; ++i) {
    p += 24;
    const int g = readAt(stack, bits, p, 3);
    p += 8 * g + 3;
  }
  return checkedBurst(stack, bits, p);
}

std::pair<std::string, RxMsgType> ExtractAccessDataBurst6(PdStack& stack, const std::string& bits) {
  const std::string type = bits.size() >= 8 ? bits.substr(2, 6) : "";
  if (type == "000100") {
    const bool rs2 = bits.size() >= 48 && bits[31] == '1' &&
                     (bitsToInt(bits.substr(32, 16)) == 2 || bitsToInt(bits.substr(32, 16)) == 5);
    return {bits, rs2 ? ORIG_RS2 : ORIG_RS1};
  }
  if (type != "000011") return {bits, OTHER};
  size_t p = 8 * readAt(stack, bits, 27, 4) + 31;
  const int b = readAt(stack, bits, p, 2);
  p += 2 + (b != 0 ? 32 : 0);
  p = (p + 7) / 8 * 8;
  p += 8;
  const int c = readAt(stack, bits, p, 3);
  p += 23 * c + 3;
  return checkedBurst(stack, bits, p);
}

std::pair<std::string, RxMsgType> ExtractAccessDataBurst5(PdStack& stack, const std::string& bits) {
  if (bits.empty()) throw stack.error(50);
  const std::string type = bits.substr(0, 8);
  if (type != "00000011" && type != "00000100") return {bits, OTHER};
  size_t p = 8 * readAt(stack, bits, 22, 4) + 26;
  const int b = readAt(stack, bits, p, 2);
  p += 2 + (b != 0 ? 32 : 0);
  if (type == "00000011") return checkedBurst(stack, bits, p);
  const bool rs2 = p + 40 <= bits.size() && bits[p + 23] == '1' &&
                   (bitsToInt(bits.substr(p + 24, 16)) == 2 || bitsToInt(bits.substr(p + 24, 16)) == 5);
  return {bits, rs2 ? ORIG_RS2 : ORIG_RS1};
}

void PdStack::enqueueReceived(double time, const std::string& pddm, const char* logText) {
  AddReceivedMessage(time, pddm);
  Log(logText);
  wakeCodec();
  agps::sleepMs(100);
}

void PdStack::HandlePDDMsg(float receivedTime, const std::string& pddmBits) {
  CheckAlive();
  const double time = receivedTime + clockOffset;
  {
    std::lock_guard<std::recursive_mutex> lock(sendTimeLock);
    if (decoder.referenceTime == 0) decoder.referenceTime = time;
  }
  enqueueReceived(time, pddmBits, "The PDDM Message string added to the RxMsgList");
}

RxMsgType PdStack::HandleDB_Msg(const std::string& dbBits) {
  CheckAlive();
  try {
    return HandleDBMessageBits(dbBits, false);
  } catch (...) {
    Log("inside catch ");
    throw;
  }
}

RxMsgType PdStack::HandleDBMessageBits(const std::string& bits, bool accessChannel) {
  CheckAlive();
  const double time = BSTime();
  std::pair<std::string, RxMsgType> extracted;
  const int pRev = reportHeader.bsPRev;
  if (accessChannel && pRev == 7)
    extracted = ExtractAccessDataBurst7(*this, bits);
  else if (accessChannel && pRev == 6)
    extracted = ExtractAccessDataBurst6(*this, bits);
  else if (accessChannel && pRev == 5)
    extracted = ExtractAccessDataBurst5(*this, bits);
  else
    extracted = ExtractTrafficDataBurst(*this, bits);
  {
    std::lock_guard<std::recursive_mutex> lock(sendTimeLock);
    if (decoder.referenceTime == 0) decoder.referenceTime = time;
  }
  if (extracted.second == DB_PDDM)
    enqueueReceived(time, extracted.first, "The PDDM Message string added to the RxMsgList ");
  return extracted.second;
}

std::string PdStack::GetPDDMessage(int& msgId) {
  CheckAlive();
  TxEntry entry;
  if (!TakeResponseMessage(entry)) throw error(4);
  msgId = entry.id;
  Log(format("The message returned with Message ID = %.0f\n", entry.id));
  return entry.bits;
}

int PdStack::GetDB_Msg(std::string& dbBits, int ackReq) {
  CheckAlive();
  TxEntry entry;
  int result = ackReq;
  if (TakeResponseMessage(entry)) {
    dbBits = DataBurstHeader("", ackReq) + intToBits(static_cast<int64_t>(entry.bits.size() / 8), 8) + entry.bits;
    result = entry.id;
  }
  Log("Data Burst Message returned");
  return result;
}

int PdStack::GetDBMessageBits(std::string& bits, int ackReq, const std::string& address, bool paging) {
  CheckAlive();
  TxEntry entry;
  if (!TakeResponseMessage(entry)) throw error(4);
  bits = DataBurstHeader(paging ? address : "", ackReq) + intToBits(static_cast<int64_t>(entry.bits.size() / 8), 8) +
         entry.bits;
  while (bits.size() % 8 != (paging ? 2u : 0u)) bits += '0';
  Log(paging ? "Data Burst Message on Paging Channel returned" : "Data Burst Message returned");
  return entry.id;
}

void PdStack::clearTraffic() {
  {
    std::lock_guard<std::recursive_mutex> lock(sendTimeLock);
    sendTimes.clear();
  }
  {
    std::lock_guard<std::mutex> lock(txLock);
    txQueue.clear();
  }
  std::lock_guard<std::mutex> lock(rxLock);
  rxQueue.clear();
}

void PdStack::dropPreviousSession() {
  size_t received = 0, toSend = 0;
  {
    std::lock_guard<std::mutex> lock(rxLock);
    received = rxQueue.size();
  }
  {
    std::lock_guard<std::mutex> lock(txLock);
    toSend = txQueue.size();
  }
  const size_t kept = decoder.requestsToSend.size() + decoder.responsesToSend.size() +
                      decoder.pseudorangeRecords.size() + decoder.pilotPhaseRecords.size() +
                      decoder.locationRecords.size();
  clearTraffic();
  decoder.cleanupMap_List();
  if (received + toSend + kept == 0) return;
  Log("Dropped what the previous session left: " + std::to_string(received) + " received PDDMs, " +
      std::to_string(toSend) + " PDDMs to send, " + std::to_string(kept) + " requests, answers and records");
}

// ---- codec thread

void PdStack::startCodecThread() {
  stopCodecThread();
  std::lock_guard<std::mutex> lock(codecMutex_);
  stopRequested_ = false;
  passesAsked_ = passesDone_ = 0;
  try {
    codecThread_ = std::thread([this] { codecLoop(); });
  } catch (const std::system_error&) {
    throw std::runtime_error("Thread not created for Decoding and Encoding Messages.");
  }
  codecRunning_ = true;
}

void PdStack::stopCodecThread() {
  {
    std::lock_guard<std::mutex> lock(codecMutex_);
    stopRequested_ = true;
  }
  codecWake_.notify_all();
  if (codecThread_.joinable()) codecThread_.join();
}

void PdStack::wakeCodec() {
  {
    std::lock_guard<std::mutex> lock(codecMutex_);
    if (!codecRunning_) return;
    ++passesAsked_;
  }
  codecWake_.notify_all();
}

bool PdStack::WaitForCodec(int timeoutMs) {
  std::unique_lock<std::mutex> lock(codecMutex_);
  return codecDone_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
    return !codecRunning_ || passesDone_ >= passesAsked_;
  }) && codecRunning_;
}

void PdStack::codecLoop() {
  uint64_t seen = 0;
  try {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(codecMutex_);
        codecWake_.wait(lock, [&] { return stopRequested_ || passesAsked_ > seen; });
        if (stopRequested_) break;
        seen = passesAsked_;
      }
      checkStatus();
      decoder.decodeReceivedMsg();
      encoder.encodePDDM("0", decoder.sessEnd, decoder.requestsToSend, decoder.responsesToSend);
      {
        std::lock_guard<std::mutex> lock(codecMutex_);
        passesDone_ = seen;
      }
      codecDone_.notify_all();
    }
  } catch (...) {
    // A failing pass ends the thread quietly; the state tells the caller.
  }
  {
    std::lock_guard<std::mutex> lock(codecMutex_);
    codecRunning_ = false;
  }
  codecDone_.notify_all();
}

// ---- session control

void PdStack::StartPdStack(int type, int test, double start, double offset, int startMode) {
  CheckAlive();
  try {
    // The previous session's codec thread ends before anything of the new session is touched, and
    // what that session still holds goes with it: a session that failed leaves its queues and lists
    // as they were (its Stop raises the failure before it cleans up, and a caller may start again
    // without a Stop), and nothing it was given may answer or be reported for the new one.
    stopCodecThread();
    dropPreviousSession();
    sessionType = type;
    testType = test;
    startTime = start;
    if (startMode == 0) {
      if (scenarioPathSet == 0) scenarioFolder = "\\ConformanceTests\\C.S0036 1X\\Scenarios\\";
      Log(scenarioFolder);
      clockOffset = offset;
      if (!(mpsInfoSet && bsInfoSet && msInfoSet)) throw error(55);
      if (!locationRespSpecSet) throw error(51);
      if (!nominalPositionSet) throw error(57);
      switch (test) {
        case 0:
          if (!msInfoSpecSet) throw error(53);
          if (!pseudoRangeSpecSet) throw error(54);
          if (!acquisitionSet) throw error(56);
          break;
        case 1:
          if (!pseudoRangeSpecSet) throw error(54);
          if (!acquisitionSet) throw error(56);
          break;
        case 2:
          if (!msInfoSpecSet) throw error(53);
          if (!pilotPhaseSpecSet) throw error(52);
          break;
        case 3:
          if (!pilotPhaseSpecSet) throw error(52);
          break;
        case 4:
        case 5:
          if (!msInfoSpecSet) throw error(53);
          break;
        default:
          break;
      }
      if (test == 0 || test == 1) {
        if (satellites.size() <= 2) throw error(25);
      } else if (test == 2 || test == 3) {
        if (baseStations.size() <= 2) throw error(26);
      } else if (test == 4 || test == 5) {
        if (satellites.empty()) throw error(25);
        if (baseStations.empty()) throw error(26);
      }
      if (type >= 0 && type <= 5) {
        if (!minRecordNumSet) minRecordNum = 45;
        if (!maxRecordNumSet) maxRecordNum = 100;
        if (isGpsSession(type) && !satellites.empty())
          minSpec[8] = std::ceil(static_cast<float>(minRecordNum) / static_cast<float>(satellites.size()));
        if (isAfltSession(type)) minSpec[8] = 23;
      }
    } else if (reportAdapter) {
      reportAdapter->restart();
      Log("Report Generator re-initialised.");
    }
    SetSessionState(0);
    decoder.reset();
    encoder.reset();
    Log("**********PROTOCOL STACK INITIALISED**********");
    if (!isMobileOriginated(type)) {
      std::vector<std::string> requests{"0010"};
      std::vector<std::unique_ptr<IS801_RxReqMsg>> none;
      try {
        encoder.encodePDDM("1", "0", requests, none);
      } catch (const IS801_Exception&) {
        throw;
      } catch (...) {
        throw error(3);
      }
      if (state.load() == 10) throw error(3);
      Log("Request MS Information added to the IS801 Protocol Stack");
    }
    startCodecThread();
  } catch (const IS801_Exception&) {
    throw;
  } catch (const std::runtime_error&) {
    throw;
  } catch (...) {
    throw error(1);
  }
}

int PdStack::CheckSessionStatus() {
  CheckAlive();
  bool pending;
  {
    std::lock_guard<std::mutex> lock(txLock);
    pending = !txQueue.empty();
  }
  int result = 0;
  if (!pending) {
    const int current = state.load();
    const bool location = IsLocationResponseMode();
    switch (current) {
      case 2:
        if (testType == 1) throw error(location ? 10 : 8);
        if (testType == 3) throw error(location ? 10 : 9);
        if (testType == 5) throw error(10);
        result = current;
        break;
      case 3:
        if (testType == 1) throw error(8);
        result = current;
        break;
      case 5:
        throw error(59);
      case 8:
        throw error(11);
      case 9:
        throw error(50);
      case 10: {
        const int code = lastErrorCode.load();
        throw IS801_Exception(code < 0 ? 61 : code);
      }
      case 11:
        throw error(127);
      default:
        result = current;
    }
  }
  wakeCodec();
  return result;
}

void PdStack::checkStatus() {
  try {
    const double now = BSTime() * 1000;
    double t0;
    {
      std::lock_guard<std::recursive_mutex> lock(sendTimeLock);
      t0 = decoder.referenceTime * 1000;
    }
    if (t0 != 0 && now - startTime * 1000 > sessionTimeOut) SetSessionOutcome(5);
    if (monitorState.load() != 1) return;
    if (!decoder.responseComplete && t0 != 0) {
      const double later = BSTime() * 1000;
      if (isMobileOriginated(sessionType)) {
        if (dataAddedFlag.load() != 0) {
          SetSessionOutcome(1);
        } else if (later - t0 > T2 && !addDataFlag.load()) {
          addDataFlag = true;
        }
      }
      if (later - t0 > recordTimeOut.load() && dataAddedFlag.load() == 0) SetSessionOutcome(2);
    }
    if (t0 == 0 && !isMobileOriginated(sessionType)) {
      std::lock_guard<std::recursive_mutex> lock(sendTimeLock);
      decoder.referenceTime = GetMsgSendTime(1);
    }
  } catch (...) {
    Log("checkStatus:: Error occured while checking status of Position Location Session");
    SetSessionOutcome(10);
  }
}

void PdStack::createReportAdapter() {
  reportReady = true;
  const bool location = IsLocationResponseMode();
  ReportKind kind;
  switch (testType) {
    case 0:
      kind = location ? ReportKind::LocationRespPerformance : ReportKind::PseudorangePerformance;
      break;
    case 1:
      kind = location ? ReportKind::LocationRespProtocol : ReportKind::PseudorangeProtocol;
      break;
    case 2:
      kind = location ? ReportKind::LocationRespPerformance : ReportKind::PilotPhasePerformance;
      break;
    case 3:
      kind = location ? ReportKind::LocationRespProtocol : ReportKind::PilotPhaseProtocol;
      break;
    case 4:
      kind = ReportKind::LocationRespPerformance;
      break;
    case 5:
      kind = ReportKind::LocationRespProtocol;
      break;
    default:
      return;
  }
  try {
    ReportAdapterFactory factory = reportAdapterFactory(kind);
    if (!factory) throw std::runtime_error("no report adapter");
    std::unique_ptr<ReportAdapter>& slot = reportAdapters[static_cast<int>(kind)];
    slot = factory(*this);
    if (!slot) throw std::runtime_error("no report adapter");
    reportAdapter = slot.get();
    reportAdapter->initialise(minSpec);
  } catch (...) {
    reportAdapter = nullptr;
    throw std::runtime_error("IS801: Unable to initialise Report Generator");
  }
  attachPendingRecords();
}

void PdStack::attachPendingRecords() {
  if (!reportAdapter) return;
  if (locationRecord) reportAdapter->attachLocationRecord(std::move(locationRecord));
  if (pseudoRangeRecord) reportAdapter->attachPseudorangeRecord(std::move(pseudoRangeRecord));
  if (pilotPhaseRecord) reportAdapter->attachPilotPhaseRecord(std::move(pilotPhaseRecord));
  locationRecord.reset();
  pseudoRangeRecord.reset();
  pilotPhaseRecord.reset();
}

bool PdStack::Stop() {
  CheckAlive();
  stopCodecThread();
  Log("IS-801 Protocol Stack Stop Called.");
  const int status = CheckSessionStatus();
  const bool location = IsLocationResponseMode();
  if (status != 1) Log("IS-801 Session not established.");
  if (!reportAdapter) createReportAdapter();
  Log("Report Generator Initialised Succesfully.");
  int added = 0;
  if (reportAdapter) {
    if (dataAddedFlag.load() != 0 && isMobileOriginated(sessionType)) {
      reportAdapter->addRecordRun();
    } else if (testType == 0 || testType == 1) {
      if (location)
        reportAdapter->addLocationResponses(decoder.locationRecords);
      else
        reportAdapter->addPseudorangeMeasurements(decoder.pseudorangeRecords);
    } else if (testType == 2 || testType == 3) {
      if (location)
        reportAdapter->addLocationResponses(decoder.locationRecords);
      else
        reportAdapter->addPilotPhaseMeasurements(decoder.pilotPhaseRecords);
    } else if (testType == 4 || testType == 5) {
      reportAdapter->addLocationResponses(decoder.locationRecords);
    }
    added = reportAdapter->takeRunsAdded();
  }
  SetSessionState(0);
  Log("Report generated successfully");
  Log(format("The Calc Latitude is = %.6f\n", calcLatitude));
  Log(format("The Calc Longitude is = %.6f\n", calcLongitude));
  clearTraffic();
  decoder.cleanupMap_List();
  Log("Maps and Lists of IS-801 Protocol Stack cleaned up");
  recordCount += added;
  bool repeat = false;
  if (testType == 0 || testType == 2 || testType == 4) {
    if (recordCount >= maxRecordNum) {
      repeat = false;
    } else if (recordCount < minRecordNum) {
      repeat = true;
    } else if (!reportAdapter || reportAdapter->checkPassOrFail()) {
      repeat = false;
    } else {
      reportAdapter->continueRuns(1);
      repeat = true;
    }
  }
  dataAddedFlag = 0;
  Log("**********PROTOCOL STACK STOPPED**********");
  return repeat;
}

bool PdStack::CheckPassFail() {
  CheckAlive();
  // Before the first Stop there is no report to ask: no verdict yet.
  return reportAdapter ? reportAdapter->checkPassOrFail() : false;
}

void PdStack::Shutdown() {
  if (shutDown_.load()) return;
  try {
    stopCodecThread();
    clearTraffic();
    satellites.clear();
    baseStations.clear();
    acquisitionParams.reset();
    reportAdapter = nullptr;
    for (auto& adapter : reportAdapters) adapter.reset();
    decoder.cleanupMap_List();
    Log("**********PROTOCOL STACK IS SHUTDOWN**********");
  } catch (...) {
  }
  shutDown_ = true;
}

}  // namespace pdstack
