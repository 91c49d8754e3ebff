/*
 * Stands in for the modules around the run engine, so that a test can drive a run and then check
 * what was asked of them. The registry made by FakeModules finds products and transports by name,
 * and a product hands out the interface of the technology selected last. The recorded calls then
 * show the order and the arguments. The objects are linked by plain pointers and references, so
 * the test has to keep them alive for as long as the engine uses them.
 */
#pragma once
// A product module without an instrument for the engine's tests: its common interface records
// every operation it is asked for ("name|argument|..."), answers SCPI queries from a list and
// behaves like the T610 where the run relies on it (the "Test finished" time stamp, FIXTEXT, the
// stop step, GET_LOC's closing line).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "ProductModule.h"
#include "RunController.h"
#include "TransportInterface.h"

namespace enginetest {

class FakeCommon : public CommonTechnology {
 public:
  std::vector<std::string> calls;
  std::deque<std::string> scpiAnswers;  // answers of COMMON_ScpiAsk in order; "" when used up
  std::string identity = "FAKE";
  SYSTEMTIME calibration;
  // Called with every recorded call (after recording): a test makes an operation stop the run,
  // raise events or throw.
  std::function<void(const std::string&)> onCall;

  // The call is stored before the hook runs, so it stays in the list even if the hook throws.
  // Whatever the operation does after recording is then skipped.
  void record(std::string call) {
    calls.push_back(call);
    if (onCall) onCall(call);
  }
  // Fields are joined without quoting: {"1","2"} and the single field {"1,2"} both give "1,2". An
  // empty list gives "".
  static std::string join(const vs& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + v[i];
    return s;
  }

  std::string identifyDevice() override {
    record("identifyDevice");
    return identity;
  }
  void disconnectTransport() override { record("disconnectTransport"); }
  void COMMON_audioOption(std::string a, std::string b, std::string c, vs&) override {
    record("COMMON_audioOption|" + a + "|" + b + "|" + c);
  }
  void COMMON_bluetooth(vs&) override { record("COMMON_bluetooth"); }
  void COMMON_checkVersion(vs args) override { record("COMMON_checkVersion|" + join(args)); }
  // Records only the number of fields, such as "COMMON_getLocal|2". The run flags are not changed
  // here but in COMMON_timeStamp.
  void COMMON_getLocal(vs args) override {
    record("COMMON_getLocal|" + std::to_string(args.size()));
    SENDRESULTEVENT("Test finished");
  }
  void COMMON_continueStopWatch() override { record("COMMON_continueStopWatch"); }
  void COMMON_pauseStopWatch() override { record("COMMON_pauseStopWatch"); }
  void COMMON_resetStopWatch() override { record("COMMON_resetStopWatch"); }
  void COMMON_limit(std::string name) override { record("COMMON_limit|" + name); }
  void COMMON_channel(std::string name) override { record("COMMON_channel|" + name); }
  void COMMON_couplingData(vs args, vs&) override { record("COMMON_couplingData|" + join(args)); }
  void COMMON_couplingLoss(std::string name, vs&) override { record("COMMON_couplingLoss|" + name); }
  void COMMON_description(std::string text) override { record("COMMON_description|" + text); }
  // The result line is added for every text, the event only for one without a comma: "A,B" gives
  // "FIXTEXT,A,B" and raises no event.
  void COMMON_fixText(std::string text, vs& results) override {
    record("COMMON_fixText|" + text);
    results.push_back("FIXTEXT," + text);
    if (text.find(',') == std::string::npos) SENDRESULTEVENT(text);
  }
  void COMMON_imeiRdcmp(vs&) override { record("COMMON_imeiRdcmp"); }
  void COMMON_lap(vs args, vs&) override { record("COMMON_lap|" + join(args)); }
  void COMMON_message(std::string text) override { record("COMMON_message|" + text); }
  void COMMON_orderNr(vs args, vs&) override { record("COMMON_orderNr|" + join(args)); }
  void COMMON_userQuery(std::string name, std::string answer, vs& results) override {
    record("COMMON_userQuery|" + name + "|" + answer);
    results.push_back("USER_QUERY," + name + "," + answer);
  }
  void COMMON_pause() override { record("COMMON_pause"); }
  void COMMON_powMeas(std::string arg, vs&) override { record("COMMON_powMeas|" + arg); }
  void COMMON_powSupply(std::string arg) override { record("COMMON_powSupply|" + arg); }
  void COMMON_powVolt(std::string arg) override { record("COMMON_powVolt|" + arg); }
  // The fields are dropped, so a test can see that the call came but not what it carried.
  void COMMON_pushResult(vs, vs&) override { record("COMMON_pushResult"); }
  void COMMON_rem(std::string text) override { record("COMMON_rem|" + text); }
  // The request to continue is raised before the end of the test is announced; a test that watches
  // the events sees them in this order.
  void COMMON_stop() override {
    record("COMMON_stop");
    CONTINUEEVENT("Test stopped,\npress 'CONTINUE'");
    TESTOVEREVENT();
  }
  // Only the exact name "Test finished" changes the flags. They change after recording, so an
  // onCall hook still sees the old values.
  void COMMON_timeStamp(std::string name, vs&) override {
    record("COMMON_timeStamp|" + name);
    if (name == "Test finished") {
      stopFlag = true;
      runFlags[kCouplingMessageShown] = true;
      runFlags[kRunContinueFlag] = false;
    }
  }
  void COMMON_wait(std::string arg) override { record("COMMON_wait|" + arg); }
  void COMMON_BatteryTest(vs&) override { record("COMMON_BatteryTest"); }
  void InitProgram() override { record("InitProgram"); }
  void COMMON_ScpiCmd(std::string command) override { record("COMMON_ScpiCmd|" + command); }
  // The last answer is never removed and repeats: with "A" and "B" queued, four queries give A, B,
  // B, B. An empty answer for lack of entries comes only from a queue that was never filled.
  std::string COMMON_ScpiAsk(std::string query) override {
    record("COMMON_ScpiAsk|" + query);
    if (scpiAnswers.empty()) return std::string();
    std::string answer = scpiAnswers.front();
    if (scpiAnswers.size() > 1) scpiAnswers.pop_front();
    return answer;
  }
  void svReset() override { record("svReset"); }
  void svCheckOption() override { record("svCheckOption"); }
  // Answers with no bit set and leaves no record; COMMON_ScanChannel is not recorded either, so
  // neither shows up in calls.
  std::bitset<86> svGetMobileDbEntry(std::string) override { return {}; }
  void COMMON_ChScan(std::string request) override { record("COMMON_ChScan|" + request); }
  int COMMON_ScanChannel(double) override { return 0; }
  void COMMON_ReadChannelLimits(std::string text) override { record("COMMON_ReadChannelLimits|" + text); }
  void COMMON_StoragePath(std::string path) override { record("COMMON_StoragePath|" + path); }
  SYSTEMTIME COMMON_CalibrationAsk() override {
    record("COMMON_CalibrationAsk");
    return calibration;
  }

  // The calls whose name starts with prefix.
  std::vector<std::string> callsOf(const std::string& prefix) const {
    // Compares the beginning of the whole record, so "COMMON_pause" also finds
    // "COMMON_pauseStopWatch". A prefix ending in "|" keeps to one operation that has arguments.
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
};

// The engine has to select a technology before it asks for the module reference, since that answer
// depends on selected alone.
class FakeProduct : public ProductModule {
 public:
  FakeProduct(std::string name, CommonTechnology& common) : name(std::move(name)), common(common) {}
  std::string name;
  CommonTechnology& common;
  // Lists what is supported, so a technology step counts as unsupported until the test adds its
  // word. unsupportedTransports works the other way round: a transport is supported unless listed.
  std::set<std::string> technologies{"COMMON"};
  std::map<std::string, void*> interfaces;  // technology -> interface object
  std::string selected;
  std::vector<std::string> transportSelections;
  std::set<std::string> unsupportedTransports;

  std::string getModuleName() override { return name; }
  std::string getModuleVersion() override { return "0.1"; }
  void registerEngine(void*) override {}
  bool supportsTechnology(std::string technology) override { return technologies.count(technology) > 0; }
  bool supportsTransport(std::string transport) override { return unsupportedTransports.count(transport) == 0; }
  // Succeeds even for a transport listed as unsupported; only supportsTransport consults that
  // list.
  bool selectTransport(std::string transport) override {
    transportSelections.push_back(transport);
    return true;
  }
  // Accepts a name that technologies does not contain. Such a selection shows up as a null
  // reference unless interfaces has an entry for it.
  bool selectTechnology(std::string technology) override {
    selected = technology;
    return true;
  }
  // The pointer is untyped. For "COMMON" it is the address of the CommonTechnology object, so the
  // caller must cast back to exactly that type. find is used so that asking for an unknown
  // technology adds no entry.
  void* getModuleReference() override {
    if (selected == "COMMON") return &common;
    auto it = interfaces.find(selected);
    return it == interfaces.end() ? nullptr : it->second;
  }
};

// Values set through setParameterValue are only listed, never read back: getParameterValue stays
// empty. The three-argument setParameter leaves no trace.
class FakeTransport : public TransportInterface {
 public:
  explicit FakeTransport(std::string name) : name(std::move(name)) {}
  std::string name;
  std::vector<std::string> parameters;  // "NAME=value" in the order set
  int saves = 0;
  std::string getParameterValue(std::string) override { return {}; }
  void setParameterValue(std::string parameter, std::string value) override {
    parameters.push_back(parameter + "=" + value);
  }
  void setParameter(std::string, std::string, std::string) override {}
  std::string getParameterType(std::string) override { return {}; }
  int loadSettings() override { return 0; }
  int saveSettings() override {
    ++saves;
    return 0;
  }
  int connect_() override { return 0; }
  int disconnect() override { return 0; }
  void sendSCPICmd(std::string, bool) override {}
  std::string sendSCPIAsk(std::string) override { return {}; }
  std::string receiveMessage() override { return {}; }
  std::string getTransportVersion() override { return "0.1"; }
  std::string getTransportName() override { return name; }
  void SetTimeOut(int) override {}
};

// A registry over objects the test keeps; every creation is counted.
struct FakeModules {
  std::map<std::string, ProductModule*> products;
  std::map<std::string, TransportInterface*> transports;
  int creations = 0;

  // The returned function captures this, so the FakeModules object must neither move nor be
  // destroyed while the function or a registry from it is in use. Each call makes a new registry
  // over the same objects.
  RegistryFactory factory() {
    return [this] {
      ++creations;
      // Owns nothing: destroying a registry leaves the products and transports alive for the next
      // one. The maps are read at each lookup, so entries added later are found too.
      struct Registry : ModuleRegistry {
        FakeModules* modules;
        explicit Registry(FakeModules* m) : modules(m) {}
        ProductModule* getProductReference(const std::string& name) override {
          // An unknown name gives null, and find keeps the lookup from adding an entry to the
          // test's map.
          auto it = modules->products.find(name);
          return it == modules->products.end() ? nullptr : it->second;
        }
        TransportInterface* getTransportReference(const std::string& name) override {
          auto it = modules->transports.find(name);
          return it == modules->transports.end() ? nullptr : it->second;
        }
      };
      return std::unique_ptr<ModuleRegistry>(new Registry(this));
    };
  }
};

}  // namespace enginetest
