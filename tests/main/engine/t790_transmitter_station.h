#pragma once
// The station of the LTE transmitter tests: a dual-set T790 initialised against the simulated
// servers, the phone registered on an FDD band 1 cell at 10 MHz, the FDD analyser answering every
// ACLR reading after one poll, the T790 dispatcher behind the engine, and the views of the traffic
// and the results the tests compare.
#include <map>
#include <string>
#include <vector>

#include "appsignatures.h"
#include "fddsignatures.h"
#include "rrcsignatures.h"
#include "t790_station.h"
#include "tests/support/logcapture.h"

namespace enginetest {

// The text of a TPC sequence of count commands with the command value (0: -1 dB, 2: +1 dB).
inline std::string tpcSequence(int count, int value) {
  std::string text = "forw te PhySendUlTpcSequence 0 1 " + std::to_string(count) + "{";
  for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(value);
  return text + "}";
}

// The cell parameters the initialisation and the commands read, of a registered band 1 cell.
inline std::map<std::string, std::string> transmitterCellParameters(const char* duplex,
                                                                    const char* bandwidthIndex = "3") {
  return {{"hardwareMode", "0"},
          {"TX1 Level Step", "0"},
          {"px_duplexingscheme_cell1", duplex},
          {"ulBandwidth_cell1", bandwidthIndex},
          {"cellID_cell1", "0"},
          {"px_uldlConfig", "1"},
          {"px_spSfPattern", "4"},
          {"px_BandID", "1"},
          {"TX1 Reference Level", "0"},
          {"px_IMEI", "35123456789012"},
          {"px_TAC", "0041"}};
}

class T790TransmitterRun : public T790Station {
 protected:
  using Texts = std::vector<std::string>;
  T790TransmitterRun() {
    run.t790Dispatcher = [this](const std::string& word, std::vector<std::string>* fields,
                                std::vector<std::string>* results) {
      session.DispatchT790Command(word, *fields, *results);
    };
    t790sim::appwire::signatures().script(servers.app, "appwire_GetPXIConfig", 12, {});
    t790sim::rrcwire::script(servers.rrc, "rrcwire_SystemStatus_Get", 0, {t790sim::Value::int32(12)});
    initialise();
    session.m_bLteUeRegistered = session.m_bLteCellCreated = true;
    session.m_bDualCardT790 = true;
    t790sim::fddmeter::resultsAvailableAfter(servers.fdd, 1);
    fdd("Aclr_GetLength", 0, {t790sim::Value::int32(1)});
    fddStart_ = callsSince(servers.fdd).size();
    rrcStart_ = callsSince(servers.rrc).size();
    sleeps.clear();
  }
  void fdd(const std::string& name, int code, const std::vector<t790sim::Value>& outs = {}) {
    t790sim::fddmeter::script(servers.fdd, "fddmeter_" + name, code, outs);
  }
  // The ACLR readings of the measurements, in order; the last one stays.
  void readings(const std::vector<double>& powers) {
    const auto& s = t790sim::fddmeter::signature("fddmeter_Aclr_Get");
    std::vector<t790sim::Reply> earlier;
    for (size_t i = 0; i + 1 < powers.size(); ++i)
      earlier.push_back(t790sim::Reply::result(0, {t790sim::Value::floatArray({powers[i]})}));
    servers.fdd.onCallAfter(s.wireName, static_cast<int>(s.args.size()), earlier,
                            t790sim::Reply::result(0, {t790sim::Value::floatArray({powers.back()})}));
  }
  // The fddmeter calls since fddStart_, without the library prefix.
  Texts fddNames() const {
    Texts out;
    auto all = callsSince(servers.fdd);
    for (size_t i = fddStart_; i < all.size(); ++i) out.push_back(all[i].name.substr(std::string("fddmeter_").size()));
    return out;
  }
  // The fddmeter calls since fddStart_ whose name holds the text.
  size_t fddCalls(const std::string& text) const {
    size_t n = 0;
    for (const std::string& name : fddNames()) n += name.find(text) != std::string::npos;
    return n;
  }
  size_t aclrReads() const {
    size_t n = 0;
    for (const std::string& name : fddNames()) n += name == "Aclr_Get";
    return n;
  }
  // The TPC sequences sent since rrcStart_ (activations left out).
  Texts sequences() const {
    Texts out;
    auto all = callsSince(servers.rrc);
    for (size_t i = rrcStart_; i < all.size(); ++i)
      if (all[i].name == "rrcwire_SendCommand" &&
          all[i].args.at(0).text.find("PhySendUlTpcSequence") != std::string::npos)
        out.push_back(all[i].args.at(0).text);
    return out;
  }
  // The result lines shown, fields joined by commas (the run's heading and end left out).
  Texts shown() const {
    Texts out;
    for (const auto& r : display.rows) {
      if (r[0].rfind("Script: ", 0) == 0 || r[0].rfind("Test finished", 0) == 0) continue;
      std::string line = r[0];
      for (size_t i = 1; i < r.size(); ++i) line += "," + r[i];
      out.push_back(line);
    }
    return out;
  }
  Texts recorded(const std::string& prefix) const {
    Texts out;
    for (const std::string& r : run.state.runResults)
      if (r.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
  }
  // The logged lines that hold the text, from the text on.
  Texts logged(const std::string& text) const {
    Texts out;
    for (const std::string& m : log.messages("Menue"))
      if (size_t at = m.find(text); at != std::string::npos) out.push_back(m.substr(at));
    return out;
  }
  testsupport::LogCapture log;
  t790sim::rrcwire::ParameterStore store{servers.rrc, transmitterCellParameters("0")};
  size_t fddStart_ = 0, rrcStart_ = 0;
};

}  // namespace enginetest
