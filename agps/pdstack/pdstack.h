#pragma once
// One IS-801 position session with a mobile station: the queues between the data pipe and the
// codec, the decoding and encoding passes, the PDDM assembler, the session's settings and state,
// and the debug log.
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "is801exception.h"
#include "platform/com/variant.h"
#include "reportadapter.h"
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
  // The pseudorange fix whose parts are being received (recordOpen set while there is one).
  std::shared_ptr<IS801_RxRespPseudorangeMsg> openPseudorangeRecord;
  int pilotPhaseCount = 0;

 private:
  std::string take(const std::string& bits, int width);
  double t0() const;
  void takePseudorangePart(double receivedTime, const std::string& params);
  void mergePart(IS801_RxRespPseudorangeMsg& part);
  void dropUnfinishedFix(const std::string& cause);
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

// RX_MSG_TYPE: what a received over-the-air message was.
enum RxMsgType { DB_PDDM = 0, ORIG_RS1 = 1, ORIG_RS2 = 2, REL_ORD = 3, OTHER = 4 };

struct SatelliteEntry {
  int16_t prn;
  int16_t level;
};
struct BaseStationEntry {
  int16_t pilotPn;
  float ecIor = 0, sumIor = 0;
  double latitude = 0, longitude = 0, height = 0;
  bool locationSet = false;
};

// The report's front page as the SetRepGen* calls give it.
struct ReportFrontPage {
  std::vector<com::Variant> mpsInfo, bsInfo, msInfo;
  int bsPRev = 5;  // the base station's P_REV, 5 until SetRepGenBSInfo gives one
};

// Data-burst framing and extraction.
std::string DataBurstHeader(const std::string& address, int ackReq);
// The PDDM of a traffic-channel message (or the whole message) and its type.
std::pair<std::string, RxMsgType> ExtractTrafficDataBurst(PdStack& stack, const std::string& bits);
std::pair<std::string, RxMsgType> ExtractAccessDataBurst7(PdStack& stack, const std::string& bits);
std::pair<std::string, RxMsgType> ExtractAccessDataBurst6(PdStack& stack, const std::string& bits);
std::pair<std::string, RxMsgType> ExtractAccessDataBurst5(PdStack& stack, const std::string& bits);

class PdStack {
 public:
  PdStack();
  virtual ~PdStack();
  PdStack(const PdStack&) = delete;
  PdStack& operator=(const PdStack&) = delete;

  // ---- debug log, state, errors
  // Appends one line to the debug log when debugLevel is 4 or more.
  void Log(const std::string& text) const;
  // The debug log's path as the system writes it.
  std::string debugLogPath() const;
  void SetSessionState(int state);
  int sessionState() const { return state.load(); }
  // An outcome of the session (complete or a failure): it does not replace a failure already
  // recorded (any state but 0 and 1), so nothing that comes after a failure can hide it.
  void SetSessionOutcome(int state);
  bool sessionFailed() const;
  // Records the error as the stack's last one and returns it for throwing.
  IS801_Exception error(int code);
  // The station clock: seconds of the day plus the clock offset, past midnight counted on.
  double BSTime() const;

  // ---- session control
  void StartPdStack(int sessionType, int testType, double startTime, double clockOffset, int startMode);
  int CheckSessionStatus();
  bool Stop();
  bool CheckPassFail();
  void Shutdown();
  bool IsLocationResponseMode() const;
  // The supervision pass of the codec thread.
  void checkStatus();
  // Waits until the codec thread has run every pass asked of it so far (bounded; false on time-out
  // or when no thread runs). Lets a caller observe the effect of a wake-up deterministically.
  bool WaitForCodec(int timeoutMs = 10000);

  // ---- traffic
  void HandlePDDMsg(float receivedTime, const std::string& pddmBits);
  RxMsgType HandleDB_Msg(const std::string& dbBits);
  // The bits of a received over-the-air message, access or traffic channel.
  RxMsgType HandleDBMessageBits(const std::string& bits, bool accessChannel);
  std::string GetPDDMessage(int& msgId);
  int GetDB_Msg(std::string& dbBits, int ackReq);
  // The traffic or paging data burst as the bits written into a test-set message object.
  int GetDBMessageBits(std::string& bits, int ackReq, const std::string& address, bool paging);
  int16_t CheckRespMsgStatus() const;
  void SetMsgSendTime(unsigned msgId);
  double GetMsgSendTime(unsigned msgId);
  void AddReceivedMessage(double time, const std::string& bits);
  // Queues a finished PDDM; error 2 when it cannot be added.
  void AddResponseMessage(const std::string& bits, int id);
  bool TakeResponseMessage(TxEntry& entry);
  void SetSendTime(int id, double time);
  double SendTime(int id) const;

  // ---- parameters
  void ValidateParameter(const std::string& name, unsigned value);
  void SetMinSpecMSInfo(unsigned t1);
  void SetMinSpecProvidePseudoRange(int n, int t2, float code1r, float code2r, float code1a, float code2a, int dpr1,
                                    int dpr2, float cno1, float cno2, float deltaT, int r1, int r2);
  void SetMinSpecLocationResp(int n, int t2, int latlong1, int latlong2);
  void SetMinSpecProvidePilotPhase(int n, int t2, float pnphase1, float pnphase2, float rxpwr1, float rxpwr2,
                                   float refps1, float refps2, float ps1, float ps2, float deltaT, int r1, int r2);
  void SetReqPseudoRangeMsgParams(int prefRespQual, int numFixes, int tBetwFixes, int offsetReq);
  void SetReqPilotPhaseParams(int prefRespQual, int numFixes, int tBetwFixes, int offsetReq, int desiPilPhRes);
  void SetReqLocationRespParams(int prefRespQual, int numFixes, int tBetwFixes, int heightReq, int clkCorGpsReq,
                                int velocityReq);
  void SetRespAcquisitionAssistanceRespMsgParams(int pilotPn, int doppIncl, int addDoppIncl, int codePhParIncl,
                                                 int azElIncl, float doppWin, float svCodePhWin);
  void SetRespEphemerisMsgParams(int abParIncl);
  void SetRespSensitivityAssistanceMsgParams(int drSize);
  void SetRepGenMPSInfo(std::vector<com::Variant> values);
  void SetRepGenBSInfo(std::vector<com::Variant> values);
  void SetRepGenMSInfo(std::vector<com::Variant> values);
  void SetMSNominalPositionParams(double latitude, double longitude, int32_t height);
  void SetSatSigLevel(int16_t prn, int16_t level);
  void SetReqBSSignalLevel(int16_t pilotPn, float ecIor, float sumIor);
  void setReqBSLocation(int16_t pilotPn, double latitude, double longitude, double height);
  com::Ptr<com::IDispatch> AddRecord();
  void SetMaxRecordNum(unsigned value);
  void SetMinRecordNum(unsigned value);
  void SetScenarioPath(const std::string& path);
  // Error 61 once Shutdown has run: nothing works on a shut-down stack.
  void CheckAlive() const;

  // ---- settings and session data (defaults as a fresh stack has them)
  std::atomic<int> dataAddedFlag{0};
  std::atomic<int> monitorState{1};
  std::atomic<int> msSupportsLoc{0};
  std::atomic<int> checkMSInfo{1};
  int sessionType = GPS_MT;
  int testType = 0;
  bool minRecordNumSet = false, maxRecordNumSet = false;
  std::atomic<bool> addDataFlag{false};
  double startTime = 0;
  double clockOffset = 0;
  double msInfoResponseTime = 0;  // ms
  double responseTime = 0;        // ms
  double nominalLatitude = 0, nominalLongitude = 0;
  double calcLatitude = 0, calcLongitude = 0, mobileCNo = 0;
  int32_t nominalHeight = 0;
  bool reportReady = false;
  int advanceTimeFactor = 0;
  int minRecordNum = 45, maxRecordNum = 100;
  int msInfoTimeOut = 5000;
  int sessionTimeOut = 3300000;
  std::atomic<int> recordTimeOut{30000};  // ms
  int recordCount = 0;
  int numFixes = 0;
  int tBetwFixes = 0;
  int T2 = 3300000, T1 = 750;
  MinSpec minSpec{};
  std::atomic<int> debugLevel{0};
  std::atomic<int> lastErrorCode{-1};
  std::string bsScenarioName, msScenarioName, scenarioFolder;
  int scenarioPathSet = 0;
  int svCNo = 44;
  bool msInfoSpecSet = false, pseudoRangeSpecSet = false, mpsInfoSet = false, bsInfoSet = false, msInfoSet = false,
       pilotPhaseSpecSet = false, locationRespSpecSet = false, acquisitionSet = false, nominalPositionSet = false;
  std::string messageSequence;
  std::vector<SatelliteEntry> satellites;
  std::vector<BaseStationEntry> baseStations;
  ReportFrontPage reportHeader;
  std::atomic<int> state{0};

  // Request parameter records and response holders.
  IS801_ReqLocationRespParams locationRespReq;
  IS801_ReqPilotPhaseParams pilotPhaseReq;
  IS801_ReqPseudorangeParams pseudoRangeReq;
  IS801_BSCapabilitiesParams bsCapabilities;
  IS801_EphemerisParams ephemerisParams;
  IS801_SensitivityParams sensitivityParams;
  std::unique_ptr<IS801_AcquisitionParams> acquisitionParams;

  // Where assistance and the stack's own location responses come from.
  std::shared_ptr<AssistanceSource> assistance;

  // Records added by the script, kept until the report adapter exists.
  com::Ptr<com::IDispatch> pseudoRangeRecord, pilotPhaseRecord, locationRecord;
  std::array<std::unique_ptr<ReportAdapter>, kReportKinds> reportAdapters;
  ReportAdapter* reportAdapter = nullptr;

  std::recursive_mutex sendTimeLock;
  mutable std::mutex rxLock, txLock;
  std::deque<RxEntry> rxQueue;
  std::deque<TxEntry> txQueue;
  std::map<unsigned, double> sendTimes;

  IS801_PDDMDecoder decoder;
  IS801_PDDMEncoder encoder;

 private:
  void createReportAdapter();
  void attachPendingRecords();
  void clearTraffic();
  // Empties the queues, the send times and the decoder's lists, logging what they held.
  void dropPreviousSession();
  void startCodecThread();
  void stopCodecThread();
  void wakeCodec();
  void codecLoop();
  void enqueueReceived(double time, const std::string& pddm, const char* logText);

  std::mutex codecMutex_;
  std::condition_variable codecWake_, codecDone_;
  uint64_t passesAsked_ = 0, passesDone_ = 0;
  bool stopRequested_ = false;
  bool codecRunning_ = false;
  std::thread codecThread_;
  std::atomic<bool> shutDown_{false};
};

}  // namespace pdstack
