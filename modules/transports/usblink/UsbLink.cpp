#include "usblink/UsbLink.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "ProductModule.h"
#include "RunHooks.h"
#include "common/TransportWaits.h"
#include "platform/clock/clock.h"

using namespace platform::serial;

namespace {

constexpr char kXon = 17;
constexpr char kXoff = 19;
constexpr int kReadSize = 255;

int supportedBaudRate(int rate) {
  static const int kRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                               19200, 38400, 56000, 57600, 115200, 128000, 256000};
  return std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates) ? rate : 57600;
}

}  // namespace

UsbLink::UsbLink() : TransportBase("USB/RS232") {
  SetTimeOut(transportwaits::kSerialEmptyReads);
  loadSettings();
}

void UsbLink::SetTimeOut(int count) { emptyReadLimit = count; }

int UsbLink::connect_() {
  return guarded(TRANSPORT_SITE, [&] {
    if (connected) return 0;
    readDecimal(getParameterValue("COM_PORT"), &comPort);
    readDecimal(getParameterValue("BAUDRATE"), &baudRate);
    readDecimal(getParameterValue("HANDSHAKE"), &handshake);

    portHandle = openPort("\\\\.\\COM" + std::to_string(comPort));
    if (portHandle == kInvalidPort) throwTransportException(10070);
    PortState state;
    if (!getState(portHandle, &state)) {
      // The port stays unusable; closing it lets the next connect_ try again.
      closePort(portHandle);
      portHandle = kInvalidPort;
      throwTransportException(10071);
    }
    state.baudRate = supportedBaudRate(baudRate);
    state.xonXoff = handshake == 1;
    state.rtsCts = false;
    state.dtr = false;
    state.rts = true;
    if (!setState(portHandle, state)) {
      closePort(portHandle);
      portHandle = kInvalidPort;
      throwTransportException(10072);
    }
    Timeouts timeouts;
    timeouts.readIntervalMs = platform::scaledWaitMs(transportwaits::kSerialInterval);
    timeouts.readTotalConstantMs = readTotalMs();
    setTimeouts(portHandle, timeouts);
    // What the line owes (an answer, the LF of a cut CR LF, the identity its drain asks) is the
    // line's: kept from the last opening of the port, whatever link object opened it.
    attachLine(platform::serial::lineOf(portHandle));
    connected = true;
    return 0;
  });
}

// Every read asks for kReadSize bytes, so the per-byte part of the total is folded into the
// constant: 1000 ms + 2 ms x 255 = 1510 ms for a read that brings nothing.
int UsbLink::readTotalMs() const {
  return platform::scaledWaitMs(transportwaits::kSerialConstant + transportwaits::kSerialPerByte * kReadSize);
}

// The line stays the same from one command to the next, from one opening of the port to the next
// and from one link object to the next: what it still owes is read and dropped before the next
// command goes out, at the longest until the later of its own time and one whole answer's time.
// Once its time is over, what came is dropped as every command drops unread input.
bool UsbLink::settleOwedAnswer() {
  if (portHandle == kInvalidPort) return true;
  const int64_t owedTill = owedUntil();
  const int64_t now = platform::msSinceStart();
  if (owedTill == 0) return true;
  if (now >= owedTill) {
    forgetOwedAnswer();
    return true;
  }
  const int64_t until = std::max(owedTill, now + int64_t{emptyReadLimit} * readTotalMs());
  char last = 0;
  const Drain drain = dropOwedAnswer(
      until, transportwaits::kSerialMaxReplyBytes, [this](const std::string& line) { writeLine(line); },
      [this](char* buffer, size_t size, platform::waits::Wait& wait) {
        long n = readPort(portHandle, buffer, size, wait);
        // The LF of a CR LF that an earlier read cut is no line end of the owed answer.
        if (n > 0 && std::exchange(line().dropLeadingLf, false) && buffer[0] == '\n')
          std::memmove(buffer, buffer + 1, static_cast<size_t>(--n));
        return n;
      },
      &last);
  // The rest of what came (the LF of a CR LF among it) is no answer of the next command.
  if (last != 0) line().dropLeadingLf = last == '\r';
  return drain != Drain::Ended;
}

int UsbLink::disconnect() {
  return guarded(TRANSPORT_SITE, [&] {
    // What the device still owes a stopped read stays noted: the next command, after the port has
    // been opened again, settles it first.
    if (portHandle != kInvalidPort && connected) {
      if (!closePort(portHandle)) throwTransportException(10075);
      portHandle = kInvalidPort;
      connected = false;
    }
    return 0;
  });
}

void UsbLink::disconnectAfterFailure() {
  try {
    disconnect();
  } catch (TransportException* e) {
    delete e;  // already logged; the read failure is what the caller learns
  }
}

int UsbLink::sendMessage(std::string command) {
  return guarded(TRANSPORT_SITE, [&] {
    if (portHandle == kInvalidPort) return 0;
    // The drain is this command's: the Stop that ended it ends the command, unsent, as it ends a
    // read (the port stays open; what is owed stays owed).
    if (!settleOwedAnswer()) throwTransportException(10076);
    const int written = writeLine(command);
    lineSent();
    return written;
  });
}

int UsbLink::writeLine(const std::string& command) {
  // Command and line end in one write; the text stays for what a stopped read still owes.
  outgoing.assign(command).append("\r\n");
  // What arrived unasked (a reply that came after its read gave up) would be taken for the
  // reply to this command.
  if (long dropped = discardInput(portHandle); dropped > 0) {
    LOG4CXX_WARN(logger, "Discarded " << dropped << " bytes of unread input");
    line().dropLeadingLf = false;
  }
  // A device that holds the output (XOFF) is given the port's time-out for the text; on the
  // window's thread the wait is the one wait, ended by a Stop.
  platform::waits::Wait wait;
  if (!writePortWithin(portHandle, outgoing, writeBoundMs(portHandle, outgoing.size()), wait))
    throwTransportException(10073);
  return static_cast<int>(outgoing.size());
}

void UsbLink::sendSCPICmd(std::string command, bool readReply) {
  sendMessage(command);
  if (readReply) receiveMessage();
}

std::string UsbLink::sendSCPIAsk(std::string command) {
  sendMessage(command);
  return receiveMessage();
}

// Every read of the port keeps its time-outs and waits through the one wait; a Stop or Cancel
// during it ends the read as "Device not responding", but leaves the port open (the device did not
// fail). Every read that ends without its line end (the Stop, a Cancel, a given-up errand, its own
// count of empty reads, a failed port) leaves the answer noted as owed, to be dropped when it comes:
// the note outlives the port's close, so the next run's first command settles it. A device that
// sends more than a megabyte without a line end sends no answer: the read fails as a silent
// device's and takes nothing more of it.
std::string UsbLink::receiveMessage() {
  readEndedByWait = false;
  const int limit = emptyReadLimit;
  int emptyReads = 0;
  // Owed for the rest of the read's own time, and at least one read's time more; a read that gave
  // up by its own count owes the answer for one more whole answer's time.
  const auto owe = [&] {
    noteOwedAnswer(platform::msSinceStart() + int64_t{std::max(limit - emptyReads, 1)} * readTotalMs(), outgoing);
  };
  return guarded(
      TRANSPORT_SITE,
      [&] {
        runhooks::ReplyWait wait;
        std::string reply;
        char buffer[kReadSize];
        for (;;) {
          long n = readPort(portHandle, buffer, sizeof buffer, wait);
          // A Stop pumped in here may also have closed this link.
          if (!connected) {
            owe();
            throwTransportException(10076);
          }
          if (wait.ended()) {
            readEndedByWait = true;
            // The answer is owed unless its line end came, in this read or before (an earlier piece
            // holds none: the loop ends at a line end). A CR as the last byte read may still be
            // followed by its LF, which belongs to this answer.
            const char* begin = buffer;
            const char* end = begin + std::max(n, 0L);
            if (std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; }) == end)
              owe();
            else
              line().dropLeadingLf = end[-1] == '\r';
            throwTransportException(10076);
          }
          if (n < 0) {
            owe();
            throwTransportException(10074);
          }
          std::string_view piece(buffer, static_cast<size_t>(n));
          // The LF of the last reply's CR LF, when that reply's read ended between the two.
          if (line().dropLeadingLf && !piece.empty()) {
            line().dropLeadingLf = false;
            if (piece[0] == '\n') piece.remove_prefix(1);
            if (piece.empty()) continue;
          }
          reply += piece;
          if (n == 0) ++emptyReads;
          if (emptyReads >= limit || reply.size() > transportwaits::kSerialMaxReplyBytes) {
            emptyReadLimit = transportwaits::kSerialEmptyReads;
            // The rest of the answer (a flood's rest included) may still come on the line: owed for
            // one more whole answer's time.
            noteOwedAnswer(platform::msSinceStart() + int64_t{limit} * readTotalMs(), outgoing);
            throwTransportException(10076);
          }
          if (piece.find_first_of(std::string_view("\n\r\x11")) != std::string_view::npos || stopRead) break;
        }
        line().dropLeadingLf = !reply.empty() && reply.back() == '\r';
        reply.erase(std::remove_if(reply.begin(), reply.end(), [](char c) { return c == kXon || c == kXoff; }),
                    reply.end());
        std::string answer = cutAtLineEnd(reply);
        noteAnswer(outgoing, answer);
        return answer;
      },
      [this] {
        if (!readEndedByWait) disconnectAfterFailure();
      });
}
