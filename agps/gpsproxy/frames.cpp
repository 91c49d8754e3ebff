/*
 * Translates between the data pipe's byte frames and the '0'/'1' text used by the rest of the
 * proxy. Going out, CreateHeader puts 47 bits before a PDDM, and buildFrame spreads the last 30 of
 * them over four 32-bit words behind a type, sequence and length. Coming in, FrameReader collects
 * bytes until a frame is whole and take rebuilds a 47-bit header from such words. The small
 * conversion functions do the padding, byte swapping and range checks for both directions.
 */
#include "frames.h"

#include <cmath>

namespace gpsproxy {

// Takes eight bits at a time and fills a short last group with zeros: "101" becomes "10100000",
// the byte 0xA0. A character other than '1' counts as 0.
std::string StringToBinary(const std::string& bits) {
  std::string bytes;
  for (size_t i = 0; i < bits.size(); i += 8) {
    std::string group = bits.substr(i, 8);
    group.resize(8, '0');
    unsigned value = 0;
    for (char c : group) value = value * 2 + (c == '1' ? 1 : 0);
    bytes += static_cast<char>(value);
  }
  return bytes;
}

std::string BintoString(const std::string& bytes) {
  std::string bits;
  bits.reserve(bytes.size() * 8);
  for (unsigned char c : bytes)
    for (int b = 7; b >= 0; --b) bits += ((c >> b) & 1) ? '1' : '0';
  return bits;
}

int32_t BinToLong(const std::string& input) {
  std::string bits = input;
  if (bits.size() >= 32) {
    // Bits beyond the low 31 may be present only as leading zeros, so the result is never
    // negative. Empty input gives 0.
    if (bits.substr(0, bits.size() - 31).find('1') != std::string::npos) throw raised("Overflow");
    bits = bits.substr(bits.size() - 31);
  }
  int64_t value = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') throw raised(std::string("Invalid character(") + c + ") in binary number.");
    value = value * 2 + (c - '0');
  }
  return static_cast<int32_t>(value);
}

double BinToDouble(const std::string& input) {
  std::string bits = input;
  if (bits.size() >= 64) {
    if (bits.substr(0, bits.size() - 63).find('1') != std::string::npos) throw raised("Overflow");
    bits = bits.substr(bits.size() - 63);
  }
  double value = 0;
  // A double holds 53 significant bits, so values above 2^53 may be rounded.
  for (char c : bits) value = value * 2 + (c == '1' ? 1 : 0);
  return value;
}

// Non-negative numbers are padded with zeros: 5 in width 8 is "00000101". Negative ones are cut
// from their 32-bit two's complement form, so -3 in width 8 is "11111101".
std::string LongToBin(int32_t number, int16_t width) {
  std::string digits;
  if (number < 0) {
    const uint32_t u = static_cast<uint32_t>(number);
    for (int b = 31; b >= 0; --b) digits += ((u >> b) & 1) ? '1' : '0';
  } else {
    for (int64_t v = number; v > 0; v /= 2) digits.insert(digits.begin(), static_cast<char>('0' + v % 2));
  }
  const size_t w = width < 0 ? 0 : static_cast<size_t>(width);
  if (digits.size() > w) {
    if (number >= 0) throw raised("Overflow");
    // The dropped bits and the new sign bit must all be ones. For -200 in width 8 the 25th bit is
    // 0, so the number does not fit.
    if (digits.substr(0, digits.size() - w + 1).find('0') != std::string::npos) throw raised("Underflow");
    return digits.substr(digits.size() - w);
  }
  return std::string(w - digits.size(), number < 0 ? '1' : '0') + digits;
}

// Reverses the order of the 8-bit groups but not the bits inside them: "0000000100000010" becomes
// "0000001000000001". Input that is not whole bytes is first padded on the right.
std::string EndianConversion(const std::string& input) {
  std::string bits = input;
  if (bits.size() % 8 != 0) bits.append(8 - bits.size() % 8, '0');
  std::string out;
  for (size_t i = bits.size(); i >= 8; i -= 8) out += bits.substr(i - 8, 8);
  return out;
}

std::string BitConversion(std::string& bits) {
  // Both field sizes in use, 8 and 6 bits, come out as 32 bits. The caller's string is changed as
  // well as returned.
  bits = std::string(bits.size() == 8 ? 24 : 26, '0') + bits;
  return bits;
}

std::string Conversionbit(std::string& bits, int16_t burst) {
  // Undoes BitConversion by keeping the low bits of a word: 6 when burst is 1, otherwise 8.
  const size_t n = burst == 1 ? 6 : 8;
  bits = bits.size() > n ? bits.substr(bits.size() - n) : bits;
  return bits;
}

int32_t HexToDec(const std::string& input) {
  std::string hex = input;
  if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex = hex.substr(2);
  size_t zeros = 0;
  while (zeros < hex.size() && hex[zeros] == '0') ++zeros;
  // Leading zeros go before the length check, so "0x0000001A" counts as two digits and gives 26.
  // Eight digits pass only up to 7FFFFFFF.
  hex = hex.substr(zeros);
  if (hex.size() > 8 || (hex.size() == 8 && !(hex[0] >= '0' && hex[0] <= '7'))) throw raised("Overflow");
  int64_t value = 0;
  for (char c : hex) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      throw raised(std::string("Invalid character(") + c + ") in hex number");
    value = value * 16 + digit;
  }
  return static_cast<int32_t>(value);
}

std::string BinToHex(const std::string& input) {
  std::string bits;
  for (char c : input)
    if (c != ' ') bits += c;
  if (bits.empty()) return "";
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The short group comes first, so the digits line up from the right: "10 1101" gives "2D".
  size_t first = bits.size() % 4;
  auto value = [](const std::string& group) {
    int v = 0;
    for (char c : group) v = v * 2 + (c == '1' ? 1 : 0);
    return v;
  };
  if (first != 0) out += digits[value(bits.substr(0, first))];
  for (size_t i = first; i < bits.size(); i += 4) out += digits[value(bits.substr(i, 4))];
  return out;
}

std::string CreateHeader(const std::string& pddm) {
  // NUM_FIELDS: the PDDM's length in bytes, rounded half to even.
  const double fields = std::nearbyint(static_cast<double>(pddm.size()) / 8.0);
  return "00000100"
         "000"
         "000"
         "1"
         "00"
         "00000001"
         "000101"
         "00000001" +
         LongToBin(static_cast<int32_t>(fields), 8) + pddm;
}

int32_t nextSequence(int32_t counter) { return counter <= 250 ? counter + 1 : 0; }

std::string buildFrame(DataPipeMessageType type, int32_t sequence, const std::string& message, int* payloadBits) {
  const std::string seq = LongToBin(sequence, 8);
  std::string frame;
  switch (type) {
    case CDMA_SYS_TIME_MSG:
      frame = "00000010" + seq;
      break;
    case SYNC_MSG:
      frame = "00000011" + seq;
      break;
    case DB_MSG: {
      // CreateHeader's 47 bits are 17 that are not sent, then 8, 6, 8 and 8 bits that are.
      if (message.size() < 47) throw raised("The data burst message is shorter than its header.");
      const std::string header = message.substr(17, 30);
      const std::string pddm = message.substr(47);
      std::string msgNumber = header.substr(0, 8), burstType = header.substr(8, 6), numMsgs = header.substr(14, 8),
                  numFields = header.substr(22, 8);
      std::string payload = BitConversion(msgNumber) + BitConversion(burstType) + BitConversion(numMsgs) +
                            BitConversion(numFields) + pddm;
      // Counts the zero bits StringToBinary will add: a 20-bit PDDM makes 128 + 20 = 148 bits,
      // sent as 152, or 19 bytes.
      const size_t bits = (payload.size() + 7) / 8 * 8;
      if (payloadBits) *payloadBits = static_cast<int>(bits);
      if (bits / 8 > 32767) throw raised("Overflow");
      // The length goes low byte first, so 19 is sent as 0x13 0x00; take reads it in the same
      // order.
      frame = "00000001" + seq + EndianConversion(LongToBin(static_cast<int32_t>(bits / 8), 16)) + payload;
      break;
    }
    default:
      return "";
  }
  return StringToBinary(frame);
}

DataPipeMessageType FrameReader::take(std::string& message) {
  for (;;) {
    if (buffer_.empty()) return UNK_MSG;
    const unsigned char type = static_cast<unsigned char>(buffer_[0]);
    if (type == 0xFF) {
      // An acknowledgement has no length field; it is three bytes long, so a shorter rest waits
      // for more input.
      if (buffer_.size() < 3) return UNK_MSG;
      if (buffer_.size() > 3) {
        // An acknowledgement record followed by more data.
        buffer_.erase(0, 3);
        continue;
      }
      message = BintoString(buffer_.substr(0, 3));
      buffer_.erase(0, 3);
      return ACK_MSG;
    }
    // Without a known type there is no length to skip by, so the whole buffer is handed out and
    // dropped.
    if (type != 0x01 && type != 0x02) {
      message = BintoString(buffer_);
      buffer_.clear();
      return UNK_MSG;
    }
    if (buffer_.size() < 4) return UNK_MSG;
    const size_t length =
        static_cast<unsigned char>(buffer_[2]) | static_cast<size_t>(static_cast<unsigned char>(buffer_[3])) << 8;
    if (buffer_.size() < 4 + length) return UNK_MSG;  // the rest comes with a later read
    const std::string payload = buffer_.substr(4, length);
    // Removed before the length check below can throw, so the next call starts at the following
    // frame and not at the bad one again.
    buffer_.erase(0, 4 + length);
    if (type == 0x02) {
      message = BintoString(payload);
      return CDMA_SYS_TIME_MSG;
    }
    if (length < 16)
      throw raised("Data burst frame of " + std::to_string(length) + " bytes is shorter than its header.");
    const std::string bits = BintoString(payload);
    // The frame does not carry the first 17 header bits, so fixed ones stand in. With the 8, 6, 8
    // and 8 bits taken below they make up 47 again.
    std::string fields = "00000100000000000";
    for (int word = 0; word < 4; ++word) {
      // Each word arrives low byte first: the bytes 05 00 00 00 turn into 00 00 00 05, whose low
      // bits are the field.
      std::string w = EndianConversion(bits.substr(static_cast<size_t>(word) * 32, 32));
      fields += Conversionbit(w, word == 1 ? 1 : 0);
    }
    message = fields + bits.substr(128);
    return DB_MSG;
  }
}

}  // namespace gpsproxy
