#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "EventHandlerNode.h"
#include "platform/clock/systemtime.h"

// The base that the main program and every product module share. It carries the 33 events that a
// product module raises to the main program (whose handlers hook into lists inside the object), the
// module operations behind the "COMMON" interface, and the shared data of a test run, which the
// main program, the module and the end-of-run print program read and write directly.
//
// The data members come from RunData.def (one declaration; RunDataTable.h maps the print program's
// variable names onto them); the events from Events.def.
class CommonTechnology {
 public:
  using vs = std::vector<std::string>;

  CommonTechnology();
  CommonTechnology(const CommonTechnology&) = default;
  CommonTechnology& operator=(const CommonTechnology&) = default;
  virtual ~CommonTechnology();

  // Event raisers (operations 0-32). Each calls the event's handlers, newest first; a raiser with no
  // handler does nothing and the answering events then give 0.
#define EV(no, name, R, params, args) virtual R name params;
#include "Events.def"
#undef EV

  // Module operations of the "COMMON" interface (33-73), implemented by the product class.
  virtual std::string identifyDevice() = 0;
  virtual void disconnectTransport() = 0;
  virtual void COMMON_audioOption(std::string a, std::string b, std::string c, vs& results) = 0;
  virtual void COMMON_bluetooth(vs& results) = 0;
  virtual void COMMON_checkVersion(vs args) = 0;
  virtual void COMMON_getLocal(vs args) = 0;
  virtual void COMMON_continueStopWatch() = 0;
  virtual void COMMON_pauseStopWatch() = 0;
  virtual void COMMON_resetStopWatch() = 0;
  virtual void COMMON_limit(std::string name) = 0;
  virtual void COMMON_channel(std::string name) = 0;
  virtual void COMMON_couplingData(vs args, vs& results) = 0;
  virtual void COMMON_couplingLoss(std::string name, vs& results) = 0;
  virtual void COMMON_description(std::string text) = 0;
  virtual void COMMON_fixText(std::string text, vs& results) = 0;
  virtual void COMMON_imeiRdcmp(vs& results) = 0;
  virtual void COMMON_lap(vs args, vs& results) = 0;
  virtual void COMMON_message(std::string text) = 0;
  virtual void COMMON_orderNr(vs args, vs& results) = 0;
  virtual void COMMON_userQuery(std::string question, std::string label, vs& results) = 0;
  virtual void COMMON_pause() = 0;
  virtual void COMMON_powMeas(std::string arg, vs& results) = 0;
  virtual void COMMON_powSupply(std::string arg) = 0;
  virtual void COMMON_powVolt(std::string arg) = 0;
  virtual void COMMON_pushResult(vs args, vs& results) = 0;
  virtual void COMMON_rem(std::string text) = 0;
  virtual void COMMON_stop() = 0;
  virtual void COMMON_timeStamp(std::string eventName, vs& results) = 0;
  virtual void COMMON_wait(std::string arg) = 0;
  virtual void COMMON_BatteryTest(vs& results) = 0;
  virtual void InitProgram() = 0;
  virtual void COMMON_ScpiCmd(std::string command) = 0;
  virtual std::string COMMON_ScpiAsk(std::string command) = 0;
  virtual void svReset() = 0;
  virtual void svCheckOption() = 0;
  virtual std::bitset<86> svGetMobileDbEntry(std::string imei) = 0;
  virtual void COMMON_ChScan(std::string arg) = 0;
  virtual int COMMON_ScanChannel(double channel) = 0;
  virtual void COMMON_ReadChannelLimits(std::string file) = 0;
  virtual void COMMON_StoragePath(std::string path) = 0;
  virtual SYSTEMTIME COMMON_CalibrationAsk() = 0;

  // Hooking, used by the main program: hook_<event>(receiver, &Receiver::member) links a new node at
  // the head of the event's list (result 0); unhook_<event> with the same pair removes and frees the
  // newest such node (0), or reports 1 when none matches.
#define EV(no, name, R, params, args)                                   \
  template <class Receiver>                                             \
  int hook_##name(Receiver* receiver, R(Receiver::*handler) params) {   \
    eventLock_.lock();                                                  \
    int result = eventlist::add(name##_head, receiver, handler);        \
    eventLock_.unlock();                                                \
    return result;                                                      \
  }                                                                     \
  template <class Receiver>                                             \
  int unhook_##name(Receiver* receiver, R(Receiver::*handler) params) { \
    eventLock_.lock();                                                  \
    int result = eventlist::remove(name##_head, receiver, handler);     \
    eventLock_.unlock();                                                \
    return result;                                                      \
  }
#include "Events.def"
#undef EV

  // Flags of runFlags by their number from 1 (index = number - 1).
  static constexpr int kOptionsRead = 0;
  static constexpr int kCouplingMessageShown = 2;
  static constexpr int kRunContinueFlag = 3;
  static constexpr int kConfigurationLock = 5;
  static constexpr int kEvdoOnlyMode = 10;
  static constexpr int kEvdoConnectByPage = 11;
  static constexpr int kEvdoFailPopup = 12;

  // ---- Shared run data ----
#define RD_S(type, kind, member, print, init) type member = init;
#define RD_A(type, kind, member, n, print, div) type member[n] = {};
#define RD_A2(type, kind, member, n, m, print) type member[n][m] = {};
#define RD_PAIR(base)    \
  double base##_L = 0.0; \
  double base##_H = 0.0;
#define RD_PAIR_A(base, n, div) \
  double base##_L[n] = {};      \
  double base##_H[n] = {};
#define RD_W(type, member, n) type member[n] = {};
#include "RunData.def"
#undef RD_S
#undef RD_A
#undef RD_A2
#undef RD_PAIR
#undef RD_PAIR_A
#undef RD_W

  // The losses per Y position of the combined LTE search: written by the WCDMA and CDMA Y-only
  // finders, the LTE ones (columns A to E of the chosen row) by the main program's LTE finder.
  std::vector<double>& wcdmaPositionLosses() { return positionLosses[0]; }
  std::vector<double>& cdmaPositionLosses() { return positionLosses[1]; }
  std::vector<double>& ltePositionLosses() { return positionLosses[2]; }

  // Sets the defaults of the run data that are not simply zero or empty (flags, band bit values,
  // working values, wifiCounts) and the built-in limits (every limit 0.0, coupling losses 0.0). The
  // product class calls it from its constructor.
  void setRunDataDefaults();
  void defaultLimitInitialization();

  // The hooking lock: its lock and unlock do nothing (all hooking happens on the UI thread).
  struct EventLock {
    void lock() {}
    void unlock() {}
  };

 private:
  struct NoCopyLock : EventLock {
    NoCopyLock() = default;
    NoCopyLock(const NoCopyLock&) {}
    NoCopyLock& operator=(const NoCopyLock&) { return *this; }
  };
  NoCopyLock eventLock_;

 public:
  // List heads, one per event, last in the object; copies share the nodes.
#define EV(no, name, R, params, args) EventHandlerNode<R params>* name##_head = nullptr;
#include "Events.def"
#undef EV
};
