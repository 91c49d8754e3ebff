#pragma once
#include <string>
#include <vector>

class CommonTechnology;
class RunController;

// The WiFi adapter test of WIFI_TEST: the station's WiFi adapter (C743, on the serial command
// channel) opens the test network, the operator connects the device, the adapter pings it, reads
// its MAC address and its packet counters. With the health-check kit selected the test is handed
// to the WiFi health test. testMask: 1 connection, 2 TX PER, 4 RX PER (0 means 7); mode "EXTENDED"
// (any case) selects infrastructure mode; furtherAddresses: how many further phone addresses are
// pinged after the first failed; firstTries: how often the first address is pinged.
void WifiTest(RunController& run, int testMask, const std::string& mode, int furtherAddresses, int firstTries);

// Reads one answer of the adapter from the command channel (chunks until one brings something or
// the run is stopped), removes XON, XOFF, CR, '<' and '>', turns every LF into ',' and logs it.
std::string ReadCommandAnswer(RunController& run);

// The adapter's "WLAN?" answer as the WiFi tests evaluate it: the comma-separated fields (empty ones
// skipped); false when it has fewer than 13.
bool SplitWlanAnswer(const std::string& answer, std::vector<std::string>* fields);

// The packet counters of a "WLAN?" answer: TX level at field 12 (TX power = level - 110 dBm), TX
// good and bad at 8 and 9, RX good and bad at 10 and 11. PER = bad x (total / 100).
struct WlanCounters {
  double txPower = 0, txTotal = 0, txPer = 0, rxTotal = 0, rxPer = 0;
};
WlanCounters EvaluateWlanFields(const std::vector<std::string>& fields);

// The packet-error-rate result lines of the selection's bits 2 (TX) and 4 (RX): item prefix +
// "TX PER(" + total + ")," + lower, upper and value with 2 decimals + ",%," + the verdict of the
// limit check (which counts each FAIL in common). True when a verdict was "FAIL".
bool SendPacketErrorLines(RunController& run, CommonTechnology& common, const WlanCounters& counters,
                          const std::string& prefix, int selection);
// "TX total,TX PER,RX total,RX PER" for the raw lines.
std::string PacketCounterText(const WlanCounters& counters);

// The text of the WiFi tests' guidance box: parts 1 and 2, the network name, part 3.
std::string WifiGuidanceText(const std::string& networkName);
