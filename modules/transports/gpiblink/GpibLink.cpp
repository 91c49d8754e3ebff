#include "gpiblink/GpibLink.h"

#include <cstring>

#include "ProductModule.h"
#include "platform/gpib/gpib.h"

namespace gpib = platform::gpib;

namespace {
constexpr int kBoard = 0;
constexpr int kTimeout100s = 15;
constexpr long kReadSize = 999;

// The first blank-separated word of the text, at most six characters.
std::string firstWord(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  size_t end = text.find_first_of(" \t\r\n", start);
  std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return word.substr(0, 6);
}
}  // namespace

GpibLink::GpibLink() : TransportBase("GPIB") { loadSettings(); }

void GpibLink::SetTimeOut(int) {}

int GpibLink::connect_() {
  return guarded(TRANSPORT_SITE, [&] {
    int address = 0;
    readDecimal(getParameterValue("GPIB_ADDR"), &address);
    std::string word = firstWord(getParameterValue("GPIB_TERM"));
    if (device >= 0) {
      connected = true;
      return 0;
    }
    if (word == "LF") terminator = 0;
    if (word == "CR") terminator = 1;
    if (word == "CR/LF") terminator = 2;
    device = gpib::ibdev(kBoard, address, 0, kTimeout100s, 1, 1);
    if (gpib::ibsta() & gpib::ERR) throwTransportException(10200);
    connected = true;
    return 0;
  });
}

int GpibLink::disconnect() {
  gpib::ibonl(device, 0);
  device = -1;
  connected = false;
  return 0;
}

int GpibLink::sendMessage(std::string command) {
  return guarded(TRANSPORT_SITE, [&] {
    static const char* const kTerminators[] = {"\n", "\r", "\r\n"};
    std::string text = command;
    if (terminator >= 0 && terminator <= 2) text += kTerminators[terminator];
    gpib::ibwrt(device, text.data(), static_cast<long>(text.size()));
    if (gpib::ibsta() & gpib::ERR) {
      disconnect();
      throwTransportException(10201);
    }
    lineSent();
    return static_cast<int>(text.size());
  });
}

void GpibLink::sendSCPICmd(std::string command, bool) { sendMessage(command); }

std::string GpibLink::sendSCPIAsk(std::string command) {
  sendMessage(command);
  return receiveMessage();
}

std::string GpibLink::receiveMessage() {
  return guarded(TRANSPORT_SITE, [&] {
    std::string reply;
    char buffer[kReadSize + 1];
    for (;;) {
      std::memset(buffer, 0, sizeof buffer);
      gpib::ibrd(device, buffer, kReadSize);
      if (gpib::ibsta() & gpib::ERR) {
        disconnect();
        throwTransportException(10202);
      }
      const bool ended = (gpib::ibsta() & gpib::END) != 0;
      size_t length = std::strlen(buffer);
      reply.append(buffer, length);
      // A read ends at the device's END or at a line end (the EOS byte); a piece without either is
      // not the whole answer: the rest follows in the next read, and is no later command's answer.
      if (ended || std::memchr(buffer, '\n', length) != nullptr || std::memchr(buffer, '\r', length) != nullptr)
        break;
    }
    return cutAtLineEnd(reply);
  });
}
