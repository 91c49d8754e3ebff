#pragma once
#include <string>
#include <vector>

#include "StepTables.h"

class RunController;
struct AccessPointSettings;

// The accessory steps that the program carries out itself: the Bluetooth direct test
// ("BLUETOOTH_DIRECT", "BLUETOOTH_DIRECT_ONLY") over the serial command channel, and the WiFi
// connectivity test ("WIFI_TEST") with the access point switched into its test set-up around the
// WiFi adapter test, the router and Bluetooth tests, and the "Phone Under Test" window
// ("CDMA_PHONEPOPUP_OPEN").
const std::vector<StepEntry>& accessorySteps();

// The WIFI_TEST step's requests to the access point (the test set-up, or back to normal): the
// wireless-mode, wireless-network, reboot and extended wireless-network pages, in this order.
std::vector<std::string> WifiStepRequests(const AccessPointSettings& settings, bool testSetup);

// The Bluetooth direct test of BLUETOOTH_DIRECT (failWhenOff false) and BLUETOOTH_DIRECT_ONLY
// (true: a test switched off or declined records the "disabled" failure). Port errors during the
// test end in the "not responding" failure.
void BluetoothDirectStep(StepCall& call, bool failWhenOff);
// The Bluetooth test of BLUETOOTH: the module on the port of the device settings runs the inquiry
// (one retest offered), or the test set's own test when no module is attached. The first field
// "MAC" makes the found address the identity of a phone on the external device.
void BluetoothStep(StepCall& call);
