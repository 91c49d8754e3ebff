// The demonstration station run from the Run button while its logging.properties sends every
// record to a log collector as well (the logging library's XML socket appender), a collector that
// takes the connection and then does not read: the window's thread logs on every step, and a
// record that waited for the collector would hold it. The tests' watch of the window's thread
// catches a hold.
#include <gtest/gtest.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "demostation.h"
#include "frame/menueapp.h"
#include "frame/menuedlg.h"
#include "frame/runpanel.h"
#include "frame/frameglobals.h"
#include "platform/waits/onewait.h"
#include "scpisim.h"
#include "tests/main/engine/scripted_operator.h"
#include "tests/main/ui/frame/station.h"

namespace {

namespace fs = std::filesystem;
using uitest::Station;

// A log collector on the loopback address that takes one connection with the smallest receive
// buffer the system gives, does not read from it until released (or for at most holdFor), and
// then reads everything that comes until the peer closes.
class SilentCollector {
 public:
  explicit SilentCollector(std::chrono::milliseconds holdFor) : holdFor_(holdFor) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    EXPECT_EQ(::listen(listener_, 4), 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~SilentCollector() {
    release();
    ended_ = true;
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  void release() { released_ = true; }
  // What the collector has read so far.
  std::string text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  bool connected() const { return connected_; }

 private:
  void serve() {
    pollfd accepting{listener_, POLLIN, 0};
    while (!ended_ && ::poll(&accepting, 1, 50) == 0) {
    }
    if (ended_) return;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    connected_ = true;
    const auto until = std::chrono::steady_clock::now() + holdFor_;
    while (!released_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    char buffer[65536];
    pollfd reading{connection, POLLIN, 0};
    for (;;) {
      if (::poll(&reading, 1, 50) == 0) {
        if (ended_) break;
        continue;
      }
      const ssize_t got = ::read(connection, buffer, sizeof(buffer));
      if (got <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      text_.append(buffer, static_cast<size_t>(got));
    }
    ::close(connection);
  }

  std::chrono::milliseconds holdFor_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> released_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> connected_{false};
  mutable std::mutex mutex_;
  std::string text_;
};

// The station's logging configured from its folder's logging.properties as the program's start
// configures it; the test's own appenders come back afterwards.
class StationLogging {
 public:
  StationLogging()
      : root_(log4cxx::Logger::getRootLogger()), saved_(root_->getAllAppenders()), level_(root_->getLevel()) {
    CMenueApp::configureLogging();
  }
  ~StationLogging() {
    log4cxx::LogManager::resetConfiguration();
    for (const log4cxx::AppenderPtr& appender : saved_) root_->addAppender(appender);
    root_->setLevel(level_);
  }
  StationLogging(const StationLogging&) = delete;
  StationLogging& operator=(const StationLogging&) = delete;

 private:
  log4cxx::LoggerPtr root_;
  log4cxx::AppenderList saved_;
  log4cxx::LevelPtr level_;
};

// Another thread of the program sends the collector more records than the system's buffers take
// (the collector does not read them), then the technician runs the phone: the window's thread logs
// on every step. The collector holds its reading until the run has ended (at most 20 s): a record
// of the run that waited for it, or for the other thread's record, would hold the window's thread
// for seconds (the watch's finding fails the test). The run passes; the records the collector could
// not take in time are dropped, which a box tells once, naming the appender and its line. The
// logging's close does not wait for the collector either; once it reads, the records queued for it
// reach it and say that records were dropped.
TEST(LogCollectorThatDoesNotRead, TheRunGoesOnWithTheWindowFreeAndTheDroppedRecordsAreTold) {
  sim::TestSet set{"T610"};
  sim::TcpServer server{set};
  Station station;
  station.stageModules({MT610_PLUGIN}, {TCPLINK_PLUGIN});
  demo::writeStation(station.folder(), demo::Setup{"T610", demo::Link::Tcp, server.port()});
  uitest::CurrentFolder current{station.folder()};
  SilentCollector collector{std::chrono::seconds(20)};
  const std::string shipped = testsupport::readFile(fs::path(DIST_DIR) / "logging.properties");
  station.write("logging.properties", shipped +
                                          "log4j.rootLogger=INFO, file, collector\n"
                                          "log4j.appender.collector=org.apache.log4j.net.XMLSocketAppender\n"
                                          "log4j.appender.collector.RemoteHost=127.0.0.1\n"
                                          "log4j.appender.collector.Port=" +
                                          std::to_string(collector.port()) +
                                          "\n"
                                          "log4j.appender.collector.ReconnectionDelay=100\n"
                                          "log4j.logger.Filler=INFO, collector\n"
                                          "log4j.additivity.Filler=false\n");
  enginetest::ScriptedOperator* technician = nullptr;
  station.runOperator = [&](CMenueDlg&) {
    auto op = std::make_unique<enginetest::ScriptedOperator>();
    op->expectDecision("Place the phone in the test fixture", 1);
    op->expect({"picture", "DEMO.BMP"});
    technician = op.get();
    return op;
  };
  std::optional<StationLogging> logging(std::in_place);
  {
    const auto window = station.moduleWindow();
    // 12 MB of records, three times what the system's buffers of the connection take at most.
    constexpr int kRecords = 40000;
    std::atomic<int> logged{0};
    std::thread filler([&] {
      const std::string padding(256, 'x');
      for (int i = 0; i < kRecords; ++i) {
        LOG4CXX_INFO(log4cxx::Logger::getLogger("Filler"), "record " << i << " " << padding);
        ++logged;
      }
    });
    // Until the other thread has logged them all, or has been held for a second.
    for (int last = -1; logged.load() < kRecords;) {
      platform::waits::pause(1000);
      if (logged.load() == last) break;
      last = logged.load();
    }
    const auto started = std::chrono::steady_clock::now();
    QTest::mouseClick(mainRunPanel->runButton(), Qt::LeftButton);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_NE(technician, nullptr);
    if (technician) technician->verify();
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_NE(station.read("Results/xxxxxxxxxxxxxxx.txt").find("Result: PASS (0 failed)"), std::string::npos);
    QCoreApplication::processEvents();
    EXPECT_TRUE(collector.connected());
    filler.join();
  }
  // The logging closed (as a configuration made again closes it) while the collector still does
  // not read: the close does not wait for it.
  const auto closing = std::chrono::steady_clock::now();
  logging.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(2));
  // Once it reads, the records still queued reach it, with the note of the dropped ones.
  collector.release();
  for (int i = 0; i < 200 && collector.text().find("log records were dropped") == std::string::npos; ++i)
    platform::waits::pause(100);
  const std::string told = "The log appender collector in line 11 of " +
                           (station.folder() / "logging.properties").string() +
                           " does not take its records as fast as they are logged";
  int boxes = 0;
  for (const auto& box : station.boxes.boxes) boxes += box.text.toStdString().find(told) != std::string::npos;
  EXPECT_EQ(boxes, 1) << (station.boxes.boxes.empty() ? std::string() : station.boxes.boxes[0].text.toStdString());
  EXPECT_NE(collector.text().find("log records were dropped: the log appender collector did not take them in time"),
            std::string::npos);
  EXPECT_NE(station.read("log.txt").find("TEST REPORT"), std::string::npos);
}

}  // namespace
