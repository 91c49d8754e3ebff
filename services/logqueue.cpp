#include "logqueue.h"

#include <log4cxx/asyncappender.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/private/appenderskeleton_priv.h>
#include <log4cxx/spi/loggingevent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "logguard.h"
#include "logsetup.h"

namespace logsetup::queue {
namespace {

using namespace log4cxx;

// What a queue and the appender behind it share: the records queued and not yet taken, the ones
// dropped since the appender last took one, and whether (and since when) an outage was told.
struct Tally {
  std::string told;  // the text that tells an outage
  std::atomic<int> queued{0};
  std::atomic<size_t> dropped{0};
  // The queue's thread is inside the appender's append (it may be waiting on the peer).
  std::atomic<bool> passing{false};
  std::mutex mutex;
  bool everTold = false;
  std::optional<std::chrono::steady_clock::time_point> takenSince;
};

// Attached to the queue: on the queue's own thread it hands each record to the appender, after a
// note of the records dropped since the last one it took.
class PassOn : public AppenderSkeleton {
 public:
  DECLARE_LOG4CXX_OBJECT(PassOn)
  BEGIN_LOG4CXX_CAST_MAP()
  LOG4CXX_CAST_ENTRY(PassOn)
  LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
  END_LOG4CXX_CAST_MAP()

  PassOn() = default;
  PassOn(AppenderPtr peer, std::shared_ptr<Tally> tally) : peer_(std::move(peer)), tally_(std::move(tally)) {
    setName(peer_->getName());
  }

  void close() override { peer_->close(); }
  bool requiresLayout() const override { return false; }

 protected:
  void append(const spi::LoggingEventPtr& event, helpers::Pool& pool) override {
    --tally_->queued;
    tally_->passing = true;
    if (const size_t dropped = tally_->dropped.exchange(0); dropped > 0) {
      {
        std::lock_guard<std::mutex> lock(tally_->mutex);
        tally_->takenSince = guard::currentTime();
      }
      const LogString text = std::to_string(dropped) + " log record" + (dropped == 1 ? " was" : "s were") +
                             " dropped: the log appender " + peer_->getName() + " did not take them in time";
      peer_->doAppend(
          std::make_shared<spi::LoggingEvent>(event->getLoggerName(), Level::getWarn(), text, LOG4CXX_LOCATION), pool);
    }
    peer_->doAppend(event, pool);
    tally_->passing = false;
  }

 private:
  AppenderPtr peer_;
  std::shared_ptr<Tally> tally_;
};

// The library's queues made, kept while they are open: the library's close of a queue waits for
// its thread, which may wait on the peer for ever, and so does its destructor; a queue kept here is
// never destroyed (nor its thread waited for) at the program's end.
std::mutex& queuesMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<std::shared_ptr<AsyncAppender>>& openQueues() {
  static auto* queues = new std::vector<std::shared_ptr<AsyncAppender>>;
  return *queues;
}

// In front of the library's AsyncAppender: it lets no more than kQueuedRecords wait in the queue,
// so that the library never waits to queue one, and drops the others.
class PeerQueue : public AppenderSkeleton {
 public:
  DECLARE_LOG4CXX_OBJECT(PeerQueue)
  BEGIN_LOG4CXX_CAST_MAP()
  LOG4CXX_CAST_ENTRY(PeerQueue)
  LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
  END_LOG4CXX_CAST_MAP()

  PeerQueue() = default;
  PeerQueue(const AppenderPtr& peer, std::shared_ptr<Tally> tally)
      : tally_(std::move(tally)), queue_(std::make_shared<AsyncAppender>()) {
    setName(peer->getName());
    queue_->setName(peer->getName());
    // Room for every record the count lets through: the library neither waits nor drops.
    queue_->setBufferSize(kQueuedRecords + 1);
    queue_->setBlocking(false);
    queue_->addAppender(std::make_shared<PassOn>(peer, tally_));
    std::lock_guard<std::mutex> lock(queuesMutex());
    openQueues().push_back(queue_);
  }
  ~PeerQueue() override { finalize(); }

  bool requiresLayout() const override { return false; }

  // An idle queue closes at once; one whose appender has records to take, or waits on its peer, is
  // closed by a thread of its own, which the caller does not wait for.
  void close() override {
    if (!queue_ || m_priv->closed) return;
    m_priv->closed = true;
    {
      std::lock_guard<std::mutex> lock(queuesMutex());
      std::erase(openQueues(), queue_);
    }
    if (tally_->queued.load() == 0 && !tally_->passing.load()) {
      queue_->close();
      return;
    }
    std::thread([queue = queue_] { queue->close(); }).detach();
  }

 protected:
  void append(const spi::LoggingEventPtr& event, helpers::Pool& pool) override {
    if (!queue_) return;
    if (tally_->queued.load() >= kQueuedRecords) {
      drop();
      return;
    }
    ++tally_->queued;
    queue_->doAppend(event, pool);
  }

 private:
  void drop() {
    if (tally_->dropped++ > 0) return;
    bool tell = false;
    {
      std::lock_guard<std::mutex> lock(tally_->mutex);
      const bool quiet = tally_->takenSince && guard::currentTime() - *tally_->takenSince >= kQuietPeriod;
      tally_->takenSince.reset();
      tell = !tally_->everTold || quiet;
      tally_->everTold = true;
    }
    if (tell) guard::tellFailure(tally_->told);
  }

  std::shared_ptr<Tally> tally_;
  std::shared_ptr<AsyncAppender> queue_;
};

// Never made by the library from a class name: they are not registered.
const helpers::Class& PassOn::getClass() const { return getStaticClass(); }
const helpers::Class& PassOn::getStaticClass() {
  static ClazzPassOn theClass;
  return theClass;
}

const helpers::Class& PeerQueue::getClass() const { return getStaticClass(); }
const helpers::Class& PeerQueue::getStaticClass() {
  static ClazzPeerQueue theClass;
  return theClass;
}

}  // namespace

void putBehindQueues(const std::map<std::string, std::string>& placeOf) {
  std::vector<LoggerPtr> loggers = LogManager::getCurrentLoggers();
  loggers.push_back(Logger::getRootLogger());
  std::map<const Appender*, AppenderPtr> queues;
  for (const LoggerPtr& logger : loggers) {
    for (const AppenderPtr& made : logger->getAllAppenders()) {
      if (cast<FileAppender>(made) || cast<PeerQueue>(made)) continue;
      AppenderPtr& queue = queues[made.get()];
      if (!queue) {
        const std::string name = made->getName();
        const auto place = placeOf.find(name);
        auto tally = std::make_shared<Tally>();
        tally->told = "The log appender " + name + (place == placeOf.end() ? "" : " " + place->second) +
                      " does not take its records as fast as they are logged (its peer does not read them): its "
                      "records are dropped while " +
                      std::to_string(kQueuedRecords) + " wait for it.";
        queue = std::make_shared<PeerQueue>(made, tally);
      }
      logger->removeAppender(made);
      logger->addAppender(queue);
    }
  }
}

}  // namespace logsetup::queue
