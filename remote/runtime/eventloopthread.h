#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QEventLoop;
class QThread;

// A thread of the runtime that runs a Qt event loop for the objects moved to it: a plain thread that
// Qt adopts, ended by joining it. Qt releases what it keeps for a thread as the thread ends, and a
// join waits for that: once stop() has returned nothing of the thread is left. (QThread::wait()
// returns before its thread has let go of Qt's data for it; a process that ends right then, a
// connection still open at exit for example, loses that data.)
class EventLoopThread {
 public:
  // name: the system's name for the thread (up to 15 characters are kept).
  explicit EventLoopThread(const char* name) : name_(name) {}
  ~EventLoopThread() { stop(); }
  EventLoopThread(const EventLoopThread&) = delete;
  EventLoopThread& operator=(const EventLoopThread&) = delete;

  // Starts the thread and returns once its loop can take events. atEnd runs on the thread after its
  // loop has ended, however it ended.
  void start(std::function<void()> atEnd = {});
  // The thread's Qt object, the target of moveToThread; null before start.
  QThread* thread() const { return thread_; }
  // Ends the loop (also one not entered yet) and joins the thread; nothing when it never started.
  void stop();
  // The same, but when the thread has not ended within waitMs (it is stuck in work that does not
  // return to its loop), `overdue` runs on the calling thread to free it before the join. Returns
  // false when it had to.
  bool stop(int waitMs, const std::function<void()>& overdue);

 private:
  void run();

  const char* name_;
  std::function<void()> atEnd_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable ready_;
  QThread* thread_ = nullptr;
  QEventLoop* loop_ = nullptr;  // lives on the thread while it runs
  bool started_ = false;
  bool ended_ = false;  // run() has returned, or is about to
};
