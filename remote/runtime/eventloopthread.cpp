#include "eventloopthread.h"

#include <pthread.h>

#include <QEventLoop>
#include <QThread>
#include <chrono>
#include <string>

void EventLoopThread::start(std::function<void()> atEnd) {
  if (worker_.joinable()) return;
  atEnd_ = std::move(atEnd);
  started_ = false;
  ended_ = false;
  worker_ = std::thread([this] { run(); });
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [this] { return started_; });
}

void EventLoopThread::run() {
  pthread_setname_np(pthread_self(), std::string(name_).substr(0, 15).c_str());
  {
    QEventLoop loop;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      thread_ = QThread::currentThread();
      loop_ = &loop;
      started_ = true;
    }
    ready_.notify_all();
    loop.exec();
    std::lock_guard<std::mutex> lock(mutex_);
    loop_ = nullptr;
  }
  if (atEnd_) atEnd_();
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  ready_.notify_all();
}

void EventLoopThread::stop() { stop(-1, {}); }

bool EventLoopThread::stop(int waitMs, const std::function<void()>& overdue) {
  if (!worker_.joinable()) return true;
  bool inTime = true;
  {
    // A quit posted before the loop runs is taken as soon as it does.
    std::unique_lock<std::mutex> lock(mutex_);
    if (loop_ != nullptr) {
      QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
      // Also ends a loop that is busy in a nested wait when the quit arrives.
      thread_->exit(0);
    }
    if (waitMs >= 0 && overdue) {
      inTime = ready_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return ended_; });
    }
  }
  if (!inTime) overdue();
  worker_.join();
  // Qt's object for the thread goes with the last object that lived there.
  thread_ = nullptr;
  return inTime;
}
