#pragma once
#include <functional>
#include <string>
#include <vector>

#include "StepTables.h"

class RunController;
struct AccessPointSettings;

// The accessory steps that the program carries out itself: the Bluetooth direct test
// ("BLUETOOTH_DIRECT", "BLUETOOTH_DIRECT_ONLY") over the serial command channel, and the WiFi
// connectivity test ("WIFI_TEST") with the access point switched into its test set-up around the
// WiFi adapter test.
const std::vector<StepEntry>& accessorySteps();

// The WiFi adapter test that WIFI_TEST runs between the two access-point set-ups: test selection,
// mode ("STANDARD", "EXTENDED"), number and count, with the run's result lines in the controller.
// Installed by the part of the program that drives the adapter; while none is installed the step
// logs that the adapter test is not part of this build and records the WiFi test as failed.
using WifiAdapterTest =
    std::function<void(RunController& run, int selection, const std::string& mode, int number, int count)>;
void setWifiAdapterTest(WifiAdapterTest test);

// The WIFI_TEST step's requests to the access point (the test set-up, or back to normal): the
// wireless-mode, wireless-network, reboot and extended wireless-network pages, in this order.
std::vector<std::string> WifiStepRequests(const AccessPointSettings& settings, bool testSetup);

// The Bluetooth direct test of BLUETOOTH_DIRECT (failWhenOff false) and BLUETOOTH_DIRECT_ONLY
// (true: a test switched off or declined records the "disabled" failure). Port errors during the
// test end in the "not responding" failure.
void BluetoothDirectStep(StepCall& call, bool failWhenOff);
