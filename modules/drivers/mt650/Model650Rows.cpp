/*
 * Supplies one constant record per model, plus the band rules that turn a band number into a
 * channel or a command word. Callers read the record by reference and pass it to parityChannel,
 * which changes a channel only when the record's channelParity is set.
 */
#include "Model650Rows.h"

#include <optional>

#include "DriverUtils.h"

namespace {
const ScanBandPair kT650ScanPairs[] = {{900, 1800}, {850, 1900}};
}  // namespace

const Model650Rows& t650Rows() {
  // Fields left out keep the header's defaults, so channelParity stays false and parityChannel
  // returns the T650's channels unchanged.
  static const Model650Rows rows{
      .modelName = "T650",
      .offersGprs = true,
      .optionQuery = "SYST:TYPE:OPT?",
      .calibrationQuery = "SYST:RFUN:CAL:DATE?",
      .lowBandCeiling = -38.0,
      .highBandCeiling = -44.0,
      .scanBandPairs = kT650ScanPairs,
  };
  return rows;
}

const Model650Rows& t660Rows() {
  static const Model650Rows rows{
      .modelName = "T660",
      .offersGprs = false,
      .optionQuery = nullptr,
      .calibrationQuery = "SYST:RFUN:CAL:DATE?",
      .lowBandCeiling = -50.0,
      .highBandCeiling = -50.0,
      .scanBandPairs = kT650ScanPairs,
      .calibrationFirmware = "3.43",
      .pairedLevelCommands = true,
      .channelParity = true,
      .txMaskDefault = 29,
      .txMaskAllowed = 29,
      .couplingLossLevel = -70.0,
      .finderDcsLast = 884,
      .finderZeroPathAttenuation = true,
      .finderExtremesPerPair = true,
      .finderAnnouncesEveryCall = true,
      .finderResultLines = false,
      .numberFromFourthPiece = true,
      .tchRowOnGsmNetworkOnly = true,
  };
  return rows;
}

double parityChannel(const Model650Rows& rows, int band, double channel) {
  if (!rows.channelParity || (band != 1800 && band != 1900)) return channel;
  // Only a whole channel number has a parity; any other number goes on as it is.
  const std::optional<long> whole = wholeNumber<long>(channel);
  if (!whole) return channel;
  long number = *whole;
  if (band == 1800) {
    // Odd goes down to even: 513 becomes 512, while 512 stays.
    if (number % 2 != 0) --number;
  } else {
    // Must come before the parity step: 810 would otherwise go up to 811, past the last PCS
    // channel. As 809 it is already odd and stays.
    if (number == 810) number = 809;
    if (number % 2 == 0) ++number;
  }
  return static_cast<double>(number);
}

const char* bandWord(int band) {
  switch (band) {
    case 850:
    case 900:
      return "GSM";
    case 1800:
      return "PCN";
    case 1900:
      return "PCS";
    default:
      return "";
  }
}

// Every other band, even 0, gets the PCN pair.
const char* cellSystemOf(int band) { return band == 850 || band == 1900 ? "GSM,PCS" : "GSM,PCN"; }
