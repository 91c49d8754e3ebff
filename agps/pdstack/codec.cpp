// The PDDM decoding and encoding passes and the assembler.
#include <algorithm>
#include <cstdio>

#include "bitstrings.h"
#include "pdstack.h"
#include "platform/text/numtext.h"

namespace pdstack {

// The session type holds both the method and the side that started the session. This test decides
// the source bit that flush writes and the one the decoder insists on.
bool isMobileOriginated(int t) { return t == GPS_MO || t == AFLT_MO || t == HYBRID_MO; }
bool isGpsSession(int t) { return t == GPS_MT || t == GPS_MO; }
bool isAfltSession(int t) { return t == AFLT_MT || t == AFLT_MO; }
bool isHybridSession(int t) { return t == HYBRID_MT || t == HYBRID_MO; }

std::string intToBits(int64_t value, int width) { return agps::IS801_BitUtil::IntToBits(value, width); }
int32_t bitsToInt(const std::string& bits) { return agps::IS801_BitUtil::BitsToInt(bits); }

TypeEntry receivedRequestType(const std::string& t) {
  static const std::map<std::string, TypeEntry> table = {{"0001", {1, "Request Location Response"}},
                                                         {"0010", {2, "Request BS Capabilities"}},
                                                         {"0011", {3, "Request BS Almanac"}},
                                                         {"0100", {4, "Request GPS Acquisition Assistance"}},
                                                         {"0101", {5, "Request GPS Sensitivity Assistance"}},
                                                         {"0110", {6, "Request GPS Location Assistance"}},
                                                         {"1000", {8, "Request GPS Almanac"}},
                                                         {"1001", {9, "Request GPS Ephemeris"}},
                                                         {"1100", {12, "Request GPS Satellite Health Info"}}};
  auto it = table.find(t);
  // A type missing from the table, such as 0111, gets number 15, which extractRequestElement
  // answers with a Reject.
  return it != table.end() ? it->second : TypeEntry{15, "Base Station does not support the Request"};
}

TypeEntry receivedResponseType(const std::string& t) {
  static const std::map<std::string, TypeEntry> table = {{"0000", {0, "REJECT"}},
                                                         {"0001", {1, "Provide Location Response"}},
                                                         {"0010", {2, "Provide MS Information"}},
                                                         {"0100", {4, "Provide Pseudorange Measurement"}},
                                                         {"0101", {5, "Provide PilotPhase Measurement"}}};
  auto it = table.find(t);
  // Number 15 reaches the default branch of extractResponseElement: the element is logged and
  // otherwise ignored.
  return it != table.end() ? it->second : TypeEntry{15, "Base Station does not supported response"};
}

TypeEntry sentRequestType(const std::string& t) {
  static const std::map<std::string, TypeEntry> table = {{"0001", {1, "Request Location Response"}},
                                                         {"0010", {2, "Request MS Information"}},
                                                         {"0100", {4, "Request Pseudorange Measurement"}},
                                                         {"0101", {5, "Request PilotPhase Measurement"}}};
  auto it = table.find(t);
  // The number -1 makes encodeRequestElement return with an empty element.
  return it != table.end() ? it->second : TypeEntry{-1, ""};
}

TypeEntry sentResponseType(const std::string& t) {
  static const std::map<std::string, TypeEntry> table = {{"0000", {0, "RejectResponse"}},
                                                         {"0001", {1, "Provide GPS Location Response"}},
                                                         {"0010", {2, "Provide BS Capability"}},
                                                         {"0011", {3, "Provide Base Station Almanac Response"}},
                                                         {"0100", {4, "Provide GPS Acquisition Assistance"}},
                                                         {"0101", {5, "Provide GPS Sensitivity Assistance"}},
                                                         {"0110", {6, "Provide GPS Location Assistance - Spherical"}},
                                                         {"0111", {7, "Provide GPS Location Assistance - Cartesian"}},
                                                         {"1000", {8, "Provide GPS Almanac"}},
                                                         {"1001", {9, "Provide GPS Ephemeris"}},
                                                         {"1100", {12, "Provide GPS Satellite Health Info"}}};
  auto it = table.find(t);
  // Here -1 leads encodeResponseElement to return 0, so nothing is sent for the answer.
  return it != table.end() ? it->second : TypeEntry{-1, ""};
}

// ---- assembler

void IS801_PDDMAssembler::reset() {
  intNumRequests = 0;
  intNumResponses = 0;
  intPDDMCount = 0;
  intRequestPDDMId = 0;
  blnRequestSent = false;
  intBudget = kElementBudget;
}

namespace {
// Kind 1 is a request, kind 2 a response, and kind 3 a text that holds two request elements at
// once, which sets the count to 2 outright. restart is used for the element that opens a new PDDM,
// where the count begins at 1.
void count(int kind, int& requests, int& responses, bool restart) {
  if (kind == 1) requests = restart ? 1 : requests + 1;
  if (kind == 2) responses = restart ? 1 : responses + 1;
  if (kind == 3) requests = 2;
}
}  // namespace

// Gathers elements in strPDDM and sends them when the next one does not fit or none is left.
// remaining is the number of messages still to come, and 0 forces the PDDM out. The element is
// handed over: it is empty when the call returns.
void IS801_PDDMAssembler::addMessageToList(std::string& element, int remaining, int kind, const std::string& sessStart,
                                           const std::string& sessEnd) {
  try {
    const size_t total = kHeaderBits + kReserveBits + strPDDM.size() + element.size();
    // The total must stay below the limit, so a PDDM that would reach kMaxPddmBits exactly counts
    // as full.
    const bool fits = total < static_cast<size_t>(kMaxPddmBits);
    if (fits && !element.empty()) {
      strPDDM += element;
      element.clear();
      // The encoder passes this to the assistance source, so it has to be brought up to date each
      // time strPDDM changes.
      intBudget = kElementBudget - static_cast<int>(strPDDM.size());
      count(kind, intNumRequests, intNumResponses, false);
    }
    if (fits && remaining != 0) return;
    // If the element fitted, it goes out here with the rest. If it did not, the PDDM gathered so
    // far goes out without it and the element starts the next one. With nothing gathered, no empty
    // PDDM is sent.
    if (!strPDDM.empty()) flush(sessStart, sessEnd);
    strPDDM = element;
    intBudget = kElementBudget - static_cast<int>(strPDDM.size());
    // After a last element that fitted, strPDDM is empty and remaining is 0, so no count is left
    // behind for a PDDM that does not exist.
    if (!strPDDM.empty() || remaining != 0) count(kind, intNumRequests, intNumResponses, true);
    element.clear();
  } catch (...) {
    stack_.Log("addMessageToList:: Error occured while adding PDDM Element to the list.");
    throw;
  }
}

void IS801_PDDMAssembler::flush(const std::string& sessStart, const std::string& sessEnd) {
  // NUM_REQUESTS and NUM_RESPONSES are 4-bit fields: a PDDM cannot describe more than 15 of each.
  if (intNumRequests > 15 || intNumResponses > 15) throw stack_.error(2);
  const std::string source = isMobileOriginated(stack_.sessionType) ? "1" : "0";
  // The header is 24 bits: start, end and source bit, five and eight zeros, then the two counts.
  // The decoder expects the same layout, with the source at bit 2, the counts at bits 16 and 20
  // and the elements from bit 24.
  std::string pddm = sessStart + sessEnd + source + "00000" + "00000000" + intToBits(intNumRequests, 4) +
                     intToBits(intNumResponses, 4) + strPDDM;
  // Blanks inside the gathered fields are dropped, so that only bits are sent. The size test in
  // addMessageToList has counted them all the same.
  pddm.erase(std::remove(pddm.begin(), pddm.end(), ' '), pddm.end());
  // Raised before use, so the PDDMs of a session are numbered from 1.
  ++intPDDMCount;
  strPDDM.clear();
  stack_.AddResponseMessage(pddm, intPDDMCount);
  if (sessEnd == "1") stack_.SetSessionOutcome(1);
  // Remembers which PDDM carried the request, because t0 looks up that PDDM's send time. The flag
  // is cleared so that later PDDMs with answers only do not move the start of the response time.
  if (blnRequestSent) {
    intRequestPDDMId = intPDDMCount;
    blnRequestSent = false;
  }
  stack_.Log("Encoded PDDM is added to the List");
  intNumRequests = 0;
  intNumResponses = 0;
}

// ---- decoder

void IS801_PDDMDecoder::reset() {
  msInfoReceived = false;
  responseComplete = false;
  closeRecord();
  useRequestSendTime = false;
  referenceTime = 0;
  requestTime = 0;
  fixesReceived = 0;
  totalParts = 0;
  partNumber = 0;
  partTimeRef = 0;
  // Stays "0" until a location response or the last fix of the session sets it to "1".
  sessEnd = "0";
  lastFixTime_ = 0;
  // The pilot-phase answers are counted per session: a count left odd by the last session (one that
  // failed, or whose phone left the second pilot-phase request unanswered) would keep the next from
  // asking for the pseudorange.
  pilotPhaseCount = 0;
}

// Empties the lists of requests, answers and records. Unlike reset, it keeps fixesReceived,
// lastFixTime_ and pilotPhaseCount, so the counting of fixes goes on.
void IS801_PDDMDecoder::cleanupMap_List() {
  try {
    msInfoReceived = false;
    responseComplete = false;
    referenceTime = 0;
    requestTime = 0;
    requestsToSend.clear();
    responsesToSend.clear();
    pseudorangeRecords.clear();
    pilotPhaseRecords.clear();
    locationRecords.clear();
    closeRecord();
  } catch (...) {
    stack_.Log("cleanupMap_List.catch():: Error occured while cleaning up Decoder map list.");
    throw;
  }
}

// Reads the next field and moves the shared cursor past it, so fields must be taken in the order
// they have in the PDDM. With 40 bits and the cursor at 40, a claimed length of one more byte
// raises error 50 and the cursor stays where it was.
std::string IS801_PDDMDecoder::take(const std::string& bits, int width) {
  // A field that runs past the end of the PDDM is invalid contents: never read past the string.
  if (cursor + static_cast<size_t>(width) > bits.size()) throw stack_.error(50);
  std::string field = bits.substr(cursor, width);
  cursor += width;
  return field;
}

// The moment from which a response time is measured: the send time of the last request PDDM once
// the MS information has come, and before that the arrival of the phone's capabilities request.
double IS801_PDDMDecoder::t0() const {
  return useRequestSendTime ? stack_.SendTime(stack_.encoder.assembler.intRequestPDDMId) : referenceTime;
}

void IS801_PDDMDecoder::decodeReceivedMsg() {
  // Held while the whole queue is worked off, whereas rxLock below is held only to take out one
  // entry, so new PDDMs can be queued during decoding. Code that needs both locks must take them
  // in this order.
  std::lock_guard<std::recursive_mutex> sendTime(stack_.sendTimeLock);
  for (;;) {
    RxEntry entry;
    {
      std::lock_guard<std::mutex> rx(stack_.rxLock);
      // Once the session has failed, what comes after is not decoded: it could not change the
      // outcome, and its own fault would replace the failure's error code.
      if (stack_.rxQueue.empty() || stack_.sessionFailed()) return;
      entry = std::move(stack_.rxQueue.front());
      stack_.rxQueue.pop_front();
    }
    try {
      const std::string& p = entry.bits;
      cursor = 0;
      // The 24 header bits must be there before the fixed positions below are read.
      if (p.size() < 24) throw stack_.error(50);
      const std::string source = p.substr(2, 1);
      // Checked only in mobile-originated sessions; in the others either source bit is accepted.
      if (isMobileOriginated(stack_.sessionType) && source != "1") throw stack_.error(50);
      numRequestsText = p.substr(16, 4);
      numResponsesText = p.substr(20, 4);
      cursor = 24;
      const int requests = bitsToInt(numRequestsText);
      for (int i = 0; i < requests; ++i) {
        take(p, 4);
        const std::string type = take(p, 4);
        // The length counts bytes: 00000010 means 16 bits of parameters.
        const int length = bitsToInt(take(p, 8));
        const std::string params = take(p, length * 8);
        extractRequestElement(entry.time, type, params);
      }
      const int responses = bitsToInt(numResponsesText);
      for (int i = 0; i < responses; ++i) {
        // The last of the four leading bits marks an answer the phone sent without being asked.
        const std::string unsol = take(p, 4).substr(3, 1);
        const std::string type = take(p, 4);
        const int length = bitsToInt(take(p, 8));
        const std::string params = take(p, length * 8);
        if (unsol == "1") {
          const int number = receivedResponseType(type).number;
          const int s = stack_.sessionType;
          // An unasked answer is used only where it fits the session: pseudoranges for GPS, pilot
          // phases for AFLT and a location for hybrid. The others are skipped after their
          // parameters have been taken, so the cursor already stands at the next element.
          const bool wanted = (number == 4 && isGpsSession(s)) || (number == 5 && isAfltSession(s)) ||
                              (number == 1 && isHybridSession(s));
          if (!wanted) continue;
        }
        extractResponseElement(entry.time, type, params);
      }
    } catch (const IS801_Exception& e) {
      stack_.lastErrorCode = e.code();
      // Three codes have an outcome of their own: 11, the phone's Reject, gives 8; 12, a late
      // answer, gives 3; and 50, invalid contents, gives 9. The rest end in 10.
      switch (e.code()) {
        case 11:
          stack_.SetSessionOutcome(8);
          break;
        case 12:
          stack_.SetSessionOutcome(3);
          break;
        case 50:
          stack_.SetSessionOutcome(9);
          break;
        default:
          stack_.Log("decodeReceivedMsg:: Error occured while Decoding PDDM message");
          stack_.SetSessionOutcome(10);
      }
      // Leaves the remaining elements of this PDDM and the waiting entries undecoded.
      return;
    } catch (...) {
      stack_.Log("decodeReceivedMsg.catch():: Error occured while Decoding PDDM message");
      stack_.SetSessionOutcome(10);
      return;
    }
  }
}

// Turns one request of the phone into an answer object at the end of responsesToSend. Nothing is
// encoded yet: encodePDDM takes the list later and builds the elements from it.
void IS801_PDDMDecoder::extractRequestElement(double receivedTime, const std::string& reqType,
                                              const std::string& params) {
  try {
    const TypeEntry type = receivedRequestType(reqType);
    requestName = type.name;
    PdStack* s = &stack_;
    const bool aflt = isAfltSession(stack_.sessionType);
    std::unique_ptr<IS801_RxReqMsg> answer;
    // The refused type travels inside the answer, because the Reject has to name it.
    auto reject = [&]() -> std::unique_ptr<IS801_RxReqMsg> {
      return std::make_unique<IS801_RxReqUnsupportedMsg>(s, reqType, "000");
    };
    switch (type.number) {
      case 1:
        answer = std::make_unique<IS801_RxReqLocationRespMsg>(s);
        answer->decode(params);
        break;
      case 2:
        answer = std::make_unique<IS801_RxReqBSCapabilitiesMsg>(s);
        // From this arrival the response time of the MS information is measured, and t0 uses it
        // too until that information has come.
        referenceTime = receivedTime;
        break;
      case 3:
        answer = std::make_unique<IS801_RxReqBSAlmanacMsg>(s);
        answer->decode(params);
        break;
      case 4:
        // An AFLT session has the GPS assistance requests 4, 5, 6, 8, 9 and 12 refused; location,
        // capabilities and base station almanac requests are served in all sessions.
        if (aflt) {
          answer = reject();
          break;
        }
        answer = std::make_unique<IS801_RxReqAcquisitionMsg>(s);
        answer->decode(params);
        break;
      case 5:
        answer = aflt ? reject() : std::unique_ptr<IS801_RxReqMsg>(std::make_unique<IS801_RxReqSensitivityMsg>(s));
        break;
      case 6:
        if (aflt) {
          answer = reject();
          break;
        }
        answer = std::make_unique<IS801_RxReqLocAssistMsg>(s);
        answer->decode(params);
        // Queued before the second answer is made, so the location element is sent ahead of the
        // acquisition element.
        responsesToSend.push_back(std::move(answer));
        // Location assistance is followed by the acquisition assistance that goes with it.
        answer = std::make_unique<IS801_RxReqAcquisitionMsg>(s);
        // Takes the place of parameters from the phone, with the first four bits set. One received
        // request thus leads to two answers.
        answer->decode("11110000");
        break;
      case 8:
        answer = aflt ? reject() : std::unique_ptr<IS801_RxReqMsg>(std::make_unique<IS801_RxReqGPSAlmanacMsg>(s));
        break;
      case 9:
        if (aflt) {
          answer = reject();
          break;
        }
        answer = std::make_unique<IS801_RxReqEphemerisMsg>(s);
        answer->decode(params);
        break;
      case 12:
        answer = aflt ? reject() : std::unique_ptr<IS801_RxReqMsg>(std::make_unique<IS801_RxReqSatHealthMsg>(s));
        break;
      default:
        answer = reject();
    }
    responsesToSend.push_back(std::move(answer));
    stack_.Log(requestName + " is Decoded");
    stack_.messageSequence += ", MS : " + requestName;
  } catch (...) {
    stack_.Log(
        "extractRequestElement.catch():: Error occured while extracting request element from decoding PDDM "
        "message");
    throw;
  }
}

void IS801_PDDMDecoder::extractResponseElement(double t, const std::string& respType, const std::string& params) {
  try {
    const TypeEntry type = receivedResponseType(respType);
    responseName = type.name;
    PdStack* s = &stack_;
    const int session = stack_.sessionType;
    switch (type.number) {
      case 0: {
        IS801_RxRespRejectMsg reject(s);
        reject.decode(params);
        stack_.Log("Mobile Station rejected the request: REJ_REQ_TYPE = " + reject.REJ_REQ_TYPE +
                   ", REJ_REASON = " + reject.REJ_REASON);
        // The phone's refusal ends decoding by way of the exception: decodeReceivedMsg turns code
        // 11 into the session outcome, and the log lines at the end of this method are not
        // reached.
        throw stack_.error(11);
      }
      case 1: {
        if (!stack_.IsLocationResponseMode()) break;
        dropUnfinishedFix("the Provide Location Response");
        requestTime = t0();
        // A location response is one element: its record is complete once decoded.
        auto record = std::make_shared<IS801_RxRespLocationRespMsg>(s);
        record->decode(params);
        locationRecords.push_back(std::move(record));
        // Times are in seconds and the response time in milliseconds: an answer at 12.5 to a
        // request at 12.0 gives 500.
        stack_.responseTime = (t - requestTime) * 1000;
        if (isMobileOriginated(session)) {
          stack_.SetSessionOutcome(1);
        } else {
          // encodePDDM sends nothing when both lists are empty, so the capabilities answer is
          // queued to carry the PDDM with the session end bit.
          responsesToSend.push_back(std::make_unique<IS801_RxReqBSCapabilitiesMsg>(s));
          sessEnd = "1";
        }
        break;
      }
      case 2: {
        IS801_RxRespMSInfoMsg info(s);
        info.decode(params);
        stack_.msInfoResponseTime = (t - referenceTime) * 1000;
        msInfoReceived = true;
        // The capability text may be shorter than the positions asked for; a missing position
        // counts as not set.
        auto at = [&](size_t i) { return i < info.LOC_CALC_CAP.size() && info.LOC_CALC_CAP[i] == '1'; };
        // Position 7 is enough in each kind of session. A mobile-terminated GPS session also
        // accepts position 3 or 4, and a mobile-terminated AFLT session position 2. msLocCapable
        // is only raised here, so a later answer without these bits does not take it back.
        bool capable = at(7);
        if (session == GPS_MT) capable = at(3) || at(4) || at(7);
        if (session == AFLT_MT) capable = at(2) || at(7);
        if (capable) msLocCapable = true;
        useRequestSendTime = true;
        break;
      }
      case 4: {
        if (stack_.IsLocationResponseMode()) {
          dropUnfinishedFix("a Provide Pseudorange Measurement in location-response mode");
          break;
        }
        requestTime = t0();
        try {
          takePseudorangePart(t, params);
        } catch (...) {
          // A part that cannot be taken ends the fix it belongs to: the next fix starts afresh.
          closeRecord();
          throw;
        }
        break;
      }
      case 5:
        // The count goes 1, 0, 1, 0. The first answer asks for the pseudorange, and that request
        // carries another pilot-phase request along. Its answer brings the count back to 0 and
        // asks for nothing, which keeps the exchange from running in circles.
        pilotPhaseCount = (pilotPhaseCount + 1) % 2;
        if (pilotPhaseCount == 1) requestsToSend.push_back("0100");
        break;
      default:
        break;
    }
    stack_.Log(responseName + " is Decoded");
    stack_.messageSequence += ", MS : " + responseName;
  } catch (...) {
    stack_.Log("extractResponseElement.catch():: Error occured while extracting response element from PDDM message");
    throw;
  }
}

// One part of a Provide Pseudorange Measurement. The parts of a fix come in order, all with one
// part count: the first (part 1) opens the record, each later one is the one after the last taken.
// Any other part (a first part missing, a part repeated or skipped, another count) is invalid
// contents (error 50); the caller then drops the open record.
void IS801_PDDMDecoder::takePseudorangePart(double t, const std::string& params) {
  PdStack* s = &stack_;
  const int session = stack_.sessionType;
  // Each part decodes into its own message; the parts of one fix share one time reference.
  IS801_RxRespPseudorangeMsg part(s);
  part.decode(params);
  // Both fields are sent as one less than their value, so a part number of 0 is part 1.
  const int number = bitsToInt(part.PART_NUM) + 1;
  const int total = bitsToInt(part.TOTAL_PARTS) + 1;
  // After part 1 of 3 only part 2 of 3 is accepted. With no open record only a part 1 is.
  const bool expected = openPseudorangeRecord ? number == partNumber + 1 && total == totalParts : number == 1;
  if (!expected) {
    stack_.Log("Provide Pseudorange Measurement part " + std::to_string(number) + " of " + std::to_string(total) +
               (openPseudorangeRecord ? " came where part " + std::to_string(partNumber + 1) + " of " +
                                            std::to_string(totalParts) + " was expected"
                                      : " came without its first part"));
    throw stack_.error(50);
  }
  partNumber = number;
  totalParts = total;
  if (!openPseudorangeRecord) {
    openPseudorangeRecord = std::make_shared<IS801_RxRespPseudorangeMsg>(s);
    recordOpen = true;
    partTimeRef = part.timeRef;
  }
  if (part.timeRef != partTimeRef) throw stack_.error(75);
  mergePart(part);
  // Until the last part has come, the record stays open and no fix is counted.
  if (partNumber != totalParts) return;
  if (fixesReceived != 0 && lastFixTime_ > 0) {
    // A later fix must arrive within the fix spacing plus the response time it is allowed.
    const double allowed = stack_.tBetwFixes + stack_.recordTimeOut.load() / 1000.0;
    if (t - lastFixTime_ > allowed) throw stack_.error(8);
  }
  lastFixTime_ = t;
  // Compared before this fix is counted: with numFixes at 2, two fixes are stored and counted, and
  // the third completes the response.
  if (fixesReceived == stack_.numFixes) {
    responseComplete = true;
    stack_.responseTime = (t - requestTime) * 1000;
    // Thrown before the record is stored, so a final fix that comes too late is not among
    // pseudorangeRecords.
    if (stack_.responseTime > stack_.recordTimeOut.load()) {
      stack_.Log(platform::formatC("Value of fltT2: %.6f\n", stack_.responseTime));
      throw stack_.error(12);
    }
    pseudorangeRecords.push_back(openPseudorangeRecord);
    closeRecord();
    if (session == GPS_MT || session == HYBRID_MT) {
      // Only a carrier for the session end bit is needed, so an answer that is already queued will
      // do.
      if (responsesToSend.empty()) responsesToSend.push_back(std::make_unique<IS801_RxReqBSCapabilitiesMsg>(s));
    } else {
      stack_.SetSessionOutcome(1);
    }
    sessEnd = "1";
  } else {
    ++fixesReceived;
    pseudorangeRecords.push_back(openPseudorangeRecord);
    closeRecord();
  }
}

void IS801_PDDMDecoder::mergePart(IS801_RxRespPseudorangeMsg& part) {
  IS801_RxRespPseudorangeMsg& record = *openPseudorangeRecord;
  // The first part gives the record its time reference and header fields; later parts change only
  // the part number, the offset and the list of records.
  if (record.records.empty()) {
    record.PART_NUM = part.PART_NUM;
    record.TOTAL_PARTS = part.TOTAL_PARTS;
    record.TIME_REF = part.TIME_REF;
    record.TIME_REF_SRC = part.TIME_REF_SRC;
    record.OFFSET_INCL = part.OFFSET_INCL;
    record.timeRef = part.timeRef;
  }
  record.PART_NUM = part.PART_NUM;
  // Any part may carry the offset: the record holds the last one given.
  if (part.OFFSET_INCL == "1") {
    record.OFFSET_INCL = part.OFFSET_INCL;
    record.REF_PN = part.REF_PN;
    record.MOB_SYS_T_OFFSET = part.MOB_SYS_T_OFFSET;
  }
  // The location computation works on at most 12 satellites: a fix with more is refused.
  if (record.records.size() + part.records.size() > 12) throw stack_.error(50);
  for (auto& r : part.records) record.records.push_back(std::move(r));
  // The field holds the count less one, so 12 records are written as 001011.
  record.NUM_PS_RANGES_P = intToBits(static_cast<int64_t>(record.records.size()) - 1, 6);
}

// A pseudorange fix left unfinished when the session turned to location responses can never be
// completed: its later parts are not taken in this mode. It is dropped, and what came is handled
// as this mode handles it.
void IS801_PDDMDecoder::dropUnfinishedFix(const std::string& cause) {
  if (!openPseudorangeRecord) return;
  stack_.Log("An unfinished Provide Pseudorange Measurement (part " + std::to_string(partNumber) + " of " +
             std::to_string(totalParts) + " received) is dropped for " + cause);
  closeRecord();
}

// Gives up the decoder's own reference only: a completed fix lives on in pseudorangeRecords. The
// part number and part count may stay as they are, since they are read only while a record is
// open.
void IS801_PDDMDecoder::closeRecord() {
  recordOpen = false;
  partTimeRef = 0;
  openPseudorangeRecord.reset();
}

// ---- encoder

void IS801_PDDMEncoder::encodePDDM(const std::string& sessStart, const std::string& sessEnd,
                                   std::vector<std::string>& requestTypes,
                                   std::vector<std::unique_ptr<IS801_RxReqMsg>>& responses) {
  try {
    // n counts the messages still to be encoded and becomes the remaining argument of
    // addMessageToList, where 0 means send now.
    int n = static_cast<int>(requestTypes.size() + responses.size());
    if (n == 0) return;
    int kind = 1;
    std::vector<std::string> requests;
    // Swapping empties the caller's lists at once, so what is queued there afterwards belongs to
    // the next pass, and a failed pass does not leave old entries to be sent again.
    requests.swap(requestTypes);
    std::vector<std::unique_ptr<IS801_RxReqMsg>> answers;
    answers.swap(responses);
    for (const std::string& type : requests) {
      std::string element;
      encodeRequestElement(type, element);
      // encodeRequestElement sets combinedRequest when its text holds two requests. It is cleared
      // right after use so that the next request counts as one again.
      kind = combinedRequest == 3 ? 3 : 1;
      combinedRequest = 0;
      --n;
      assembler.addMessageToList(element, n, kind, sessStart, sessEnd);
    }
    for (auto& answer : answers) {
      const int r = n - 1;
      int parts = 1;
      // The number of parts is known only after the first call, so the loop starts with 1 and
      // takes its limit from the result. All parts of an answer share the same r: for the last
      // answer it is 0 and each part goes out in a PDDM of its own, while parts of earlier answers
      // are packed together as far as they fit.
      for (int i = 0; i < parts; ++i) {
        std::string element;
        parts = encodeResponseElement(*answer, element);
        kind = 2;
        if (!element.empty()) assembler.addMessageToList(element, r, kind, sessStart, sessEnd);
      }
      answer.reset();
      n = r;
    }
    std::string empty;
    // Sends what is still waiting: an element that did not fit at the last call and opened a new
    // PDDM, or elements followed by an answer that produced none. If nothing waits, no PDDM is
    // made.
    assembler.addMessageToList(empty, n, kind, sessStart, sessEnd);
  } catch (...) {
    // Forgets the parts not yet sent, so that the next multi-part answer starts with its own first
    // part. The error ends here as session outcome 10 and is not passed on.
    partsLeft = 0;
    stack_.Log("encodePDDM:: Error occured while encoding PDDM message");
    stack_.SetSessionOutcome(10);
  }
}

void IS801_PDDMEncoder::encodeRequestElement(const std::string& reqType, std::string& element) {
  try {
    const TypeEntry type = sentRequestType(reqType);
    if (type.number < 0) return;
    switch (type.number) {
      case 1:
        element = "0000" + reqType + "00000011" + encodeReqLocationResp(stack_);
        break;
      case 2:
        // Two complete elements in one text, the first without parameters. Being one text, they
        // cannot be split between two PDDMs, and kind 3 makes the header count them as two.
        element = "0000" + reqType + "00000000" + "0000" + "0101" + "00000011" + encodeReqPilotPhase(stack_);
        combinedRequest = 3;
        break;
      case 4:
        element = "0000" + reqType + "00000011" + encodeReqPseudorange(stack_) + "0000" + "0101" + "00000011" +
                  encodeReqPilotPhase(stack_);
        combinedRequest = 3;
        break;
      case 5:
        element = "0000" + reqType + "00000011" + encodeReqPilotPhase(stack_);
        break;
    }
    // The next flush notes its PDDM as the one that carried the request.
    assembler.blnRequestSent = true;
    lastRequestName = type.name;
    stack_.Log(lastRequestName + " is Encoded");
    stack_.messageSequence += ", BS : " + lastRequestName;
  } catch (...) {
    stack_.Log("encodeRequestElement:: Error occured while encoding Request PDDM Element");
    throw;
  }
}

// Builds one element and returns how many parts the whole answer has, or 0 if there is nothing to
// send. For a multi-part answer the caller must repeat the call with the same answer until all
// parts are out, because the parts are kept between calls.
int IS801_PDDMEncoder::encodeResponseElement(const IS801_RxReqMsg& answer, std::string& element) {
  try {
    const TypeEntry type = sentResponseType(answer.getTxRespMsgType());
    int result = 0;
    switch (type.number) {
      case 0: {
        const auto* request = dynamic_cast<const IS801_RxReqUnsupportedMsg*>(&answer);
        // Only this class carries the refused request type that the Reject must name.
        if (!request) throw stack_.error(61);
        element = encodeRespReject(stack_, *request);
        result = 1;
        break;
      }
      case 2:
        element = encodeRespBSCapabilities(stack_);
        result = 1;
        break;
      case 1:
      case 3:
      case 4:
      case 6:
      case 7:
      case 12: {
        const std::vector<std::string> parts = assistanceParts(type.number, answer, assembler.intBudget);
        element = parts.empty() ? std::string() : parts.front();
        // Only a Provide Location Response is a location: the Reject sent when none could be
        // computed is not recorded as one.
        if (type.number == 1 && element.size() > 16 && element.compare(4, 4, "0001") == 0) {
          auto record = std::make_shared<IS801_RxRespLocationRespMsg>(&stack_);
          // The stack's own answer is decoded back from bit 16, after the header, so that it is
          // recorded in the same form as a location sent by the phone.
          record->decode(element.substr(16));
          stack_.decoder.locationRecords.push_back(record);
        }
        result = 1;
        break;
      }
      case 5:
      case 8:
      case 9: {
        // The first call generates all parts and keeps them, so their sizes follow the budget at
        // that moment. The later calls only hand out the next one.
        if (partsLeft == 0) {
          parts_ = assistanceParts(type.number, answer, assembler.intBudget);
          partsLeft = static_cast<int>(parts_.size());
          if (partsLeft == 0) return 0;
        }
        const int parts = static_cast<int>(parts_.size());
        // With three parts, partsLeft runs 3, 2, 1 and picks the indexes 0, 1, 2.
        element = parts_[parts - partsLeft];
        --partsLeft;
        // The total, not the number left, so the caller's loop limit is the same after each call.
        result = parts;
        break;
      }
      default:
        return 0;
    }
    lastResponseName = type.name;
    stack_.Log(lastResponseName + " is Encoded");
    stack_.messageSequence += ", BS : " + lastResponseName;
    return result;
  } catch (...) {
    partsLeft = 0;
    stack_.Log("encodeResponseElement:: Error occured while encoding Response PDDM Element");
    throw;
  }
}

std::vector<std::string> IS801_PDDMEncoder::assistanceParts(int number, const IS801_RxReqMsg& request, int budget) {
  // Without a scenario source the stack cannot build assistance: the generators' creation error.
  if (!stack_.assistance) throw stack_.error(78);
  return stack_.assistance->encode(stack_, number, request, budget);
}

}  // namespace pdstack
