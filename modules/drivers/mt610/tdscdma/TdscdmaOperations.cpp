// The TD-SCDMA operations: each converts its step arguments, fills in the defaults and calls its
// routine, inside the wrap form of its operation (TechnologyOperations.cpp). An operation that
// reads its arguments by position refuses a step with fewer of them (10101) before anything is sent.
#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "TdscdmaRoutines.h"
#include "WcdmaRoutines.h"

using namespace tdscdma;

namespace {

int truncatedNumber(const std::string& text) { return gsm::truncated(stringToDouble(text, 0)); }

// The GSM channel of a handover step: a LOW/MID/HIGH word of the allocated bands, else the number
// (the BCCH words included).
double handoverChannel(MT610& m, const std::string& word) {
  // 99 has to be excluded by name, because 99 % 4 is 3 and would pass as a channel position. Each
  // band takes four indices, the first of them not looked up here: index 6 reads
  // allocatedChannels[1][1], while index 4 falls through to the number.
  const int index = m.getTchType(word);
  if (index != 99 && index % 4 != 0) return m.allocatedChannels[index / 4][index % 4 - 1];
  return stringToDouble(word, 0);
}

}  // namespace

void TechRoutine<TechOp::TDSCDMA_TDScdmaType>::run(MT610& m, const char*, vs& args, vs& results) {
  // The network is switched only when another one is active, and before the band is chosen.
  if (m.Sv_network_type != "TDSCDMA") m.svTDScdmaNetwork(results);
  if (args.empty()) {
    m.tdscdmaBand = 34;
  } else {
    // The text must equal the band number exactly. An argument such as "41" matches nothing and
    // leaves the previous band in force, so the lines below report the band in use and not the one
    // asked for.
    for (int band = 33; band <= 40; ++band)
      if (args[0] == std::to_string(band)) m.tdscdmaBand = band;
  }
  const std::string band = std::to_string(m.tdscdmaBand);
  m.SENDRESULTEVENT("Band " + band);
  results.push_back("TDSCDMA_TYPE," + band);
}

void TechRoutine<TechOp::TDSCDMA_SetChannel>::run(MT610& m, const char*, std::string& arg) {
  m.setChannelAllocation(arg);
}

void TechRoutine<TechOp::TDSCDMA_configCh>::run(MT610& m, const char*, vs& args, vs& results) {
  m.configCh(args, results);
}

// The mode is read before connect_ (the wrap form checks the transport only): a step without
// arguments fails before anything is sent.
void TechRoutine<TechOp::TDSCDMA_Registration>::run(MT610& m, const char*, vs& args, vs& results) {
  const std::string mode = args.at(0);
  // The time-out is optional and falls back to 120 seconds.
  const int timeOut = args.size() < 2 ? 120 : truncatedNumber(args[1]);
  m.transport->connect_();
  // The two modes are compared exactly; with any other word the step does no more than connect.
  if (mode == "YES") registerTDUe(m, timeOut, results);
  if (mode == "CLEAR") unregisterTDUe(m);
}

void TechRoutine<TechOp::TDSCDMA_OpenLoop>::run(MT610& m, const char*, vs& results) {
  svMeasureTDSCDmaOpenLoop(m, results);
}

// Without arguments this sets up a speech call with a time-out of 120. Any kind other than
// "SPEECH" brings up the test loopback instead.
void TechRoutine<TechOp::TDSCDMA_CallByNb>::run(MT610& m, const char*, vs& args, vs& results) {
  const std::string kind = args.empty() ? "SPEECH" : args[0];
  const std::string timeOut = args.size() >= 2 ? args[1] : "120";
  const int up =
      kind == "SPEECH" ? svTDEstablishCallByNB(m, timeOut, results) : svEstablishTDLoopbackByNB(m, timeOut, results);
  // A return of 0 from either routine counts as no connection and sets the stop flag.
  if (up == 0) m.stopFlag = true;
}

void TechRoutine<TechOp::TDSCDMA_CallByUe>::run(MT610& m, const char*, vs& args, vs& results) {
  // The number goes into the module's expected_no before the call routine starts, as that routine
  // has no parameter for it.
  m.expected_no = args.empty() ? "1234567890" : args[0];
  svTDEstablishCallByUe(m, results);
}

void TechRoutine<TechOp::TDSCDMA_TermByNb>::run(MT610& m, const char*, std::string& arg) {
  // Only the exact word "LOOPBACK" ends the test loopback; everything else, an empty argument
  // included, ends an ordinary call.
  if (arg == "LOOPBACK")
    svTDTerminateLoopbackByNB(m);
  else
    m.svTerminateCallByNB();
}

void TechRoutine<TechOp::TDSCDMA_TdscdmaBer>::run(MT610& m, const char* operation, vs& args, vs& results) {
  gsm::requireArguments(m, operation, args, 2);
  // The first argument is the count and the second the level; the BLER step below uses the same
  // order.
  svMeasureTDScdmaBer(m, gsm::leadingInt(args[0]), stringToDouble(args[1], 0), results);
}

void TechRoutine<TechOp::TDSCDMA_TdscdmaBler>::run(MT610& m, const char* operation, vs& args, vs& results) {
  gsm::requireArguments(m, operation, args, 2);
  svMeasureTdscdmaBler(m, gsm::leadingInt(args[0]), stringToDouble(args[1], 0), results);
}

// The loopback audio of the WCDMA operation, once the words it reads are there.
void TechRoutine<TechOp::TDSCDMA_Audio>::run(MT610& m, const char* operation, vs& args, vs& results, vs& audioArgs,
                                             void* handle) {
  // The number of required words grows with what has been read: one to see the kind, two for a
  // loopback, and three when the second word starts with the number 1. Each check has to come
  // before the access it guards.
  gsm::requireArguments(m, operation, args, 1);
  // Another kind is left alone, with no result and no error.
  if (args[0] != "LOOPBACK") return;
  gsm::requireArguments(m, operation, args, 2);
  if (gsm::leadingInt(args[1]) == 1) gsm::requireArguments(m, operation, args, 3);
  // The words are handed on unchanged, "LOOPBACK" included, so their positions must suit the WCDMA
  // operation as well.
  TechRoutine<TechOp::WCDMA_Audio>::run(m, operation, args, results, audioArgs, handle);
}

void TechRoutine<TechOp::TDSCDMA_MsInfo>::run(MT610& m, const char*, vs& results) { svGetTDUeInfo(m, results); }

void TechRoutine<TechOp::TDSCDMA_Rscp>::run(MT610& m, const char*, vs& results) { svGetTDRscp(m, results); }

void TechRoutine<TechOp::TDSCDMA_UlPowerMean>::run(MT610& m, const char*, std::string& arg, vs& results) {
  svMeasureTDULPowerMean(m, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::TDSCDMA_UlPowerMax>::run(MT610& m, const char*, std::string& arg, vs& results) {
  svMeasureTDULPowerMax(m, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::TDSCDMA_UlPowerMin>::run(MT610& m, const char*, std::string& arg, vs& results) {
  svMeasureTDULPowerMin(m, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::TDSCDMA_Pcde>::run(MT610& m, const char* operation, vs& args, vs& results) {
  gsm::requireArguments(m, operation, args, 2);
  // The first argument is the code configuration, which switches to multi code when it starts with
  // "MULTI"; the second is the count.
  svMeasureTDPcde(m, args[0], truncatedNumber(args[1]), results);
}

void TechRoutine<TechOp::TDSCDMA_Sem>::run(MT610& m, const char*, std::string& arg, vs& results) {
  svMeasureTDSEM(m, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::TDSCDMA_ModulationAll>::run(MT610& m, const char*, std::string& arg, int value, vs& results) {
  // The value is the bit mask of the modulation items to judge, where 0 stands for all ten.
  svMeasureTDUlModulationAll(m, gsm::leadingInt(arg), value, results);
}

void TechRoutine<TechOp::TDSCDMA_Aclr>::run(MT610& m, const char*, std::string& arg, vs& results) {
  svMeasureTDAclr(m, gsm::leadingInt(arg), results);
}

void TechRoutine<TechOp::TDSCDMA_InnerLoop>::run(MT610& m, const char* operation, vs& args, vs& results) {
  gsm::requireArguments(m, operation, args, 1);
  svMeasureTDInnerLoop(m, args[0], results);
}

void TechRoutine<TechOp::TDSCDMA_TdscdmaHandoverToGsm>::run(MT610& m, const char* operation, vs& args, vs& results) {
  // The four required words are the GSM network type, the base station level, the phone level and
  // the channel; the kind, the number and the time-out may follow.
  gsm::requireArguments(m, operation, args, 4);
  // This runs ahead of handoverChannel, which looks up the LOW, MID and HIGH words in
  // allocatedChannels.
  m.svChannelAllocation(args[0]);
  m.bandName = args[0];
  const double bsLevel = stringToDouble(args[1], 0);
  const double msLevel = stringToDouble(args[2], 0);
  const double channel = handoverChannel(m, args[3]);
  const std::string kind = args.size() < 5 ? "VOICE" : args[4];
  m.expected_no = args.size() < 6 ? "1234567890" : args[5];
  // A call from the phone has its number at position 5, which moves the time-out to position 6.
  // For another kind position 5 is the time-out, and if the word is absent 120 applies.
  const size_t timeOutIndex = kind == "VOICE_BY_UE" ? 6 : 5;
  const std::string timeOut = args.size() > timeOutIndex ? args[timeOutIndex] : "120";
  svTdscdmaHandoverGsm(m, args[0], bsLevel, msLevel, channel, kind, timeOut, results);
}

void TechRoutine<TechOp::TDSCDMA_UEReport>::run(MT610& m, const char*, vs&, vs& results) {
  svGetTDUeReport(m, results);
}

void TechRoutine<TechOp::TDSCDMA_OnOff>::run(MT610& m, const char*, vs&, vs& results) { svMeasureTDOnOff(m, results); }

void TechRoutine<TechOp::TDSCDMA_UlPowOff>::run(MT610& m, const char*, vs& args, vs& results) {
  // Without an argument the count is 1.
  svMeasureTDUlPowOff(m, args.empty() ? 1 : truncatedNumber(args[0]), results);
}
