#pragma once
#include <string>

class RunController;

// The WiFi health test with the health-check kit (C745): the access point opens the test network
// and hands the phone exactly one address, the operator connects the device, the station pings it
// and reads its MAC address by ARP; afterwards the access point is set back. selection: 2 the ping
// part, 1 the MAC part (7 means 3); addressNumber is appended to the phone address prefix.
void WifiHealthTest(RunController& run, int selection, const std::string& mode, int addressNumber, int fourth);

// Sets the access point back (wireless settings without ap=1, then reboot): 0 when both requests
// were sent, -1 (and no reboot) when one was not.
int TearDownWifi_C745();
