#pragma once
// One IS-801 position session with a mobile station: the queues between the data pipe and the
// codec, the decoding and encoding passes, the PDDM assembler, the session's settings and state,
// and the debug log.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "is801exception.h"
#include "rxmessages.h"
#include "txmessages.h"

namespace pdstack {

enum SessionType { GPS_MT = 0, GPS_MO = 1, AFLT_MT = 2, AFLT_MO = 3, HYBRID_MT = 4, HYBRID_MO = 5 };

bool isMobileOriginated(int sessionType);
bool isGpsSession(int sessionType);     // GPS_MT, GPS_MO
bool isAfltSession(int sessionType);    // AFLT_MT, AFLT_MO
bool isHybridSession(int sessionType);  // HYBRID_MT, HYBRID_MO

// Unsigned field helpers of the stack.
std::string intToBits(int64_t value, int width);
int32_t bitsToInt(const std::string& bits);

// The request and response type tables: the number of a 4-bit type text and its name.
struct TypeEntry {
  int number;
  const char* name;
};
TypeEntry receivedRequestType(const std::string& reqType);
TypeEntry receivedResponseType(const std::string& respType);
// Types the stack sends; number -1 for a text the stack does not send.
TypeEntry sentRequestType(const std::string& reqType);
TypeEntry sentResponseType(const std::string& respType);

class PdStack;

// Packs elements into PDDMs of at most 1600 bits and queues them for transmission.
class IS801_PDDMAssembler {
 public:
  static constexpr int kMaxPddmBits = 1600;
  static constexpr int kHeaderBits = 24;
  static constexpr int kReserveBits = 50;
  static constexpr int kElementBudget = kMaxPddmBits - kHeaderBits - kReserveBits;

  explicit IS801_PDDMAssembler(PdStack& stack) : stack_(stack) {}
  virtual ~IS801_PDDMAssembler() = default;
  void reset();
  // Takes element (emptied once taken); remaining is the number of elements still to come in
  // this pass; kind 1 request, 2 response, 3 two requests.
  void addMessageToList(std::string& element, int remaining, int kind, const std::string& sessStart,
                        const std::string& sessEnd);

  int intNumRequests = 0;
  int intNumResponses = 0;
  int intPDDMCount = 0;
  int intRequestPDDMId = 0;
  bool blnRequestSent = false;
  int intBudget = kElementBudget;
  std::string strPDDM;

 private:
  void flush(const std::string& sessStart, const std::string& sessEnd);
  PdStack& stack_;
};

// Builds the elements that answer the mobile's assistance requests (and its Request Location
// Response) from the scenario. Returns the parts in order, each a whole response element.
class AssistanceSource {
 public:
  virtual ~AssistanceSource() = default;
  virtual std::vector<std::string> encode(PdStack& stack, int respNumber, const IS801_RxReqMsg& request,
                                          int budget) = 0;
};

// Decodes the PDDMs of the receive queue and records the running session.
class IS801_PDDMDecoder {
 public:
  explicit IS801_PDDMDecoder(PdStack& stack) : stack_(stack) {}
  virtual ~IS801_PDDMDecoder() = default;
  void decodeReceivedMsg();
  void extractRequestElement(double receivedTime, const std::string& reqType, const std::string& params);
  void extractResponseElement(double receivedTime, const std::string& respType, const std::string& params);
  void reset();
  void cleanupMap_List();

  int cursor = 0;
  double referenceTime = 0;
  double requestTime = 0;
  std::string numResponsesText, numRequestsText;
  std::string requestName, responseName;
  int fixesReceived = 0;
  int totalParts = 0, partNumber = 0;
  bool recordOpen = false;
  bool msInfoReceived = false;
  bool responseComplete = false;
  bool msLocCapable = false;
  float partTimeRef = 0;
  std::string sessEnd = "0";
  bool useRequestSendTime = false;
  std::vector<std::shared_ptr<IS801_RxRespPseudorangeMsg>> pseudorangeRecords;
  std::vector<std::shared_ptr<IS801_RxRespPilotPhaseMsg>> pilotPhaseRecords;
  std::vector<std::shared_ptr<IS801_RxRespLocationRespMsg>> locationRecords;
  std::vector<std::string> requestsToSend;
  std::vector<std::unique_ptr<IS801_RxReqMsg>> responsesToSend;
  std::shared_ptr<IS801_RxRespPseudorangeMsg> openPseudorangeRecord;
  std::shared_ptr<IS801_RxRespLocationRespMsg> openLocationRecord;
  int pilotPhaseCount = 0;

 private:
  std::string take(const std::string& bits, int width);
  double t0() const;
  void mergePart(IS801_RxRespPseudorangeMsg& part);
  void closeRecord();
  double lastFixTime_ = 0;
  PdStack& stack_;
};

// Encodes queued requests and answers and hands them to the assembler.
class IS801_PDDMEncoder {
 public:
  explicit IS801_PDDMEncoder(PdStack& stack) : assembler(stack), stack_(stack) {}
  virtual ~IS801_PDDMEncoder() = default;
  void encodePDDM(const std::string& sessStart, const std::string& sessEnd, std::vector<std::string>& requestTypes,
                  std::vector<std::unique_ptr<IS801_RxReqMsg>>& responses);
  void encodeRequestElement(const std::string& reqType, std::string& element);
  int encodeResponseElement(const IS801_RxReqMsg& answer, std::string& element);
  void reset() { assembler.reset(); }

  IS801_PDDMAssembler assembler;
  std::string lastResponseName, lastRequestName;
  int combinedRequest = 0;
  int partsLeft = 0;

 private:
  std::vector<std::string> assistanceParts(int number, const IS801_RxReqMsg& request, int budget);
  std::vector<std::string> parts_;
  PdStack& stack_;
};

struct RxEntry {
  double time;  // seconds on the station clock
  std::string bits;
};
struct TxEntry {
  std::string bits;
  int id;
};

class PdStack {
 public:
  PdStack();
  virtual ~PdStack() = default;
  PdStack(const PdStack&) = delete;
  PdStack& operator=(const PdStack&) = delete;

  // Appends one line to the debug log when debugLevel is 4 or more.
  void Log(const std::string& text) const;
  // The debug log's path as the system writes it.
  std::string debugLogPath() const;
  void SetSessionState(int state);
  int sessionState() const { return state.load(); }
  // Records the error as the stack's last one and returns it for throwing.
  IS801_Exception error(int code);

  void AddReceivedMessage(double time, const std::string& bits);
  // Queues a finished PDDM; error 2 when it cannot be added.
  void AddResponseMessage(const std::string& bits, int id);
  bool TakeResponseMessage(TxEntry& entry);
  void SetSendTime(int id, double time);
  double SendTime(int id) const;

  // Session settings.
  int sessionType = GPS_MT;
  int testType = 0;
  std::string scenarioFolder = "\\ConformanceTests\\C.S0036 1X\\Scenarios\\";
  std::string msScenarioName, bsScenarioName;
  int numFixes = 0;
  int tBetwFixes = 16;
  bool locationResponseMode = false;
  double startTime = 0;
  double BSTime = 0;
  int advanceTimeFactor = 0;

  std::atomic<int> debugLevel{0};
  std::atomic<int> lastErrorCode{0};
  std::atomic<int> recordTimeOut{30000};  // ms
  std::atomic<int> state{0};

  // Results of the running session.
  double responseTime = 0;        // ms
  double msInfoResponseTime = 0;  // ms
  std::string messageSequence;

  // Parameter records.
  IS801_ReqLocationRespParams locationRespReq;
  IS801_ReqPilotPhaseParams pilotPhaseReq;
  IS801_ReqPseudorangeParams pseudoRangeReq;
  IS801_BSCapabilitiesParams bsCapabilities;
  IS801_EphemerisParams ephemerisParams;
  IS801_SensitivityParams sensitivityParams;
  std::unique_ptr<IS801_AcquisitionParams> acquisitionParams;

  std::shared_ptr<AssistanceSource> assistance;

  std::recursive_mutex sendTimeLock;
  mutable std::mutex rxLock, txLock;
  std::deque<RxEntry> rxQueue;
  std::deque<TxEntry> txQueue;
  std::map<int, double> sendTimes;

  IS801_PDDMDecoder decoder;
  IS801_PDDMEncoder encoder;
};

}  // namespace pdstack
