#include "CommandChannel.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "BasicException.h"
#include "RunHooks.h"
#include "basicinterpreter.h"
#include "filehelpers.h"
#include "platform/clock/clock.h"
#include "platform/serial/linestate.h"
#include "platform/waits/waits.h"
#include "port/CPort.h"

namespace {

log4cxx::LoggerPtr channelLogger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

constexpr char kXon = 17;
constexpr char kXoff = 19;
constexpr size_t kChunkBytes = 255;
// The port's read time-outs: the whole read may take the step's time-out plus this much per byte.
constexpr int kReadPerByteMs = 2;
// Far above any accessory's answer line; a device that sends more without a line end is faulty.
constexpr size_t kMaxAnswerBytes = 64 * 1024;
// A read that gives up on its answer owes it for as long as a silent device's answer takes to fail.
constexpr int kMaxEmptyChunks = 10;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

CommandChannel::CommandChannel(std::function<std::string()> elapsedTimeText, std::function<std::string()> scriptName)
    : elapsedTimeText_(std::move(elapsedTimeText)), scriptName_(std::move(scriptName)) {}

CommandChannel::~CommandChannel() {
  if (port_ != platform::serial::kInvalidPort) platform::serial::closePort(port_);
}

int CommandChannel::mapBaudRate(int requested) { return CPort::isStandardBaudRate(requested) ? requested : 9600; }

void* CommandChannel::handle() const { return isOpen() ? platform::serial::portToOpaque(port_) : nullptr; }

void CommandChannel::fail(int code, const std::string& detail) {
  auto* e = new TransportException;
  e->code = code;
  e->text = GetEngineErrorText(code);
  if (!detail.empty()) {
    e->text += ": " + detail;
    LOG4CXX_ERROR(channelLogger(), e->text);
  }
  throw e;
}

void CommandChannel::log(const std::string& text) const { LOG4CXX_INFO(channelLogger(), text); }

void CommandChannel::InitCmd(const std::vector<std::string>& fields) {
  // All four fields are read before anything is opened.
  const std::string& portField = fields.at(0);
  const std::string& baudField = fields.at(1);
  const std::string& handshakeField = fields.at(2);
  const std::string& timeoutField = fields.at(3);
  crlf_ = true;
  if (state_ != State::Closed) EndCmd();
  int portNumber = std::atoi(portField.c_str());
  int baud = std::atoi(baudField.c_str());
  int timeout = std::atoi(timeoutField.c_str());
  std::string settingsText =
      "COM:" + portField + ",Baud:" + baudField + ",Handshake:" + handshakeField + ",Timeout:" + timeoutField;
  log(" Start - Init_Cmd," + settingsText);

  platform::serial::PortState portState;
  portState.baudRate = mapBaudRate(baud);
  portState.dtr = false;
  portState.rts = false;
  std::string handshake = upper(handshakeField);
  if (handshake == "XONOFF")
    portState.xonXoff = true;
  else if (handshake == "RTS")
    portState.rts = true;
  else if (handshake == "NOCRLF")
    crlf_ = false;

  state_ = State::Failed;
  device_ = "COM" + std::to_string(portNumber);
  readTimeoutMs_ = std::max(timeout, 0);
  for (int attempt = 1; attempt <= 20; ++attempt) {
    // The pause before every attempt is pumped; once the run is stopped the attempt under way is
    // the last.
    const bool waited = runhooks::pauseMs(1000);
    port_ = platform::serial::openPort(device_);
    bool valid = port_ != platform::serial::kInvalidPort;
    log(std::string(valid ? "m_hCport is valid handle now -  " : "m_hCport is not a valid handle now - still trying ") +
        "count = " + std::to_string(attempt));
    if (valid || !waited) break;
  }
  if (port_ == platform::serial::kInvalidPort) fail(10070);

  platform::serial::PortState current;
  if (!platform::serial::getState(port_, &current)) fail(10071);
  portState.xonChar = current.xonChar;
  portState.xoffChar = current.xoffChar;
  if (!platform::serial::setState(port_, portState)) fail(10072);

  platform::serial::Timeouts timeouts;
  timeouts.readIntervalMs = 100;
  // Shortened waits (tests) shorten the read time-out and drop the per-byte allowance.
  timeouts.readTotalPerByteMs = platform::waitScale() < 1.0 ? 0 : kReadPerByteMs;
  timeouts.readTotalConstantMs = platform::scaledWaitMs(timeout);
  platform::serial::setTimeouts(port_, timeouts);
  state_ = State::Open;
  log("End - Init_Cmd," + settingsText);
}

void CommandChannel::SendCmd(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
  std::string name = scriptName_ ? scriptName_() : std::string();
  bool hidden = name.size() >= 3 && name.compare(name.size() - 3, 3, "RBE") == 0;
  const std::string shown = "|>>COM| " + (hidden ? std::string("XXX") : text);
  const auto logLine = [&](const std::string& tail) {
    log((elapsedTimeText_ ? elapsedTimeText_() : std::string()) + shown + tail);
  };
  if (crlf_) text += "\r\n";
  // A closed channel logs the command and writes nothing.
  if (!isOpen()) {
    logLine("");
    return;
  }
  // What the device still owes an earlier read, and what it sent unasked, is dropped first: either
  // would be read as this command's answer. That settle is the command's wait: a Stop ends it, and
  // the command is not sent (the answer stays owed on the line).
  if (!platform::serial::readyForLine(port_, text, wholeAnswerMs(),
                                      [](const std::string& warning) { LOG4CXX_WARN(channelLogger(), warning); })) {
    logLine(" (not sent)");
    const std::string device = device_;
    EndCmd();
    fail(10076, device + ": the wait for the answer owed to an earlier command was ended");
  }
  // A device that holds the output (XOFF) is given the channel's read time-out for the text, as a
  // read of that many bytes would be; on the window's thread the wait is the one wait, ended by a Stop.
  // The log names the command once it has gone out.
  const int boundMs = platform::serial::writeBoundMs(port_, text.size());
  runhooks::ReplyWait wait;
  const bool written = platform::serial::writePortWithin(port_, text, boundMs, wait);
  if (written) {
    logLine("");
    return;
  }
  const int error = errno;
  logLine(" (not sent)");
  if (wait.ended()) fail(10073, device_ + ": the wait for the port to take the command was ended");
  if (error == ETIMEDOUT) fail(10073, device_ + " took no command within " + std::to_string(boundMs) + " ms");
  fail(10073);
}

int64_t CommandChannel::wholeAnswerMs() const {
  return int64_t{kMaxEmptyChunks} * platform::serial::readTimeMs(port_, kChunkBytes);
}

void CommandChannel::oweFor(int chunks) {
  if (port_ != platform::serial::kInvalidPort)
    platform::serial::noteOwed(platform::serial::lineOf(port_),
                               int64_t{chunks} * platform::serial::readTimeMs(port_, kChunkBytes));
}

long CommandChannel::readChunk(char* chunk, runhooks::ReplyWait& wait, bool& ended, int owedChunks) {
  if (!isOpen()) {
    EndCmd();
    fail(10074);
  }
  // The port's time-outs stand as the open set them (the interval rule decides what one chunk is);
  // on the window's thread the read waits through the one wait, which a Stop ends.
  const long n = platform::serial::readPort(port_, chunk, kChunkBytes, wait);
  ended = wait.ended();
  if (n < 0) {
    oweFor(owedChunks);
    EndCmd();
    fail(10074);
  }
  return n;
}

// The LF of the last answer's CR LF, when that answer's read ended between the two (on this
// channel, on the AT channel of the same line, or before the port was last closed).
static void dropOwedLf(platform::serial::LineState& line, std::string& piece) {
  if (line.dropLeadingLf && !piece.empty()) {
    line.dropLeadingLf = false;
    if (piece[0] == '\n') piece.erase(0, 1);
  }
}

// Every read that ends without its answer (a Stop, a dialog's Cancel or the window's close, ten
// empty chunks, the line that never ends, a failed read) leaves the answer owed on the line, so the
// next command written there (this run's or the next run's, by this channel or the AT channel)
// first drops it when it comes late.
std::string CommandChannel::ReceiveCmd() {
  // A device that keeps sending without ever ending its line is given as long as a silent one
  // takes to fail (ten whole reads of one chunk) and no more than kMaxAnswerBytes.
  const int64_t limitMs =
      kMaxEmptyChunks * (static_cast<int64_t>(readTimeoutMs_) + int64_t{kReadPerByteMs} * int64_t{kChunkBytes});
  const int64_t deadline = runhooks::msSinceStart() + limitMs;
  platform::serial::LineState& line = platform::serial::lineOf(port_);
  std::string answer;
  int emptyChunks = 0;
  runhooks::ReplyWait wait;
  const auto giveUp = [&](int owedChunks, const std::string& detail) {
    oweFor(owedChunks);
    EndCmd();
    fail(10076, detail);
  };
  for (;;) {
    char chunk[kChunkBytes];
    bool ended = false;
    long n = readChunk(chunk, wait, ended, std::max(kMaxEmptyChunks - emptyChunks, 1));
    // A Stop, a dialog's Cancel or the window's close: the answer fails as a silent device's.
    if (ended) giveUp(std::max(kMaxEmptyChunks - emptyChunks, 1), device_ + ": the wait for the answer was ended");
    std::string piece(chunk, static_cast<size_t>(n));
    dropOwedLf(line, piece);
    answer += piece;
    if (n == 0 && ++emptyChunks >= kMaxEmptyChunks) giveUp(kMaxEmptyChunks, "");
    if (piece.find_first_of(std::string("\r\n") + kXon) != std::string::npos) break;
    if (answer.size() > kMaxAnswerBytes)
      giveUp(kMaxEmptyChunks, device_ + " sent more than " + std::to_string(kMaxAnswerBytes) + " bytes without a line end");
    if (runhooks::msSinceStart() >= deadline)
      giveUp(kMaxEmptyChunks, device_ + " sent no complete answer within " + std::to_string(limitMs) + " ms");
  }
  // The last answer's line ended with a CR as the last byte read: its LF may still come, and it
  // belongs to that answer, not to the next.
  line.dropLeadingLf = !answer.empty() && answer.back() == '\r';
  std::string cleaned;
  for (char c : answer)
    if (c != kXon && c != kXoff) cleaned.push_back(c);
  size_t start = cleaned.find_first_not_of("\r\n");
  cleaned.erase(0, start == std::string::npos ? cleaned.size() : start);
  size_t end = cleaned.find_first_of("\r\n");
  if (end != std::string::npos) cleaned.erase(end);
  log((elapsedTimeText_ ? elapsedTimeText_() : std::string()) + "|COM>>| " + cleaned);
  return cleaned;
}

std::string CommandChannel::ReceiveChunks(const std::function<bool()>& stopped) {
  platform::serial::LineState& line = platform::serial::lineOf(port_);
  std::string answer;
  runhooks::ReplyWait wait;
  for (int emptyChunks = 0;;) {
    char chunk[kChunkBytes];
    bool ended = false;
    long n = readChunk(chunk, wait, ended, std::max(kMaxEmptyChunks - emptyChunks, 1));
    if (ended) {
      if (answer.empty()) oweFor(std::max(kMaxEmptyChunks - emptyChunks, 1));
      return answer;
    }
    std::string piece(chunk, static_cast<size_t>(n));
    dropOwedLf(line, piece);
    answer += piece;
    if (!piece.empty()) line.dropLeadingLf = piece.back() == '\r';
    if (!answer.empty() || stopped()) return answer;
    if (++emptyChunks >= kMaxEmptyChunks) {
      oweFor(kMaxEmptyChunks);
      EndCmd();
      fail(10076);
    }
  }
}

void CommandChannel::DiscardInput() {
  // A LF owed to the last answer comes before anything else: it went with what was dropped.
  if (isOpen() && platform::serial::discardInput(port_) > 0) platform::serial::lineOf(port_).dropLeadingLf = false;
}

void CommandChannel::LogAnswer(const std::string& answer) const {
  log((elapsedTimeText_ ? elapsedTimeText_() : std::string()) + "|COM>>| " + answer);
}

void CommandChannel::EndCmd() {
  if (state_ == State::Closed) return;
  if (state_ == State::Failed) {  // what a failed open left is closed quietly
    if (port_ != platform::serial::kInvalidPort) platform::serial::closePort(port_);
    port_ = platform::serial::kInvalidPort;
    state_ = State::Closed;
    return;
  }
  if (!platform::serial::closePort(port_)) fail(10075);
  port_ = platform::serial::kInvalidPort;
  state_ = State::Closed;
  log("End_Cmd ");
}
