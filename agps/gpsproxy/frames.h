#pragma once
// The GPS data pipe's frames and the bit-text conversions around them. Bits are '0'/'1' text, most
// significant first; bytes are text with one character per byte.
#include <cstdint>
#include <string>

#include "proxyerror.h"

namespace gpsproxy {

enum DataPipeMessageType { DB_MSG = 0, CDMA_SYS_TIME_MSG = 1, SYNC_MSG = 2, ACK_MSG = 3, UNK_MSG = 4 };

// Conversions; failures raise ProxyError with the texts the session logs.
std::string StringToBinary(const std::string& bits);  // bits -> bytes, last group padded on the right
std::string BintoString(const std::string& bytes);    // bytes -> bits
int32_t BinToLong(const std::string& bits);
std::string LongToBin(int32_t number, int16_t width);
double BinToDouble(const std::string& bits);
std::string EndianConversion(const std::string& bits);
std::string BitConversion(std::string& bits);
std::string Conversionbit(std::string& bits, int16_t burst);
int32_t HexToDec(const std::string& hex);
std::string BinToHex(const std::string& bits);

// The Data Burst message around a PDDM as the stack is given it: 47 header bits, then the PDDM.
std::string CreateHeader(const std::string& pddm);

// The next frame sequence number: 1 after 0, ..., 251, then 0 again.
int32_t nextSequence(int32_t counter);

// The bytes of one frame to send: a data burst from a CreateHeader message, or the two-byte
// system-time request or synchronisation frame; empty for any other type.
std::string buildFrame(DataPipeMessageType type, int32_t sequence, const std::string& message,
                       int* payloadBits = nullptr);

// Takes the frames of a receive buffer by their length field: bytes that do not yet make a whole
// frame stay in the buffer for the next read. Acknowledgement records followed by more data are
// skipped.
class FrameReader {
 public:
  void append(const std::string& bytes) { buffer_ += bytes; }
  void clear() { buffer_.clear(); }
  const std::string& pending() const { return buffer_; }
  // The type of the next whole frame, which is removed from the buffer, with its message:
  // DB_MSG - the Data Burst message bits for the stack; CDMA_SYS_TIME_MSG - the payload bits;
  // ACK_MSG - the acknowledgement record's bits. UNK_MSG when no whole frame is there (an unknown
  // frame type empties the buffer).
  DataPipeMessageType take(std::string& message);

 private:
  std::string buffer_;
};

}  // namespace gpsproxy
