// The GPRS interface operations' routines.
#include "DriverUtils.h"
#include "Routines650.h"

void Routine650<Op650::GPRS_GprsType>::run(MT650& m, const char*, int& value, vs& results) {
  m.previousBand = m.bandNumber;
  m.bandNumber = value;
  m.svGprsNetwork(value, results);
}

void Routine650<Op650::GPRS_SetChannel>::run(MT650& m, const char*, std::string& arg) { m.setChannelAllocation(arg); }

void Routine650<Op650::GPRS_SetBCCH>::run(MT650& m, const char*, std::string& arg) { m.setBcch(arg); }

void Routine650<Op650::GPRS_ConfigGprsChannel>::run(MT650& m, const char*, vs& args, vs& results) {
  if (args.size() < 3) return m.numberParameterError("CONFIG_GPRS_CHANNEL", "BS level, MS level and channel");
  const std::string& word = args.size() > 3 ? args[3] : args[2];
  m.svConfigMSLChannel(args[0], args[1], args[2], m.channelOrNumber(word), results);
}

void Routine650<Op650::GPRS_GprsAttach>::run(MT650& m, const char*, vs&, vs& results) { m.svGprsAttach(results); }

void Routine650<Op650::GPRS_GprsDetach>::run(MT650& m, const char*, vs& results) { m.svGprsDetach(results); }

void Routine650<Op650::GPRS_Imsi>::run(MT650& m, const char*, std::string& arg) {
  if (!isWholeNumberText(arg) || arg[0] == '-' || arg[0] == '+') return m.numberParameterError("IMSI", arg);
  m.imsiText = arg;
  m.svSetIMSI(arg);
}
