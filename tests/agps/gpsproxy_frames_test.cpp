// The data pipe's frames as bytes on the wire, the receive buffer that takes them by their length
// field, and the bit-text conversions they are built from.
#include <gtest/gtest.h>

#include "frames.h"

namespace gpsproxy_frames_tests {

using namespace gpsproxy;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

std::string raisedText(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProxyError& e) {
    return e.description;
  }
  return "<nothing raised>";
}

TEST(GpsProxyFrames, FramesSentCarryTheirTypeSequenceAndBigEndianBurstHeader) {
  const std::string pddm = BintoString(bytes({0xAA, 0xF0, 0x0F}));
  EXPECT_EQ(buildFrame(DB_MSG, 7, CreateHeader(pddm)),
            bytes({0x01, 7, 0x13, 0x00, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 3, 0xAA, 0xF0, 0x0F}));
  EXPECT_EQ(buildFrame(CDMA_SYS_TIME_MSG, 2, "ignored"), bytes({0x02, 2}));
  EXPECT_EQ(buildFrame(SYNC_MSG, 1, ""), bytes({0x03, 1}));
  EXPECT_EQ(buildFrame(ACK_MSG, 1, ""), "");
  // NUM_FIELDS counts the PDDM's bytes, halves rounded to even: 12 bits -> 2, 20 bits -> 2.
  EXPECT_EQ(CreateHeader(std::string(12, '1')).substr(39, 8), "00000010");
  EXPECT_EQ(CreateHeader(std::string(20, '1')).substr(39, 8), "00000010");
  EXPECT_EQ(raisedText([] { CreateHeader(std::string(256 * 8, '0')); }), "Overflow");
}

TEST(GpsProxyFrames, TheSequenceRunsFromOneTo251ThenZero) {
  int32_t counter = 0;
  std::vector<int32_t> seen;
  for (int i = 0; i < 253; ++i) seen.push_back(counter = nextSequence(counter));
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[250], 251);
  EXPECT_EQ(seen[251], 0);
  EXPECT_EQ(seen[252], 1);
}

TEST(GpsProxyFrames, TheReceiveBufferYieldsWholeFramesOnly) {
  const std::string burst = bytes({0x01, 0x99, 18, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xAB, 0xCD});
  const std::string expectedBurst =
      "00000100000000000"
      "00000001"
      "000101"
      "00000001"
      "00000010" +
      BintoString(bytes({0xAB, 0xCD}));
  const std::string systemTime = bytes({0x02, 0x00, 3, 0, 0x10, 0x27, 0x00});
  struct Case {
    std::string name;
    std::vector<std::string> reads;
    std::vector<DataPipeMessageType> types;
  };
  const std::vector<Case> cases = {
      {"ack alone", {bytes({0xFF, 3, 1})}, {ACK_MSG}},
      {"ack then time", {bytes({0xFF, 3, 1}) + systemTime}, {CDMA_SYS_TIME_MSG}},
      {"two frames in one read", {burst + systemTime}, {DB_MSG, CDMA_SYS_TIME_MSG}},
      {"a frame cut over two reads", {burst.substr(0, 9), burst.substr(9)}, {UNK_MSG, DB_MSG}},
      {"a header cut after two bytes", {burst.substr(0, 2), burst.substr(2)}, {UNK_MSG, DB_MSG}},
      {"unknown type", {bytes({0x07, 1, 2})}, {UNK_MSG}},
      {"nothing", {""}, {UNK_MSG}},
  };
  for (const Case& c : cases) {
    FrameReader reader;
    std::vector<DataPipeMessageType> types;
    std::vector<std::string> messages;
    for (const std::string& read : c.reads) {
      reader.append(read);
      std::string message;
      DataPipeMessageType type = reader.take(message);
      types.push_back(type);
      messages.push_back(message);
      while (type != UNK_MSG && (type = reader.take(message)) != UNK_MSG) {
        types.push_back(type);
        messages.push_back(message);
      }
    }
    EXPECT_EQ(types, c.types) << c.name;
    for (size_t i = 0; i < types.size(); ++i) {
      if (types[i] == DB_MSG) {
        EXPECT_EQ(messages[i], expectedBurst) << c.name;
      } else if (types[i] == CDMA_SYS_TIME_MSG) {
        EXPECT_EQ(BinToDouble(EndianConversion(messages[i])), 10000) << c.name;
      } else if (types[i] == ACK_MSG) {
        EXPECT_EQ(messages[i], "111111110000001100000001") << c.name;
      }
    }
    EXPECT_EQ(reader.pending(), "") << c.name;
  }
}

TEST(GpsProxyFrames, ADataBurstShorterThanItsHeaderIsAnError) {
  FrameReader reader;
  reader.append(bytes({0x01, 0, 2, 0, 0xAB, 0xCD}));
  std::string message;
  EXPECT_NE(raisedText([&] { reader.take(message); }).find("shorter than its header"), std::string::npos);
}

TEST(GpsProxyFrames, Conversions) {
  EXPECT_EQ(BinToLong("101"), 5);
  EXPECT_EQ(BinToLong("0" + std::string(31, '1')), 2147483647);
  EXPECT_EQ(raisedText([] { BinToLong("1" + std::string(32, '0')); }), "Overflow");
  EXPECT_EQ(raisedText([] { BinToLong("1021"); }), "Invalid character(2) in binary number.");
  EXPECT_EQ(LongToBin(5, 8), "00000101");
  EXPECT_EQ(LongToBin(-1, 8), "11111111");
  EXPECT_EQ(LongToBin(0, 4), "0000");
  EXPECT_EQ(raisedText([] { LongToBin(300, 8); }), "Overflow");
  EXPECT_EQ(raisedText([] { LongToBin(-300, 8); }), "Underflow");
  EXPECT_EQ(EndianConversion(BintoString(bytes({1, 2}))), BintoString(bytes({2, 1})));
  EXPECT_EQ(EndianConversion("101"), "10100000");
  EXPECT_EQ(StringToBinary("1010101011"), bytes({0xAA, 0xC0}));
  EXPECT_EQ(BinToDouble(std::string(40, '1')), 1099511627775.0);
  std::string word = "000101";
  EXPECT_EQ(BitConversion(word), std::string(26, '0') + "000101");
  EXPECT_EQ(word.size(), 32u);
  EXPECT_EQ(Conversionbit(word, 1), "000101");
  EXPECT_EQ(HexToDec("0x7FFFFFFF"), 2147483647);
  EXPECT_EQ(HexToDec("00ff"), 255);
  EXPECT_EQ(raisedText([] { HexToDec("80000000"); }), "Overflow");
  EXPECT_EQ(raisedText([] { HexToDec("1G"); }), "Invalid character(G) in hex number");
  EXPECT_EQ(BinToHex(" 1 1010 "), "1A");
  EXPECT_EQ(BinToHex(""), "");
}

}  // namespace gpsproxy_frames_tests
