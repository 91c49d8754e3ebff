#pragma once
// A serial accessory that speaks one text line per command (the Bluetooth module, the RF shield
// box) on a pseudo-terminal: every line the port writes goes to a responder, whose reply lines go
// back one at a time, each ended by CR LF. A reply line is only written once the port has taken
// the previous one and the line has stayed quiet for a short pause, so every read of the port
// sees exactly one line (an empty reply line reads as an empty answer). A device on a slow line
// trickles each reply line a byte at a time instead of writing it at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class LineDevice {
 public:
  // The replies to one received line (CR, LF, XON and XOFF removed); none for silence.
  using Responder = std::function<std::vector<std::string>(const std::string& line)>;

  // trickleMs > 0: every reply line goes out a byte at a time, this far apart (a 9600-baud line
  // takes about 1 ms a byte).
  explicit LineDevice(Responder responder, int trickleMs = 0);
  ~LineDevice();
  LineDevice(const LineDevice&) = delete;
  LineDevice& operator=(const LineDevice&) = delete;

  std::string path() const;
  // The lines received so far, in order.
  std::vector<std::string> lines() const;
  // Every byte the port wrote.
  std::string rawReceived() const;
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The Bluetooth module: "AT" and "AT+BTCANCEL" answer "OK"; "AT+BTINQ?" answers with the inquiry
// lines in order (empty lines first for a module that has not found anything yet).
LineDevice::Responder bluetoothModule(std::vector<std::string> inquiryLines);

// The RF shield box: each "LOCK:STATus?" takes the next lid answer (the last one repeats; an empty
// list never answers); every other command is not answered.
LineDevice::Responder shieldBox(std::vector<std::string> lidAnswers);

// The WiFi adapter (C743). Every command answers "OK" but these: "ver?" the version, "ERR?" "0",
// "PING <address>" "OK" at the answering address and "TIMEOUT" elsewhere, "ARP?" and "WLAN?" the
// table's answers (a multi-line answer goes out in one write, each line ended by CR LF).
struct WifiAdapterTable {
  std::string answeringAddress = "192.168.0.10";
  std::string arpAnswer = "<ARP TABLE>\r\n192.168.0.10 - 00:11:22:33:44:55\r\nOK";
  // Thirteen fields: counters at 8 to 11 (TX good, TX bad, RX good, RX bad), the TX level at 12.
  std::string wlanAnswer = "<WiFi Test,ADHOC,5,11,54,00:0A:0B:0C:0D:0E,1,0,90,10,95,5,95>";
  // The answers of successive "SCAN ANY" commands (the last one repeats): a heading line, then one
  // line per network: BSSID, level, channel, encryption code, SSID.
  std::vector<std::string> scanAnswers = {"<SCAN>\r\n00:1D:7E:AA:BB:01 -61 6 0 WiFi Test Router"};
  int silentFrom = -1;         // from this command (counted from 0) on, nothing is answered
  bool emptyAnswers = false;   // every answer is an empty line
};
LineDevice::Responder wifiAdapter(WifiAdapterTable table);

}  // namespace sim
