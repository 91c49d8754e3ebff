#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RunHooks.h"
#include "platform/serial/serial.h"

// The main program's own serial line for accessories that speak plain text (power supply, WiFi
// adapter, Bluetooth module): opened by INIT_CMD, written by SEND_CMD/SND_CMD, read after a
// command, closed by END_CMD or the next open. Every command and answer is logged on "Menue".
// Failures are TransportException pointers: 10070 not opened after 20 attempts, 10071/10072 the
// port's settings cannot be read or set, 10073 write failed, 10074 read failed, 10075 close
// failed, 10076 ten empty chunks in one answer, or an answer whose line never ends (within ten
// read time-outs and 64 KiB).
class CommandChannel {
 public:
  // elapsedTimeText gives the run's elapsed-time text for the log lines; scriptName the name of
  // the running script (a name ending in "RBE" hides the commands in the log).
  CommandChannel(std::function<std::string()> elapsedTimeText, std::function<std::string()> scriptName);
  ~CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

  // Fields: COM port number, baud rate, handshake ("NONE", "XONOFF", "RTS" or "NOCRLF", any case),
  // read time-out in ms. Closes an open channel first; tries to open up to 20 times, a second apart.
  // On the window's thread the pauses are pumped; once the run is stopped (or the window closes)
  // the attempt under way is the last.
  void InitCmd(const std::vector<std::string>& fields);
  // Sends the fields joined by "," (with CR LF unless NOCRLF was given); nothing while closed (the
  // command is logged all the same). First the answer that the device on the line still owes an
  // earlier read (of this run or an earlier one, of this channel or the AT channel on the same
  // port) is settled and unread input dropped (platform::serial::readyForLine); that settle is the
  // command's wait: a Stop, a dialog's Cancel or the window's close ends it with 10076 (the channel
  // closed, the command not sent, the answer still owed). A port that does not take the text within
  // the read time-out plus the per-byte time of its length (a device holding XOFF) fails the write
  // (10073); on the window's thread the wait is pumped and a Stop, a dialog's Cancel or the window's
  // close ends it so. The log names the command once it has gone out, or says it was not sent.
  void SendCmd(const std::vector<std::string>& fields);
  // Reads one answer line (XON/XOFF removed, leading line ends dropped, cut at the next line end).
  // The read ends with 10076 (the channel closed) when the line has not ended after ten read
  // time-outs on the run clock or after 64 KiB. On the window's thread every read is a pumped
  // reply wait: a Stop, a dialog's Cancel or the window's close ends it with 10076, and one that
  // begins after a Stop lasts at most ReplyWait::kStoppedReplyMs. A read that ends without its
  // answer leaves it owed on the line (platform::serial::LineState), for the next command to settle.
  std::string ReceiveCmd();
  void EndCmd();
  // Reads chunks of up to 255 bytes as they come until one brings something or stopped() says so
  // (or a Stop ends the wait of the window's thread); the bytes as read. A failing read ends with 10074, the tenth
  // empty chunk with 10076 (the channel closed either way); a read that brought nothing owes its answer.
  std::string ReceiveChunks(const std::function<bool()>& stopped);
  // Drops the input that has arrived and not been read (nothing while closed).
  void DiscardInput();
  // Logs an answer read by the caller, as the channel logs its own ("|COM>>| " after the run time).
  void LogAnswer(const std::string& answer) const;

  bool isOpen() const { return state_ == State::Open; }
  bool appendsLineEnd() const { return crlf_; }
  // The open port as the untyped handle the product modules take (null while closed).
  void* handle() const;

  // The baud rates used as asked; any other becomes 9600.
  static int mapBaudRate(int requested);

 private:
  enum class State { Closed, Failed, Open };
  // Throws the code's TransportException; a detail (naming the port) is added to its text and
  // logged as an ERROR.
  [[noreturn]] void fail(int code, const std::string& detail = std::string());
  // One chunk of up to 255 bytes under the channel's time-outs: the count read. A failing read
  // ends with 10074 (the channel closed). ended tells that a Stop, a dialog's Cancel or the
  // window's close ended the wait of the window's thread (nothing read then). A failed read owes
  // the answer for owedChunks reads' time.
  long readChunk(char* chunk, runhooks::ReplyWait& wait, bool& ended, int owedChunks);
  // One whole answer's time (ten chunks that bring nothing) on the open port.
  int64_t wholeAnswerMs() const;
  // Notes the answer owed on the open port's line for that many chunks' reading time.
  void oweFor(int chunks);
  void log(const std::string& text) const;

  std::function<std::string()> elapsedTimeText_;
  std::function<std::string()> scriptName_;
  State state_ = State::Closed;
  platform::serial::PortHandle port_ = platform::serial::kInvalidPort;
  std::string device_;     // "COM<n>" of the last open
  int readTimeoutMs_ = 0;  // the read time-out of the last open
  bool crlf_ = true;
};
