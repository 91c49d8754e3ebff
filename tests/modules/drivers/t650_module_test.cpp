// The T650 family's product object on a recording transport with the fake clock: the worker-thread
// exchange, identity and options, calibration date, reset, error-queue check, refusals and the
// family's channel tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "MT650.h"
#include "Routines650.h"
#include "RunHooks.h"
#include "event_log.h"
#include "fake_transport.h"
#include "platform/waits/onewait.h"
#include "tests/support/windowthread.h"

namespace drivertest {
namespace {

using vs = std::vector<std::string>;

// A transport that holds every exchange until the test releases it, and notes the single-read
// flag with each line. Its hold is a wait of the one wait's kind: an errand that the window's side
// gives up ends it as a stopped read ends (10076).
class HoldingTransport : public FakeTransport {
 public:
  HoldingTransport() : FakeTransport("USB/RS232") {}
  bool holding = false;
  int busyMs = 0;  // real time each exchange takes on the line
  std::vector<bool> stopReadAt;
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding = false;
    released_.notify_all();
  }
  void sendSCPICmd(std::string command, bool readReply) override {
    wait();
    stopReadAt.push_back(stopRead);
    FakeTransport::sendSCPICmd(command, readReply);
  }
  std::string sendSCPIAsk(std::string command) override {
    wait();
    stopReadAt.push_back(stopRead);
    return FakeTransport::sendSCPIAsk(command);
  }

 private:
  void wait() {
    platform::waits::Wait hold(platform::waits::Wait::For::Reply);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!released_.wait_for(lock, std::chrono::milliseconds(hold.sliceOf(-1)), [&] { return !holding; }))
      if (hold.check()) {
        auto* e = new TransportException;
        e->code = 10076;
        throw e;
      }
    if (busyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
  }
  std::mutex mutex_;
  std::condition_variable released_;
};

struct ProgressLog {
  std::vector<std::pair<int, std::string>> events;
  void on(int position, std::string text) { events.emplace_back(position, std::move(text)); }
};

// The sleeper of these tests: advances the fake clock and lets a test act at a given poll.
struct Polls {
  static inline int count = 0;
  static inline int releaseAt = -1;
  static inline int stopAt = -1;
  static inline HoldingTransport* transport = nullptr;
  static inline std::function<void()> onSleep;
  static void sleep(int ms) {
    FakeTime::sleeps.push_back(ms);
    FakeTime::now += ms;
    ++count;
    if (count == releaseAt && transport != nullptr) transport->release();
    if (onSleep) onSleep();
  }
  static bool stopped() { return stopAt >= 0 && count >= stopAt; }
};

class T650ModuleTest : public ::testing::Test {
 protected:
  T650ModuleTest() {
    m.transport = &fake;
    fake.connected = true;
    events.hookAll(m);
    m.hook_SETCURRENTPROGRESSEVENT(&progress, &ProgressLog::on);
    Polls::count = 0;
    Polls::releaseAt = -1;
    Polls::stopAt = -1;
    Polls::transport = &fake;
    Polls::onSleep = nullptr;
    runhooks::setSleeper(&Polls::sleep);
    runhooks::setStopQuery(&Polls::stopped);
  }
  ~T650ModuleTest() override {
    events.unhookAll(m);
    m.unhook_SETCURRENTPROGRESSEVENT(&progress, &ProgressLog::on);
    fake.release();
    runhooks::setStopQuery(nullptr);
    Polls::transport = nullptr;
    Polls::onSleep = nullptr;
  }
  FakeTime time;
  testsupport::LogCapture log;
  HoldingTransport fake;
  MT650 m;
  EventLog events;
  ProgressLog progress;
};

// ---- Exchanges on a worker thread ----

TEST_F(T650ModuleTest, AnExchangeHeldTwentyOneSecondsCountsToHundredAndStartsAgain) {
  fake.holding = true;
  Polls::releaseAt = 105;  // 21 s of 200 ms polls
  m.commandOnWorker("CALL:GPRS:ATTACH", "GPRS Attach");
  ASSERT_GE(progress.events.size(), 103u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(progress.events[i], std::make_pair(i + 1, std::string("GPRS Attach"))) << i;
  EXPECT_EQ(progress.events[100], std::make_pair(0, std::string("GPRS Attach")));
  EXPECT_EQ(progress.events[101], std::make_pair(1, std::string("GPRS Attach")));
  EXPECT_EQ(progress.events.back(), std::make_pair(0, std::string()));
  for (int ms : FakeTime::sleeps) EXPECT_EQ(ms, 200);
  EXPECT_EQ(fake.exchanges(), (vs{"CMD CALL:GPRS:ATTACH"}));
}

TEST_F(T650ModuleTest, AWorkerQueryReturnsTheAnswerAndIsTracedAsAPlainOne) {
  fake.answer("STAT:QUES:EVEN?", "512");
  EXPECT_EQ(m.queryOnWorker("STAT:QUES:EVEN?", "Query"), "512");
  EXPECT_EQ(progress.events.back(), std::make_pair(0, std::string()));
  const vs lines = log.messages("T650", "INFO");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find("|>>SCPI| STAT:QUES:EVEN?"), std::string::npos);
  EXPECT_NE(lines.back().find("|SCPI>>| 512"), std::string::npos);
}

// The transport's error reaches the caller (the exchange is not counted as done).
TEST_F(T650ModuleTest, ATransportErrorOnTheWorkerReachesTheCaller) {
  fake.failing = true;
  EXPECT_EQ(codeOf([&] { m.commandOnWorker("CALL:CELL:LAI:MNC 01", "Set MNC"); }), 10005);
  EXPECT_EQ(codeOf([&] { (void)m.queryOnWorker("STAT:QUES:EVEN?", "Query"); }), 10005);
  EXPECT_EQ(progress.events.back(), std::make_pair(0, std::string()));
}

// On the window's thread a Stop ends the wait for the worker at once: its progress ends, the worker's
// exchange is given up and fails as a stopped read does, the caller waits only until the worker has
// seen it (never past its end), and the step ends with stopFlag set.
TEST_F(T650ModuleTest, AStopEndsTheProgressAndTheWorkersExchange) {
  windowthread::Scope window;
  Polls::onSleep = [] {
    if (Polls::count == 3) windowthread::stopped = true;
  };
  fake.holding = true;
  EXPECT_EQ(codeOf([&] { m.commandOnWorker(":CALL:BSORiginate", "Establish call by BS"); }), 10076);
  EXPECT_EQ(progress.events.size(), 4u);  // counters 1, 2, 3, then the final event
  EXPECT_EQ(progress.events.back(), std::make_pair(0, std::string()));
  EXPECT_EQ(Polls::count, 3);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_TRUE(fake.exchanges().empty());  // the held exchange never reached the line
  // The next exchange is not held back by the one given up.
  fake.holding = false;
  windowthread::stopped = false;
  m.stopFlag = false;
  m.commandOnWorker("CALL:GPRS:ATTACH", "GPRS Attach");
  EXPECT_EQ(fake.exchanges(), (vs{"CMD CALL:GPRS:ATTACH"}));
}

// Off the window's thread nothing ends the wait for the worker: it lasts until the exchange is over.
TEST_F(T650ModuleTest, OffTheWindowsThreadTheWaitLastsUntilTheExchangeIsOver) {
  Polls::stopAt = 3;
  Polls::releaseAt = 10;
  fake.holding = true;
  m.commandOnWorker(":CALL:BSORiginate", "Establish call by BS");
  EXPECT_GE(Polls::count, 10);  // the worker may take a few more polls to end once released
  EXPECT_EQ(fake.exchanges(), (vs{"CMD :CALL:BSORiginate"}));
}

// A line that takes real time is waited for, not spun on: every poll waits for the worker's end
// at least one real test slice before the fake clock moves, so 100 ms on the line are a few dozen
// polls at most, each with its counter.
TEST_F(T650ModuleTest, AnExchangeThatTakesRealTimeIsWaitedForWithoutSpinning) {
  fake.busyMs = 100;
  m.commandOnWorker("CALL:GPRS:ATTACH", "GPRS Attach");
  EXPECT_GE(Polls::count, 1);
  EXPECT_LE(Polls::count, 100 / runhooks::kTestSliceMs + 1);
  ASSERT_GE(progress.events.size(), static_cast<size_t>(Polls::count) + 1);
  for (size_t i = 0; i + 1 < progress.events.size(); ++i)
    EXPECT_EQ(progress.events[i], std::make_pair(static_cast<int>((i + 1) % 101), std::string("GPRS Attach"))) << i;
  EXPECT_EQ(progress.events.back(), std::make_pair(0, std::string()));
  for (int ms : FakeTime::sleeps) EXPECT_EQ(ms, 200);
}

// The wait for a worker's errand as the product runs it (no sleeper): it ends when the worker
// finishes, long before its time; one that nothing ends lasts its time and says so.
TEST(WorkerErrandWait, EndsWhenTheWorkerDoesNotAtItsTime) {
  runhooks::setSleeper(nullptr);
  platform::waits::Errand errand;
  auto waiting = std::async(std::launch::async, [&] {
    platform::waits::Wait wait;
    return runhooks::waitForErrand(errand, 60000, wait);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the waiter is most likely asleep now
  errand.finish();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the wait ran on to its time";
  EXPECT_EQ(waiting.get(), platform::waits::Ready::Yes);
  platform::waits::Wait wait;
  EXPECT_EQ(runhooks::waitForErrand(errand, 60000, wait), platform::waits::Ready::Yes);  // over: no wait at all

  platform::waits::Errand never;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runhooks::waitForErrand(never, 5, wait), platform::waits::Ready::TimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

// Under a test's sleeper an unended wait gives the sleeper its whole time (the fake clock moves as
// with a sleep); an ended one gives it nothing.
TEST(WorkerErrandWait, UnderATestSleeperAnUnendedWaitMovesTheFakeClock) {
  FakeTime time;
  platform::waits::Errand errand;
  platform::waits::Wait wait;
  EXPECT_EQ(runhooks::waitForErrand(errand, 200, wait), platform::waits::Ready::TimedOut);
  EXPECT_EQ(runhooks::waitForErrand(errand, 50, wait), platform::waits::Ready::TimedOut);
  errand.finish();
  EXPECT_EQ(runhooks::waitForErrand(errand, 200, wait), platform::waits::Ready::Yes);
  EXPECT_EQ(FakeTime::sleeps, (std::vector<int>{200, 50}));
  EXPECT_EQ(FakeTime::now, 100000 + 250);
}

// A worker whose errand is given up has every wait cut short: a long pause ends within a slice, and
// a wait begun after the give-up ends at once. Another thread's waits are untouched.
TEST(WorkerErrandWait, AGivenUpErrandEndsTheWorkersWaits) {
  platform::waits::Errand errand;
  std::atomic<bool> paused{false};
  int64_t tookMs = -1;
  bool pauseRan = true, laterRan = true;
  std::thread worker([&] {
    platform::waits::Errand::Scope scope(errand);
    const auto start = std::chrono::steady_clock::now();
    paused = true;
    pauseRan = platform::waits::pause(60000);
    tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    laterRan = platform::waits::pause(60000);
    errand.finish();
  });
  while (!paused) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  errand.giveUp();
  platform::waits::Wait wait;
  EXPECT_EQ(errand.waitFor(30000, wait), platform::waits::Ready::Yes);
  worker.join();
  EXPECT_FALSE(pauseRan);
  EXPECT_FALSE(laterRan);
  EXPECT_LT(tookMs, 1000);
  EXPECT_TRUE(platform::waits::pause(5));  // this thread runs no errand
}

// ---- Identity, options, calibration, reset ----

TEST_F(T650ModuleTest, TheOptionBitsSetOnlyTheirFlags) {
  struct Case {
    const char* answer;
    int gprs, gprs2, gsm850;
  } cases[] = {{"48", 1, 0, 1}, {"0", 0, 0, 0}, {"18", 0, 1, 1}, {"garbage", 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    MT650 fresh;
    fresh.transport = &fake;
    fake.answer("*IDN?", "DORNWEL,T650,100456,3.43");
    fake.answer("SYST:TYPE:OPT?", c.answer);
    fresh.svCheckOption();
    EXPECT_EQ(fresh.sv_option_gsm, 1);
    EXPECT_EQ(fresh.sv_option_gprs, c.gprs);
    EXPECT_EQ(fresh.gprsOption2, c.gprs2);
    EXPECT_EQ(fresh.gsm850Option, c.gsm850);
    EXPECT_TRUE(fresh.runFlags[CommonTechnology::kOptionsRead]);
    EXPECT_EQ(fresh.instrumentModel, "T650");
    EXPECT_EQ(fresh.serialNumber, "100456");
    EXPECT_EQ(fresh.firmwareVersionText, "3.4");
    EXPECT_EQ(fresh.equip, "DORNWELT650, SN:100456, FW:3.43");
  }
}

TEST_F(T650ModuleTest, TheCalibrationDateIsYearMonthDay) {
  struct Case {
    const char* answer;
    int year, month, day;
  } cases[] = {{"2009,07,21", 2009, 7, 21}, {"2009,7,21\r\n", 2009, 7, 21}, {"2009", 2009, 0, 0}, {"", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fake.answer("SYST:RFUN:CAL:DATE?", c.answer);
    const SYSTEMTIME date = m.COMMON_CalibrationAsk();
    EXPECT_EQ(date.wYear, c.year);
    EXPECT_EQ(date.wMonth, c.month);
    EXPECT_EQ(date.wDay, c.day);
  }
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { (void)m.COMMON_CalibrationAsk(); }), 10103);
  EXPECT_EQ(codeOf([&] { m.COMMON_getLocal({}); }), 10103);
}

TEST_F(T650ModuleTest, TheResetReadsOneChunkOnlyForTheInterfaceReboot) {
  m.svReset();
  EXPECT_EQ(fake.exchanges(), (vs{"CMD SYST:UBR", "CMD *RST", "CMD *CLS"}));
  EXPECT_EQ(fake.stopReadAt, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(fake.stopRead);
  m.transport = nullptr;
  EXPECT_EQ(codeOf([&] { m.svReset(); }), 10103);
}

// ---- Error queue ----

TEST_F(T650ModuleTest, AnInstrumentErrorAbortsTheTestAndResetsTheTestSet) {
  fake.answer(":SYSTem:ERRor:COUNt?", "2");
  fake.queue(":SYSTem:ERRor:NEXT?", {"-222,\"Data out of range\"", "0,\"No error\""});
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].rfind("SYST_ERROR,", 0), 0u);
  EXPECT_NE(results[0].find(",-222,\"Data out of range\""), std::string::npos);
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT System Error - Test Aborted,,,,,FAIL"}));
  EXPECT_EQ(m.failureCodes, "9-0,");
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.stopFlag);
  const vs sent = fake.exchanges();
  EXPECT_EQ(vs(sent.end() - 4, sent.end()), (vs{"CMD *RST", "CMD SYST:UBR", "CMD *RST", "CMD *CLS"}));

  // A second error of the run adds no second failure code.
  fake.queue(":SYSTem:ERRor:NEXT?", {"-222,\"Data out of range\""});
  fake.answer(":SYSTem:ERRor:COUNt?", "1");
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  EXPECT_EQ(m.failureCodes, "9-0,");
}

TEST_F(T650ModuleTest, DuringAutomaticCouplingOnlyTheErrorLineIsWritten) {
  m.autoCouplingActive = 1;
  fake.answer(":SYSTem:ERRor:COUNt?", "1");
  fake.answer(":SYSTem:ERRor:NEXT?", "-222,\"Data out of range\"");
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_TRUE(events.withPrefix("RESULT").empty());
  EXPECT_FALSE(m.stopFlag);
  EXPECT_EQ(fake.exchanges().back(), "ASK :SYSTem:ERRor:NEXT?");
}

TEST_F(T650ModuleTest, AnOperatingSystemFaultAdvisesARestartAndIsCountedTwice) {
  fake.answer(":SYSTem:ERRor:COUNt?", "1");
  fake.answer(":SYSTem:ERRor:NEXT?", "-300,\"QNX: fault\"");
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 1);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(events.withPrefix("RESULT"),
            (vs{"RESULT FATAL ERROR !!!,,,,,FAIL", "RESULT System Error - Test Aborted,,,,,FAIL"}));
  EXPECT_EQ(m.Sv_Pfc, 2);
  EXPECT_EQ(m.failureCodes, "9-0,");
}

TEST_F(T650ModuleTest, AQueueStartingWithNoErrorGivesNothing) {
  fake.answer(":SYSTem:ERRor:COUNt?", "1");
  fake.answer(":SYSTem:ERRor:NEXT?", "0,\"No error\"");
  vs results;
  EXPECT_EQ(m.svCheckSystemError(results), 0);
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(m.stopFlag);
}

// ---- Refusals ----

TEST_F(T650ModuleTest, RefusalsKeepTheirTransportTests) {
  m.transport = nullptr;
  // No transport test: the Bluetooth notice (switched off: nothing), the abort and the version check.
  vs results;
  EXPECT_EQ(codeOf([&] { m.COMMON_bluetooth(results); }), 0);
  EXPECT_EQ(codeOf([&] { m.COMMON_couplingData({"x"}, results); }), 0);
  EXPECT_EQ(codeOf([&] { m.COMMON_checkVersion({"1"}); }), 0);
  EXPECT_TRUE(m.stopFlag);
  EXPECT_EQ(m.Sv_Pfc, 1);
  EXPECT_TRUE(m.failureCodes.empty());
  EXPECT_EQ(events.withPrefix("CONTINUE"), (vs{"CONTINUE Check version command isn't supported by T650."}));
  // The transport test without connecting, and the full one.
  EXPECT_EQ(codeOf([&] { m.GSM_gsmSens({}, results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.GSM_WorldhandoverPrepare("x", results); }), 10103);
  EXPECT_EQ(codeOf([&] { m.COMMON_powVolt("3.8"); }), 10103);
  m.transport = &fake;
  m.bluetoothTestMode = 1;
  m.COMMON_bluetooth(results);
  m.GSM_gsmSens({}, results);
  m.GSM_audio({"LOOPBACK", "x"}, results, results, nullptr);
  EXPECT_EQ(fake.connects, 0 + 1);  // only the audio step connects
  EXPECT_EQ(events.withPrefix("CONTINUE").size(), 4u);
  EXPECT_EQ(events.withPrefix("CONTINUE").back(), "CONTINUE Script command 'AUDIO' is not supported by T650.");
  // The battery test is no test of the T650: a failure without a failure code.
  m.COMMON_BatteryTest(results);
  EXPECT_EQ(events.withPrefix("RESULT").back(), "RESULT Battery Test not implmented for T650,,,,,FAIL");
  EXPECT_TRUE(m.failureCodes.empty());
}

// An IMEI mismatch the operator does not accept stops the test and also marks the script as no
// longer running; the scanned IMEI is asked again next time.
TEST_F(T650ModuleTest, AStoppedImeiComparisonEndsTheScript) {
  m.imeiCompareMode = 1;
  m.barcode_imei = "490154203237518";
  m.Imei = "490154203237526";
  m.runFlags[CommonTechnology::kRunContinueFlag] = true;
  events.imeiCompareAnswer = 2;
  vs results;
  m.COMMON_imeiRdcmp(results);
  EXPECT_EQ(results, vs{"IMEI_CMP,FAIL  **"});
  EXPECT_TRUE(m.stopFlag);
  EXPECT_FALSE(m.runFlags[CommonTechnology::kRunContinueFlag]);
  EXPECT_EQ(m.failureCodes, "0-9,");
  EXPECT_TRUE(m.barcode_imei.empty());
  EXPECT_EQ(events.withPrefix("PHONEIMEI"), vs{"PHONEIMEI 490154203237526"});
}

// The operations of the family without a routine of their own are refused by the T650, which offers
// both their technologies: none reaches the module's failure for an operation without a routine.
TEST_F(T650ModuleTest, EveryOperationWithoutARoutineIsRefused) {
  vs unrefused;
  int refusedOnly = 0;
#define T650_CHECK(name, pattern)                                    \
  if (std::is_base_of_v<RefusedOnly650, Routine650<Op650::name>>) { \
    ++refusedOnly;                                                   \
    if (m.refusalOf(#name) == nullptr) unrefused.push_back(#name);   \
  }
  TECHNOLOGY_OPS_GSM(T650_CHECK)
  TECHNOLOGY_OPS_GPRS(T650_CHECK)
#undef T650_CHECK
  EXPECT_EQ(refusedOnly, 6);
  EXPECT_TRUE(unrefused.empty()) << ::testing::PrintToString(unrefused);
  EXPECT_TRUE(m.supportsTechnology("GSM") && m.supportsTechnology("GPRS"));
}

// ---- Channel tables ----

TEST_F(T650ModuleTest, ChannelsFallIntoTheirBandsAndThirds) {
  for (int band = 0; band < 3; ++band) {
    m.RX900[band] = 10 + band;
    m.TX900[band] = 20 + band;
    m.RX1800[band] = 30 + band;
    m.TX1800[band] = 40 + band;
    m.RX1900[band] = 50 + band;
    m.TX1900[band] = 60 + band;
    m.RXR900[band] = 70 + band;
    m.TXR900[band] = 80 + band;
    m.RXE900[band] = 90 + band;
    m.TXE900[band] = 100 + band;
  }
  struct Case {
    double channel;
    int band;
    double rx, tx;
  } cases[] = {{62, 900, 11, 21},   {124, 900, 12, 22},  {700, 1800, 31, 41},  {636, 1800, 30, 40}, {711, 1900, 52, 62},
               {610, 1900, 50, 60}, {980, 900, 90, 100}, {1023, 900, 92, 102}, {962, 900, 71, 81}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    double rx = -1, tx = -1;
    EXPECT_TRUE(m.GetChanAtten(c.channel, c.band, rx, tx));
    EXPECT_EQ(rx, c.rx);
    EXPECT_EQ(tx, c.tx);
  }
  double rx = -1, tx = -1;
  EXPECT_FALSE(m.GetChanAtten(1024, 900, rx, tx));
  EXPECT_EQ(rx, -1);
  EXPECT_EQ(tx, -1);
}

TEST_F(T650ModuleTest, AChannelSetsTheBandAndKeepsThePreviousOne) {
  struct Case {
    double channel;
    const char* allocation;
    int band;
  } cases[] = {{124, "", 900},
               {125, "", 850},
               {251, "", 850},
               {252, "", 450},
               {425, "", 800},
               {512, "GSM9001800", 1800},
               {512, "GSM8501900", 1900},
               {1024, "", 1900}};
  int previous = m.bandNumber;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    m.bandName = c.allocation;
    m.rememberBand(c.channel);
    EXPECT_EQ(m.previousBand, previous);
    EXPECT_EQ(m.bandNumber, c.band);
    previous = m.bandNumber;
  }
}

TEST_F(T650ModuleTest, TheBerLoopTimeOutFollowsTheFrameCount) {
  vs results;
  for (auto [frames, seconds] : {std::pair{10000, 36}, std::pair{1000, 30}, std::pair{0, 29}}) {
    m.svSwitchBerLoop(frames, results);
    EXPECT_EQ(m.berTimeout, seconds) << frames;
  }
  m.Sv_network_type = "GSM 850/900/1900";
  fake.log.clear();
  m.svSwitchBerLoop(200, results);
  EXPECT_EQ(fake.exchanges(), (vs{"CMD CONF:GSM:BER:ERR:COUN 200", "CMD CONF:GSM:BER:FER:COUN 200",
                                  "CMD CONF:PCS:BER:ERR:COUN 200", "CMD CONF:PCS:BER:FER:COUN 200"}));
}

// ---- GPRS channel ----

TEST_F(T650ModuleTest, TheGprsChannelUsesThePacketFormsWithTheGprsOption) {
  m.bandName = "GSM 900/1800";
  m.currentBsLevel() = -60.0;
  m.previousBand = m.bandNumber = 900;
  for (int gprs : {1, 0}) {
    SCOPED_TRACE(gprs);
    m.sv_option_gprs = gprs;
    m.currentMsLevel() = 0;
    fake.log.clear();
    vs results;
    m.GPRS_ConfigGprsChannel({"-60", "5", "x", "62"}, results);
    const std::string channel =
        gprs ? "ASK CONF:GSM:BS:GPRS:PDTCH:ARFCn 62;*ESR?" : "ASK CONF:GSM:BS:TCH:ARFCn 62;*ESR?";
    const std::string level = gprs ? "ASK CONF:GSM:MS:GPRS:PDTCH:PLEV 5;*ESR?" : "ASK CONF:GSM:MS:TCH:PLEV 5;*ESR?";
    const vs sent = fake.exchanges();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(vs(sent.begin(), sent.begin() + 3), (vs{channel, level, "CMD SYST:SETT:PATT:LEV 15.0,15.0"}));
    EXPECT_EQ(m.resultPrefix, "-60.0,5,62,62,");
  }
  // The same channel and level again send nothing but the error check.
  fake.log.clear();
  vs results;
  m.GPRS_ConfigGprsChannel({"-60", "5", "x", "62"}, results);
  EXPECT_EQ(fake.exchanges(), (vs{"ASK :SYSTem:ERRor:COUNt?"}));
}

// The levels go to the test set as written, so they must be whole numbers; a stop of the
// operator stays, a stop of an earlier step is cleared.
TEST_F(T650ModuleTest, TheGprsChannelTakesWholeNumbersAndKeepsTheOperatorsStop) {
  vs results;
  m.GPRS_ConfigGprsChannel({"-60;*RST", "5", "x", "62"}, results);
  EXPECT_TRUE(fake.exchanges().empty());
  EXPECT_EQ(events.withPrefix("RESULT"), (vs{"RESULT Parameter Error,,,,,FAIL"}));
  EXPECT_TRUE(m.stopFlag);

  m.stopFlag = true;
  m.GPRS_ConfigGprsChannel({"-60", "5", "x", "62"}, results);
  EXPECT_FALSE(m.stopFlag);
  EXPECT_FALSE(fake.exchanges().empty());

  Polls::stopAt = 0;  // the operator has pressed Stop
  m.stopFlag = true;
  m.GPRS_ConfigGprsChannel({"-70", "7", "x", "64"}, results);
  EXPECT_TRUE(m.stopFlag);
}

}  // namespace
}  // namespace drivertest
