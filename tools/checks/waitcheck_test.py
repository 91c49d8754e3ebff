#!/usr/bin/env python3
"""The wait check against a small tree compiled with the build's compiler: every shape of a
blocking call (qualified or not, through a pointer, a wrapper, a template's instance, a library's
template) and every primitive the check lists fails it; a call through the one wait, a call that
does not wait by its constant arguments, a thread's body and the places the page names pass it; a
row that names a folder or a whole file fails it.

    waitcheck_test.py <C++ compiler> [Qt include folders, ';'-separated]
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

CHECK = Path(__file__).with_name("waitcheck.py")
sys.path.insert(0, str(CHECK.parent))
import waitcheck  # noqa: E402

PAGE = """# Waits
## Where the rule is not kept
| wait | where | how long | why |
|---|---|---|---|
| a reply | `main/engine/reader.cpp` `Reader::read` | 1 s | a library |
{extra}
## Code that runs on threads of its own
- `main/engine/reader.cpp` `ownThreadEntry` a thread started by its address.
- `main/engine/reader.cpp` `Worker&` the jobs handed to a worker's thread.
"""

HEADER = """
namespace platform::waits { struct Wait { int slices = 0; }; int pollFd(int fd, short events, int ms, Wait& wait); }
namespace platform::net {
long receiveWithin(int socket, char* buffer, unsigned long size, int ms, platform::waits::Wait& wait);
}
"""

SOURCES = {
    "platform/waits/onewait.cpp": HEADER + """
#include <poll.h>
namespace platform::waits {
int pollFd(int fd, short events, int ms, Wait& wait) {
  pollfd p{fd, events, 0};
  ++wait.slices;
  return ::poll(&p, 1, ms);
}
}
""",
    "platform/net/net.cpp": HEADER + """
#include <sys/socket.h>
#include <unistd.h>
namespace platform::net {
// a primitive that takes a Wait: its receive comes once the Wait said ready
long receiveWithin(int socket, char* buffer, unsigned long size, int ms, platform::waits::Wait& wait) {
  if (platform::waits::pollFd(socket, 1, ms, wait) <= 0) return -1;
  int flags = wait.slices > 100 ? MSG_PEEK : 0;
  return ::recv(socket, buffer, size, flags);
}
void newSleepInNet() { ::sleep(1); }
}
""",
    "platform/serial/serial.cpp": "#include <unistd.h>\nnamespace platform::serial { void newSleepInSerial() { usleep(5); } }\n",
    "platform/download/transfer.cpp": "#include <unistd.h>\nvoid newSleepInDownload() { ::sleep(1); }\n",
    "remote/runtime/calls.cpp": "#include <unistd.h>\nvoid newSleepInRemote() { ::sleep(1); }\n",
    "main/engine/reader.cpp": """
#include <unistd.h>
#include <thread>
struct Reader { void read(int fd); void other(int fd); };
void Reader::read(int fd) { char b; ::read(fd, &b, 1); }
void Reader::other(int fd) { char b; ::read(fd, &b, 1); }
static void ownThreadHelper() { ::sleep(1); }
void ownThreadEntry() { ownThreadHelper(); }
void startsOwnThread() { std::thread t(ownThreadEntry); t.detach(); }
void threadBody() { std::thread t([] { ::sleep(1); }); t.detach(); }
struct Worker { void (*job)(Worker&); };
void handsAJob(Worker& w) { w.job = [](Worker&) { ::sleep(1); }; }
void handsAJobWithoutTheThread(void (**job)(int)) { *job = [](int) { ::sleep(1); }; }
""",
    "main/engine/RunController.cpp": HEADER + """
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>
struct RunController { void recordRun(); };
void RunController::recordRun() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
namespace plant {
void getaddrinfo_() { addrinfo* r = nullptr; ::getaddrinfo("h", nullptr, nullptr, &r); }
void gethostbyname_() { gethostbyname("h"); }
int futureGet(std::future<int>& f) { return f.get(); }
void discardedAsync() { std::async(std::launch::async, [] {}); }
void flockEx(int fd) { flock(fd, LOCK_EX); }
void fcntlSetlkw(int fd) { struct flock l {}; fcntl(fd, F_SETLKW, &l); }
void fcntlOfdSetlkw(int fd) { struct flock l {}; fcntl(fd, F_OFD_SETLKW, &l); }
void fcntlUnknown(int fd, int command) { fcntl(fd, command, 0); }
void semWait(sem_t* s) { sem_wait(s); }
void pthreadJoin(pthread_t t) { pthread_join(t, nullptr); }
void popenFgets() { FILE* p = popen("x", "r"); char b[8]; fgets(b, 8, p); }
void readUnqualified(int fd) { char b; read(fd, &b, 1); }
void connectUnqualified(int fd, const sockaddr* a) { connect(fd, a, 16); }
void ppoll_(pollfd* p) { ppoll(p, 1, nullptr, nullptr); }
void epollWait(int e) { epoll_event ev; epoll_wait(e, &ev, 1, -1); }
void waitpidBlocking(pid_t pid) { int s; waitpid(pid, &s, 0); }
void sleepThroughPointer() { unsigned (*volatile f)(unsigned) = &sleep; f(1); }
static void napper() { usleep(10); }
void napThroughFunction() { std::function<void()> f = napper; f(); }
static int myRead(int fd, char* b) { return ::read(fd, b, 1); }
void ownWrapper(int fd) { char b; myRead(fd, &b); }
template <class T> void waitATime(T ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void templateInstance() { waitATime<int>(5); }
void conditionWait(std::condition_variable& c, std::unique_lock<std::mutex>& l) { c.wait(l); }
void threadJoin(std::thread& t) { t.join(); }
}  // namespace plant
namespace quiet {
void recvDontWait(int fd) { char b; recv(fd, &b, 1, MSG_DONTWAIT); }
void fcntlSetfl(int fd) { fcntl(fd, F_SETFL, O_NONBLOCK); }
void pollNoWait(pollfd* p) { poll(p, 1, 0); }
void flockNb(int fd) { flock(fd, LOCK_EX | LOCK_NB); }
void waitpidNoHang(pid_t pid) { int s; waitpid(pid, &s, WNOHANG); }
void throughOneWait(int fd, char* b) { platform::waits::Wait w; platform::net::receiveWithin(fd, b, 1, 100, w); }
}  // namespace quiet
""",
    "main/engine/qtwaits.cpp": """
#include <QProcess>
#include <QLockFile>
#include <QtNetwork/QTcpSocket>
namespace plant {
void processExecute() { QProcess::execute("x", {}); }
void processWaitForStarted(QProcess& p) { p.waitForStarted(); }
void waitThroughBasePointer(QTcpSocket& socket) { QIODevice* d = &socket; d->waitForReadyRead(-1); }
void waitThroughBaseReference(QAbstractSocket& socket) {
  QIODevice& d = socket;
  d.waitForBytesWritten(100);
}
void lockFileLock(QLockFile& f) { f.lock(); }
void lockFileTryLockLong(QLockFile& f) { f.tryLock(5000); }
}  // namespace plant
namespace quiet {
void lockFileTryLock(QLockFile& f) { f.tryLock(0); }
}
""",
    "main/engine/streams.cpp": """
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#include <fstream>
#include <semaphore>
#include <sstream>
#include <string>
namespace plant {
void rawWrite(int fd) { ::write(fd, "x", 1); }
void openWithoutNonBlocking() { ::open("/run/x", O_RDONLY); }
void streamOpen() { std::ifstream in("/run/x"); }
void streamOpenLater(std::ifstream& in) { in.open("/run/x"); }
void fsync_(int fd) { fsync(fd); }
void tcdrain_(int fd) { tcdrain(fd); }
void getlineOnAStream(std::istream& in) { std::string line; std::getline(in, line); }
void semaphoreAcquire(std::counting_semaphore<4>& s) { s.acquire(); }
void sigwait_(const sigset_t* set) { int s; sigwait(set, &s); }
void pause_() { pause(); }
void getpwnam_() { getpwnam("x"); }
}  // namespace plant
namespace quiet {
void openNonBlocking() { ::open("/run/x", O_RDONLY | O_NONBLOCK); }
void openNonBlockingWithAccessNotKnown(int access) { ::open("/run/x", access | O_NONBLOCK); }
void streamWithoutPath() { std::ifstream in; }
void semaphoreRelease(std::counting_semaphore<4>& s) { s.release(); }
void getlineOnAStringStream(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
  }
}
void getlineOnAStringStreamInALambda(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  auto next = [&] { return bool(std::getline(in, line)); };
  while (next()) {
  }
}
}  // namespace quiet
""",
    # an override that sleeps, of an object made at static initialisation, called through its base
    "main/engine/virtuals.cpp": """
#include <unistd.h>
struct Napper { virtual ~Napper(); virtual void nap(int ms); };
struct Sleeper : Napper { void nap(int ms) override; };
Napper::~Napper() {}
void Napper::nap(int) {}
void Sleeper::nap(int ms) { ::usleep(ms); }
static Sleeper sleeper;
Napper& theNapper() { return sleeper; }
void napsThroughItsBase(Napper& n) {
  n.nap(5);
}
""",
}

# (the blocking call, the function the path that reaches it must begin with)
PATHS = [("Sleeper::nap", "napsThroughItsBase")]

# (what, function, whether the check must name it as a blocking call of the window's thread)
CASES = [
    ("a sleep in a function of the window's thread", "RunController::recordRun", True),
    ("getaddrinfo", "plant::getaddrinfo_", True),
    ("gethostbyname", "plant::gethostbyname_", True),
    ("a future's get", "plant::futureGet", True),
    ("a discarded std::async", "plant::discardedAsync", True),
    ("flock", "plant::flockEx", True),
    ("fcntl F_SETLKW", "plant::fcntlSetlkw", True),
    ("fcntl F_OFD_SETLKW", "plant::fcntlOfdSetlkw", True),
    ("fcntl with a command not known", "plant::fcntlUnknown", True),
    ("sem_wait", "plant::semWait", True),
    ("pthread_join", "plant::pthreadJoin", True),
    ("popen then fgets", "plant::popenFgets", True),
    ("QProcess::execute", "plant::processExecute", True),
    ("QProcess::waitForStarted", "plant::processWaitForStarted", True),
    ("read without ::", "plant::readUnqualified", True),
    ("connect without ::", "plant::connectUnqualified", True),
    ("ppoll", "plant::ppoll_", True),
    ("epoll_wait", "plant::epollWait", True),
    ("waitpid", "plant::waitpidBlocking", True),
    ("a sleep through a pointer", "plant::sleepThroughPointer", True),
    ("a function with a sleep called through a std::function", "plant::napper", True),
    ("a wrapper of one's own", "plant::myRead", True),
    ("a template's instance", "plant::waitATime<int>", True),
    ("a condition's wait", "plant::conditionWait", True),
    ("a thread's join", "plant::threadJoin", True),
    ("a new function with a sleep in platform/net/net.cpp", "platform::net::newSleepInNet", True),
    ("a new function with a sleep in platform/serial/serial.cpp", "platform::serial::newSleepInSerial", True),
    ("a new function with a sleep in platform/download/", "newSleepInDownload", True),
    ("a new function with a sleep in remote/", "newSleepInRemote", True),
    ("the same file as a named function, another function", "Reader::other", True),
    ("a function a row names", "Reader::read", False),
    ("a thread's entry the page names, and what only it calls", "ownThreadHelper", False),
    ("a std::thread's body", "threadBody", False),
    ("a job that takes the worker's thread the page names", "handsAJob", False),
    ("a job that does not", "handsAJobWithoutTheThread", True),
    ("the one wait's poll", "platform::waits::pollFd", False),
    ("a primitive that takes a Wait: its receive once ready", "platform::net::receiveWithin", False),
    ("a receive with MSG_DONTWAIT", "quiet::recvDontWait", False),
    ("fcntl F_SETFL", "quiet::fcntlSetfl", False),
    ("a poll that does not wait", "quiet::pollNoWait", False),
    ("flock with LOCK_NB", "quiet::flockNb", False),
    ("waitpid with WNOHANG", "quiet::waitpidNoHang", False),
    ("a receive through the one wait", "quiet::throughOneWait", False),
    ("a Qt wait through a base class's pointer", "plant::waitThroughBasePointer", True),
    ("a Qt wait through a base class's reference", "plant::waitThroughBaseReference", True),
    ("QLockFile::lock", "plant::lockFileLock", True),
    ("QLockFile::tryLock with a time-out", "plant::lockFileTryLockLong", True),
    ("QLockFile::tryLock that only tries", "quiet::lockFileTryLock", False),
    ("a raw write", "plant::rawWrite", True),
    ("an open without O_NONBLOCK", "plant::openWithoutNonBlocking", True),
    ("an open with O_NONBLOCK", "quiet::openNonBlocking", False),
    ("an open with O_NONBLOCK or'ed into flags not known", "quiet::openNonBlockingWithAccessNotKnown", False),
    ("a stream opened by its constructor", "plant::streamOpen", True),
    ("a stream's open", "plant::streamOpenLater", True),
    ("a stream made without a path", "quiet::streamWithoutPath", False),
    ("fsync", "plant::fsync_", True),
    ("tcdrain", "plant::tcdrain_", True),
    ("std::getline on a stream", "plant::getlineOnAStream", True),
    ("std::getline on a string stream", "quiet::getlineOnAStringStream", False),
    ("std::getline on a string stream in a lambda", "quiet::getlineOnAStringStreamInALambda", False),
    ("a semaphore's acquire (an inline futex wait)", "plant::semaphoreAcquire", True),
    ("a semaphore's release (a futex wake)", "quiet::semaphoreRelease", False),
    ("sigwait", "plant::sigwait_", True),
    ("pause", "plant::pause_", True),
    ("getpwnam", "plant::getpwnam_", True),
    ("an override that sleeps, called through its base", "Sleeper::nap", True),
]


def primitives_source():
    """A source that calls every primitive the check lists, each from a function of its own:
    C functions by an unchecked declaration, C++ ones in their namespaces (the symbol's name is the
    same whether each part is a namespace or a class)."""
    decls, calls = [], []
    for k, name in enumerate(sorted(waitcheck.BLOCKING)):
        parts = name.split("::")
        # a stream's constructor opens a path; an operator takes an operand
        parameters, arguments = ("const char*", '"x"') if name in waitcheck.STREAM_CONSTRUCTORS else ("", "")
        if parts[-1].startswith("operator"):
            parameters, arguments = "Operand%d, int" % k, "%s::Operand%d{}, 1" % ("::".join(parts[:-1]), k)
        if len(parts) == 1:
            decls.append('extern "C" void %s();' % name)
        else:
            decls.append("".join("namespace %s { " % p for p in parts[:-1]) +
                         ("struct Operand%d {}; " % k if parts[-1].startswith("operator") else "") +
                         "void %s(%s); " % (parts[-1], parameters) + "}" * (len(parts) - 1))
        calls.append("void primitive_%d() { %s(%s); }" % (k, name, arguments))
    return "\n".join(decls + calls) + "\n"


def build(root, compiler, qt):
    sources = dict(SOURCES)
    sources["main/engine/primitives.cpp"] = primitives_source()
    commands, jobs = [], []
    for rel, text in sources.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        out = root / "build" / (rel + ".o")
        out.parent.mkdir(parents=True, exist_ok=True)
        flags = ["-g", "-O0", "-fPIC", "-std=c++20", "-fno-semantic-interposition", "-w"]
        if "#include <Q" in text:
            flags += ["-I" + q for q in qt]
        command = [compiler] + flags + ["-c", str(path), "-o", str(out)]
        commands.append({"directory": str(root / "build"), "command": " ".join(command), "file": str(path),
                         "output": str(out)})
        jobs.append(command)
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda c: subprocess.run(c, capture_output=True, text=True), jobs))
    for command, result in zip(jobs, results):
        if result.returncode != 0:
            raise RuntimeError("%s\n%s" % (" ".join(command), result.stderr))
    (root / "build" / "compile_commands.json").write_text(json.dumps(commands))


def run_check(root, extra=""):
    (root / "docs").mkdir(exist_ok=True)
    (root / "docs" / "waits.md").write_text(PAGE.format(extra=extra))
    result = subprocess.run([sys.executable, str(CHECK), str(root), str(root / "build"), "--all"],
                            capture_output=True, text=True)
    found, paths, last = set(), {}, None
    for line in result.stdout.split("\n"):
        m = re.match(r"^[^:\s]+:\d+: (.+?): .*\(([^()]+)\)$", line)
        if m and " -- " not in line:
            found.add(m.group(1))
            last = m.group(1)
        elif line.startswith("    reached from: ") and last:
            paths[last] = line[len("    reached from: "):]
    return result, found, paths


def main(argv):
    compiler = argv[1] if len(argv) > 1 else os.environ.get("CXX", "c++")
    qt = [q for q in (argv[2] if len(argv) > 2 else "").split(";") if q]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        build(root, compiler, qt)
        result, found, paths = run_check(root)
        if result.returncode != 1:
            failures += 1
            print("the check's exit is %d, expected 1\n%s" % (result.returncode, result.stdout))
        for what, function, blocking in CASES:
            if (function in found) != blocking:
                failures += 1
                print("%s: %s is %s, expected %s" % (what, function, "named" if function in found else "not named",
                                                     "named" if blocking else "not named"))
        for function, caller in PATHS:
            if not paths.get(function, "").startswith(caller):
                failures += 1
                print("%s is reached from %r, expected from %s" % (function, paths.get(function), caller))
        for k, name in enumerate(sorted(waitcheck.BLOCKING)):
            if "primitive_%d" % k not in found:
                failures += 1
                print("the primitive %s is not seen" % name)
        # a row that names a folder, or a file with no function, is an error of the page
        for row in ("| a wait | `remote/runtime` | 1 s | why |", "| a wait | `remote/runtime/calls.cpp` | 1 s | why |"):
            result, _, _ = run_check(root, row)
            if result.returncode == 0 or "docs/waits.md:" not in result.stdout:
                failures += 1
                print("the row %s passes:\n%s" % (row, result.stdout))
        if failures:
            print(result.stdout)
    print("%d failure(s); %d cases and %d primitives" % (failures, len(CASES), len(waitcheck.BLOCKING)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
