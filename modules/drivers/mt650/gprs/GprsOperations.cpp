// The GPRS interface operations' routines.
#include "DriverUtils.h"
#include "Routines650.h"

// Each operation here hands its script words to one MT650 method. Where that method takes numbers,
// the words are converted first, and a missing word becomes either a default or a parameter error.
// numberParameterError sets stopFlag, so the routine returns without touching the test set. Both
// block-error tests share one start and one stop method.
void Routine650<Op650::GPRS_GprsType>::run(MT650& m, const char*, int& value, vs& results) {
  // Keeps the old band, so that svConfigMSLChannel sees the change and sends its level again even
  // when the level is equal.
  m.previousBand = m.bandNumber;
  m.bandNumber = value;
  m.svGprsNetwork(value, results);
}

void Routine650<Op650::GPRS_SetChannel>::run(MT650& m, const char*, std::string& arg) { m.setChannelAllocation(arg); }

void Routine650<Op650::GPRS_SetBCCH>::run(MT650& m, const char*, std::string& arg) { m.setBcch(arg); }

void Routine650<Op650::GPRS_ConfigGprsChannel>::run(MT650& m, const char*, vs& args, vs& results) {
  if (args.size() < 3) return m.numberParameterError("CONFIG_GPRS_CHANNEL", "BS level, MS level and channel");
  // With three words the third serves as the channel too; a fourth word takes over that part.
  const std::string& word = args.size() > 3 ? args[3] : args[2];
  m.svConfigMSLChannel(args[0], args[1], args[2], m.channelOrNumber(word), results);
}

void Routine650<Op650::GPRS_GprsAttach>::run(MT650& m, const char*, vs&, vs& results) { m.svGprsAttach(results); }

void Routine650<Op650::GPRS_GprsDetach>::run(MT650& m, const char*, vs& results) { m.svGprsDetach(results); }

void Routine650<Op650::GPRS_Imsi>::run(MT650& m, const char*, std::string& arg) {
  // svSetIMSI cuts the codes out by position, so a leading sign would shift them.
  if (!isWholeNumberText(arg) || arg[0] == '-' || arg[0] == '+') return m.numberParameterError("IMSI", arg);
  m.imsiText = arg;
  m.svSetIMSI(arg);
}

namespace {

// The decimal whole number a script text starts with (0 without digits).
int leadingDecimal(const std::string& text) { return wholeNumberOf(text).value_or(0); }

// TX_ALL_USF and TX_ALL_GPRS: count, slot (1 when not written), item mask (63 when not a number).
void txAllUsf(MT650& m, const vs& args, vs& results) {
  // No words give 0, 1, 63; "5", "x", "y" give 5, 0, 63, because a written slot without digits
  // becomes 0.
  const int count = args.empty() ? 0 : leadingDecimal(args[0]);
  const int slot = args.size() > 1 ? leadingDecimal(args[1]) : 1;
  const int mask = args.size() > 2 && isWholeNumberText(args[2]) ? leadingDecimal(args[2]) : 63;
  m.svMeasureTxAllUsf(count, slot, mask, results);
}

}  // namespace

void Routine650<Op650::GPRS_TxAllUsf>::run(MT650& m, const char*, vs& args, vs& results) { txAllUsf(m, args, results); }

void Routine650<Op650::GPRS_TxAllGprs>::run(MT650& m, const char*, vs& args, vs& results) {
  txAllUsf(m, args, results);
}

void Routine650<Op650::GPRS_StartBlerUsf>::run(MT650& m, const char*, vs& args, vs& results) {
  if (args.size() < 2) return m.numberParameterError("START_BLER_USF", "block count and slot");
  // Unlike GPRS_StartGprsTest, a word without a number counts as 0 here.
  m.svStartBlerUsf(leadingDecimal(args[0]), leadingDecimal(args[1]), results);
}

void Routine650<Op650::GPRS_StartGprsTest>::run(MT650& m, const char*, std::string& arg, vs& results) {
  // A slot that is no whole number an int holds ("nan", "inf", "7e9") is a parameter error.
  const std::optional<int> slot = wholeNumberOf(arg);
  if (!slot) return m.numberParameterError("START_GPRS_TEST", arg);
  m.svStartBlerUsf(100, *slot, results);
}

void Routine650<Op650::GPRS_BlerUsf>::run(MT650& m, const char*, vs& results) { m.svMesureBlerUsf(results); }

void Routine650<Op650::GPRS_StopBlerUsf>::run(MT650& m, const char*, vs& results) { m.svStopBlerUsf(results); }

void Routine650<Op650::GPRS_StopGprsTest>::run(MT650& m, const char*, vs& results) { m.svStopBlerUsf(results); }
