// The WCDMA and HSDPA operations of the cell set-up, channels, registration, HSDPA attach, UE
// information, audio and identity: each converts its step arguments and calls its routine, inside
// the wrap form of its operation (TechnologyOperations.cpp).
#include "DriverUtils.h"
#include "GsmRoutines.h"
#include "MT610.h"
#include "WcdmaRoutines.h"

namespace {

using vs = std::vector<std::string>;

int truncatedNumber(const std::string& text) { return gsm::truncated(stringToDouble(text, 0)); }

// The network type operations: set up the network unless it already runs, take the band of the
// first argument, and report it.
void networkType(MT610& m, const char* system, void (MT610::*setUp)(vs&), const char* dataKey, vs& args, vs& results) {
  if (m.Sv_network_type != system) (m.*setUp)(results);
  if (!args.empty()) m.WCDMA_Band = truncatedNumber(args[0]);
  const std::string band = doubleToFixedString(m.WCDMA_Band, 0);
  m.SENDRESULTEVENT("Band " + band);
  results.push_back(dataKey + band);
}

}  // namespace

void TechRoutine<TechOp::WCDMA_WcdmaType>::run(MT610& m, const char*, vs& args, vs& results) {
  networkType(m, "WCDMA", &MT610::svWcdmaNetwork, "WCDMA_TYPE,", args, results);
}

void TechRoutine<TechOp::WCDMA_HsdpaType>::run(MT610& m, const char*, vs& args, vs& results) {
  networkType(m, "HSDPA", &MT610::hsdpaNetwork, "HSDPA_TYPE,", args, results);
}

// The allocation follows the word: "WCDMA" (or "HSDPA") copies the band's test channels.
void TechRoutine<TechOp::WCDMA_SetChannel>::run(MT610& m, const char*, std::string& arg) {
  m.setChannelAllocation(arg);
}

void TechRoutine<TechOp::WCDMA_configCh>::run(MT610& m, const char*, vs& args, vs& results) {
  m.configCh(args, results);
}

// The mode is read before connect_ (the operation's wrap form checks the transport only), so a step
// without arguments fails before anything is sent.
void TechRoutine<TechOp::WCDMA_Registration>::run(MT610& m, const char*, vs& args, vs& results) {
  const std::string mode = args.at(0);
  const int timeOut = args.size() < 2 ? 120 : truncatedNumber(args[1]);
  m.transport->connect_();
  if (mode == "YES") m.registerUe(timeOut, results);
  if (mode == "CLEAR") m.unregisterUe();
}

void TechRoutine<TechOp::WCDMA_Registration_2>::run(MT610& m, const char*, vs& args, vs& results) {
  static const char* const kDefaults[5] = {"-35", "20", "15", "60", "15"};
  std::string texts[5];
  for (size_t i = 0; i < 5; ++i) texts[i] = i < args.size() ? args[i] : kDefaults[i];
  m.registerUe_2(texts[0], texts[1], texts[2], texts[3], texts[4], results);
}

void TechRoutine<TechOp::WCDMA_Audio>::run(MT610& m, const char*, vs& args, vs& results, vs& audioArgs, void* handle) {
  if (argumentAt(args, 0) != "LOOPBACK") return;
  const std::string second = argumentAt(args, 1);
  switch (gsm::leadingInt(second)) {
    case 0:
      if (m.rows().twoButtonSpeechOnly)
        m.AudioSpeechLoopback_2Btn(results, second);
      else
        m.svAudioSpeechLoopback(second, results, audioArgs, handle);
      break;
    case 1:
      // The volume goes out as the second argument again, not the fourth.
      m.svAudioVolume(second, argumentAt(args, 2), second, results);
      break;
    default:
      break;
  }
}

void TechRoutine<TechOp::WCDMA_MsInfo>::run(MT610& m, const char*, vs& results) {
  if (m.Sv_network_type == "WCDMA")
    m.svGetUeInfo(results);
  else if (m.Sv_network_type == "HSDPA")
    m.svGetUeCategory(results);
  else
    m.svGetMsInfo(results);
}

void TechRoutine<TechOp::WCDMA_Rscp>::run(MT610& m, const char*, vs& results) { m.svGetRscp(results); }

void TechRoutine<TechOp::WCDMA_Rmc>::run(MT610& m, const char*, std::string& arg, vs& results) {
  m.svWcdmaRMC(arg, results);
}

void TechRoutine<TechOp::WCDMA_HsdpaAttach>::run(MT610& m, const char*, vs& args, vs& results) {
  m.hsdpaAttach(args.empty() ? m.rows().hsdpaAttachPolls : truncatedNumber(args[0]), results);
}

void TechRoutine<TechOp::WCDMA_HsdpaDetach>::run(MT610& m, const char*, vs& args, vs& results) {
  m.hsdpaDetach(args.empty() ? 100 : truncatedNumber(args[0]), results);
}

void TechRoutine<TechOp::WCDMA_imsi>::run(MT610& m, const char*, std::string& arg) {
  m.imsiText = arg;
  m.svSetIMSI(arg);
}
