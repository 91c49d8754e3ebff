#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "RunHooks.h"
#include "common/TransportBase.h"
#include "platform/net/net.h"

// The transport "TCP": SCPI over one TCP connection (parameters TCP_IP_ADDR, TCP_PORT).
class TcpLink : public TransportBase {
 public:
  TcpLink();

  int connect_() override;
  int disconnect() override;
  void sendSCPICmd(std::string command, bool readReply) override;
  std::string sendSCPIAsk(std::string command) override;
  std::string receiveMessage() override;
  void SetTimeOut(int count) override;

 private:
  // The start of one read, from which its deadline counts (steady microseconds): the read's first
  // receive starts it, so a reply which comes whole at that receive costs no clock reading of its own.
  class ReadClock {
   public:
    bool started() const { return started_; }
    void start(int64_t us) {
      startUs_ = us;
      started_ = true;
    }
    // Whether the read's deadline has passed at nowUs.
    bool passed(int64_t nowUs) const { return startUs_ + limitUs() - nowUs <= 0; }
    // The microseconds left to the read's deadline at nowUs.
    int64_t leftUs(int64_t nowUs) const { return startUs_ + limitUs() - nowUs; }

   private:
    static int64_t limitUs();
    int64_t startUs_ = 0;
    bool started_ = false;
  };

  int sendMessage(const std::string& command);
  // Writes one line (what came unasked dropped first), with nothing owed settled before it.
  int writeLine(const std::string& command);
  // Drops what arrived unasked before a command goes out, so the reply read after it is its own.
  // Only called while input may be pending (see inputMayBePending).
  void discardUnreadInput();
  // Drops the answer a read that its wait ended still owes (see TransportBase::noteOwedAnswer).
  void settleOwedAnswer();
  // A read that its wait ended: the answer is noted as owed unless its line end had come.
  [[noreturn]] void endedByItsWait(const std::string& taken, const ReadClock& clock);
  // A read that its own time-out ended: the answer may still come on this connection (unless the
  // peer has closed it), so it is owed, and the next command connects afresh.
  [[noreturn]] void gaveUp();
  // One read attempt: true with the reply when one came. TransportException 10005 once the whole
  // read passes its deadline (steady milliseconds), the reply outgrows its limit, or the wait
  // ends on Stop or Cancel.
  bool readAttempt(std::string& reply, ReadClock& clock, runhooks::ReplyWait& wait);
  [[noreturn]] void throwSocketError(int winsockError);

  platform::net::Socket socketHandle = platform::net::kInvalidSocket;
  // The connection's receive time-out as its receives have set it (made anew with each connection).
  platform::net::ReceiveTimeout receiveTimeout;
  std::string address;
  int port = 0;
  std::string outgoing;  // the command with its line end; its room is kept from one command to the next
  // The last reply ended at a CR that was the last byte received: an LF that follows belongs to it.
  bool dropLeadingLf = false;
  // Input may wait unread: set by every command sent (until its reply is read to a line end with
  // nothing after it) and on connecting; a wait that gave up, a reply left unread or bytes past a
  // reply's line end leave it set, so only then does the next command pay for a discard.
  bool inputMayBePending = false;
  // The peer has closed this connection: a read that gave up owes nothing on it.
  bool peerClosed = false;
  // The last connect ended because its wait ended (a Stop), not because the test set refused it.
  bool connectEndedByWait = false;
};
