#pragma once
// Stand-ins for the coupling-factor measurement's peers: the open coupling-factor wizard (its
// answers set by the test, every call recorded) and the coupler operations of a product module
// (results and identities from queues, every call recorded with the band members it saw).
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "CouplingWizardHost.h"
#include "RunController.h"
#include "TechnologyInterfaces.h"

namespace couplingfakes {

using vs = std::vector<std::string>;

class FakeCouplingWizard : public CouplingWizardHost {
 public:
  int mode = 1;
  std::string bands, dataModes;
  int position = 1, number = 0, letter = 0, kind = 0;
  bool voiceCapable = true;
  int calculation = 0;
  std::array<double, 6> power{25.0, 25.0, 25.0, 25.0, 25.0, 25.0};
  std::array<double, 6> sensitivity{-109.0, -109.0, -109.0, -109.0, -109.0, -109.0};
  std::string editorBands, phoneModel, fieldText;
  int runCount = 1;
  std::string tacs;
  std::string identity;
  std::string text;
  int step = 7;
  vs runTexts;
  vs calls;  // "step|8", "add|<values>", "accumulate|<values>", "drop", "cancel", "buttoncancel", ...
  // The wizard's Cancel button while the measurement runs breaks it off through this controller.
  RunController* run = nullptr;

  int CouplingWizardMode() override { return mode; }
  std::string GetSelectedBands() override { return bands; }
  std::string GetSelectedDataModes() override { return dataModes; }
  int positionMode() override { return position; }
  int positionNumberIndex() override { return number; }
  int positionLetterIndex() override { return letter; }
  int couplerKind() override { return kind; }
  bool gsmVoiceCapable() override { return voiceCapable; }
  void resetGsmVoiceCapable() override {
    voiceCapable = true;
    calls.push_back("voicereset");
  }
  int calculationType() override { return calculation; }
  std::array<double, 6> maxTxPower() override { return power; }
  std::array<double, 6> channelSensitivity() override { return sensitivity; }
  std::string modelEditorSelectedBands() override { return editorBands; }
  std::string modelEditorPhoneModel() override { return phoneModel; }
  std::string couplingPageFieldText() override { return fieldText; }
  int averagingRunCount() override { return runCount; }
  std::string collectedTacs() override { return tacs; }
  void setPhoneIdentity(const std::string& value) override { identity = value; }
  // The value lines: every line with a comma.
  std::string SplitResultText(const std::string& results) override {
    calls.push_back("split|" + results);
    std::string values;
    size_t from = 0;
    for (size_t end; (end = results.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = results.substr(from, end - from + 1);
      if (line.find(',') != std::string::npos) values += line;
    }
    return values;
  }
  bool AddMeasurement(const std::string& values, bool newRun) override {
    calls.push_back(std::string(newRun ? "add|" : "show|") + values);
    if (newRun && identity.size() >= 8 && tacs.find(identity.substr(0, 8)) == std::string::npos)
      tacs += identity.substr(0, 8) + ",";
    return true;
  }
  void addRunText(const std::string& values) override { runTexts.push_back(values); }
  void AccumulateValues(const std::string& values) override { calls.push_back("accumulate|" + values); }
  void DropLastMeasurement() override { calls.push_back("drop"); }
  std::string couplingText() override { return text; }
  void setCouplingText(const std::string& value) override {
    text = value;
    calls.push_back("text|" + value);
  }
  bool ShowCouplingFactors(const std::string& value) override {
    calls.push_back("factors|" + value);
    return true;
  }
  void setMeasurementProgress(int current, int total, const std::string& label) override {
    calls.push_back("progress|" + std::to_string(current) + "|" + std::to_string(total) + "|" + label);
  }
  void SetWizardStep(int value) override {
    step = value;
    calls.push_back("step|" + std::to_string(value));
  }
  void Cancel() override {
    calls.push_back("cancel");
    mode = 0;
  }
  void OnBnClickedCancel() override {
    calls.push_back("buttoncancel");
    // The main window's part: the measurement marked broken off, then the user break.
    if (step == 7 && run != nullptr && run->CancelCouplingMeasurement()) {
      run->OnUserBreak();
      run->display.closeInfo();
    }
    mode = 0;
  }

  // The calls of one kind ("step", "add" ...), their argument only.
  vs callsOf(const std::string& kind) const {
    vs out;
    for (const std::string& c : calls)
      if (c.rfind(kind + "|", 0) == 0) out.push_back(c.substr(kind.size() + 1));
    return out;
  }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wunused-parameter"
// The coupler operations of a module, with every other operation of its GSM, WCDMA, CDMA, TD-SCDMA
// and TETRA interfaces: each call is recorded ("CPL_WCDMA_measWcdma|1|1" with the band and the
// follow-on flag it found, "CPL_CDMA_evSetCRefCpl|US 800|0", "CDMA_setCarr|Verizon" ...). A
// measurement gives the next identity of its queue (empty when used up) and appends the next text
// of its results queue to the module's coupling results; an operation giving a flag gives the next
// answer of its queue (true when used up); an operation with a step list appends its name to it.
// onCall runs after the recording, before the result is given.
class FakeCouplerModule : public GSMTechnology,
                          public WCDMATechnology,
                          public CDMATechnology,
                          public TDSCDMATechnology,
                          public TETRATechnology {
 public:
  explicit FakeCouplerModule(CommonTechnology& common) : common_(common) {}

  vs log;
  std::map<std::string, std::deque<std::string>> identities;
  std::map<std::string, std::deque<std::string>> results;
  std::map<std::string, std::deque<bool>> answers;
  std::function<void(const std::string& operation)> onCall;

  // The logged calls of one operation, their details only.
  vs callsOf(const std::string& name) const {
    vs out;
    for (const std::string& line : log)
      if (line == name || line.rfind(name + "|", 0) == 0)
        out.push_back(line.size() > name.size() ? line.substr(name.size() + 1) : "");
    return out;
  }

 private:
  CommonTechnology& common_;

  static std::string join(const vs& list) {
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) joined += (i ? "," : "") + list[i];
    return joined;
  }
  void record(const std::string& name, const std::string& detail) {
    log.push_back(detail.empty() ? name : name + "|" + detail);
    if (onCall) onCall(name);
  }
  void step(const std::string& name, const std::string& word, const vs& args, vs& list) {
    record(name, word + "|" + join(args));
    list.push_back(name);
  }
  void measure(const std::string& name, std::string& identity) {
    std::string detail;
    if (name == "CPL_WCDMA_measWcdma")
      detail = std::to_string(common_.WCDMA_Band) + "|" + std::to_string(common_.wcdmaCplKeepConnection);
    if (name == "CPL_TDSCDMA_measTdscdma")
      detail = std::to_string(common_.tdscdmaBand) + "|" + std::to_string(common_.tdscdmaCplKeepConnection);
    record(name, detail);
    std::deque<std::string>& names = identities[name];
    identity = names.empty() ? std::string() : names.front();
    if (!names.empty()) names.pop_front();
    std::deque<std::string>& texts = results[name];
    if (!texts.empty()) {
      common_.couplingText += texts.front();
      texts.pop_front();
    }
  }
  bool answer(const std::string& name, const std::string& detail) {
    record(name, detail);
    std::deque<bool>& queue = answers[name];
    if (queue.empty()) return true;
    const bool value = queue.front();
    queue.pop_front();
    return value;
  }

 public:
#define COUPLING_FAKE_BODY_A(n) record(#n, join(args))
#define COUPLING_FAKE_BODY_B(n) record(#n, arg)
#define COUPLING_FAKE_BODY_C(n) record(#n, "")
#define COUPLING_FAKE_BODY_D(n) record(#n, arg)
#define COUPLING_FAKE_BODY_E(n) step(#n, arg, args, results)
#define COUPLING_FAKE_BODY_F(n) measure(#n, text)
#define COUPLING_FAKE_BODY_G(n) answer(#n, "")
#define COUPLING_FAKE_BODY_H(n) record(#n, std::to_string(value))
#define COUPLING_FAKE_BODY_I(n) record(#n, arg)
#define COUPLING_FAKE_BODY_J(n) record(#n, arg)
#define COUPLING_FAKE_BODY_K(n) record(#n, join(args))
#define COUPLING_FAKE_BODY_L(n) record(#n, join(args))
#define COUPLING_FAKE_BODY_M(n) record(#n, "")
#define COUPLING_FAKE_BODY_N(n) record(#n, join(args))
#define COUPLING_FAKE_BODY_O(n) answer(#n, std::to_string(value))
#define COUPLING_FAKE_BODY_P(n) record(#n, a)
#define COUPLING_FAKE_BODY_Q(n) answer(#n, arg + "|" + std::to_string(value))
#define COUPLING_FAKE_BODY_R(n) record(#n, join(args))
#define COUPLING_FAKE_BODY_S(n) record(#n, "")
#define COUPLING_FAKE_OP(name, pattern) \
  TECH_RESULT_##pattern name TECH_PARAMS_##pattern override { return COUPLING_FAKE_BODY_##pattern(name); }
  TECHNOLOGY_OPS_GSM(COUPLING_FAKE_OP)
  TECHNOLOGY_OPS_WCDMA(COUPLING_FAKE_OP)
  TECHNOLOGY_OPS_CDMA(COUPLING_FAKE_OP)
  TECHNOLOGY_OPS_TDSCDMA(COUPLING_FAKE_OP)
  TECHNOLOGY_OPS_TETRA(COUPLING_FAKE_OP)
#undef COUPLING_FAKE_OP
#undef COUPLING_FAKE_BODY_A
#undef COUPLING_FAKE_BODY_B
#undef COUPLING_FAKE_BODY_C
#undef COUPLING_FAKE_BODY_D
#undef COUPLING_FAKE_BODY_E
#undef COUPLING_FAKE_BODY_F
#undef COUPLING_FAKE_BODY_G
#undef COUPLING_FAKE_BODY_H
#undef COUPLING_FAKE_BODY_I
#undef COUPLING_FAKE_BODY_J
#undef COUPLING_FAKE_BODY_K
#undef COUPLING_FAKE_BODY_L
#undef COUPLING_FAKE_BODY_M
#undef COUPLING_FAKE_BODY_N
#undef COUPLING_FAKE_BODY_O
#undef COUPLING_FAKE_BODY_P
#undef COUPLING_FAKE_BODY_Q
#undef COUPLING_FAKE_BODY_R
#undef COUPLING_FAKE_BODY_S
};
#pragma GCC diagnostic pop

}  // namespace couplingfakes
