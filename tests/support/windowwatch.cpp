#include "tests/support/windowwatch.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/waits/onewait.h"

namespace windowwatch {
namespace {

constexpr int kSampleMs = 10;
constexpr int kFrames = 48;

// The stack the watched thread takes of itself when signalled.
std::atomic<bool> g_stackTaken{false};
void* g_frames[kFrames];
int g_frameCount = 0;

void takeStack(int) {
  g_frameCount = backtrace(g_frames, kFrames);
  g_stackTaken.store(true, std::memory_order_release);
}

int stackSignal() {
  static const int signal = [] {
    const int s = SIGRTMIN + 7;
    struct sigaction action {};
    action.sa_handler = takeStack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
    return s;
  }();
  return signal;
}

std::string readFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The thread's state letter from /proc/self/task/<tid>/stat ('?' when it is gone).
char stateOf(pid_t tid) {
  const std::string stat = readFirstLine("/proc/self/task/" + std::to_string(tid) + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

std::string symbolOf(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) {
    std::ostringstream out;
    out << address;
    if (info.dli_fname) out << " in " << info.dli_fname;
    return out.str();
  }
  int status = 0;
  char* name = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : info.dli_sname;
  std::free(name);
  return result;
}

}  // namespace

const std::vector<std::string>& allowedPlaces() {
  static const std::vector<std::string> places = [] {
    std::vector<std::string> found;
    std::ifstream in(std::string(TALVIR_SOURCE_DIR) + "/docs/waits.md");
    std::string line;
    bool inSection = false;
    const std::regex tick("`([~A-Za-z_][~\\w:]*)`");
    while (std::getline(in, line)) {
      if (line.rfind("#", 0) == 0) inSection = line.find("Where the rule is not kept") != std::string::npos;
      if (!inSection || line.rfind("|", 0) != 0) continue;
      for (std::sregex_iterator m(line.begin(), line.end(), tick), end; m != end; ++m)
        if ((*m)[1].str().find("::") != std::string::npos || (*m)[1].str().find('_') == std::string::npos)
          found.push_back((*m)[1].str());
    }
    return found;
  }();
  return places;
}

struct Watch::State {
  pid_t tid = 0;
  pthread_t thread{};
  int asleepMs = kAsleepMs;
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::vector<std::string> findings;
  std::thread watcher;

  // The place where the watched thread sleeps: its system call, wait channel and stack.
  std::string place() {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::string text = "system call " + readFirstLine(task + "/syscall").substr(0, 24) + ", wait channel " +
                       readFirstLine(task + "/wchan");
    g_stackTaken = false;
    if (pthread_kill(thread, stackSignal()) == 0) {
      for (int k = 0; k < 100 && !g_stackTaken.load(std::memory_order_acquire); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<std::string> frames;
    if (g_stackTaken.load(std::memory_order_acquire))
      for (int k = 2; k < g_frameCount; ++k) frames.push_back(symbolOf(g_frames[k]));
    for (const std::string& frame : frames)
      for (const std::string& allowed : allowedPlaces())
        if (frame.find(allowed) != std::string::npos) return {};
    text += ", at:";
    for (size_t k = 0; k < frames.size() && k < 16; ++k) text += "\n    " + frames[k];
    return text;
  }

  void run() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point since{};
    bool asleep = false, reported = false;
    std::unique_lock<std::mutex> lock(mutex);
    while (!changed.wait_for(lock, std::chrono::milliseconds(kSampleMs), [this] { return done; })) {
      const char state = stateOf(tid);
      const bool now = (state == 'S' || state == 'D') && !platform::waits::windowThreadInWait();
      if (!now) {
        asleep = reported = false;
        continue;
      }
      if (!asleep) {
        asleep = true;
        since = Clock::now();
        continue;
      }
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
      if (reported || ms <= asleepMs) continue;
      reported = true;
      lock.unlock();
      const std::string where = place();
      lock.lock();
      if (!where.empty())
        findings.push_back("the window's thread asleep in the kernel for more than " + std::to_string(asleepMs) +
                           " ms outside the one wait: " + where);
    }
  }
};

Watch::Watch(int asleepMs) : state_(std::make_unique<State>()) {
  stackSignal();
  state_->tid = static_cast<pid_t>(::syscall(SYS_gettid));
  state_->thread = pthread_self();
  state_->asleepMs = asleepMs;
  state_->watcher = std::thread([s = state_.get()] { s->run(); });
}

Watch::~Watch() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->done = true;
  }
  state_->changed.notify_all();
  state_->watcher.join();
  for (const std::string& finding : state_->findings) ADD_FAILURE() << finding;
}

std::vector<std::string> Watch::take() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return std::exchange(state_->findings, {});
}

}  // namespace windowwatch
