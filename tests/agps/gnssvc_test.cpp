// The GPS simulator client against a scripted peer on a loopback port: the wire form of each
// command, the acknowledgement wait on the fake A-GPS clock, the answers handed back and the
// transport's behaviour when the peer goes away.
#include "gnssvc.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "agpsclock.h"
#include "connection.h"
#include "platform/net/net.h"
#include "socketlib.h"

namespace gnssvc_tests {

namespace net = platform::net;
using com::HRESULT;
using com::Variant;

// The fake clock: each sleep moves it on; while the peer still has answers to give, a sleep also
// waits (bounded, real time) until the peer has given them and the client has filed them.
int64_t fakeMs = 0;
std::function<void()> settle;
SYSTEMTIME fakeTimeOfDay() {
  SYSTEMTIME t{};
  const int64_t ms = fakeMs % 86400000;
  t.wHour = static_cast<uint16_t>(ms / 3600000);
  t.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  t.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  t.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return t;
}
void fakeSleep(uint32_t ms) {
  fakeMs += ms;
  if (settle) settle();
}

// One connection at a time: records what arrives and, for each receive, sends the next scripted
// answer (each answer goes out once the client has filed the one before).
class Peer {
 public:
  Peer() {
    listener_ = net::listenLoopback(&port);
    thread_ = std::thread([this] { serve(); });
  }
  ~Peer() {
    done_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    net::closeSocket(listener_);
    closeClient();
    thread_.join();
  }
  void answer(std::vector<std::string> texts) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_.push_back(std::move(texts));
  }
  // Sends text now, without a command.
  void push(const std::string& text) {
    const uint64_t before = gnssvc::responsesFiled();
    net::sendOnce(client_, text);
    gnssvc::waitForResponsesFiled(before + 1, 5000);
  }
  void closeClient() {
    const net::Socket c = client_.exchange(net::kInvalidSocket);
    if (c != net::kInvalidSocket) {
      ::shutdown(c, SHUT_RDWR);
      net::closeSocket(c);
    }
  }
  std::string received() {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
  }
  // Waits until the answers scripted so far have been sent and filed.
  void settled() {
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait_for(guard, std::chrono::seconds(5), [this] { return answers_.empty(); });
  }
  bool waitForBytes(size_t n) {
    std::unique_lock<std::mutex> guard(lock_);
    return idle_.wait_for(guard, std::chrono::seconds(5), [&] { return received_.size() >= n; });
  }
  bool waitForConnection(int n) {
    std::unique_lock<std::mutex> guard(lock_);
    return idle_.wait_for(guard, std::chrono::seconds(5), [&] { return connections_ >= n; });
  }
  uint16_t port = 0;

 private:
  void serve() {
    while (!done_) {
      const net::Socket c = net::acceptConnection(listener_);
      if (c == net::kInvalidSocket) return;
      closeClient();
      {
        std::lock_guard<std::mutex> guard(lock_);
        client_ = c;
        ++connections_;
      }
      idle_.notify_all();
      for (;;) {
        char buffer[2048];
        const long n = net::receive(c, buffer, sizeof buffer);
        if (n <= 0) break;
        std::vector<std::string> texts;
        {
          std::lock_guard<std::mutex> guard(lock_);
          received_.append(buffer, static_cast<size_t>(n));
          if (!answers_.empty()) texts = answers_.front();
        }
        for (const std::string& t : texts) {
          const uint64_t before = gnssvc::responsesFiled();
          net::sendOnce(c, t);
          gnssvc::waitForResponsesFiled(before + 1, 5000);
        }
        {
          std::lock_guard<std::mutex> guard(lock_);
          if (!texts.empty()) answers_.pop_front();
        }
        idle_.notify_all();
      }
      idle_.notify_all();
    }
  }
  net::Socket listener_ = net::kInvalidSocket;
  std::atomic<net::Socket> client_{net::kInvalidSocket};
  std::atomic<bool> done_{false};
  std::atomic<int> connections_{0};
  std::mutex lock_;
  std::condition_variable idle_;
  std::deque<std::vector<std::string>> answers_;
  std::string received_;
  std::thread thread_;
};

class Gnssvc : public ::testing::Test {
 protected:
  void SetUp() override {
    agps::setTimeOfDay(fakeTimeOfDay);
    agps::setSleeper(fakeSleep);
    fakeMs = 23 * 3600000LL;
    settle = [this] { peer.settled(); };
    com::CLSID clsid;
    ASSERT_EQ(com::CLSIDFromProgID("gnssvc.Vexor", &clsid), com::S_OK);
    ASSERT_EQ(com::CreateInstance(clsid, gnssvc::IVexor::iid, vexor), com::S_OK);
    ASSERT_EQ(vexor->Initialise(), com::S_OK);
    ASSERT_EQ(vexor->ConnectVexorSim(Variant("127.0.0.1"), static_cast<int16_t>(peer.port)), com::S_OK);
    ASSERT_TRUE(peer.waitForConnection(1));
  }
  void TearDown() override {
    if (vexor) vexor->DisconnectVexorSim();
    vexor.reset();
    settle = nullptr;
    agps::setTimeOfDay(nullptr);
    agps::setSleeper(nullptr);
  }
  // The failure's description, or "S_OK".
  static std::string outcome(HRESULT hr) {
    if (hr == com::S_OK) return "S_OK";
    com::ErrorInfo info;
    if (!com::GetErrorInfo(info)) return com::hresultText(hr);
    EXPECT_EQ(hr, com::DISP_E_EXCEPTION);
    EXPECT_EQ(info.guid, gnssvc::IVexor::iid);
    return info.description;
  }

  Peer peer;
  com::Ptr<gnssvc::IVexor> vexor;
};

TEST_F(Gnssvc, DollarCommandsGoOutFramedAndEndWithTheirAcknowledgement) {
  struct Case {
    std::function<HRESULT(gnssvc::IVexor&)> call;
    std::string wire;
    std::string ack;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {[](auto& v) { return v.SetRFGain(29); }, "$SETRFGAIN,29\r\n", "$ACK,SETRFGAIN,MSGVALID,SIMMODEVALID", "S_OK"},
      {[](auto& v) { return v.Stop(); }, "$STOP\r\n", "$ACK,STOP,MSGINVALID,SIMMODEVALID",
       "Some part of Message is invalid, please check the values"},
      {[](auto& v) { return v.SetPower(Variant(int32_t{3}), Variant(-12.5)); }, "$SETPOWER,3,-12.5\r\n",
       "x$ACK,SETPOWER,MSGVALID,SIMMODEINVALID\r\n", "Simulation Mode for Message is invalid"},
      {[](auto& v) { return v.SetLAttenuation(gnssvc::CHANNEL2, Variant("4"), Variant("10")); }, "$SETL2ATTEN,4,10\r\n",
       "$ACK,SETL2ATTEN,MSGINVALID,SIMMODEINVALID", "Simulation Mode as well as some part of Message is invalid"},
      // An acknowledgement of a longer command word does not answer STARTSCEN; the wait runs out.
      {[](auto& v) {
         v.put_AckEveryMessage(1);
         return v.StartScenario(Variant("Scen1"), 500);
       },
       "$STARTSCEN,Scen1\r\n", "$ACK,STARTSCENSTARTPULSE,MSGVALID,SIMMODEVALID",
       "TIME OUT : Response message not received for the command sent."},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    peer.answer({c.ack});
    const int64_t before = fakeMs;
    EXPECT_EQ(outcome(c.call(*vexor.get())), c.outcome) << c.wire;
    ASSERT_TRUE(peer.waitForBytes(sent + c.wire.size()));
    EXPECT_EQ(peer.received().substr(sent), c.wire);
    sent += c.wire.size();
    if (c.outcome == "S_OK") {
      EXPECT_LT(fakeMs - before, 10000);
    }
  }
}

TEST_F(Gnssvc, ArgumentsOutOfRangeFailBeforeAnythingIsSent) {
  EXPECT_EQ(outcome(vexor->SetRFGain(30)), "Argument out of Range of SetRFGAin");
  EXPECT_EQ(outcome(vexor->SetRFGain(-1)), "Argument out of Range of SetRFGAin");
  EXPECT_EQ(outcome(vexor->SetLAttenuation(3, Variant("1"), Variant("2"))),
            "First Argument of SetLAttenuation should be 1 or 2.");
  EXPECT_EQ(outcome(vexor->Stop(0)), "Please set the TimeOut value greater than 0.");
  EXPECT_EQ(outcome(vexor->put_DebugLevel(-1)), "Set the DebugLevel of 1 and 2 only.");
  EXPECT_EQ(vexor->put_DebugLevel(5), com::S_OK);
  EXPECT_EQ(fakeMs, 23 * 3600000LL);
  ASSERT_EQ(vexor->SendCommand(Variant("MARK")), com::S_OK);
  ASSERT_TRUE(peer.waitForBytes(5));
  EXPECT_EQ(peer.received(), "MARK\n");
}

TEST_F(Gnssvc, ASilentPeerFailsACommandOnlyWhenEveryMessageMustBeAcknowledged) {
  const int64_t start = fakeMs;
  EXPECT_EQ(outcome(vexor->Stop(1000)), "S_OK");
  EXPECT_GT(fakeMs - start, 1000);
  EXPECT_LE(fakeMs - start, 1100);
  ASSERT_EQ(vexor->put_AckEveryMessage(1), com::S_OK);
  EXPECT_EQ(outcome(vexor->Stop()), "TIME OUT : Response message not received for the command sent.");
  // A time-out of 1 ms still waits one pass.
  const int64_t shortStart = fakeMs;
  EXPECT_EQ(outcome(vexor->Stop(1)), "TIME OUT : Response message not received for the command sent.");
  EXPECT_EQ(fakeMs - shortStart, 100);
}

TEST_F(Gnssvc, TheWaitRunsAcrossMidnight) {
  fakeMs = 86400000LL - 300;
  ASSERT_EQ(vexor->put_AckEveryMessage(1), com::S_OK);
  const int64_t start = fakeMs;
  EXPECT_EQ(outcome(vexor->Stop(1000)), "TIME OUT : Response message not received for the command sent.");
  EXPECT_EQ(fakeMs - start, 1100);
}

TEST_F(Gnssvc, StaleAcknowledgementsAreDroppedBeforeACommandIsSent) {
  peer.push("$ACK,STOP,MSGVALID,SIMMODEVALID");
  ASSERT_EQ(vexor->put_AckEveryMessage(1), com::S_OK);
  EXPECT_EQ(outcome(vexor->Stop(300)), "TIME OUT : Response message not received for the command sent.");
  std::string text;
  ASSERT_EQ(vexor->ReceiveResponse(&text), com::S_OK);
  EXPECT_EQ(text, "NODATA");
}

TEST_F(Gnssvc, PlainCommandsAndTheAnswersComeBackNewestFirst) {
  peer.answer({"A", "B"});
  ASSERT_EQ(vexor->SendCommand(Variant("GPS:SIM:TRUN?")), com::S_OK);
  peer.settled();
  EXPECT_EQ(peer.received(), "GPS:SIM:TRUN?\n");
  std::string text;
  for (const char* expected : {"B", "A", "NODATA"}) {
    ASSERT_EQ(vexor->ReceiveResponse(&text), com::S_OK);
    EXPECT_EQ(text, expected);
  }
  // The mode report of the newest entry that has one, between its first comma and its first '*'.
  ASSERT_EQ(vexor->CurrentSimMode(&text), com::S_OK);
  EXPECT_EQ(text, " ");
  peer.push("$SIMMODE,LIVE*3C\r\n");
  peer.push("$SIMMODE,NOSTAR\r\n");
  ASSERT_EQ(vexor->CurrentSimMode(&text), com::S_OK);
  EXPECT_EQ(text, "");
  ASSERT_EQ(vexor->ReceiveResponse(&text), com::S_OK);
  ASSERT_EQ(vexor->CurrentSimMode(&text), com::S_OK);
  EXPECT_EQ(text, "LIVE");
  ASSERT_EQ(vexor->ClearResponseList(), com::S_OK);
  ASSERT_EQ(vexor->ReceiveResponse(&text), com::S_OK);
  EXPECT_EQ(text, "NODATA");
}

TEST_F(Gnssvc, APeerThatClosesMakesEveryReadFail) {
  peer.closeClient();
  std::string text;
  HRESULT read = com::S_OK;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (read == com::S_OK && std::chrono::steady_clock::now() < deadline) {
    read = vexor->ReceiveResponse(&text);
    if (read == com::S_OK) std::this_thread::yield();
  }
  EXPECT_EQ(outcome(read), "Unable to read the Data");
  EXPECT_EQ(outcome(vexor->SendCommand(Variant("X"))), "Unable to send data over the Socket Connection");
  // A new connection on the same object files answers again.
  ASSERT_EQ(vexor->DisconnectVexorSim(), com::S_OK);
  ASSERT_EQ(vexor->ConnectVexorSim(Variant("127.0.0.1"), static_cast<int16_t>(peer.port)), com::S_OK);
  ASSERT_TRUE(peer.waitForConnection(2));
  peer.answer({"again"});
  ASSERT_EQ(vexor->SendCommand(Variant("Q")), com::S_OK);
  peer.settled();
  ASSERT_EQ(vexor->ReceiveResponse(&text), com::S_OK);
  EXPECT_EQ(text, "again");
}

TEST_F(Gnssvc, ConnectingTwiceAndDisconnectingTwiceFail) {
  EXPECT_EQ(outcome(vexor->ConnectVexorSim(Variant("127.0.0.1"), static_cast<int16_t>(peer.port))),
            "Socket already connected to remote machine");
  ASSERT_EQ(vexor->DisconnectVexorSim(), com::S_OK);
  EXPECT_EQ(vexor->DisconnectVexorSim(), com::E_FAIL);
  com::ErrorInfo info;
  EXPECT_FALSE(com::GetErrorInfo(info));
  vexor.reset();

  // Without Initialise there is no transport.
  com::Ptr<gnssvc::IVexor> fresh;
  ASSERT_EQ(com::CreateInstance(gnssvc::CLSID_Vexor, gnssvc::IVexor::iid, fresh), com::S_OK);
  EXPECT_EQ(outcome(fresh->ConnectVexorSim(Variant("127.0.0.1"), static_cast<int16_t>(peer.port))),
            "Unable to Open Socket Connection to remote machine");
  EXPECT_EQ(fresh->SendCommand(Variant("X")), com::E_FAIL);
}

// An answer still on its way when the client disconnects is never filed: a wait for it ends as soon
// as no receiver runs, instead of running out its time-out.
TEST_F(Gnssvc, AWaitForAnswersEndsWhenNoReceiverCanFileThem) {
  const uint64_t filed = gnssvc::responsesFiled();
  ASSERT_EQ(vexor->SendCommand(Variant("GPS:SIM:TRUN?")), com::S_OK);  // the peer has no answer
  ASSERT_EQ(vexor->DisconnectVexorSim(), com::S_OK);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(gnssvc::waitForResponsesFiled(filed + 1, 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(GnssvcConnection, TheHundredthResponseDropsTheTenOldest) {
  gnssvc::SimulatorConnection connection;
  for (int i = 0; i < 99; ++i) connection.AddResponse(std::to_string(i));
  EXPECT_EQ(connection.responseCount(), 99u);
  connection.AddResponse("99");
  EXPECT_EQ(connection.responseCount(), 90u);
  connection.RemoveResponseAt(89);
  EXPECT_EQ(connection.TakeNewestResponse(), "98");
}

TEST(GnssvcSocketLib, FailuresGiveUpTheSocket) {
  gnssvc::SocketLib socket;
  int count = -1;
  EXPECT_EQ(socket.Send("x", 1, &count), com::E_FAIL);
  testing::internal::CaptureStderr();
  EXPECT_EQ(socket.Connect("no host.invalid", 5025), com::E_FAIL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Cannot resolve no host.invalid as either a domain name or an address"),
            std::string::npos);

  // Connecting twice closes the first socket; a closed peer reads as 0 bytes once, then fails.
  uint16_t port = 0;
  const net::Socket listener = net::listenLoopback(&port);
  ASSERT_EQ(socket.Connect("127.0.0.1", port), com::S_OK);
  const net::Socket first = net::acceptConnection(listener);
  ASSERT_EQ(socket.Connect("127.0.0.1", port), com::S_OK);
  const net::Socket second = net::acceptConnection(listener);
  char buffer[8];
  EXPECT_EQ(net::receive(first, buffer, sizeof buffer), 0);
  net::closeSocket(second);
  count = -1;
  EXPECT_EQ(socket.Recv(buffer, sizeof buffer, &count), com::S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(socket.Recv(buffer, sizeof buffer, &count), com::E_FAIL);
  net::closeSocket(first);
  net::closeSocket(listener);
}

}  // namespace gnssvc_tests
