// Every remote-call client library, over every protocol version: the reply of a call that gave up
// waiting comes after the next call's request has gone out and never answers that call, and callers
// sharing a handle of a silent server each end with their own time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "appsignatures.h"
#include "appwire.h"
#include "bsesignatures.h"
#include "bsewire.h"
#include "cellsignatures.h"
#include "cellwire.h"
#include "fddmeter.h"
#include "fddsignatures.h"
#include "rapitestseam.h"
#include "rrcsignatures.h"
#include "rrcwire.h"
#include "t790sim.h"
#include "tests/remote/clientlogfolder.h"
#include "tests/remote/sharedhandle.h"

namespace {

using rapitest::expectCallersEndOneWaitApart;
using t790sim::Reply;
using t790sim::Value;

// One library's getter: how to connect, call it with a given reply wait, and let go.
struct Library {
  const char* getter;  // the remote function name
  std::function<void(t790sim::T790Server&)> scriptAll;
  std::function<size_t()> argCount;
  std::function<int32_t(int32_t* handle)> initialise;
  std::function<int32_t(int32_t handle)> shutdown;
  // The getter on the handle; the reply wait comes from the caller's time-out (rrcwire) or from the
  // library's default of 60000 ms (the others).
  std::function<int32_t(int32_t handle, int32_t callerTimeoutMs, double* value)> get;
  bool callerTimeout;
  bool realValue;  // the getter's out value is a real (n + 0.5 for the n-th reply), else an int32 (n)
  // A shutdown whose switch of remote mode fails keeps the connection (its step throws the code);
  // else the shutdown lets go of the connection whatever the step gave.
  bool failedShutdownKeeps = true;

  double number(int n) const { return realValue ? n + 0.5 : n; }
  Value answer(int n) const { return realValue ? Value::float32(static_cast<float>(number(n))) : Value::int32(n); }
};

FddObjectRecord* fddObject = nullptr;

const std::vector<Library>& libraries() {
  static const std::vector<Library> all = {
      {"rrcwire_ReceiveMessage_Length", [](t790sim::T790Server& s) { t790sim::rrcwire::scriptAll(s); },
       [] { return t790sim::rrcwire::signature("rrcwire_ReceiveMessage_Length").args.size(); },
       [](int32_t* h) { return rrcwire_Initialise(127, 0, 0, 1, h); }, rrcwire_Shutdown,
       [](int32_t h, int32_t timeout, double* value) {
         int32_t length = -1;
         const int32_t result = rrcwire_ReceiveMessage_Length(h, 0, &length, timeout);
         *value = length;
         return result;
       },
       true, false},
      {"bsewire_LoggingState_Get", [](t790sim::T790Server& s) { t790sim::bsewire::signatures().scriptAll(s); },
       [] { return t790sim::bsewire::signatures().of("bsewire_LoggingState_Get").args.size(); },
       [](int32_t* h) { return bsewire_Initialise(127, 0, 0, 1, h); }, bsewire_Shutdown,
       [](int32_t h, int32_t, double* value) {
         int32_t state = -1;
         const int32_t result = bsewire_LoggingState_Get(h, &state);
         *value = state;
         return result;
       },
       false, false},
      {"cellwire_NumTestGroups_Get", [](t790sim::T790Server& s) { t790sim::cellwire::signatures().scriptAll(s); },
       [] { return t790sim::cellwire::signatures().of("cellwire_NumTestGroups_Get").args.size(); },
       [](int32_t* h) { return cellwire_Initialise(127, 0, 0, 1, h); }, cellwire_Shutdown,
       [](int32_t h, int32_t, double* value) {
         int32_t count = -1;
         const int32_t result = cellwire_NumTestGroups_Get(h, &count);
         *value = count;
         return result;
       },
       false, false},
      {"appwire_OutputMode_Get", [](t790sim::T790Server& s) { t790sim::appwire::signatures().scriptAll(s); },
       [] { return t790sim::appwire::signatures().of("appwire_OutputMode_Get").args.size(); },
       [](int32_t* h) { return appwire_Initialise(127, 0, 0, 1, h); }, appwire_Shutdown,
       [](int32_t h, int32_t, double* value) {
         int32_t mode = -1;
         const int32_t result = appwire_OutputMode_Get(h, &mode);
         *value = mode;
         return result;
       },
       false, false},
      {"fddmeter_Evm_Rms_Get", [](t790sim::T790Server& s) { t790sim::fddmeter::scriptAll(s); },
       [] { return t790sim::fddmeter::signature("fddmeter_Evm_Rms_Get").args.size(); },
       [](int32_t* h) {
         const int32_t result = fddmeter_Instrument_Initialise(127, 0, 0, 1, h);
         if (result != 0) return result;
         return fddmeter_Instrument_CreateObject(*h, 0, &fddObject);
       },
       fddmeter_Instrument_Shutdown,
       [](int32_t, int32_t, double* value) {
         float rms = -1;
         const int32_t result = fddmeter_Evm_Rms_Get(fddObject, &rms);
         *value = rms;
         return result;
       },
       false, true, false},
  };
  return all;
}

using Answer = rapitest::Answer<double>;

class LibrariesTest : public ::testing::Test {
 protected:
  LibrariesTest() { rapitest::clientLogFolder(); }
  ~LibrariesTest() override { setRapiTestSeam(RapiTestSeam{}); }

  // The library connects to a fresh simulator speaking protocols up to `protocol`; its getter answers
  // 1, 2, 3, ... in turn. Returns the handle (0 when the connection failed).
  int32_t connect(const Library& library, uint16_t protocol) {
    sim_ = std::make_unique<t790sim::T790Server>();
    t790sim::Handshake handshake;
    handshake.highest = protocol;
    sim_->setHandshake(handshake);
    library.scriptAll(*sim_);
    std::vector<Reply> earlier;
    for (int n = 1; n <= 8; ++n) earlier.push_back(Reply::result(0, {library.answer(n)}));
    sim_->onCallAfter(library.getter, static_cast<int>(library.argCount()), earlier, Reply::result(0, {}));
    RapiTestSeam seam;
    seam.incomingPort = 0;
    seam.outgoingPort = sim_->port();
    setRapiTestSeam(seam);
    int32_t handle = 0;
    EXPECT_EQ(library.initialise(&handle), 0);
    return handle;
  }
  // The getter with a reply wait of waitMs.
  Answer get(const Library& library, int32_t handle, int waitMs) {
    RapiTestSeam seam = rapiTestSeam();
    seam.waitScale = library.callerTimeout ? 1.0 : waitMs / 60000.0;
    setRapiTestSeam(seam);
    Answer answer{0, -1};
    answer.result = library.get(handle, waitMs - 10000, &answer.value);
    return answer;
  }

  std::unique_ptr<t790sim::T790Server> sim_;
};

TEST_F(LibrariesTest, TheReplyOfACallThatGaveUpNeverAnswersTheNextCall) {
  for (const Library& library : libraries()) {
    for (uint16_t protocol : {3, 2, 1}) {
      SCOPED_TRACE(std::string(library.getter) + " over protocol " + std::to_string(protocol));
      const int32_t handle = connect(library, protocol);
      t790sim::Fault late;
      late.delayMs = 550;
      late.times = 1;
      sim_->setFault(library.getter, late);
      EXPECT_EQ(get(library, handle, 300).result, -25);
      // At once, so that its request goes out before the late reply comes.
      EXPECT_EQ(get(library, handle, 10000), (Answer{0, library.number(2)}));
      EXPECT_EQ(get(library, handle, 10000), (Answer{0, library.number(3)}));
      // The session goes on over the new connection: shutting down switches remote mode off there.
      EXPECT_EQ(library.shutdown(handle), 0);
      const std::string prefix(library.getter, std::string(library.getter).find('_'));
      const std::vector<t790sim::RecordedCall> calls = sim_->calls();
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls.back().name, prefix + "_RemoteConnection_Set");
      if (protocol == 1) {
        EXPECT_EQ(calls.back().argBytes, std::vector<std::string>{t790sim::itemP1("n", Value::int32(0))});
      } else {
        EXPECT_EQ(calls.back().args, std::vector<Value>{Value::int32(0)});
      }
      EXPECT_EQ(calls.back().connection, 2);
      sim_.reset();
    }
  }
}

// A shutdown whose switch of remote mode gives up waiting for its reply ends with -25 and keeps the
// connection, which is to be made again, not lost: the handle goes on working over a new connection,
// and shutting down again there switches remote mode off and lets go of it.
TEST_F(LibrariesTest, AShutdownThatGaveUpWaitingKeepsTheConnection) {
  for (const Library& library : libraries()) {
    if (!library.failedShutdownKeeps) continue;
    for (uint16_t protocol : {3, 2, 1}) {
      SCOPED_TRACE(std::string(library.getter) + " over protocol " + std::to_string(protocol));
      const int32_t handle = connect(library, protocol);
      const std::string prefix(library.getter, std::string(library.getter).find('_'));
      t790sim::Fault late;
      late.delayMs = 550;
      late.times = 1;
      sim_->setFault(prefix + "_RemoteConnection_Set", late);
      RapiTestSeam seam = rapiTestSeam();
      seam.waitScale = 300 / 60000.0;  // the remote-mode step's wait of 60000 ms becomes 300 ms
      setRapiTestSeam(seam);
      EXPECT_EQ(library.shutdown(handle), -25);
      EXPECT_EQ(get(library, handle, 10000), (Answer{0, library.number(1)}));
      EXPECT_EQ(library.shutdown(handle), 0);
      const std::vector<t790sim::RecordedCall> calls = sim_->calls();
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls.back().name, prefix + "_RemoteConnection_Set");
      EXPECT_EQ(calls.back().connection, 2);
      sim_.reset();
    }
  }
}

TEST_F(LibrariesTest, CallersSharingAHandleOfASilentServerEachEndWithTheirOwnTimeout) {
  constexpr int kCallers = 3;
  constexpr int kWaitMs = 400;
  for (const Library& library : libraries()) {
    SCOPED_TRACE(library.getter);
    const int32_t handle = connect(library, 3);
    t790sim::Fault silent;
    silent.silent = true;
    sim_->setFault(library.getter, silent);
    RapiTestSeam seam = rapiTestSeam();
    seam.waitScale = library.callerTimeout ? 1.0 : kWaitMs / 60000.0;
    setRapiTestSeam(seam);
    expectCallersEndOneWaitApart(kCallers, kWaitMs, [&] {
      double value = 0;
      EXPECT_EQ(library.get(handle, kWaitMs - 10000, &value), -25);
    });
    sim_->clearFaults();
    EXPECT_EQ(library.shutdown(handle), 0);
    sim_.reset();
  }
}

}  // namespace
