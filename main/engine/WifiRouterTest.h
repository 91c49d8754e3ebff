#pragma once

class RunController;

// WIFI_ROUTER_TEST: the station's WiFi adapter scans for the test network of the router under
// test, reports its BSSID, level, SSID and encryption, and, for an open network, connects and
// measures TX power and the TX and RX packet error rates. selection: bits 1 TX power, 2 TX PER,
// 4 RX PER, 8 the connect line, 16 RSCP, 32 the SSID, 64 the encryption (0 means 127).
void WifiRouterTest(RunController& run, int selection);
