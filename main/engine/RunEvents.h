#pragma once
#include <functional>
#include <string>
#include <vector>

class CommonTechnology;
class RunController;

// The receivers of a product module's run events (the Running tab's handlers): one member per
// event, each with the event's signature. All but four pack the event's arguments into a list,
// hand it to the dispatcher under the event's key and give back what the dispatcher left in the
// list or returned. Event 2 shows its text in a box itself, event 7 answers 0, events 31 and 32
// serve the RF shield box, event 25 has no receiver. Nothing a handler's work throws reaches the
// module: the handler logs it (some silently) and answers 0, leaving the answer slot as it was.
class RunEventHandlers {
 public:
  explicit RunEventHandlers(RunController& run);

  // The dispatcher the handlers hand their key and list to: the run's, unless another is put in
  // its place.
  using Dispatcher = std::function<int(const std::string& key, std::vector<std::string>* list)>;
  void setDispatcher(Dispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }

  // Links one record per event into common's lists, in the run order (32 events) or the coupling
  // measurement's order (14 events); the unhook operations remove them in the same order (a record
  // that is not linked is passed over).
  void hookRunning(CommonTechnology& common);
  void unhookRunning(CommonTechnology& common);
  void hookCoupling(CommonTechnology& common);
  void unhookCoupling(CommonTechnology& common);

  void onAssignDialog(std::string imei, std::string labels, std::string models, std::string files, std::string* answer);
  void onListBoxEntry(std::string prompt, std::string choices, std::string* answer);
  void onSystemError(std::string text);
  void onSendResult(std::string line);
  void onCleanInfo();
  void onContinue(std::string text);
  void onMissingOption(std::string a, std::string b, std::string c);
  int onErrorBox(std::string text);
  void onPrintInfo(std::string text);
  void onTestOver();
  int onDecision(std::string question);
  int onDecision3Buttons(std::string question, std::string first, std::string second, std::string third);
  void onSetCurrentProgress(int position, std::string text);
  void onSetProgress(int position, std::string text);
  int onImeiCompareFailure(std::string phoneImei, std::string scannedImei, std::string text);
  void onInput(std::string prompt, std::string* answer);
  void onInputPassword(std::string prompt, std::string* answer);
  void onAutoCouplingProgress(int position, std::string text, int level);
  void onBitmap(std::string a, std::string b);
  void onBitmap2(std::string a, std::string b, std::string c);
  void onBitmap3(std::string phonePicture, std::string couplerPicture, std::string model, std::string instruction);
  void onSetPhoneDut(std::string phone, std::string picture);
  void onSetPhoneImei(std::string identity);
  void onGetMsParam(std::string file, std::string model, std::string key, std::string* answer, std::string extra);
  void onGetPhone(std::string file, std::string* answer);
  void onGetCdmaParameter(std::string* a, std::string* b, std::string* c, std::string* d, std::string* e);
  void onSetConfigCoupler(std::string text);
  void onSetChannel(std::string path);
  void onSetChannelScanProgress(int position);
  void onSetRebootProgress(int position);
  void onQueryShieldBox(std::string command, std::string expected, std::string prompt, std::string extra);
  void onSendShieldBox(std::string command);

 private:
  RunController& run_;
  Dispatcher dispatcher_;
};

// The hooking plan: for every event slot its order among the 32 run events and among the 14
// coupling events (0 when the event is not hooked there).
struct EventHookOrder {
  int slot;
  int runOrder;
  int couplingOrder;
};
const EventHookOrder* eventHookOrders(int& count);
