#include "eventloopthread.h"

#include <pthread.h>

#include <QEventLoop>
#include <QThread>
#include <string>

void EventLoopThread::start(std::function<void()> atEnd) {
  if (worker_.joinable()) return;
  atEnd_ = std::move(atEnd);
  started_ = false;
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
}

void EventLoopThread::stop() {
  if (!worker_.joinable()) return;
  {
    // A quit posted before the loop runs is taken as soon as it does.
    std::lock_guard<std::mutex> lock(mutex_);
    if (loop_ != nullptr) {
      QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
      // Also ends a loop that is busy in a nested wait when the quit arrives.
      thread_->exit(0);
    }
  }
  worker_.join();
  // Qt's object for the thread goes with the last object that lived there.
  thread_ = nullptr;
}
