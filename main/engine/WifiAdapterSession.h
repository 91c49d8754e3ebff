#pragma once
#include <functional>
#include <string>

class CommandChannel;
class CommonTechnology;
class RunController;

// What the WiFi tests on the station's WiFi adapter share: the adapter's commands on the command
// channel, their FAIL rows and raw line, and the ends a test takes when the adapter falls silent or
// gives an answer with fewer pieces than the test reads.
class WifiAdapterSession {
 public:
  // rawName: the first field of the test's raw line ("WIFI", "WIFI_ROUTER").
  WifiAdapterSession(RunController& run, CommonTechnology& common, std::string rawName, int selection);

  // An answer with fewer pieces than the test reads; thrown by the test, ended by guarded().
  struct MalformedAnswer {
    std::string command, answer;
  };

  bool stopped() const;
  void progress(int percent, const std::string& text);
  // Sends one command and reads its answer line.
  std::string command(const std::string& text);
  // A FAIL row of the test: one more failed result and the failure code "0-1," once.
  void failLine(const std::string& line);
  // The test failed: one more failed result and the failure code "0-1," once.
  void markFailed();
  // The raw line: rawName, the run time, the selection and the tail.
  void rawLine(const std::string& tail);
  // Drops the pending input and closes the channel.
  void closeChannel();

  // Runs the test's body. A silent adapter (the channel's TransportException) ends in the row
  // "WiFi,,,not responding,,FAIL" and the tail "not_responding"; a malformed answer in "WiFi,,,
  // malformed answer,,FAIL" and "malformed_answer", the channel closed either way; any other
  // failure of the instrument layer is logged as "Unknown exception.".
  void guarded(const std::function<void()>& body);

  RunController& run;
  CommonTechnology& common;
  CommandChannel& channel;

 private:
  std::string rawName_;
  int selection_;
};
