// GPRS measurements on one uplink slot: the transmitter's phase, frequency and power, and the block
// error rate over USF blocks.
#include <cmath>
#include <string>
#include <vector>

#include "DriverUtils.h"
#include "MT650.h"

void MT650::svMeasureTxAllUsf(int count, int slot, int mask, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMeasureTxAllUsf", [&] {
    if (sv_option_gprs != 1) return getMissingOption("GPRS_MEAS");
    if (count > 10) count = 10;
    if (mask == 0) mask = 63;
    // Only the phase, frequency and power items are measured on a slot.
    mask &= 29;
    if (slot == 0) slot = 1;
    SENDRESULTEVENT("TX-ALL-USF; Slot " + doubleToString(slot));
    logMessage("Measure_TX_ALL_USF (" + doubleToString(count) + ")");
    commandOnWorker("CALL:GPRS:TXSL " + doubleToString(slot), "Setting Timeslot");
    const std::vector<std::string> field =
        txGroup(queryOnWorker("MEAS:ARR:RFTR:GRO:ALL:MAV? " + doubleToString(count), "Measure TX All USF"));
    // The GPRS channel set-up keeps the phone's level of the second slot where the traffic channel
    // is kept: a level that is a channel number has no limit and fails.
    const double pcl = slot == 2 ? currentChannel() : currentMsLevel();
    const bool failed = judgeTxGroup(field, mask, pcl, currentGprsChannel);
    std::string values = doubleToString(slot) + ",";
    for (size_t i = 0; i < 4; ++i) values += field[i] + ",";
    values += "," + field[4] + ",,";
    for (int multiple = 0; multiple <= 99; multiple += 9) values += std::to_string(multiple) + ",";
    values += doubleToString(bandNumber) + "," + doubleToString(mask);
    results.push_back(measurementDataLine("TX_ALL_USF,", values));
    if (failed) addBandCode("4-");
    svCheckSystemError(results);
  });
}

void MT650::svStartBlerUsf(int count, int slot, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svStartBlerUsf", [&] {
    if (sv_option_gprs != 1) return getMissingOption("GPRS_MEAS");
    if (count < 100) count = 100;
    const std::string word = bandWord(bandNumber);
    const std::string prefix = "CONF:" + (word.empty() ? std::string() : word + ":");
    commandOnWorker(prefix + "GPRS:ULSL " + doubleToString(slot), "Configure GPRS BLER-USF Slots");
    commandOnWorker(prefix + "GPRS:BLER:USF:COUN " + doubleToString(count), "Configure GPRS BLER-USF Count");
    commandOnWorker(":CALL:GPRS:BLER:USF ON", "Start BLER-USF");
    svCheckSystemError(results);
  });
}

void MT650::svMesureBlerUsf(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svMesureBlerUsf", [&] {
    double rate = numberOrNaN(queryOnWorker(":MEASURE:GPRS:BLER:USF?", "Measure BLER-USF"));
    if (rate > Li_bler_usf_H) rate = numberOrNaN(queryOnWorker(":MEASURE:GPRS:BLER:USF?", "Measure BLER-USF"));
    const std::string text = std::isnan(rate) ? std::string() : doubleToFixedString(rate, 2);
    results.push_back(measurementDataLine("BLER_USF,", text));
    const bool failed = judgeRow("Block error rate USF,", text, Li_bler_usf_L, Li_bler_usf_H, 2, 2, "%");
    svCheckSystemError(results);
    if (failed) addBandCode("4-");
  });
}

void MT650::svStopBlerUsf(vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svStopBlerUsf", [&] {
    logMessage("Stop BLER USF()");
    commandOnWorker(":CALL:GPRS:BLER:USF OFF", "Stopping BLER-USF");
    svCheckSystemError(results);
  });
}
