/*
 * Builds IS-801 messages as strings of '0' and '1' and checks what the codec makes of them, with
 * no phone and no report object involved. Small builder functions nest the layers: satellite
 * records go into pseudorange parameters, these into an element, and elements into a PDDM with its
 * header. A decoding test queues PDDMs with AddReceivedMessage, runs decodeReceivedMsg and then
 * reads the records, queued answers and state. An encoding test runs the encoder or its assembler
 * and takes the finished bits from the transmit queue. Decoder, encoder and assembler share state
 * through the PdStack they belong to, so a case that must start clean builds a stack of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "pdstack.h"
#include "tests/support/tempdir.h"

namespace {

using namespace pdstack;

// Bit fields are handled as text, one character a bit, so lengths and offsets in the tests count
// characters.
std::string ones(size_t n) { return std::string(n, '1'); }
std::string zeros(size_t n) { return std::string(n, '0'); }

// A PDDM from the mobile station: header, then the elements as given.
std::string pddm(int requests, int responses, const std::string& elements, const std::string& source = "0") {
  // The header is 24 bits: session start, session end, source, 5 and 8 zero bits, then the two
  // 4-bit element counts. The counts are taken as given and not checked against the elements,
  // which lets a test announce two and supply one.
  return "00" + source + "00000" + "00000000" + intToBits(requests, 4) + intToBits(responses, 4) + elements;
}
std::string requestElement(const std::string& type, const std::string& params) {
  // The length field counts whole octets and the division drops a remainder, so parameters that
  // are not a multiple of 8 bits would be announced too short. Callers pad first.
  return "0000" + type + intToBits(static_cast<int64_t>(params.size() / 8), 8) + params;
}
std::string responseElement(const std::string& type, const std::string& params, bool unsolicited = false) {
  // The fourth bit of a response element marks it unsolicited; a request element has a plain zero
  // there.
  return std::string("000") + (unsolicited ? "1" : "0") + type + intToBits(static_cast<int64_t>(params.size() / 8), 8) +
         params;
}
// Bits that already fill whole octets, or an empty string, stay as they are; 83 bits become 88.
void padOctets(std::string& bits) {
  while (bits.size() % 8) bits += '0';
}

// One satellite record of 57 bits.
std::string satellite(int prnIndex, int doppler = 0, const std::string& rms = "000000") {
  // The PRN is sent as one less than its number, so index 2 reads back as PRN 3. The mask keeps a
  // negative Doppler in 16 bits as two's complement: -1 becomes 0xFFFF. The code phase is 100
  // whole units plus 512/1024, read back as 100.5.
  return intToBits(prnIndex, 6) + "101000" + intToBits(doppler & 0xFFFF, 16) + intToBits(100, 10) + intToBits(512, 10) +
         "000" + rms;
}
// A part's REF_PN and MOB_SYS_T_OFFSET (OFFSET_INCL 1).
struct Offset {
  // Signed; the 14-bit field holds -8192 to 8191.
  int refPn, mobSysTOffset;
};
// Provide Pseudorange Measurement parameters, padded to whole octets.
std::string pseudorangeParams(int part, int total, int timeRef, int satellites, const std::string& source = "00",
                              std::optional<Offset> offset = std::nullopt) {
  // Part number, part total and satellite count are all sent as one less than their everyday
  // value: part 0 with total 2 is the first of three. These fields and the source take 38 bits,
  // and the offset flag makes 39, which is where the records start when no offset is given.
  std::string bits =
      intToBits(part, 3) + intToBits(total, 3) + intToBits(satellites - 1, 6) + intToBits(timeRef, 24) + source;
  // With an offset the flag is followed by 9 and 14 bits, moving the first record from bit 39 to
  // bit 62. The mask turns -7 into 16377, its 14-bit two's complement.
  bits += offset ? "1" + intToBits(offset->refPn, 9) + intToBits(offset->mobSysTOffset & 0x3FFF, 14) : "0";
  // The indices 2, 5, 8 and so on give each satellite of a part a different PRN.
  for (int i = 0; i < satellites; ++i) bits += satellite(i * 3 + 2);
  padOctets(bits);
  return bits;
}

// Empties the transmit queue, so a second call returns just what was queued since the first.
std::vector<TxEntry> drain(PdStack& stack) {
  std::vector<TxEntry> out;
  TxEntry e;
  while (stack.TakeResponseMessage(e)) out.push_back(e);
  return out;
}

// The request encoders return a whole element from its second half byte on, or its parameters, as
// the expected bits show; the answers to the mobile come back as complete elements with type and
// length.
TEST(PdstackEncoders, RequestCapabilityAndRejectBits) {
  PdStack stack;
  EXPECT_EQ(encodeReqPseudorange(stack),
            "011"
            "00000000"
            "00010000"
            "1"
            "0000");
  EXPECT_EQ(encodeReqPilotPhase(stack),
            "011"
            "00000000"
            "00010000"
            "1"
            "1"
            "000");
  EXPECT_EQ(encodeReqLocationResp(stack),
            "011"
            "00000000"
            "00010000"
            "111"
            "00");
  const std::string caps = encodeRespBSCapabilities(stack);
  EXPECT_EQ(caps,
            "0000"
            "0010"
            "00000010"
            "000000"
            "1"
            "1"
            "00000000");
  // The same 32 bits read as four octets: 02 for the type, 02 for the length, then 03 and 00 as
  // parameters.
  EXPECT_EQ(bitsToInt(caps), 0x02020300);
  // The rejected type and the reason take 7 bits, so the encoder adds one zero to fill the
  // announced octet.
  IS801_RxReqUnsupportedMsg rejected(&stack, "0111", "000");
  EXPECT_EQ(encodeRespReject(stack, rejected),
            "0000"
            "0000"
            "00000001"
            "0111"
            "000"
            "0");

  // An AFLT test asks for quality "010" whatever was set before, and the record keeps it.
  stack.testType = 2;
  stack.locationRespReq.PREF_RESP_QUAL = "111";
  EXPECT_EQ(encodeReqLocationResp(stack).substr(0, 3), "010");
  EXPECT_EQ(stack.locationRespReq.PREF_RESP_QUAL, "010");
}

// The one request "0010" goes out as two elements, 16 bits without parameters and 40 bits with
// three octets, which makes the 56 bits after the header and the request count of 2.
TEST(PdstackEncoders, MsInformationRequestIsOneElementOfTwoRequests) {
  PdStack stack;
  std::vector<std::string> requests{"0010"};
  std::vector<std::unique_ptr<IS801_RxReqMsg>> none;
  stack.encoder.encodePDDM("1", "0", requests, none);
  const auto sent = drain(stack);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 1);
  EXPECT_EQ(sent[0].bits.size(), 24u + 56u);
  EXPECT_EQ(sent[0].bits.substr(0, 24),
            "100"
            "00000"
            "00000000"
            "0010"
            "0000");
  EXPECT_EQ(sent[0].bits.substr(24),
            "0000"
            "0010"
            "00000000"
            "0000"
            "0101"
            "00000011"
            "011"
            "00000000"
            "00010000"
            "11"
            "000");
  // The encoder consumes the caller's list; a request left in it would be sent again on the next
  // pass.
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(stack.encoder.assembler.intRequestPDDMId, 1);
  EXPECT_EQ(stack.messageSequence, ", BS : Request MS Information");
}

TEST(PdstackDecoders, RequestFields) {
  PdStack stack;
  IS801_RxReqAcquisitionMsg acquisition(&stack);
  acquisition.decode("10100000");
  // The getters return one-character strings, so + joins them and a single comparison checks both
  // the values and the order of the first four bits.
  EXPECT_EQ(acquisition.getDOPP_REQ() + acquisition.getADD_DOPP_REQ() + acquisition.getCODE_PH_PAR_REQ() +
                acquisition.getAZ_EL_REQ(),
            "1010");

  IS801_RxReqEphemerisMsg ephemeris(&stack);
  try {
    // The parameters must hold a full octet; one bit less raises error 50 instead of being read as
    // if padded.
    ephemeris.decode("1000000");
    FAIL() << "a 7-bit ephemeris request was accepted";
  } catch (const IS801_Exception& e) {
    EXPECT_EQ(e.code(), 50);
    EXPECT_STREQ(e.what(), "IS801 Error: Invalid Message Contents");
  }

  // The first bit chooses the answer: set gives "0110" and clear gives "0111". Empty parameters
  // count as set.
  struct Case {
    std::string params, answer;
  } cases[] = {{"10000000", "0110"}, {"00000000", "0111"}, {"", "0110"}};
  for (const Case& c : cases) {
    IS801_RxReqLocAssistMsg assist(&stack);
    assist.decode(c.params);
    EXPECT_EQ(assist.getTxRespMsgType(), c.answer) << c.params;
  }
}

TEST(PdstackDecoders, LocationResponseValues) {
  PdStack stack;
  // TIME_REF_CDMA, LAT = -90 degrees, LONG, uncertainties, FIX_TYPE, and the three flags clear.
  const std::string bits = zeros(14) + "1" + zeros(24) + zeros(26) + "0000" + "00000" + "11111" + "0" + "0" + "0" + "0";
  // Guards the literal above: a field of the wrong width would shift those after it and make the
  // value checks misleading.
  ASSERT_EQ(bits.size(), 83u);
  IS801_RxRespLocationRespMsg location(&stack);
  location.decode(bits);
  // Latitude is a 25-bit signed field; with just its top bit set it holds -2^24, the lowest value,
  // which stands for -90 degrees.
  EXPECT_DOUBLE_EQ(location.getLatitude(), -90.0);
  // Read twice on purpose: the getter must not alter the stored field.
  EXPECT_DOUBLE_EQ(location.getLatitude(), -90.0);
  EXPECT_DOUBLE_EQ(location.getHeight(), 0.0);
  // Uncertainty codes grow by powers of two, with odd codes half as much again: code n gives
  // 2^(n/2 - 1) in whole division, times 1.5 when n is odd. Code 0 gives 0.5, code 7 gives 4 * 1.5
  // = 6, and code 31 gives 16384 * 1.5 = 24576.
  EXPECT_DOUBLE_EQ(location.getLocUncrtntyA(), 0.5);
  EXPECT_DOUBLE_EQ(location.getLocUncrtntyP(), 24576.0);
  // With its flag clear the velocity is absent from the message, and the field stays empty instead
  // of holding zeros.
  EXPECT_TRUE(location.VELOCITY_HOR.empty());
  EXPECT_DOUBLE_EQ(uncertaintyMetres(1), 0.75);
  EXPECT_DOUBLE_EQ(uncertaintyMetres(4), 2.0);
  EXPECT_DOUBLE_EQ(uncertaintyMetres(7), 6.0);
}

TEST(PdstackDecoders, PseudorangeValuesAndErrors) {
  PdStack stack;
  IS801_RxRespPseudorangeMsg message(&stack);
  // In these parameters the record starts at bit 39; within it the Doppler begins at bit 12 and
  // the RMS code at bit 51, hence the offsets of the two replacements.
  std::string params = pseudorangeParams(0, 0, 5000, 1);
  // Replace the record's Doppler with all ones and its RMS with 111111.
  params.replace(39 + 12, 16, ones(16));
  params.replace(39 + 51, 6, "111111");
  message.decode(params);
  ASSERT_EQ(message.getRecordCount(), 1);
  EXPECT_DOUBLE_EQ(message.getTimeRef(), 5000.0);
  const IS801_RxPseudorangeRecord& record = message.getRecord(0);
  EXPECT_EQ(record.getPRN(), 3);
  // Sixteen ones are -1 in two's complement, and one step is 0.2. An unsigned reading would give a
  // large positive Doppler.
  EXPECT_FLOAT_EQ(record.getDoppler(), -0.2f);
  EXPECT_DOUBLE_EQ(record.getRangeRmsError(), 120.0);
  EXPECT_DOUBLE_EQ(record.getCodePhase(), 100.5);
  IS801_RxPseudorangeRecord low(&stack);
  low.decode(satellite(0), 0);
  // RMS code 0 gives the smallest error, 0.5, where code 63 above gives 120.
  EXPECT_DOUBLE_EQ(low.getRangeRmsError(), 0.5);

  // The three refusals are a time source other than "00", a message one bit short of its 39 fixed
  // bits, and a message whose second record has 20 of its 57 bits.
  struct Case {
    std::string params;
    int code;
  } cases[] = {
      {pseudorangeParams(0, 0, 1, 1, "01"), 74},
      {zeros(38), 50},
      {pseudorangeParams(0, 0, 1, 2).substr(0, 39 + 57 + 20), 50},  // second record cut short
  };
  for (const Case& c : cases) {
    IS801_RxRespPseudorangeMsg m(&stack);
    try {
      m.decode(c.params);
      ADD_FAILURE() << "accepted " << c.params.size() << " bits";
    } catch (const IS801_Exception& e) {
      EXPECT_EQ(e.code(), c.code);
    }
  }
  IS801_RxRespMSInfoMsg info(&stack);
  // The parameters are 40 bits long, so 39 is the longest input that must be refused.
  EXPECT_THROW(info.decode(zeros(39)), IS801_Exception);
}

TEST(PdstackAssembler, PacksInOrderAndFlushesAtTheBoundary) {
  PdStack stack;
  IS801_PDDMAssembler& a = stack.encoder.assembler;
  std::string e1(600, '1'), e2(600, '0'), e3(400, '1');
  a.addMessageToList(e1, 2, 2, "0", "0");
  a.addMessageToList(e2, 1, 2, "0", "0");
  // The budget counts element bits without the 24-bit header. After 1200 bits 326 are left, so the
  // 400-bit element cannot join and the pending PDDM goes out first.
  EXPECT_EQ(a.intBudget, 1526 - 1200);
  a.addMessageToList(e3, 0, 2, "0", "0");
  std::string empty;
  a.addMessageToList(empty, 0, 2, "0", "0");
  auto sent = drain(stack);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bits.size(), 1224u);
  EXPECT_EQ(sent[0].bits.substr(16, 8), "00000010");
  EXPECT_EQ(sent[1].bits.size(), 424u);
  EXPECT_EQ(sent[1].bits.substr(16, 8), "00000001");
  // Each PDDM takes the next id, including the one the assembler sends by itself when an element
  // does not fit.
  EXPECT_EQ(sent[1].id, 2);
  EXPECT_EQ(a.intBudget, 1526);

  // T = 1600 exactly does not fit: 1525 + 1 pending, then an element equal to the budget.
  a.reset();
  std::string small(1, '1'), exact(1526, '0');
  a.addMessageToList(small, 1, 2, "0", "0");
  a.addMessageToList(exact, 1, 2, "0", "0");
  EXPECT_EQ(drain(stack).size(), 1u);
  // The one-bit element was sent alone to make room, and the 1526-bit element then fills a new
  // PDDM completely, leaving a budget of 0. It is held until the empty element closes the PDDM.
  EXPECT_EQ(a.strPDDM.size(), 1526u);
  EXPECT_EQ(a.intBudget, 0);
  a.addMessageToList(empty, 0, 2, "0", "1");
  sent = drain(stack);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bits.size(), 1550u);
  EXPECT_EQ(sent[0].bits.substr(0, 3), "010");  // SESS_END 1, MT session: SESS_SOURCE 0
  // Sending a PDDM with SESS_END 1 also moves the session to state 1, so the end of a session can
  // come from the assembler and not just from decoding.
  EXPECT_EQ(stack.sessionState(), 1);

  // A 1525-bit element still fits with an empty PDDM (T = 1599).
  std::string fits(1525, '1');
  // A mobile-originated session sets the source bit to 1. The third argument picks the header
  // count: 2 counted responses above, and 1 counts this element as a request in the upper four
  // bits.
  stack.sessionType = GPS_MO;
  a.addMessageToList(fits, 1, 1, "0", "0");
  EXPECT_EQ(a.intBudget, 1);
  a.addMessageToList(empty, 0, 1, "0", "0");
  sent = drain(stack);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bits.substr(0, 3), "001");
  EXPECT_EQ(sent[0].bits.substr(16, 8), "00010000");
}

// Splits receiving from decoding so that a test can queue several PDDMs and have one pass take
// them together.
class PdstackDecodingPass : public ::testing::Test {
 protected:
  void receive(const std::string& bits, double t = 1.0) { stack.AddReceivedMessage(t, bits); }
  void decode() { stack.decoder.decodeReceivedMsg(); }
  // The at() call makes a missing answer throw, which fails the test, instead of reading past the
  // end of the list.
  std::string answerType(size_t i) { return stack.decoder.responsesToSend.at(i)->getTxRespMsgType(); }
  PdStack stack;
};

TEST_F(PdstackDecodingPass, MalformedPddmsSetState9AndLeaveTheRestQueued) {
  const std::string request = requestElement("0010", "");
  // Each fault is the smallest of its kind: 23 bits is one short of the header, and the overlong
  // element announces two octets but carries one.
  struct Case {
    const char* what;
    std::string bits;
    int session;
  } cases[] = {
      {"23 bits", zeros(23), GPS_MT},
      {"source 0 in a mobile-originated session", pddm(1, 0, request, "0"), GPS_MO},
      {"element longer than the PDDM",
       pddm(1, 0,
            "0000"
            "1001"
            "00000010"
            "10000000"),
       GPS_MT},
      {"two elements announced, one present", pddm(2, 0, request), GPS_MT},
  };
  for (const Case& c : cases) {
    PdStack s;
    s.sessionType = c.session;
    s.AddReceivedMessage(1, c.bits);
    // A good PDDM waits behind the bad one; its source bit follows the session type so that it
    // cannot fail for that reason.
    s.AddReceivedMessage(2, pddm(1, 0, request, c.session == GPS_MO ? "1" : "0"));
    s.decoder.decodeReceivedMsg();
    EXPECT_EQ(s.sessionState(), 9) << c.what;
    EXPECT_EQ(s.lastErrorCode.load(), 50) << c.what;
    const size_t before = s.decoder.responsesToSend.size();  // elements decoded before the fault stay
    // State 9 would otherwise remain, and the check after the second pass could not tell whether
    // the good PDDM was decoded without error.
    s.SetSessionState(0);
    s.decoder.decodeReceivedMsg();
    // Answers gather across passes until the encoder takes them, so the good PDDM adds exactly one
    // to what was there.
    EXPECT_EQ(s.decoder.responsesToSend.size(), before + 1) << c.what;
    EXPECT_EQ(s.sessionState(), 0) << c.what;
  }
}

TEST_F(PdstackDecodingPass, RequestsQueueTheirAnswers) {
  receive(
      pddm(3, 0, requestElement("0111", "00000000") + requestElement("0110", "10000000") + requestElement("0010", "")),
      7.5);
  decode();
  // Three requests give four answers, because the location assistance request with its first bit
  // set is answered by two messages.
  ASSERT_EQ(stack.decoder.responsesToSend.size(), 4u);
  EXPECT_EQ(answerType(0), "0000");
  auto* reject = dynamic_cast<IS801_RxReqUnsupportedMsg*>(stack.decoder.responsesToSend[0].get());
  ASSERT_NE(reject, nullptr);
  EXPECT_EQ(reject->getREJ_REQ_TYPE(), "0111");
  EXPECT_EQ(answerType(1), "0110");  // location assistance first
  EXPECT_EQ(answerType(2), "0100");  // then acquisition, all four fields asked
  auto* acquisition = dynamic_cast<IS801_RxReqAcquisitionMsg*>(stack.decoder.responsesToSend[2].get());
  ASSERT_NE(acquisition, nullptr);
  EXPECT_EQ(acquisition->getAZ_EL_REQ(), "1");
  EXPECT_EQ(answerType(3), "0010");
  EXPECT_DOUBLE_EQ(stack.decoder.referenceTime, 7.5);
  EXPECT_EQ(stack.messageSequence,
            ", MS : Base Station does not support the Request, MS : Request GPS Location Assistance, MS : Request BS "
            "Capabilities");
}

TEST_F(PdstackDecodingPass, AfltSessionRejectsGpsAssistance) {
  // The same request type is served in a GPS session; here the session type alone turns it into a
  // reject, which is seen in the encoded bits.
  stack.sessionType = AFLT_MT;
  receive(pddm(1, 0, requestElement("1001", "10000000")));
  decode();
  ASSERT_EQ(stack.decoder.responsesToSend.size(), 1u);
  std::vector<std::string> none;
  stack.encoder.encodePDDM("0", "0", none, stack.decoder.responsesToSend);
  const auto sent = drain(stack);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bits.substr(24),
            "0000"
            "0000"
            "00000001"
            "1001"
            "000"
            "0");
  EXPECT_EQ(sent[0].bits.substr(16, 8), "00000001");
}

TEST_F(PdstackDecodingPass, UnsolicitedResponsesAreSkippedUnlessExpected) {
  const std::string msInfo = zeros(35) + "1" + zeros(4);  // LOC_CALC_CAP character 7 set
  receive(pddm(0, 1, responseElement("0010", msInfo, true)));
  decode();
  EXPECT_FALSE(stack.decoder.msInfoReceived);
  // The same 40 bits with the unsolicited bit clear are now taken, so that bit alone decided the
  // first outcome.
  receive(pddm(0, 1, responseElement("0010", msInfo)), 2.0);
  decode();
  EXPECT_TRUE(stack.decoder.msInfoReceived);
  EXPECT_TRUE(stack.decoder.msLocCapable);
  EXPECT_TRUE(stack.decoder.useRequestSendTime);
}

TEST_F(PdstackDecodingPass, PseudorangePartsMakeOneRecord) {
  // Stands for the time of the request being answered; the response time is the difference in
  // milliseconds, (11 - 10) * 1000.
  stack.decoder.referenceTime = 10.0;
  for (int part = 0; part < 3; ++part)
    receive(pddm(0, 1, responseElement("0100", pseudorangeParams(part, 2, 777, 2))), 11.0);
  decode();
  ASSERT_EQ(stack.decoder.pseudorangeRecords.size(), 1u);
  // Three parts of two satellites are merged into one record with six.
  EXPECT_EQ(stack.decoder.pseudorangeRecords[0]->getRecordCount(), 6);
  EXPECT_TRUE(stack.decoder.responseComplete);
  EXPECT_EQ(stack.decoder.sessEnd, "1");
  EXPECT_DOUBLE_EQ(stack.responseTime, 1000.0);
  ASSERT_EQ(stack.decoder.responsesToSend.size(), 1u);  // GPS_MT closes with BS capabilities
  EXPECT_EQ(answerType(0), "0010");
}

// The limit applies to the sum over the parts: 7 + 6 = 13 is refused though each part alone is
// small enough, and no partial record is kept. Twelve in a single part is the largest accepted
// fix.
TEST_F(PdstackDecodingPass, FixOfMoreThanTwelveSatellitesIsRefused) {
  receive(pddm(0, 1, responseElement("0100", pseudorangeParams(0, 1, 777, 7))));
  receive(pddm(0, 1, responseElement("0100", pseudorangeParams(1, 1, 777, 6))));
  decode();
  EXPECT_EQ(stack.sessionState(), 9);
  EXPECT_TRUE(stack.decoder.pseudorangeRecords.empty());
  PdStack twelve;
  twelve.AddReceivedMessage(1, pddm(0, 1, responseElement("0100", pseudorangeParams(0, 0, 777, 12))));
  twelve.decoder.decodeReceivedMsg();
  ASSERT_EQ(twelve.decoder.pseudorangeRecords.size(), 1u);
  EXPECT_EQ(twelve.decoder.pseudorangeRecords[0]->getRecordCount(), 12);
}

TEST_F(PdstackDecodingPass, PartWithAnotherTimeReferenceIsError75) {
  receive(pddm(0, 1, responseElement("0100", pseudorangeParams(0, 1, 777, 1))));
  receive(pddm(0, 1, responseElement("0100", pseudorangeParams(1, 1, 778, 1))));
  decode();
  // Parts that disagree with each other give state 10, while a badly formed message gives state 9.
  EXPECT_EQ(stack.sessionState(), 10);
  EXPECT_EQ(stack.lastErrorCode.load(), 75);
}

// The decoder's records whatever order a mobile sends its responses in (a mobile-originated GPS
// session, one response per PDDM, the mode taken from Provide MS Information): each sequence ends
// in the state and error given, with the records given, and the next good response after it (a
// fix of one part, or in location-response mode a location response) is taken: a new fix starts
// afresh after a fix that was ended.
TEST(PdstackRecordOrder, EveryOrderEndsInAStateAndTheNextGoodResponseIsTaken) {
  // Takes part numbers from 1, as the case names do, and converts them to the zero-based fields.
  const auto part = [](int number, int total, int timeRef = 777, const std::string& source = "00") {
    return responseElement("0100", pseudorangeParams(number - 1, total - 1, timeRef, 2, source));
  };
  // LOC_CALC_CAP with character 7 set: the mobile computes its location; the session turns to
  // location responses.
  const std::string locationCapable = responseElement("0010", zeros(35) + "1" + zeros(4));
  const std::string measuresOnly = responseElement("0010", zeros(40));
  std::string locationBits = zeros(14) + "1" + zeros(24) + zeros(26) + "0000" + "00000" + "11111" + "0000";
  // Brings the 83 bits to 88, since the element length can only state whole octets.
  padOctets(locationBits);
  const std::string location = responseElement("0001", locationBits);
  struct Order {
    const char* what;
    std::vector<std::string> responses;
    int state, error;  // error 0: none raised
    size_t pseudoranges, locations;
    bool locationMode;
  } orders[] = {
      {"parts in order", {part(1, 2), part(2, 2)}, 1, 0, 1, 0, false},
      {"a fix of one part", {part(1, 1)}, 1, 0, 1, 0, false},
      {"the last part without the first", {part(2, 2)}, 9, 50, 0, 0, false},
      {"a part repeated", {part(1, 3), part(1, 3)}, 9, 50, 0, 0, false},
      {"a part skipped", {part(1, 3), part(3, 3)}, 9, 50, 0, 0, false},
      {"another part count", {part(1, 3), part(2, 2)}, 9, 50, 0, 0, false},
      {"another time reference", {part(1, 2, 777), part(2, 2, 778)}, 10, 75, 0, 0, false},
      {"a part of another time source", {part(1, 2), part(2, 2, 777, "01")}, 10, 74, 0, 0, false},
      {"MS Information between the parts", {part(1, 2), measuresOnly, part(2, 2)}, 1, 0, 1, 0, false},
      {"a location response between the parts, not asked for", {part(1, 2), location, part(2, 2)}, 1, 0, 1, 0, false},
      {"location responses asked for between the parts, a location response comes",
       {part(1, 2), locationCapable, location},
       1,
       0,
       0,
       1,
       true},
      {"location responses asked for between the parts, the last part comes",
       {part(1, 2), locationCapable, part(2, 2)},
       0,
       0,
       0,
       0,
       true},
      {"location responses asked for, a location response, then pseudorange parts",
       {locationCapable, location, part(1, 2), part(2, 2)},
       1,
       0,
       0,
       1,
       true},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.what);
    PdStack stack;
    stack.sessionType = GPS_MO;
    double t = 1.0;
    for (const std::string& response : order.responses) stack.AddReceivedMessage(t++, pddm(0, 1, response, "1"));
    stack.decoder.decodeReceivedMsg();
    EXPECT_EQ(stack.sessionState(), order.state);
    // The stored error code is -1 until an error is raised.
    EXPECT_EQ(stack.lastErrorCode.load(), order.error == 0 ? -1 : order.error);
    EXPECT_EQ(stack.decoder.pseudorangeRecords.size(), order.pseudoranges);
    EXPECT_EQ(stack.decoder.locationRecords.size(), order.locations);
    // Whatever ended the sequence, no half-received fix may stay open, or the next first part
    // would be taken as a wrong continuation of it.
    EXPECT_FALSE(stack.decoder.recordOpen);
    EXPECT_EQ(stack.IsLocationResponseMode(), order.locationMode);

    // Clears the outcome of the sequence, which would otherwise stay and hide that of the next
    // response.
    stack.SetSessionState(0);
    stack.AddReceivedMessage(t, pddm(0, 1, order.locationMode ? location : part(1, 1), "1"));
    stack.decoder.decodeReceivedMsg();
    EXPECT_EQ(stack.sessionState(), 1);
    // The good response adds one record of the kind the mode asks for and leaves the other list as
    // it was.
    EXPECT_EQ(stack.decoder.pseudorangeRecords.size(), order.pseudoranges + (order.locationMode ? 0 : 1));
    EXPECT_EQ(stack.decoder.locationRecords.size(), order.locations + (order.locationMode ? 1 : 0));
    if (!order.locationMode) {
      EXPECT_EQ(stack.decoder.pseudorangeRecords.back()->getRecordCount(), 2);
    }
  }
}

// A fix in parts holds the offset its parts gave, the last one given when several do; a fix whose
// parts give none has none (reported as 0).
TEST(PdstackRecordOrder, AFixInPartsHoldsTheLastOffsetItsPartsGave) {
  struct Order {
    const char* what;
    // The size of the list sets the number of parts, with nullopt for a part whose offset flag is
    // 0.
    std::vector<std::optional<Offset>> offsets;  // one a part
    std::string offsetIncluded;
    int refPn, mobSysTOffset;
  } orders[] = {
      {"only the last part", {std::nullopt, Offset{6, 100}}, "1", 6, 100},
      {"every part", {Offset{5, -7}, Offset{6, 100}}, "1", 6, 100},
      {"the first part and the last, negative", {Offset{5, 7}, std::nullopt, Offset{9, -8192}}, "1", 9, -8192},
      {"only the first part", {Offset{5, -7}, std::nullopt}, "1", 5, -7},
      {"no part", {std::nullopt, std::nullopt}, "0", 0, 0},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.what);
    PdStack stack;
    stack.sessionType = GPS_MO;
    const int total = static_cast<int>(order.offsets.size());
    for (int i = 0; i < total; ++i)
      stack.AddReceivedMessage(
          1.0 + i,
          pddm(0, 1, responseElement("0100", pseudorangeParams(i, total - 1, 777, 2, "00", order.offsets[i])), "1"));
    stack.decoder.decodeReceivedMsg();
    EXPECT_EQ(stack.sessionState(), 1);
    ASSERT_EQ(stack.decoder.pseudorangeRecords.size(), 1u);
    const IS801_RxRespPseudorangeMsg& record = *stack.decoder.pseudorangeRecords[0];
    // Only the offset is replaced by later parts; the satellites of all parts add up, two from
    // each.
    EXPECT_EQ(record.getRecordCount(), 2 * total);
    // A later part without an offset must not erase an earlier one: {5, -7} followed by none still
    // reads 5 and -7.
    EXPECT_EQ(record.OFFSET_INCL, order.offsetIncluded);
    // With no offset in any part REF_PN is empty, so it is not converted and counts as 0.
    EXPECT_EQ(record.REF_PN.empty() ? 0 : bitsToInt(record.REF_PN), order.refPn);
    // -8192 is sent as 0x2000, the sign bit alone, and must come back negative.
    EXPECT_EQ(record.getMobSysTOffset(), order.mobSysTOffset);
  }
}

TEST_F(PdstackDecodingPass, MobileRejectSetsState8) {
  // The octet holds the rejected request type "0100", reason "001" and one padding bit; this
  // reason is reported as error 11.
  receive(pddm(0, 1,
               responseElement("0000",
                               "0100"
                               "001"
                               "0")));
  decode();
  EXPECT_EQ(stack.sessionState(), 8);
  EXPECT_EQ(stack.lastErrorCode.load(), 11);
}

// A failure the mobile caused stays the session's outcome, with its error, whatever comes after it
// and however many codec passes take it: a whole fix that follows does not complete the session,
// nor does the answer that closes a fix taken before it; a fault that follows does not replace
// the error.
TEST(PdstackSessionOutcome, AFailureIsNotReplacedByWhatFollowsIt) {
  const auto fix = [](int timeRef = 777) { return responseElement("0100", pseudorangeParams(0, 0, timeRef, 2)); };
  struct Case {
    const char* what;
    std::vector<std::string> responses;
    int state, error;
  } cases[] = {
      {"a REJECT, then a whole fix", {responseElement("0000", "01000010"), fix()}, 8, 11},
      {"a whole fix, then a REJECT before the answer to the fix is sent",
       {fix(), responseElement("0000", "01000010")},
       8,
       11},
      {"a part too short, then a whole fix", {responseElement("0100", "00000000"), fix()}, 9, 50},
      {"a part of another time reference, then a part too short, then a whole fix",
       {responseElement("0100", pseudorangeParams(0, 1, 777, 1)),
        responseElement("0100", pseudorangeParams(1, 1, 778, 1)), responseElement("0100", "00000000"), fix(779)},
       10,
       75},
  };
  // Both kinds are run because they complete differently: decoding a whole fix ends a
  // mobile-originated session, while a mobile-terminated one still has a closing answer to send.
  // Neither path may overwrite a failure.
  for (const int session : {GPS_MT, GPS_MO}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (session == GPS_MT ? ", mobile-terminated" : ", mobile-originated"));
      PdStack stack;
      stack.sessionType = session;
      stack.testType = 1;
      double t = 1.0;
      for (const std::string& response : c.responses)
        stack.AddReceivedMessage(t++, pddm(0, 1, response, session == GPS_MO ? "1" : "0"));
      // A fault can end a pass with later PDDMs still queued, so there is one pass for each
      // response. Encoding after each pass also sends the closing answer of a fix, the other point
      // where the state could change to 1.
      for (size_t pass = 0; pass < c.responses.size(); ++pass) {
        stack.decoder.decodeReceivedMsg();
        stack.encoder.encodePDDM("0", stack.decoder.sessEnd, stack.decoder.requestsToSend,
                                 stack.decoder.responsesToSend);
      }
      drain(stack);
      EXPECT_EQ(stack.sessionState(), c.state);
      try {
        // The status call throws the stored error, so this checks the code a client receives and
        // not just the internal state.
        stack.CheckSessionStatus();
        ADD_FAILURE() << "no error";
      } catch (const IS801_Exception& e) {
        EXPECT_EQ(e.code(), c.error);
      }
    }
  }
}

TEST_F(PdstackDecodingPass, LateResponseIsLoggedAndSetsState3) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.path() / "DebugLogs");
  // The log path replaces everything from "Scenarios" on with "..\\DebugLogs", so the file lands
  // in the DebugLogs folder created above, beside "run".
  stack.scenarioFolder = (dir.path() / "run" / "Scenarios").string() + "\\";
  stack.debugLevel = 4;
  stack.recordTimeOut = 30000;
  stack.decoder.referenceTime = 100.0;
  // Arrives 30.5 seconds after the reference time, which is 30500 ms against the limit of 30000.
  receive(pddm(0, 1, responseElement("0100", pseudorangeParams(0, 0, 1, 1))), 130.5);
  decode();
  EXPECT_EQ(stack.sessionState(), 3);
  EXPECT_TRUE(stack.decoder.pseudorangeRecords.empty());
  const std::string log = testsupport::readFile(dir.path() / "DebugLogs" / "pdstackDebug.txt");
  EXPECT_NE(log.find("\n Value of fltT2: 30500.000000\n"), std::string::npos) << log;
  // The fields are written to the log even though the late response leaves no record.
  EXPECT_NE(log.find("\n Start dumping the Provide Pseudorange Measurement (MS) Fields"), std::string::npos);
}

TEST(PdstackDebugLog, PathAndThreshold) {
  PdStack stack;
  // The path is cut before "Scenarios", whatever folders follow it. A path without that folder is
  // dropped whole, leaving a relative log path.
  stack.scenarioFolder = "D:\\Run\\Scenarios\\GPS\\";
  EXPECT_EQ(stack.debugLogPath(), "D:\\Run\\..\\DebugLogs\\pdstackDebug.txt");
  stack.scenarioFolder = "plain";
  EXPECT_EQ(stack.debugLogPath(), "..\\DebugLogs\\pdstackDebug.txt");

  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.path() / "DebugLogs");
  stack.scenarioFolder = (dir.path() / "x" / "Scenarios").string() + "\\";
  // Level 3 is the highest that writes nothing; not even the file is created.
  stack.debugLevel = 3;
  stack.Log("not written");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "DebugLogs" / "pdstackDebug.txt"));
  stack.debugLevel = 4;
  stack.Log("first");
  stack.Log("second");
  // Each entry starts with a line break and a space, and the second is appended to the first. The
  // file therefore opens with an empty line and ends without a line break.
  EXPECT_EQ(testsupport::readFile(dir.path() / "DebugLogs" / "pdstackDebug.txt"), "\n first\n second");
}

}  // namespace
