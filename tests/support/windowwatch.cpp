#include "tests/support/windowwatch.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/waits/onewait.h"

namespace windowwatch {
namespace {

constexpr int kSampleMs = 10;
// The span over which the time the thread sleeps outside the one wait is summed.
constexpr int kSpanMs = 1000;
// How much of the sleeping thread's stack is read, and how many of the return addresses found there
// are named.
constexpr size_t kStackBytes = 256 * 1024;
constexpr size_t kFrames = 64;
constexpr size_t kShownFrames = 24;

std::string readFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// What /proc/self/task/<tid>/status says of the thread: its state letter ('?' when it is gone) and
// how often it has left the processor, of its own accord or not. A thread whose state is S at two
// samples with the same count has slept in between without a break.
struct Sample {
  char state = '?';
  long switches = -1;
};

// Parsed from the status file held open by the watch (read again from its start each time): the
// watch opens no descriptor while it samples, so it never takes a number the test has just freed.
Sample sampleOf(int statusFd) {
  Sample sample;
  char text[4096];
  const ssize_t got = statusFd < 0 ? -1 : ::pread(statusFd, text, sizeof text - 1, 0);
  if (got <= 0) return sample;
  text[got] = '\0';
  long voluntary = -1, involuntary = -1;
  for (const char* line = text; line != nullptr && *line != '\0';) {
    if (std::strncmp(line, "State:", 6) == 0) {
      const char* at = line + 6;
      while (*at == ' ' || *at == '\t') ++at;
      if (*at != '\0' && *at != '\n') sample.state = *at;
    } else if (std::strncmp(line, "voluntary_ctxt_switches:", 24) == 0) {
      voluntary = std::strtol(line + 24, nullptr, 10);
    } else if (std::strncmp(line, "nonvoluntary_ctxt_switches:", 27) == 0) {
      involuntary = std::strtol(line + 27, nullptr, 10);
    }
    line = std::strchr(line, '\n');
    if (line != nullptr) ++line;
  }
  if (voluntary >= 0 && involuntary >= 0) sample.switches = voluntary + involuntary;
  return sample;
}

// Reads memory of this process without touching it directly: a page gone meanwhile fails the read
// instead of the process, and the sanitizers' poisoned stack slots are read as the bytes they are.
bool readMemory(uintptr_t from, void* into, size_t size) {
  iovec local{into, size};
  iovec remote{reinterpret_cast<void*>(from), size};
  return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

struct Mapping {
  uintptr_t begin, end;
};

std::vector<Mapping> executableMappings() {
  std::vector<Mapping> found;
  std::ifstream in("/proc/self/maps");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    if (perms.size() < 3 || perms[2] != 'x') continue;
    const size_t dash = range.find('-');
    found.push_back(
        {std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16)});
  }
  return found;
}

// Whether the bytes before an address end a call instruction: a relative call, or an indirect one
// through a register or memory (with or without a prefix).
bool followsACall(uintptr_t address) {
  unsigned char b[7];
  if (address < sizeof b || !readMemory(address - sizeof b, b, sizeof b)) return false;
  const auto modrmIsCall = [](unsigned char modrm) { return ((modrm >> 3) & 7) == 2; };
  if (b[2] == 0xE8) return true;                                                                // call rel32
  if (b[5] == 0xFF && modrmIsCall(b[6]) && (b[6] >> 6) == 3) return true;                       // call reg
  if (b[4] == 0xFF && modrmIsCall(b[5]) && ((b[5] >> 6) == 1 || (b[5] & 7) == 4)) return true;  // [reg+d8], [sib]
  if (b[3] == 0xFF && modrmIsCall(b[4]) && (b[4] >> 6) == 1 && (b[4] & 7) == 4) return true;    // [sib+d8]
  if (b[1] == 0xFF && modrmIsCall(b[2]) && ((b[2] >> 6) == 2 || (b[2] & 0xC7) == 0x05))
    return true;                                                                              // [reg+d32], [rip]
  if (b[0] == 0xFF && modrmIsCall(b[1]) && (b[1] >> 6) == 2 && (b[1] & 7) == 4) return true;  // [sib+d32]
  return false;
}

// The return addresses on the stack from sp up: the words that point into code just after a call.
// Read while the thread sleeps, without stopping it; a word left over from an earlier call may be
// among them.
std::vector<uintptr_t> returnAddresses(uintptr_t sp, uintptr_t stackEnd) {
  std::vector<uintptr_t> found;
  if (sp == 0 || stackEnd <= sp) return found;
  const size_t size = std::min<size_t>(stackEnd - sp, kStackBytes) & ~size_t{7};
  std::vector<uintptr_t> words(size / sizeof(uintptr_t));
  if (!readMemory(sp, words.data(), words.size() * sizeof(uintptr_t))) return found;
  const std::vector<Mapping> code = executableMappings();
  for (uintptr_t word : words) {
    bool inCode = false;
    for (const Mapping& m : code) inCode = inCode || (word > m.begin && word < m.end);
    if (inCode && followsACall(word)) found.push_back(word);
    if (found.size() == kFrames) break;
  }
  return found;
}

struct Frame {
  std::string function;  // qualified, without its parameters
  std::string shown;     // the function with its parameters and its file and line
  std::string object;    // the file that holds the code
};

std::string withoutParameters(std::string name) {
  // "ns::f(int) const" -> "ns::f"; an operator's own parentheses are rare enough here. An ABI tag
  // ("f[abi:cxx11]", a function that returns a string) is no part of the name the page gives.
  for (size_t tag; (tag = name.find("[abi:")) != std::string::npos;) {
    const size_t end = name.find(']', tag);
    if (end == std::string::npos) break;
    name.erase(tag, end + 1 - tag);
  }
  int depth = 0;
  for (size_t k = 0; k < name.size(); ++k) {
    if (name[k] == '<') ++depth;
    if (name[k] == '>') --depth;
    if (name[k] == '(' && depth == 0 && name.compare(k, 21, "(anonymous namespace)") != 0) return name.substr(0, k);
    if (name[k] == '(' && name.compare(k, 21, "(anonymous namespace)") == 0) k += 20;
  }
  return name;
}

// The function a return address's call went to, when the call names it (a relative call, through
// the linkage table's jump where it goes there); 0 otherwise. An optimised function that ends in a
// call jumps there instead and leaves no frame: its caller's call names it.
uintptr_t calleeOf(uintptr_t returnAddress) {
  unsigned char call[5];
  if (!readMemory(returnAddress - 5, call, sizeof call) || call[0] != 0xE8) return 0;
  int32_t relative = 0;
  std::memcpy(&relative, call + 1, sizeof relative);
  uintptr_t target = returnAddress + static_cast<intptr_t>(relative);
  unsigned char stub[11];
  if (!readMemory(target, stub, sizeof stub)) return target;
  size_t at = 0;
  if (stub[0] == 0xF3 && stub[1] == 0x0F && stub[2] == 0x1E && stub[3] == 0xFA) at = 4;  // endbr64
  if (stub[at] == 0xF2) ++at;                                                            // bnd
  if (stub[at] == 0xFF && stub[at + 1] == 0x25) {                                        // jmp *slot(%rip)
    std::memcpy(&relative, stub + at + 2, sizeof relative);
    uintptr_t slot = target + at + 6 + static_cast<intptr_t>(relative), resolved = 0;
    if (readMemory(slot, &resolved, sizeof resolved) && resolved != 0) return resolved;
  }
  return target;
}

// The functions at each code address, the inlined ones included (innermost first), as the object's
// debugging information gives them; the dynamic symbol where it gives none.
std::vector<std::vector<Frame>> symbolize(const std::vector<uintptr_t>& addresses) {
  std::vector<std::vector<Frame>> frames(addresses.size());
  std::map<std::string, std::vector<size_t>> byObject;
  std::vector<uintptr_t> offsets(addresses.size());
  for (size_t k = 0; k < addresses.size(); ++k) {
    Dl_info info{};
    // The return address may be the first byte after the function: the call's own byte names it.
    if (addresses[k] == 0 || dladdr(reinterpret_cast<void*>(addresses[k]), &info) == 0 || info.dli_fname == nullptr)
      continue;
    offsets[k] = addresses[k] - reinterpret_cast<uintptr_t>(info.dli_fbase);
    std::string object = info.dli_fname;
    if (object.empty() || object.find('/') == std::string::npos) object = "/proc/self/exe";
    byObject[object].push_back(k);
    if (info.dli_sname != nullptr) {
      int status = 0;
      char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      const std::string name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
      std::free(demangled);
      frames[k].push_back({name, name + " in " + object, object});
    }
  }
  for (const auto& [object, indices] : byObject) {
    std::string command = "addr2line -C -f -i -a -e '" + object + "'";
    for (size_t k : indices) {
      char hex[32];
      std::snprintf(hex, sizeof hex, " 0x%llx", static_cast<unsigned long long>(offsets[k]));
      command += hex;
    }
    command += " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) continue;
    std::vector<std::string> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      std::string line = buffer;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    ::pclose(pipe);
    // Per address: its own line "0x...", then pairs of function and file:line.
    size_t at = 0;
    for (size_t k : indices) {
      if (at >= lines.size() || lines[at].rfind("0x", 0) != 0) break;
      ++at;
      std::vector<Frame> named;
      while (at < lines.size() && lines[at].rfind("0x", 0) != 0) {
        const std::string function = lines[at];
        const std::string place = at + 1 < lines.size() ? lines[at + 1] : "";
        at += 2;
        if (function == "??") continue;
        std::string file = place.substr(0, place.find(':'));
        const size_t slash = file.rfind('/');
        named.push_back({withoutParameters(function),
                         function + " (" + (slash == std::string::npos ? place : place.substr(slash + 1)) + ")",
                         object});
      }
      if (!named.empty()) frames[k] = std::move(named);
    }
  }
  return frames;
}

// The test framework's own wait: a death test's parent reads its child's pipe until the child has
// ended, on whatever thread the test runs.
bool frameworkWait(const std::string& function) {
  return function.rfind("testing::internal::", 0) == 0 && function.find("DeathTest") != std::string::npos;
}

bool namesPlace(const std::string& function, const std::string& place) {
  if (function == place) return true;
  return function.size() > place.size() + 2 &&
         function.compare(function.size() - place.size(), place.size(), place) == 0 &&
         function.compare(function.size() - place.size() - 2, 2, "::") == 0;
}

bool systemObject(const std::string& object) {
  for (const char* name : {"/libc.so", "/libc-", "/libglib-", "/ld-linux", "/libpthread", "/libgthread"})
    if (object.find(name) != std::string::npos) return true;
  return false;
}

// Whether the thread sleeps in an event loop's wait for its next event: the window waits for the
// technician there, and is served as soon as an event comes.
bool inEventLoop(const std::vector<std::vector<Frame>>& stack) {
  int looked = 0;
  for (const std::vector<Frame>& address : stack) {
    if (address.empty() || systemObject(address.front().object)) continue;
    for (const Frame& frame : address)
      if (frame.function.find("QEventDispatcher") != std::string::npos || frame.function == "qt_safe_poll") return true;
    if (++looked == 3) return false;
  }
  return false;
}

std::mutex g_watchMutex;
std::unique_ptr<Watch> g_watch;

// Installed in platform::waits: a watch begins where a pump is installed and ends with it.
void pumpInstalled(bool installed) {
  std::unique_ptr<Watch> ended;
  {
    std::lock_guard<std::mutex> lock(g_watchMutex);
    if (installed && g_watch && g_watch->ofThisThread()) return;
    ended = std::move(g_watch);
  }
  ended.reset();  // its findings fail the test under way
  if (!installed) return;
  auto watch = std::make_unique<Watch>();
  std::lock_guard<std::mutex> lock(g_watchMutex);
  g_watch = std::move(watch);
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
      for (std::sregex_iterator m(line.begin(), line.end(), tick), end; m != end; ++m) found.push_back((*m)[1].str());
    }
    return found;
  }();
  return places;
}

size_t findingCount() {
  std::lock_guard<std::mutex> lock(g_watchMutex);
  return g_watch ? g_watch->count() : 0;
}

void watchEveryWindowThread() { platform::waits::setPumpObserver(&pumpInstalled); }

std::vector<std::string> takeFindings() {
  std::lock_guard<std::mutex> lock(g_watchMutex);
  return g_watch ? g_watch->take() : std::vector<std::string>{};
}

struct Watch::State {
  pid_t tid = 0;
  uintptr_t stackEnd = 0;
  int asleepMs = kAsleepMs;
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::vector<std::string> findings;
  std::thread watcher;
  std::set<std::vector<uintptr_t>> passed;
  // While the place of a finding is being read: take() waits for it.
  bool placing = false;

  // The place where the watched thread sleeps: its system call, wait channel and stack; empty when
  // it is a place the page names, or the window's event loop, and when the thread has run since
  // the sample that found it asleep (switches): what was read may then be of any later place (a
  // watch that a loaded machine holds back finds a sleep late, as it ends), so the sleep is not
  // told.
  std::string place(int statusFd, long switches) {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    const std::string call = readFirstLine(task + "/syscall");
    const std::string channel = readFirstLine(task + "/wchan");
    std::istringstream fields(call);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    uintptr_t sp = 0;
    if (words.size() >= 3) sp = std::stoull(words[words.size() - 2], nullptr, 16);
    const std::vector<uintptr_t> addresses = returnAddresses(sp, stackEnd);
    const Sample after = sampleOf(statusFd);
    if (after.state != 'S' || after.switches != switches) return {};
    // A stack seen before and passed (the event loop's, a named place's) passes again unread.
    if (passed.count(addresses) != 0) return {};
    // Each return address looked up at its call's own byte (the call may be a function's last).
    std::vector<uintptr_t> calls, callees;
    for (uintptr_t address : addresses) {
      calls.push_back(address - 1);
      callees.push_back(calleeOf(address));
    }
    const std::vector<std::vector<Frame>> stack = symbolize(calls);
    if (inEventLoop(stack)) {
      passed.insert(addresses);
      return {};
    }
    std::vector<std::vector<Frame>> named = stack;
    for (std::vector<Frame>& callee : symbolize(callees)) named.push_back(std::move(callee));
    for (const std::vector<Frame>& address : named)
      for (const Frame& frame : address) {
        if (frameworkWait(frame.function)) return {};
        for (const std::string& allowed : allowedPlaces())
          if (namesPlace(frame.function, allowed)) {
            passed.insert(addresses);
            return {};
          }
      }
    std::string text =
        "system call " + (words.empty() ? std::string("?") : words[0]) + ", wait channel " + channel + ", at:";
    size_t shown = 0;
    for (size_t k = 0; k < stack.size() && shown < kShownFrames; ++k) {
      if (stack[k].empty()) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%#llx", static_cast<unsigned long long>(addresses[k]));
        text += std::string("\n    ") + hex;
        ++shown;
      }
      for (const Frame& frame : stack[k]) {
        text += "\n    " + frame.shown;
        ++shown;
      }
    }
    return text;
  }

  void run() {
    const int statusFd = ::open(("/proc/self/task/" + std::to_string(tid) + "/status").c_str(), O_RDONLY | O_CLOEXEC);
    struct Closer {
      int fd;
      ~Closer() {
        if (fd >= 0) ::close(fd);
      }
    } closer{statusFd};
    using Clock = std::chrono::steady_clock;
    Clock::time_point since{};
    long switches = -1;
    bool reported = false;
    // The time asleep outside the one wait within the last span: each stretch between two samples
    // that both found the thread so, however short each sleep is.
    std::deque<std::pair<Clock::time_point, int64_t>> outside;
    int64_t outsideUs = 0;
    bool wasOutside = false;
    Clock::time_point sampledAt = Clock::now();
    std::unique_lock<std::mutex> lock(mutex);
    while (!changed.wait_for(lock, std::chrono::milliseconds(kSampleMs), [this] { return done; })) {
      const Sample sample = sampleOf(statusFd);
      // Only S: a thread waits for an event there (a peer, a timer, a lock, another thread or
      // process). D is the disk's and the memory's own time (a file written and synced, a page
      // brought in), which a loaded machine stretches past any bound.
      const bool asleep = sample.state == 'S' && sample.switches >= 0;
      const Clock::time_point now = Clock::now();
      const bool isOutside = asleep && !platform::waits::windowThreadInAWait();
      if (isOutside && wasOutside) {
        // At most two samples' time: a watch that a loaded machine holds back counts no more than
        // it saw.
        const int64_t us =
            std::min<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - sampledAt).count(),
                              int64_t{2 * kSampleMs} * 1000);
        outside.emplace_back(now, us);
        outsideUs += us;
      }
      wasOutside = isOutside;
      sampledAt = now;
      if (reported && asleep && sample.switches == switches) {
        // The same sleep that was found long: found once.
        outside.clear();
        outsideUs = 0;
      }
      while (!outside.empty() && now - outside.front().first > std::chrono::milliseconds(kSpanMs)) {
        outsideUs -= outside.front().second;
        outside.pop_front();
      }
      // The sum is told where the thread sleeps on: a sleep that the previous sample found too (the
      // same count of switches), not one it is only passing through, such as a lock held for a
      // moment by an allocation, which a later sample looks at again.
      if (outsideUs > int64_t{asleepMs} * 1000 && isOutside && sample.switches == switches) {
        const int64_t ms = outsideUs / 1000;
        outside.clear();
        outsideUs = 0;
        wasOutside = false;
        reported = true;  // one finding for a sleep that is long as well
        placing = true;
        lock.unlock();
        const std::string where = place(statusFd, sample.switches);
        lock.lock();
        placing = false;
        changed.notify_all();
        if (!where.empty())
          findings.push_back("the window's thread asleep in the kernel for " + std::to_string(ms) + " ms of the last " +
                             std::to_string(kSpanMs) + " ms (its sleeps summed) outside the one wait: " + where);
      }
      if (!asleep || sample.switches != switches) {
        // Running, waiting for a processor, or woken since the last sample: a new stretch begins.
        switches = asleep ? sample.switches : -1;
        since = Clock::now();
        reported = false;
        continue;
      }
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
      if (reported || ms <= asleepMs) continue;
      reported = true;
      outside.clear();  // one finding for a sleep that the sum counts as well
      outsideUs = 0;
      wasOutside = false;
      placing = true;
      lock.unlock();
      const std::string where = place(statusFd, sample.switches);
      lock.lock();
      placing = false;
      changed.notify_all();
      if (!where.empty())
        findings.push_back("the window's thread asleep in the kernel for more than " + std::to_string(asleepMs) +
                           " ms outside the one wait: " + where);
    }
  }
};

Watch::Watch(int asleepMs) : state_(std::make_unique<State>()) {
  state_->tid = static_cast<pid_t>(::syscall(SYS_gettid));
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0)
      state_->stackEnd = reinterpret_cast<uintptr_t>(low) + size;
    pthread_attr_destroy(&attributes);
  }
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
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock, [this] { return !state_->placing; });
  return std::exchange(state_->findings, {});
}

size_t Watch::count() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock, [this] { return !state_->placing; });
  return state_->findings.size();
}

bool Watch::ofThisThread() const { return state_->tid == static_cast<pid_t>(::syscall(SYS_gettid)); }

}  // namespace windowwatch
