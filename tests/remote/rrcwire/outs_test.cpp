// The out values: texts and byte arrays against the caller's capacity, outs kept before a failure,
// and the server's result kept over a later read failure.
#include <cstring>

#include "rrcfixture.h"

namespace rrctest {
namespace {

using t790sim::Value;
namespace sim = t790sim::rrcwire;

TEST_F(RrcTest, AMessageOneByteTooLongGivesMinus13AndTheNextCallWorks) {
  int32_t handle = connect();
  sim::script(sim_, "rrcwire_ReceiveMessage", 0, {Value::str("UL-DCCH attach")});
  char buffer[16];
  // Marks all 16 bytes, those past the stated capacity too, so a partial copy or an overrun would
  // be visible.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(rrcwire_ReceiveMessage(handle, 0, buffer, 14, 120000), -13) << "14 characters need 15 bytes";
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(16, '#'));
  // Uses the same connection: the refused text must have been taken off the link completely, or
  // this reply would be misread.
  EXPECT_EQ(rrcwire_ReceiveMessage(handle, 0, buffer, 15, 120000), 0);
  EXPECT_STREQ(buffer, "UL-DCCH attach");
  auto calls = callsFrom(1);
  ASSERT_EQ(calls.size(), 2u);
  // The server is told the caller's real capacity, 14, even though the client checks the text's
  // length itself.
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::int32(0), Value::int32(14), Value::int32(120000)}));
}

TEST_F(RrcTest, TheIntOutIsWrittenEvenWhenTheByteArrayThenFails) {
  int32_t handle = connect();
  sim::script(sim_, "rrcwire_ReceiveMessageWithId", 0, {Value::int32(27), sim::sample('B', 1, 5)});
  int32_t id = 0;
  char bytes[5] = {9, 9, 9, 9, 9};
  // The reply's values are stored in order: the id is written first, then five bytes meet a
  // capacity of 4 and none of them is copied.
  EXPECT_EQ(rrcwire_ReceiveMessageWithId(handle, 1, 2, 3000, &id, bytes, 4), -13);
  EXPECT_EQ(id, 27);
  EXPECT_EQ(std::vector<char>(bytes, bytes + 5), std::vector<char>(5, 9));
  // Exactly as long as the capacity: stored in full, byte output has no terminator.
  id = 0;
  // The limit differs from that of a text: five bytes fit a capacity of 5, whereas a text of five
  // characters needs 6.
  EXPECT_EQ(rrcwire_ReceiveMessageWithId(handle, 1, 2, 3000, &id, bytes, 5), 0);
  EXPECT_EQ(std::vector<char>(bytes, bytes + 5), (std::vector<char>{1, 2, 3, 4, 5}));
}

TEST_F(RrcTest, AServerErrorWithoutOutsInTheReplyReturnsTheServersCode) {
  // The server closes after a reply that lacks the outs, so their read fails at once.
  t790sim::Fault closing;
  closing.closeAfter = true;
  closing.times = 1;
  int32_t handle = connect();
  sim_.setFault("rrcwire_TimerStatus", closing);
  // The result -1201 arrives before the outs are read. Their read then fails too, but the server's
  // code is the one returned.
  sim::script(sim_, "rrcwire_TimerStatus", -1201, {});
  int32_t first = 5;
  int32_t second = 6;
  EXPECT_EQ(rrcwire_TimerStatus(handle, "T300", 4, &first, &second), -1201);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
  // With result 0, the missing outs are the read's failure.
  handle = connect();
  // The fault was set for one call only and has been used, so it is set again for the new
  // connection.
  sim_.setFault("rrcwire_TimerStatus", closing);
  sim::script(sim_, "rrcwire_TimerStatus", 0, {});
  EXPECT_EQ(rrcwire_TimerStatus(handle, "T300", 4, &first, &second), -23);
  EXPECT_EQ(first, 5);
  // The previous reply ended with the link closed, so a good reply needs a fresh connection.
  handle = connect();
  sim::script(sim_, "rrcwire_TimerStatus", 0, {Value::int32(1), Value::int32(2)});
  EXPECT_EQ(rrcwire_TimerStatus(handle, "T300", 4, &first, &second), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(RrcTest, OutsBeforeATooSmallTextStayWrittenAndTheRestAreKept) {
  int32_t handle = connect();
  // The values stand in the order of the export's out parameters. "kenb-initial" has 12 characters
  // and needs 13 bytes, so the fourth value is the first that does not fit its 8.
  sim::script(sim_, "rrcwire_NasSecurityInfo", 0,
              {Value::str("kasme"), Value::str("knas"), Value::int32(7), Value::str("kenb-initial"), Value::str("x"),
               Value::int32(8), Value::int32(9)});
  char text1[8] = "-";
  char text2[8] = "-";
  char text3[8] = "-";
  char text4[8] = "-";
  // The later outs start with values of their own, so that an untouched one can be told from one
  // overwritten with the reply's 8 or 9.
  int32_t number1 = 0;
  int32_t number2 = -2;
  int32_t number3 = -3;
  EXPECT_EQ(rrcwire_NasSecurityInfo(handle, text1, 8, text2, 8, &number1, text3, 8, text4, 8, &number2, &number3), -13);
  EXPECT_STREQ(text1, "kasme");
  EXPECT_STREQ(text2, "knas");
  EXPECT_EQ(number1, 7);
  // From the text that failed onwards nothing is stored, not even "x", which would have fitted.
  EXPECT_STREQ(text3, "-");
  EXPECT_STREQ(text4, "-");
  EXPECT_EQ(number2, -2);
  EXPECT_EQ(number3, -3);
  auto calls = callsFrom(1);
  ASSERT_EQ(calls.size(), 1u);
  // Only the four capacities are sent; the int outs have no counterpart in the request.
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::int32(8), Value::int32(8), Value::int32(8), Value::int32(8)}));
}

TEST_F(RrcTest, ATextOfExactlyItsCapacityHasNoRoomForItsTerminator) {
  int32_t handle = connect();
  sim::script(sim_, "rrcwire_GetParameterValue", 0, {Value::str("262")});
  // Deliberately without a terminator, so it is compared as four counted characters and not as a C
  // string.
  char value[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(rrcwire_GetParameterValue(handle, "px_MCC", 6, value, 3), -13);
  EXPECT_EQ(std::string(value, 4), "abcd");
  // Even an empty text needs one byte for its terminator.
  EXPECT_EQ(rrcwire_GetWCDMA_UARFCN(handle, value, 0), -13) << "a capacity of 0 never fits";
  // One byte more than the refused call: three characters and the terminator fill the array
  // exactly.
  EXPECT_EQ(rrcwire_GetParameterValue(handle, "px_MCC", 6, value, 4), 0);
  EXPECT_STREQ(value, "262");
  // A null buffer takes nothing; the call still reads its reply.
  EXPECT_EQ(rrcwire_GetParameterValue(handle, "px_MCC", 6, nullptr, 4), 0);
}

TEST_F(RrcTest, ByteArraysTravelWithTheirCountAndLogTheirDetailLines) {
  int32_t handle = connect();
  sim::script(sim_, "rrcwire_DecodeMsg", 0, {sim::sample('B', 10, 3)});
  const char encoded[] = {0x10, 0x20, 0x30};
  char decoded[3] = {};
  const size_t from = callCount();
  const size_t logBefore = logEntries().size();
  EXPECT_EQ(rrcwire_DecodeMsg(handle, 4, encoded, 3, decoded, 3), 0);
  EXPECT_EQ(std::vector<char>(decoded, decoded + 3), (std::vector<char>{10, 11, 12}));
  auto calls = callsFrom(from);
  ASSERT_EQ(calls.size(), 1u);
  // The array is followed by its count and then by the capacity of the output buffer, both 3 here.
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::int32(4), Value::integerArray(1, {0x10, 0x20, 0x30}),
                                               Value::int32(3), Value::int32(3)}));
  auto entries = callEntries(logBefore);
  // Searched for instead of compared by position, since detail lines stand among the call's other
  // entries.
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "Marshalling rrcwire_DecodeMsg Array pInEncodedData: pInEncodedDataLength = 3"),
            entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "Unmarshalling rrcwire_DecodeMsg Array pOutMsgBuf: length (pOutMsgBufLength) = 3"),
            entries.end());
  // An empty array goes out with its count 0; a count the data cannot have is refused unsent.
  EXPECT_EQ(rrcwire_DecodeNASMsg(handle, nullptr, 0, nullptr), 0);
  EXPECT_EQ(rrcwire_DecodeNASMsg(handle, nullptr, 4, nullptr), -16);
  EXPECT_EQ(rrcwire_DecodeNASMsg(handle, "27", -1, nullptr), -16);
  calls = callsFrom(from);
  // Still counted from before DecodeMsg: that call and the empty array make two, so neither of the
  // calls refused with -16 reached the simulator.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::integerArray(1, {}), Value::int32(0)}));
}

TEST_F(RrcTest, TxPowerGetSendsItsFirstAndThirdParameters) {
  int32_t handle = connect();
  sim::script(sim_, "rrcwire_TxPower_Get", 0, {Value::float64(-42.5)});
  sim::script(sim_, "rrcwire_SetList", 0, {Value::float64(1.5), Value::float64(2.5)});
  double power = 99;
  // The out pointer stands between the two values that are sent, so the request must skip it: 3
  // and 8 travel and the 99 in power does not.
  EXPECT_EQ(rrcwire_TxPower_Get(handle, 3, &power, 8), 0);
  // Exact comparison works because -42.5, 1.5 and 2.5 have exact binary representations.
  EXPECT_EQ(power, -42.5);
  double first = 0;
  double second = 0;
  EXPECT_EQ(rrcwire_SetList(handle, 1, &first, &second, 4), 0);
  EXPECT_EQ(first, 1.5);
  EXPECT_EQ(second, 2.5);
  auto calls = callsFrom(1);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::int32(3), Value::int32(8)}));
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::int32(1), Value::int32(4)}));
}

TEST_F(RrcTest, TheParameterStoreIsReadAndWrittenByName) {
  int32_t handle = connect();
  t790sim::rrcwire::ParameterStore store(sim_, {{"px_TAC", "1"}, {"RX1 Frequency", "1950"}});
  int32_t length = 0;
  // 13 counts the space in the name; lengths are passed without a terminator.
  EXPECT_EQ(rrcwire_GetParameterValue_Length(handle, "RX1 Frequency", 13, &length), 0);
  ASSERT_EQ(length, 4);
  // One byte more than the reported length 4, because the length leaves out the terminator that
  // the read needs room for.
  std::vector<char> value(static_cast<size_t>(length) + 1);
  EXPECT_EQ(rrcwire_GetParameterValue(handle, "RX1 Frequency", 13, value.data(), length + 1), 0);
  EXPECT_STREQ(value.data(), "1950");
  EXPECT_EQ(rrcwire_SetParameterValue(handle, "px_TAC", 6, "4660", 4), 0);
  EXPECT_EQ(store.value("px_TAC"), "4660");
  // A name the store does not hold is answered with -6 and is not added by the write.
  EXPECT_EQ(rrcwire_SetParameterValue(handle, "px_unknown", 10, "1", 1), -6);
}

}  // namespace
}  // namespace rrctest
