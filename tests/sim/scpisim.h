#pragma once
// A simulated SCPI test set for tests and for the stand-alone program scpisim: the behaviour comes
// from a data table per model (tests/sim/models/<model>.txt, format described at the top of
// T610.txt), and the same TestSet can be served over loopback TCP, a pseudo-terminal or the
// simulated GPIB library (libsimgpib.so, see simgpib.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Fault injected for commands that match a pattern.
struct Fault {
  int delayMs = 0;                    // wait before replying
  bool silent = false;                // never reply
  std::vector<size_t> splitAt;        // send the reply in pieces cut at these byte offsets (with a pause)
  std::string terminator = "\n";      // line end sent after a reply ("\r\n", "", "\r" ...)
  bool disconnect = false;            // drop the connection instead of replying
  int splitPauseMs = 10;              // pause between the pieces of a split reply
  int trickleMs = 0;                  // > 0: send the reply one byte at a time, this far apart
  int lineEndLagMs = 0;               // > 0: the terminator's last byte (the LF of a CR LF) comes this much later
  int times = 0;                      // 0: every matching line; n > 0: only the next n matching lines
  std::function<void()> onReplySent;  // called on the serving thread once the whole reply is written
  std::optional<std::string> answer;  // sent in place of the reply (a line that has one)
};

// The behaviour of one test set, from a data table per model (tests/sim/models/<model>.txt):
// command patterns with answers, state that commands set and queries read, the error queue read by
// ":SYST:ERR?", "*IDN?", "*OPT?", status registers. Thread-safe (one mutex).
//
// Patterns (rules, faults) are SCPI headers as the model file writes them: upper-case letters are
// the short form, the whole word the long form, "[:NODE]" is optional, a leading ':' optional, and
// '?' makes it a query; parameters after a blank must match (with '*' for any text), none given
// matches any. A fault pattern "*" matches every line.
class TestSet {
 public:
  // A model name (looked up in $SCPISIM_MODEL_DIR, then in tests/sim/models) or a path to a file.
  // Throws std::runtime_error when the table is missing or malformed.
  explicit TestSet(const std::string& model = "T610");
  ~TestSet();
  TestSet(const TestSet&) = delete;
  TestSet& operator=(const TestSet&) = delete;

  // One received line (terminator stripped). Returns the reply text (without terminator), or
  // std::nullopt when the test set sends nothing for it.
  std::optional<std::string> receive(const std::string& line);
  std::vector<std::string> commands() const;  // every line received, in order
  void clearCommands();
  // Adds or replaces a rule; it takes precedence over the model's rules. The answer is literal text
  // or '@' actions as in the model file ("@none", "@err:next", ...).
  void setAnswer(const std::string& pattern, const std::string& answer);
  // From now on a query that no rule and no setting answers is answered with this text (and puts
  // nothing into the error queue) instead of getting no answer.
  void answerEveryQuery(const std::string& answer);
  // Appends to the error queue, e.g. "-113,\"Undefined header\""; an empty queue answers
  // "0,\"No error\"".
  void pushError(const std::string& entry);
  std::vector<std::string> errors() const;  // the error queue, oldest first
  void setFault(const std::string& pattern, const Fault& fault);
  void clearFaults();
  Fault faultFor(const std::string& line) const;  // the default Fault when none matches
  // Like faultFor, and counts the use of a fault limited by Fault::times. The servers call this.
  Fault takeFault(const std::string& line);

  // The value of a setting (a "state" line of the model or a command with parameters), looked up
  // by its header as a command would write it ("CONF:GSM:BS:LEV"); nullopt when never set.
  std::optional<std::string> stateOf(const std::string& header) const;
  void setState(const std::string& header, const std::string& value);
  std::string model() const;
  // Called with every received line, outside the lock (the stand-alone program logs them).
  void setObserver(std::function<void(const std::string&)> observer);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A fault of the test set's operating system that a reset does not clear: from the first line
// holding trigger on, the set puts entry into its error queue with that line and with every reset
// ("*RST"), until its reboot ("REBoot") ends the fault. Takes the set's observer.
void injectPersistingFault(TestSet& set, const std::string& trigger, const std::string& entry);

// The folder holding the model tables built into the test tree.
std::string modelDirectory();
// Full path of the simulated GPIB library (libsimgpib.so) of this build.
std::string simGpibLibraryPath();

// Serves a TestSet on 127.0.0.1 at an ephemeral port (or the given one), on its own thread; one
// client at a time, lines ended by "\n" (a "\r" before it is dropped). Applies faults.
// The TestSet must outlive the server (declare it first).
class TcpServer {
 public:
  explicit TcpServer(TestSet& set, uint16_t port = 0);
  ~TcpServer();  // stops the thread, closes sockets
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;
  uint16_t port() const;
  int connections() const;          // how many clients connected so far
  int closedConnections() const;    // how many of them have closed their end (or were dropped)
  std::string rawReceived() const;  // every byte received from all clients
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Serves a TestSet on a pseudo-terminal pair; path() is the slave device to open as a serial port.
// XOFF (0x13) from the port holds the test set's output until XON (0x11); both are kept out of
// the received lines. A disconnect fault hangs the pseudo-terminal up for good.
class PtyDevice {
 public:
  explicit PtyDevice(TestSet& set);
  ~PtyDevice();
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;
  std::string path() const;
  std::string rawReceived() const;  // every byte the port wrote, for flow-control checks
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
