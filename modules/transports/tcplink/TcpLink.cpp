#include "tcplink/TcpLink.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ProductModule.h"
#include "RunHooks.h"
#include "common/TransportWaits.h"
#include "platform/clock/clock.h"

using namespace platform::net;

namespace {

int reportedCode(int winsockError) {
  switch (winsockError) {
    case 10035:
    case 10036:
    case 10040:
    case 10050:
    case 10052:
    case 10053:
    case 10057:
    case 10058:
    case 10060:
    case 10061:
      return winsockError;
    default:
      return 10000;
  }
}

// The first CR or LF at or after from, or npos: one memchr scan for each of the two, where
// find_first_of would search its set once for every character of the text.
size_t lineEndFrom(const std::string& text, size_t from) {
  const char* begin = text.data() + from;
  const size_t length = text.size() - from;
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', length));
  const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', lf ? static_cast<size_t>(lf - begin) : length));
  const char* end = cr ? cr : lf;
  return end ? static_cast<size_t>(end - text.data()) : std::string::npos;
}

// The link's own pauses: on the window's thread the run hooks' pumped pause (the window stays
// alive and a Stop ends it), elsewhere one plain wait.
void pause(int ms) { runhooks::linkPauseMs(platform::scaledWaitMs(ms)); }

}  // namespace

TcpLink::TcpLink() : TransportBase("TCP") { loadSettings(); }

void TcpLink::throwSocketError(int winsockError) { throwTransportException(reportedCode(winsockError)); }

int TcpLink::connect_() {
  return guarded(TRANSPORT_SITE, [&] {
    if (connected) return 0;
    // The Stop's reset does not try again a test set whose connect that Stop ended: it was not
    // reached, and the connect would only wait for it once more, this time to its end.
    const bool notReached = std::exchange(connectEndedByWait, false);
    if (notReached && platform::waits::ResetScope::active()) throwSocketError(WSAECONNREFUSED);
    address = getParameterValue("TCP_IP_ADDR");
    unsigned value;
    if (readUnsignedDecimal(getParameterValue("TCP_PORT"), &value)) port = static_cast<int>(value);
    Socket s = createTcpSocket();
    if (s == kInvalidSocket) throwSocketError(lastError());
    // The link has no connect time-out of its own: the resolver's bounds the lookup of a host name
    // and the system's the connect. On the window's thread both wait through the one wait, and a
    // Stop ends either as a refused connect.
    platform::waits::Wait wait;
    uint32_t ip = 0;
    if (resolveIPv4Within(address, &ip, -1, wait) != Lookup::Found) {
      closeSocket(s);
      connectEndedByWait = wait.ended();
      if (wait.ended()) throwSocketError(WSAECONNREFUSED);
      throwTransportException(10060);
    }
    if (!connectIPv4Within(s, ip, static_cast<uint16_t>(port & 0xffff), -1, wait)) {
      connectEndedByWait = wait.ended();
      int error = wait.ended() ? WSAECONNREFUSED : lastError();
      closeSocket(s);  // a failed attempt leaves nothing open behind it
      throwSocketError(error);
    }
    socketHandle = s;
    receiveTimeout = {};
    dropLeadingLf = false;
    inputMayBePending = true;  // whatever the peer sent on connecting is no reply
    peerClosed = false;
    connected = true;
    return 0;
  });
}

// What a read that gave up still owes goes with its connection: the link connects afresh before its
// next command, so no answer of the old connection can be read on the new one. The new connect is
// the command's: a Stop ends it as a refused one (inside a reset it is the reset's).
void TcpLink::settleOwedAnswer() {
  if (owedUntil() == 0 || !connected) return;
  forgetOwedAnswer();
  LOG4CXX_INFO(logger, "A stopped exchange still owed its answer: the link connects afresh");
  closeSocket(socketHandle);
  connected = false;
  socketHandle = kInvalidSocket;
  connect_();
}

void TcpLink::endedByItsWait(const std::string& taken, const ReadClock& clock) {
  if (lineEndFrom(taken, 0) == std::string::npos) {
    // Owed until the read's own deadline, on the clock the owed answers are kept on.
    const int64_t leftUs = std::max<int64_t>(0, clock.leftUs(platform::waits::steadyUs()));
    noteOwedAnswer(platform::msSinceStart() + (leftUs + 999) / 1000, outgoing);
  }
  throwTransportException(10005);
}

void TcpLink::gaveUp() {
  if (!peerClosed) noteOwedAnswer(platform::msSinceStart() + transportwaits::tcpReadLimitMs(), outgoing);
  throwTransportException(10005);
}

int TcpLink::disconnect() {
  return guarded(TRANSPORT_SITE, [&] {
    if (!connected) return 0;
    // What the test set still owed a stopped read goes with the connection.
    forgetOwedAnswer();
    if (!closeSocket(socketHandle)) throwSocketError(lastError());
    // Closed before the pause: what the window does while it is pumped finds no open link.
    connected = false;
    socketHandle = kInvalidSocket;
    pause(transportwaits::kTcpDisconnectPause);
    return 0;
  });
}

int TcpLink::sendMessage(const std::string& command) {
  return guarded(TRANSPORT_SITE, [&] {
    settleOwedAnswer();
    const int written = writeLine(command);
    lineSent();
    return written;
  });
}

int TcpLink::writeLine(const std::string& command) {
  // Command and line end in one send: one segment per message. A command sent again as it was (a
  // script's repeated query) is not copied again.
  const size_t length = command.size();
  if (outgoing.size() != length + 2 || std::memcmp(outgoing.data(), command.data(), length) != 0)
    outgoing.assign(command).append("\r\n");
  if (inputMayBePending) discardUnreadInput();
  inputMayBePending = true;  // until this command's reply has been read
  // The send makes its wait only when the socket has no room; a send its wait ended is aborted.
  long sent = sendWithin(socketHandle, outgoing, platform::scaledWaitMs(transportwaits::kTcpWritable));
  if (sent < 0) throwSocketError(lastError() == WSAEINTR ? WSAECONNABORTED : lastError());
  return static_cast<int>(sent);
}

void TcpLink::discardUnreadInput() {
  std::string unread = takePending(socketHandle);
  if (unread.empty()) return;
  // An LF that completes the last reply's CR is no stray input.
  if (dropLeadingLf && unread[0] == '\n') unread.erase(0, 1);
  dropLeadingLf = false;
  if (!unread.empty()) LOG4CXX_WARN(logger, "Discarded " << unread.size() << " bytes of unread input");
}

void TcpLink::sendSCPICmd(std::string command, bool readReply) {
  sendMessage(command);
  if (readReply) receiveMessage();
}

std::string TcpLink::sendSCPIAsk(std::string command) {
  sendMessage(command);
  return receiveMessage();
}

void TcpLink::SetTimeOut(int) {}

std::string TcpLink::receiveMessage() {
  return guarded(TRANSPORT_SITE, [&] {
    ReadClock clock;
    runhooks::ReplyWait wait;
    std::string reply;
    for (int attempt = 1; attempt <= transportwaits::kTcpReadTries; ++attempt) {
      bool got = readAttempt(reply, clock, wait);
      if (attempt > 1) pause(transportwaits::kTcpRetryPause);
      if (got) {
        noteAnswer(outgoing, reply);
        return reply;
      }
    }
    gaveUp();
  });
}

int64_t TcpLink::ReadClock::limitUs() { return int64_t{transportwaits::tcpReadLimitMs()} * 1000; }

// A reply is complete when its line end has arrived; pieces that come before it are joined, so a
// reply split across several segments is never taken for two replies. Text that came without a
// line end counts as the reply once the line stays silent for the whole wait, or the peer closes.
// Joining ends at the deadline or the size limit, so a peer that trickles text without a line end
// cannot hold the caller or fill the memory. Every receive waits through the one wait; once it
// has ended (a Stop or Cancel on the window's thread), the read ends as "no answer". The text is
// gathered in reply itself, which holds nothing unless the attempt returns true.
bool TcpLink::readAttempt(std::string& reply, ReadClock& clock, runhooks::ReplyWait& wait) {
  std::string& text = reply;
  char buffer[1024];
  const int waitMs = platform::scaledWaitMs(transportwaits::kTcpReadable);
  const int64_t waitUs = int64_t{waitMs} * 1000;
  int64_t silenceEndUs = 0;  // set when the attempt's first receive begins
  for (bool first = true;; first = false) {
    int timeoutMs = waitMs;  // the read's first receive: the read has just begun
    if (clock.started()) [[unlikely]] {
      const int64_t now = platform::waits::steadyUs();
      if (clock.passed(now)) gaveUp();
      if (first) silenceEndUs = now + waitUs;
      const int64_t leftUs = std::max<int64_t>(0, std::min(silenceEndUs - now, clock.leftUs(now)));
      timeoutMs = static_cast<int>(std::max<int64_t>(1, (leftUs + 999) / 1000));
      if (silenceEndUs - now <= 0) timeoutMs = 0;
    }
    int64_t beganUs = 0;
    long n = receiveWithin(socketHandle, buffer, sizeof buffer, timeoutMs, wait, receiveTimeout,
                           clock.started() ? nullptr : &beganUs);
    if (!clock.started()) [[likely]] {
      clock.start(beganUs);
      silenceEndUs = beganUs + waitUs;
    }
    if (n <= 0) [[unlikely]] {
      // A Stop pumped in here may also have closed this link.
      if (!connected) throwTransportException(10005);
      if (n == kEnded) endedByItsWait(text, clock);
      if (n == kTimedOut) {
        if (platform::waits::steadyUs() < silenceEndUs) continue;
        break;
      }
      if (n < 0) {
        text.clear();
        return false;
      }
      peerClosed = true;  // nothing more can come on this connection
      break;
    }
    if (!connected) [[unlikely]]
      throwTransportException(10005);
    size_t searchFrom = text.size();  // earlier pieces held no line end
    if (text.empty()) [[likely]]
      text = std::string(buffer, static_cast<size_t>(n));
    else
      text.append(buffer, static_cast<size_t>(n));
    if (dropLeadingLf) [[unlikely]] {
      if (text[0] == '\n') text.erase(0, 1);
      dropLeadingLf = false;
    }
    size_t end = lineEndFrom(text, std::min(searchFrom, text.size()));
    // The rest of a reply cut at its limit still comes on this connection: it is owed as one that
    // its own time-out ended.
    if ((end == std::string::npos ? text.size() : end) > transportwaits::kTcpMaxReplyBytes) [[unlikely]]
      gaveUp();
    if (end != std::string::npos) [[likely]] {
      dropLeadingLf = text[end] == '\r' && end + 1 == text.size();
      // Bytes past the line end (other than the LF of a CR LF) mean more may follow unasked.
      const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      const size_t lineEnd = crLf ? end + 2 : end + 1;
      inputMayBePending = lineEnd != text.size();
      text.resize(end);
      return true;
    }
    // A peer that keeps sending without a line end: the Stop ends the read all the same.
    if (wait.ended()) endedByItsWait(text, clock);
    silenceEndUs = platform::waits::steadyUs() + waitUs;  // the silence counts from this piece
  }
  return !text.empty();
}
