// The GSM interface operations' routines: argument conversions and the routine each one runs.
#include <cmath>

#include "DriverUtils.h"
#include "Routines650.h"

namespace {

// A time-out or count written by the script: its number truncated toward zero, or the default.
int truncatedArgument(const vs& args, size_t index, int fallback) {
  if (args.size() <= index) return fallback;
  return wholeNumber<int>(stringToDouble(args[index], 0)).value_or(0);
}

// The decimal whole number a text starts with (0 without digits).
int leadingDecimal(const std::string& text) { return wholeNumberOf(text).value_or(0); }

}  // namespace

void Routine650<Op650::GSM_Attach>::run(MT650&, const char*, vs&, vs&) {}

void Routine650<Op650::GSM_audio>::run(MT650& m, const char*, vs& args, vs& results, vs&, void*&) {
  // Only the speech loop-back, named alone, is an audio test of this test set.
  if (args.size() == 1 && args[0] == "LOOPBACK") return m.svAudioSpeechLoopback("", results);
  m.CONTINUEEVENT(std::string("Script command 'AUDIO' is not supported by ") + m.rows().modelName + ".");
}

void Routine650<Op650::GSM_berLoop>::run(MT650& m, const char*, vs& args, vs& results) {
  const std::string frames = args.size() > 1 ? args[1] : std::string();
  if (!isWholeNumberText(frames)) return m.numberParameterError("BER_LOOP", frames);
  m.svSwitchBerLoop(leadingDecimal(frames), results);
}

void Routine650<Op650::GSM_callByBs>::run(MT650& m, const char*, vs& args, vs& results) {
  int status = -1;
  m.svEstablishCallByBS(status, truncatedArgument(args, 0, 120), results);
}

void Routine650<Op650::GSM_callByMs>::run(MT650& m, const char*, vs& args, vs& results) {
  m.Dialed_no = args.empty() ? std::string("1234567890") : args[0];
  m.svEstablishCallByMS(truncatedArgument(args, 1, 120), results);
}

void Routine650<Op650::GSM_configBsLevel>::run(MT650& m, const char*, vs& args, vs& results) {
  m.svConfigBsLevel(stringToDouble(args.at(0), 0), results);
}

void Routine650<Op650::GSM_configCh>::run(MT650& m, const char*, vs& args, vs& results) { m.configCh(args, results); }

void Routine650<Op650::GSM_configTchMslevel>::run(MT650& m, const char*, vs& args, vs& results) {
  const double channel = m.channelOrNumber(args.at(0));
  m.svConfigTchMsLevel(stringToDouble(args.at(1), 0), channel, results);
}

void Routine650<Op650::GSM_fastpower>::run(MT650&, const char*, int&, vs&) {}
void Routine650<Op650::GSM_fastpowerArray>::run(MT650&, const char*, int&, vs&) {}

void Routine650<Op650::GSM_gsmType>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.previousBand = m.bandNumber;
  m.bandNumber = leadingDecimal(arg);
  m.svGsmNetwork(arg, results);
}

void Routine650<Op650::GSM_imsi>::run(MT650& m, const char*, std::string& arg) {
  if (!isWholeNumberText(arg) || arg[0] == '-' || arg[0] == '+') return m.numberParameterError("IMSI", arg);
  m.imsiText = arg;
  m.svSetIMSI(arg);
}

void Routine650<Op650::GSM_setBcch>::run(MT650& m, const char*, std::string& arg) { m.setBcch(arg); }

void Routine650<Op650::GSM_setChannel>::run(MT650& m, const char*, std::string& arg) { m.setChannelAllocation(arg); }

void Routine650<Op650::GSM_setTadv>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.svSetTimingAdvance(leadingDecimal(arg), results);
}

void Routine650<Op650::GSM_tchType>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.svTchType(arg, results);
}

void Routine650<Op650::GSM_termByBs>::run(MT650& m, const char*, vs& results) { m.svTerminateCallByBs(results); }

void Routine650<Op650::GSM_termByMs>::run(MT650& m, const char*, vs& results) {
  m.svTerminateCallByMs(results);
  m.callActive = 0;
}

void Routine650<Op650::GSM_tripleband>::run(MT650& m, const char*, vs& results) { m.svTriplebandInstruction(results); }

void Routine650<Op650::GSM_txPower>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.svMeasureTxPower(leadingDecimal(arg), results);
}

void Routine650<Op650::GSM_txPowerAvg>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.svMeasureTxPower(leadingDecimal(arg), results);
}

void Routine650<Op650::GSM_txTemplate>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.svMeasureTxTemplate(leadingDecimal(arg), results);
}

void Routine650<Op650::GSM_txAll>::run(MT650& m, const char*, std::string& arg, int& value, vs& results) {
  m.svMeasureTx(leadingDecimal(arg), value, results);
}

void Routine650<Op650::GSM_phaseMax>::run(MT650& m, const char*, std::string& arg, vs& results) {
  m.svPhaseMax(leadingDecimal(arg), results);
}

void Routine650<Op650::GSM_mesTadv>::run(MT650& m, const char*, vs& results) { m.svMeasureTimingAdvance(results); }

void Routine650<Op650::GSM_fberAll>::run(MT650& m, const char*, vs& results) { m.svMeasureFber(results); }

void Routine650<Op650::GSM_rberAll>::run(MT650& m, const char*, int& value, vs& results) {
  m.svMeasureRber(value, results);
}

void Routine650<Op650::GSM_msReport>::run(MT650& m, const char*, std::string& arg, int& value, vs& results) {
  m.svGetMsReport(stringToDouble(arg, 0), value, results);
}

void Routine650<Op650::GSM_msInfo>::run(MT650& m, const char*, vs& results) { m.svGetMsInfo(results); }

void Routine650<Op650::GSM_msInfoAll>::run(MT650& m, const char*, int& value, vs& results) {
  m.svGetMSInfoAll(value, results);
}

void Routine650<Op650::GSM_SendSmsAfterTest>::run(MT650&, const char*, std::string&, std::string&, std::string&, vs&) {}

// The switch between the 900/1800 and the 850/1900 networks during a call.
void Routine650<Op650::GSM_Worldhandover>::run(MT650& m, const char*, vs& args, vs& results) {
  if (m.sv_option_gsm != 1) return m.getMissingOption("GSM_CALL_MODE");
  m.logMessage("Performing worldhandover...");
  m.svTerminateCallByBs(results);
  if (m.bandNumber == 900 || m.bandNumber == 1800) {
    m.setChannelAllocation("GSM8501900");
    m.bandNumber = 1900;
    results.push_back("NETWORK,GSM 850/1900");
    m.SENDRESULTEVENT("GSM 850/1900");
  } else if (m.bandNumber == 850 || m.bandNumber == 1900) {
    m.setChannelAllocation("E-GSM9001800");
    m.bandNumber = 1800;
    results.push_back("NETWORK,GSM 900/1800");
    m.SENDRESULTEVENT("GSM 900/1800");
  }
  const std::string band = doubleToString(m.bandNumber);
  if (!m.stopFlag) m.svGsmNetwork(band, results);
  if (!m.stopFlag) m.setBcch("BCCH_UP");
  if (!m.stopFlag) m.configCh(args, results);
  const std::string& call = args.at(3);
  if (!m.stopFlag) {
    if (call == "CALL_BY_MS") {
      m.Dialed_no = args.at(4);
      m.svEstablishCallByMS(120, results);
    } else {
      int status = -1;
      m.svEstablishCallByBS(status, 120, results);
    }
  }
  if (!m.stopFlag) m.couplingAuto(band, results);
}
