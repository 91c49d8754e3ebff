#!/usr/bin/env python3
"""The wait rule, checked on the compiled code: every blocking call that Talvir3's window's thread
can reach goes through the one wait (platform/waits/onewait.h) or is named in docs/waits.md.

    waitcheck.py <repository> <build folder>        the check (exit 1 when a reach is left)
    waitcheck.py <repository> <build folder> --all  every blocking call found, allowed ones too

It reads the object files of the build (the ones compile_commands.json lists for the scanned
folders; a missing one fails the check), not the sources: a call is seen by the symbol it refers
to, however it is spelled. Each function's references (its relocations: calls, addresses taken,
tables it reads) are the edges of a call graph across all the objects; a reference to a function
is a call of it, so a function called through a pointer or a table is reached from wherever its
address is taken. The file of each function comes from the objects' debugging information.

A function that refers to a blocking primitive (BLOCKING below: the library calls that wait) is a
blocking call site. The check fails for every site reachable from a root of the window's thread:

- roots: every function of the scanned folders that no other function of the build refers to (the
  entry points: exported and virtual entry points, functions only the tests call, static
  initialisation), and every function of a cycle that nothing outside it refers to;
- a thread's body is not the window's thread: the run function of a std::thread (std::jthread and
  std::async start one too) is not followed, and what it reaches runs on that thread;
- the functions of platform/waits/onewait.cpp are the one wait: a path through them is allowed;
- a function a row of docs/waits.md names (a file and its functions; a lambda counts as part of
  the function it is written in) is allowed with everything below it; a row of the list "Code that
  runs on threads of its own" names the entry functions of threads the check cannot see started;
- in the mechanism's files (MECHANISM) the primitives that take a platform::waits::Wait may read,
  receive, send, connect and accept directly: the Wait has said the descriptor is ready.

Some primitives block or not by an argument that is a constant at the call (DECODED): the call's
instructions are read, and the call does not wait when the constant says so (fcntl: every command
but F_SETLKW and F_OFD_SETLKW; recv and send with MSG_DONTWAIT; poll and epoll_wait with a time-out
of 0; waitpid with WNOHANG; flock with LOCK_NB). A call whose argument is not a constant waits.
"""
import bisect
import json
import os
import re
import shutil
import struct
import subprocess
import sys
from collections import defaultdict, deque
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

# The folders whose code Talvir3 runs or loads onto its window's thread.
SCANNED = ["main", "modules", "services", "platform", "remote", "agps"]

# Talvir3's own main: the objects of another program of those folders (a tool the build runs) are
# not Talvir3's.
PROGRAM = "main/app/main.cpp"

# The one wait itself.
ONE_WAIT = {"platform/waits/onewait.cpp"}

# The platform's primitives: the ones that take a Wait transfer only once the Wait says the
# descriptor is ready. Their other functions are checked like any.
MECHANISM = {
    "platform/serial/serial.cpp",
    "platform/net/net.cpp",
    "platform/net/echo.cpp",
    "platform/process/process.cpp",
}
WAIT_PARAMETER = "platform::waits::Wait&"
TRANSFERS = {"read", "write", "writev", "recv", "recvfrom", "recvmsg", "send", "sendto", "sendmsg", "connect", "accept", "accept4"}

# The primitives that block the calling thread, by the name of the function the code refers to
# (a C function's symbol, or a C++ function's qualified name without its parameters).
BLOCKING = {
    # sleeps
    "sleep": "a sleep", "usleep": "a sleep", "nanosleep": "a sleep", "clock_nanosleep": "a sleep",
    "std::this_thread::__sleep_for": "a sleep", "QThread::sleep": "a sleep", "QThread::msleep": "a sleep",
    "QThread::usleep": "a sleep",
    # descriptors
    "read": "a read on a descriptor", "readv": "a read on a descriptor",
    "recv": "a receive", "recvfrom": "a receive", "recvmsg": "a receive", "recvmmsg": "a receive",
    "send": "a send", "sendto": "a send", "sendmsg": "a send",
    "poll": "a poll", "ppoll": "a poll", "select": "a select", "pselect": "a select",
    "epoll_wait": "an epoll wait", "epoll_pwait": "an epoll wait", "epoll_pwait2": "an epoll wait",
    "connect": "a connect", "accept": "an accept", "accept4": "an accept",
    # name look-ups
    "getaddrinfo": "a host-name look-up", "gethostbyname": "a host-name look-up",
    "gethostbyname2": "a host-name look-up", "gethostbyname_r": "a host-name look-up",
    "gethostbyname2_r": "a host-name look-up", "gethostbyaddr": "a host-name look-up",
    "gethostbyaddr_r": "a host-name look-up", "getnameinfo": "a host-name look-up",
    "res_query": "a host-name look-up", "res_search": "a host-name look-up",
    "QHostInfo::fromName": "a host-name look-up",
    # locks of files
    "flock": "a file lock", "fcntl": "a file lock (fcntl)", "fcntl64": "a file lock (fcntl)", "lockf": "a file lock",
    # threads and their synchronisation
    "sem_wait": "a semaphore wait", "sem_timedwait": "a semaphore wait", "sem_clockwait": "a semaphore wait",
    "pthread_join": "a wait for a thread", "pthread_timedjoin_np": "a wait for a thread",
    "pthread_cond_wait": "a condition wait", "pthread_cond_timedwait": "a condition wait",
    "pthread_cond_clockwait": "a condition wait",
    "std::thread::join": "a wait for a thread",
    "std::condition_variable::wait": "a condition wait",
    "std::condition_variable::__wait_until_impl": "a condition wait",
    "std::_V2::condition_variable_any::wait": "a condition wait",
    "std::__atomic_futex_unsigned_base::_M_futex_wait_until": "a wait for a future",
    "std::__atomic_futex_unsigned_base::_M_futex_wait_until_steady": "a wait for a future",
    "std::__detail::__platform_wait": "an atomic wait", "std::__detail::__thread_yield": None,
    "QThread::wait": "a wait for a thread", "QWaitCondition::wait": "a condition wait",
    "QSemaphore::acquire": "a semaphore wait", "QSemaphore::tryAcquire": "a semaphore wait",
    # processes
    "waitpid": "a wait for a process", "wait": "a wait for a process", "wait4": "a wait for a process",
    "waitid": "a wait for a process",
    "system": "a command run to its end", "popen": "a command's pipe (read to its end)",
    "pclose": "a command run to its end",
    "QProcess::execute": "a program run to its end", "QProcess::waitForStarted": "a Qt blocking wait",
    "QProcess::waitForFinished": "a Qt blocking wait", "QProcess::waitForReadyRead": "a Qt blocking wait",
    "QProcess::waitForBytesWritten": "a Qt blocking wait",
    # Qt sockets
    "QAbstractSocket::waitForConnected": "a Qt blocking wait", "QAbstractSocket::waitForReadyRead": "a Qt blocking wait",
    "QAbstractSocket::waitForBytesWritten": "a Qt blocking wait",
    "QAbstractSocket::waitForDisconnected": "a Qt blocking wait",
    "QLocalSocket::waitForConnected": "a Qt blocking wait", "QLocalSocket::waitForReadyRead": "a Qt blocking wait",
    "QLocalSocket::waitForBytesWritten": "a Qt blocking wait",
    "QLocalSocket::waitForDisconnected": "a Qt blocking wait",
    "QTcpServer::waitForNewConnection": "a Qt blocking wait",
    "QLocalServer::waitForNewConnection": "a Qt blocking wait",
    # Qt's waits of a device, reached through a base class's pointer or reference as well
    "QIODevice::waitForReadyRead": "a Qt blocking wait", "QIODevice::waitForBytesWritten": "a Qt blocking wait",
    # writes, opens and syncs of descriptors: a pipe, a socket or a device may hold them; an open
    # of a named pipe waits for its other end, a device's for its carrier
    "write": "a write on a descriptor", "writev": "a write on a descriptor", "pwrite": "a write on a descriptor",
    "pwrite64": "a write on a descriptor", "pwritev": "a write on a descriptor", "pread": "a read on a descriptor",
    "pread64": "a read on a descriptor", "preadv": "a read on a descriptor",
    "sendfile": "a write on a descriptor", "sendfile64": "a write on a descriptor", "splice": "a write on a descriptor",
    "open": "an open of a path", "open64": "an open of a path", "__open_2": "an open of a path",
    "__open64_2": "an open of a path", "openat": "an open of a path", "openat64": "an open of a path",
    "__openat_2": "an open of a path", "creat": "an open of a path", "creat64": "an open of a path",
    "fsync": "a sync of a file", "fdatasync": "a sync of a file", "syncfs": "a sync of a file", "sync": "a sync of a file",
    "tcdrain": "a wait for a terminal's output",
    # streams: an open of a path, and reads (a stream of a pipe or a device waits for its bytes)
    "fopen": "a stream's open", "fopen64": "a stream's open", "freopen": "a stream's open",
    "std::basic_filebuf::open": "a stream's open", "std::basic_ifstream::open": "a stream's open",
    "std::basic_ofstream::open": "a stream's open", "std::basic_fstream::open": "a stream's open",
    "std::basic_ifstream::basic_ifstream": "a stream's open", "std::basic_ofstream::basic_ofstream": "a stream's open",
    "std::basic_fstream::basic_fstream": "a stream's open",
    "std::getline": "a stream's read", "std::basic_istream::getline": "a stream's read",
    "std::basic_istream::read": "a stream's read", "std::basic_istream::get": "a stream's read",
    "std::basic_istream::ignore": "a stream's read", "std::basic_istream::readsome": "a stream's read",
    "std::basic_istream::peek": "a stream's read", "std::basic_istream::operator>>": "a stream's read",
    "std::operator>>": "a stream's read", "std::ws": "a stream's read",
    "fread": "a stream's read", "fread_unlocked": "a stream's read", "fgets": "a stream's read",
    "fgets_unlocked": "a stream's read", "fgetc": "a stream's read", "getc": "a stream's read", "_IO_getc": "a stream's read",
    "getchar": "a stream's read", "getline": "a stream's read", "getdelim": "a stream's read",
    "__getdelim": "a stream's read", "fscanf": "a stream's read", "__isoc99_fscanf": "a stream's read",
    "scanf": "a stream's read", "__isoc99_scanf": "a stream's read", "vfscanf": "a stream's read",
    "__isoc99_vfscanf": "a stream's read",
    # waits for signals
    "sigwait": "a wait for a signal", "sigwaitinfo": "a wait for a signal", "sigtimedwait": "a wait for a signal",
    "sigsuspend": "a wait for a signal", "pause": "a wait for a signal",
    # user and group look-ups: the name service may ask a directory server
    "getpwnam": "a user look-up", "getpwnam_r": "a user look-up", "getpwuid": "a user look-up",
    "getpwuid_r": "a user look-up", "getpwent": "a user look-up", "getgrnam": "a user look-up",
    "getgrnam_r": "a user look-up", "getgrgid": "a user look-up", "getgrgid_r": "a user look-up",
    "getgrouplist": "a user look-up", "initgroups": "a user look-up", "getlogin": "a user look-up",
    "getlogin_r": "a user look-up", "getspnam": "a user look-up",
    # semaphores and lock files
    "std::counting_semaphore::acquire": "a semaphore wait", "std::counting_semaphore::try_acquire_for": "a semaphore wait",
    "std::counting_semaphore::try_acquire_until": "a semaphore wait", "std::binary_semaphore::acquire": "a semaphore wait",
    "std::__atomic_semaphore::_M_acquire": "a semaphore wait", "std::latch::wait": "a latch's wait",
    "std::latch::arrive_and_wait": "a latch's wait", "std::barrier::wait": "a barrier's wait",
    "std::barrier::arrive_and_wait": "a barrier's wait",
    "QLockFile::lock": "a lock file's wait", "QLockFile::tryLock": "a lock file's wait",
    # a system call made directly (an inline futex wait of the library, a sleep)
    "syscall": "a system call that waits",
    # transfers
    "curl_easy_perform": "a transfer run to its end",
    # GPIB: the library is bound at run time, so its calls are the platform layer's entry points
    "platform::gpib::ibrd": "a GPIB transfer", "platform::gpib::ibwrt": "a GPIB transfer",
}
BLOCKING = {k: v for k, v in BLOCKING.items() if v}

# Primitives whose waiting depends on an argument that is a constant at the call: (argument number,
# whether that constant means the call does not wait).
F_SETLKW, F_OFD_SETLKW = 7, 38
DECODED = {
    "fcntl": (2, lambda v: v not in (F_SETLKW, F_OFD_SETLKW)),
    "fcntl64": (2, lambda v: v not in (F_SETLKW, F_OFD_SETLKW)),
    "recv": (4, lambda v: bool(v & 0x40)),  # MSG_DONTWAIT
    "recvfrom": (4, lambda v: bool(v & 0x40)),
    "recvmsg": (3, lambda v: bool(v & 0x40)),
    "send": (4, lambda v: bool(v & 0x40)),
    "sendto": (4, lambda v: bool(v & 0x40)),
    "sendmsg": (3, lambda v: bool(v & 0x40)),
    "poll": (3, lambda v: v == 0),
    "epoll_wait": (4, lambda v: v == 0),
    "waitpid": (3, lambda v: bool(v & 1)),  # WNOHANG
    "flock": (2, lambda v: bool(v & 4)),  # LOCK_NB
    # an open with O_NONBLOCK (or O_PATH, which opens nothing) does not wait for a peer
    "open": (2, lambda v: bool(v & (O_NONBLOCK | O_PATH))),
    "open64": (2, lambda v: bool(v & (O_NONBLOCK | O_PATH))),
    "__open_2": (2, lambda v: bool(v & (O_NONBLOCK | O_PATH))),
    "__open64_2": (2, lambda v: bool(v & (O_NONBLOCK | O_PATH))),
    "openat": (3, lambda v: bool(v & (O_NONBLOCK | O_PATH))),
    "openat64": (3, lambda v: bool(v & (O_NONBLOCK | O_PATH))),
    "__openat_2": (3, lambda v: bool(v & (O_NONBLOCK | O_PATH))),
    "QLockFile::tryLock": (2, lambda v: v == 0),
    # syscall: by the call's number (and a futex's operation, below)
    "syscall": (1, lambda v: v not in WAITING_SYSCALLS),
}
# The system calls that may wait (x86-64 numbers): read, write, open, poll, pread, pwrite, readv,
# writev, select, pause, nanosleep, connect, accept, sendto, recvfrom, sendmsg, recvmsg, wait4,
# flock, fsync, fdatasync, rt_sigtimedwait, rt_sigsuspend, futex, clock_nanosleep, epoll_wait,
# waitid, openat, pselect6, ppoll, epoll_pwait, accept4, recvmmsg, sendmmsg, epoll_pwait2.
WAITING_SYSCALLS = {0, 1, 2, 7, 17, 18, 19, 20, 23, 34, 35, 42, 43, 44, 45, 46, 47, 61, 73, 74, 75, 128, 130, 202, 230,
                    232, 247, 257, 270, 271, 281, 288, 299, 307, 441}
SYS_FUTEX = 202
# A futex's operations that do not wait (FUTEX_WAKE, FUTEX_WAKE_OP, FUTEX_WAKE_BITSET, ...): the
# operation is the call's third argument, without its private flag.
FUTEX_QUIET = {1, 3, 4, 5, 7, 8, 10, 12}
O_NONBLOCK, O_PATH = 0o4000, 0o10000000
# The decoders that ask only whether a flag is set.
FLAG_DECODED = {"open", "open64", "__open_2", "__open64_2", "openat", "openat64", "__openat_2", "recv", "recvfrom",
                "recvmsg", "send", "sendto", "sendmsg", "waitpid", "flock"}
# Streams opened by a constructor that takes a path; the others open nothing.
STREAM_CONSTRUCTORS = {"std::basic_ifstream::basic_ifstream", "std::basic_ofstream::basic_ofstream",
                       "std::basic_fstream::basic_fstream"}
# C++ primitives decoded by a constant argument: their symbols' offsets are kept.
DECODED_MANGLED = re.compile(r"9QLockFile7tryLock")
ARGUMENT_REGISTERS = {1: "di", 2: "si", 3: "dx", 4: "cx", 5: "r8", 6: "r9"}

# Qt's waits of a device and a socket: virtual, so a call through a base class's pointer or
# reference (a QIODevice*) names no symbol of the class that waits.
VIRTUAL_WAITS = {"waitForReadyRead": "a Qt blocking wait (a virtual call)",
                 "waitForBytesWritten": "a Qt blocking wait (a virtual call)",
                 "waitForConnected": "a Qt blocking wait (a virtual call)",
                 "waitForDisconnected": "a Qt blocking wait (a virtual call)"}

THREAD_RUN = re.compile(r"^std::thread::_State_impl<.*>::_M_run$")


# ----- object files -----

def elf(path):
    """Symbols and relocations of a relocatable ELF64 object: (sections, symbols, relocations) with
    sections [(name, flags)], symbols [(name, bind, type, section, value, size)] and relocations
    {section index: [(offset, symbol index, type, addend)]}."""
    data = Path(path).read_bytes()
    if data[:4] != b"\x7fELF" or data[4] != 2:
        raise ValueError("%s is no ELF64 object" % path)
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    headers = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
    names_at = headers[shstrndx][4]

    def cstr(base, offset):
        end = data.index(b"\0", base + offset)
        return data[base + offset:end].decode("latin-1")

    sections = [(cstr(names_at, h[0]), h[2]) for h in headers]
    symbols, relocations = [], {}
    for h in headers:
        if h[1] == 2:  # SHT_SYMTAB
            strings = headers[h[6]][4]
            for k in range(h[5] // 24):
                st_name, st_info, _, st_shndx, st_value, st_size = struct.unpack_from("<IBBHQQ", data, h[4] + k * 24)
                symbols.append((cstr(strings, st_name), st_info >> 4, st_info & 15, st_shndx, st_value, st_size))
    for h in headers:
        if h[1] == 4:  # SHT_RELA
            target = h[7]
            if not headers[target][2] & 2:  # not SHF_ALLOC: debugging information
                continue
            entries = []
            for k in range(h[5] // 24):
                r_offset, r_info, r_addend = struct.unpack_from("<QQq", data, h[4] + k * 24)
                entries.append((r_offset, r_info >> 32, r_info & 0xFFFFFFFF, r_addend))
            relocations[target] = entries
    return sections, symbols, relocations


DWARFDUMP = shutil.which("llvm-dwarfdump") or shutil.which("llvm-dwarfdump-14") or "llvm-dwarfdump"
SUBPROGRAM = re.compile(r"^0x([0-9a-f]+):\s+DW_TAG_subprogram\n((?:[ \t]+DW_AT_.*\n)*)", re.M)
ATTRIBUTE = re.compile(r"(DW_AT_\w+)\s+\((.*)\)$", re.M)
REFERENCE = re.compile(r'0x([0-9a-f]+)(?: "(.*)")?')


def files_of_functions(path):
    """{symbol name: (file, line)} of the functions the object defines, from its debugging
    information (a definition without a file of its own has its declaration's)."""
    out = subprocess.run([DWARFDUMP, "--debug-info", str(path)], capture_output=True, text=True,
                         errors="replace").stdout
    declared = {}  # DIE offset -> (linkage name, file, line)
    result = {}
    for m in SUBPROGRAM.finditer(out):
        attrs = dict(ATTRIBUTE.findall(m.group(2)))
        spec = attrs.get("DW_AT_specification") or attrs.get("DW_AT_abstract_origin")
        ref = REFERENCE.match(spec) if spec else None
        base = declared.get(int(ref.group(1), 16)) if ref else None
        linkage = attrs.get("DW_AT_linkage_name", "").strip('"') or (ref.group(2) if ref else None) or \
            (base[0] if base else None) or attrs.get("DW_AT_name", "").strip('"')
        file = attrs.get("DW_AT_decl_file", "").strip('"') or (base[1] if base else None)
        line = int(attrs["DW_AT_decl_line"]) if "DW_AT_decl_line" in attrs else (base[2] if base else 0)
        declared[int(m.group(1), 16)] = (linkage, file, line)
        if "DW_AT_low_pc" in attrs and linkage and file:
            result[linkage] = (file, line)
            if not linkage.startswith("_Z"):  # GCC names a function of internal linkage by its name alone
                result.setdefault(" short " + linkage, []).append((file, line))
    return result


def file_of_local(name, files):
    """The file of a function of internal linkage whose debugging information gives no symbol."""
    m = re.search(r"L(\d+)", name[2:]) if name.startswith("_Z") else None
    if not m:
        return None
    short = name[2 + m.end():2 + m.end() + int(m.group(1))]
    found = files.get(" short " + short, [])
    return found[0] if len(found) == 1 else None


def demangle(names):
    names = list(names)
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True).stdout
    return dict(zip(names, out.split("\n")))


def base_name(demangled):
    """A function's qualified name without its parameters and return type; for a lambda or a local
    class, the name of the function it is written in."""
    depth, k = 0, 0
    text = demangled.replace("(anonymous namespace)", "{anon}")
    while k < len(text):
        c = text[k]
        if text.startswith("operator", k) and depth == 0 and not (text[k - 1:k].isalnum() or text[k - 1:k] == "_"):
            # an operator's own signs: operator(), operator>>, operator<=, operator[]
            k += len("operator")
            if text.startswith(("()", "[]"), k):
                k += 2
            while k < len(text) and text[k] in "<>=!+-*/%^&|~,":
                k += 1
            continue
        if c in "<{[":
            depth += 1
        elif c in ">}]":
            depth -= 1
        elif c == "(" and depth == 0:
            break
        k += 1
    name = text[:k]
    # a template function's return type comes first
    depth, cut = 0, 0
    for j, c in enumerate(name):
        if c in "<{[(":
            depth += 1
        elif c in ">}])":
            depth -= 1
        elif c == " " and depth == 0:
            cut = j + 1
    return re.sub(r"\[abi:\w+\]", "", name[cut:]).replace("{anon}", "(anonymous namespace)")


def listed_name(demangled):
    """The name a primitive is listed under: its qualified name without parameters and without the
    template arguments of any of its parts (std::basic_ifstream<char>::open is
    std::basic_ifstream::open), the library's short names of streams spelled out."""
    name = base_name(demangled)
    while True:
        shorter = re.sub(r"<[^<>]*>", "", name)
        if shorter == name:
            break
        name = shorter
    name = re.sub(r"^std::(istream|ostream|iostream)::", lambda m: "std::basic_%s::" % m.group(1), name)
    return re.sub(r"^std::__cxx11::", "std::", name)


SOURCES = {}


def member_calls(repo, where):
    """The names of the methods a function's body calls as members (`x.f(`, `p->f(`): the body
    from the function's line to its closing brace, comments and strings left out."""
    return set(re.findall(r"(?:->|\.)\s*(~?[A-Za-z_]\w*)\s*\(", without_lambdas(function_body(repo, where))))


LAMBDA = re.compile(r"\[[^\[\]]*\]\s*(?:\([^()]*\))?\s*(?:mutable\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>&* ]+?\s*)?\{")


def without_lambdas(body):
    """A body without the bodies of the lambdas written in it: each is a function of its own, which
    makes its own calls."""
    out, at = [], 0
    for m in LAMBDA.finditer(body):
        if m.start() < at:
            continue
        depth, k = 0, m.end() - 1
        while k < len(body):
            depth += {"{": 1, "}": -1}.get(body[k], 0)
            if depth == 0:
                break
            k += 1
        out.append(body[at:m.end()])
        at = k
    out.append(body[at:])
    return "".join(out)


def function_body(repo, where, with_head=False):
    """A function's body (with its head: from its line) to its closing brace, comments and strings
    left out."""
    file, line = where
    if file not in SOURCES:
        try:
            SOURCES[file] = (Path(repo) / file).read_text(encoding="utf-8", errors="replace").split("\n")
        except OSError:
            SOURCES[file] = []
    lines = SOURCES[file]
    if not line or line > len(lines):
        return ""
    text = "\n".join(lines[line - 1:line + 400])
    text = re.sub(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", " ", text, flags=re.S)
    start = text.find("{")
    if start < 0:
        return ""
    depth, end = 0, len(text)
    for k in range(start, len(text)):
        if text[k] == "{":
            depth += 1
        elif text[k] == "}":
            depth -= 1
            if depth == 0:
                end = k
                break
    return text[0 if with_head else start:end]


STREAM_READS = re.compile(r"\bgetline\s*\(\s*(\w+)|\b(\w+)\s*>>|\b(\w+)\s*(?:\.|->)\s*(?:read|get|getline|ignore|peek|readsome)\s*\(")


LAMBDA_NAME = re.compile(r"::\$_\d+::operator\(\)|::\{lambda\(")


def reads_string_streams(repo, where, in_lambda=False):
    """Whether every stream the function's body reads (std::getline's, >>'s and a stream's read's)
    is one its file declares a string stream: a string stream holds its bytes, and waits for none.
    A lambda's streams may be the enclosing function's: the lines before it are looked at too."""
    body = function_body(repo, where, with_head=True)
    if in_lambda:
        body = "\n".join(SOURCES.get(where[0], [])[max(0, where[1] - 80):where[1] - 1]) + "\n" + body
    streams = {next(g for g in m.groups() if g) for m in STREAM_READS.finditer(body)}
    if not streams:
        return False
    # a local or a parameter in the function itself; a member (name_) anywhere in its file
    members = "\n".join(SOURCES.get(where[0], []))
    header = re.sub(r"\.(cpp|cc)$", ".h", where[0])
    if header != where[0] and (Path(repo) / header).is_file():
        members += (Path(repo) / header).read_text(encoding="utf-8", errors="replace")
    return all(re.search(r"\b(?:std::)?(?:i|o|)stringstream\s*&?\s*%s\b" % re.escape(name),
                         members if name.endswith("_") else body) for name in streams)


def primitive_name(demangled):
    """The name a primitive is listed under: the qualified name without parameters or template
    arguments of its last part."""
    name = base_name(demangled)
    return re.sub(r"<[^<>]*(<[^<>]*>[^<>]*)*>$", "", name)


# ----- the graph -----

class Graph:
    def __init__(self):
        self.edges = defaultdict(set)  # node -> nodes it refers to
        self.external = defaultdict(set)  # node -> (undefined symbol, offset or -1)
        self.where = {}  # node -> (object, section name, offset, size)
        self.file = {}  # node -> (file, line)
        self.name = {}  # node -> symbol name
        self.defined = set()
        self.roots_extra = set()
        self.indirect = set()  # functions that make an indirect call
        self.tables = defaultdict(set)  # table of virtual functions -> the functions it holds


LOCAL_ALIASES = ("$local", ".localalias")  # Clang's and GCC's
SANITIZER = ("__asan", "__ubsan", "__sanitizer", "__odr_asan")


def read_object(obj, repo):
    """One object's part of the graph: its functions and data, their references, the undefined
    symbols they refer to (with the offset of each reference to a primitive of DECODED)."""
    sections, symbols, relocations = elf(obj)
    files = files_of_functions(obj)
    tag = str(obj)
    part = Graph()

    def node(k):
        name, bind, typ, shndx, value, size = symbols[k]
        if name.endswith(LOCAL_ALIASES):  # the compiler's local alias of a function the object exports
            return name[:name.rindex(".localalias" if name.endswith(".localalias") else "$local")]
        if bind == 0 or name.startswith(".L"):  # local: one of this object
            return tag + "|" + (name or "sec%d" % shndx)
        return name

    by_section = defaultdict(list)
    for k, (name, bind, typ, shndx, value, size) in enumerate(symbols):
        if shndx == 0 or shndx >= 0xFF00 or typ not in (1, 2) or not name:  # OBJECT, FUNC
            continue
        n = node(k)
        by_section[shndx].append((value, value + max(size, 1), n))
        part.defined.add(n)
        name = part.name[n] = n if name.endswith(LOCAL_ALIASES) else name
        part.where[n] = (tag, sections[shndx][0], value, size)
        known = files.get(name) or (file_of_local(name, files) if bind == 0 and typ == 2 else None)
        if known:
            f, line = known
            part.file[n] = (relative(f, repo), line)
    for v in by_section.values():
        v.sort()
    starts = {k: {start for start, _, _ in v} for k, v in by_section.items()}

    def owner(shndx, offset):
        spans = by_section.get(shndx, [])
        k = bisect.bisect_right(spans, (offset, float("inf"))) - 1
        if k >= 0 and spans[k][0] <= offset < spans[k][1]:
            return spans[k][2]
        n = "%s|%s" % (tag, sections[shndx][0])  # bytes of the section no symbol covers
        part.name.setdefault(n, n)
        part.defined.add(n)
        return n

    for target, entries in relocations.items():
        section_name = sections[target][0]
        spans = by_section.get(target, [])
        entries.sort()
        k, current = 0, None
        for offset, sym, rtype, addend in entries:
            if sym == 0:
                continue
            name, bind, typ, shndx, value, size = symbols[sym]
            if shndx == 0 and name.startswith(SANITIZER):
                continue
            while k < len(spans) and spans[k][1] <= offset:
                k += 1
            if k < len(spans) and spans[k][0] <= offset:
                source = spans[k][2]
            else:
                source = owner(target, offset)
            if section_name.startswith((".init_array", ".ctors")):
                part.roots_extra.add(source)
            if typ == 3:  # a section: the symbol that covers the address
                if not sections[shndx][1] & 2:
                    continue
                at = max(addend + (4 if rtype in (2, 4) else 0), 0)  # PC32, PLT32
                if sections[shndx][1] & 4 and at not in starts.get(shndx, ()):
                    continue  # a label inside a function (a jump table), not a function's address
                part.edges[source].add(owner(shndx, at))
            elif shndx == 0:
                part.external[source].add((name, offset if name in DECODED or DECODED_MANGLED.search(name) else -1))
            else:
                part.edges[source].add(node(sym))
    # the sections of the project's own functions (an inline function of its headers has one of its
    # own): their indirect calls are looked for
    own = {shndx for name, bind, typ, shndx, value, size in symbols
           if typ == 2 and name in files and not relative(files[name][0], repo).startswith("/")}
    resolved_calls(obj, sections, symbols, relocations, node, part, own)
    return part


SECTION_LINE = re.compile(r"Disassembly of section (\S+):$")
FUNCTION_LINE = re.compile(r"[0-9a-f]+ <(.+)>:$")
INDIRECT_LINE = re.compile(r"\s+[0-9a-f]+:\tcall\s+\*")
CALL_LINE = re.compile(r"\s+([0-9a-f]+):\t(?:call|jmp|lea)\s.*?([0-9a-f]+) <([^>+]+)>$")


def resolved_calls(obj, sections, symbols, relocations, node, part, own):
    """The calls and addresses taken that the assembler resolved without a relocation: within one
    section, to a function of the same object (a call through the compiler's local alias); and the
    functions that make an indirect call (through a table of virtual functions, or a pointer)."""
    code = [k for k, (name, flags) in enumerate(sections)
            if flags & 4 and name.startswith(".text") and not name.startswith(".text._Z")]
    looked = sorted(set(code) | {k for k in own if sections[k][1] & 4})
    if not looked:
        return
    # Only the lines the patterns below can take pass from the disassembler to this process.
    dump = subprocess.Popen(["objdump", "-d", "--no-show-raw-insn"] + sum((["-j", sections[k][0]] for k in looked), [])
                            + [str(obj)], stdout=subprocess.PIPE)
    out = subprocess.run(["grep", "-E", r"^Disassembly of section |>:$|:\s(call|jmp|lea)\s.*[0-9a-f]+ <[^>+]+>$|:\scall\s+\*"],
                         stdin=dump.stdout, capture_output=True, text=True, env=dict(os.environ, LC_ALL="C")).stdout
    dump.stdout.close()
    if dump.wait() != 0:
        raise RuntimeError("objdump failed on %s" % obj)
    by_name = {}
    for k, (name, bind, typ, shndx, value, size) in enumerate(symbols):
        if typ == 2 and name and (name not in by_name or bind != 0):
            by_name[name] = node(k)
    index = {sections[k][0]: k for k in code}
    moved = {k: {offset for offset, _, _, _ in relocations.get(k, ())} for k in code}
    current_section, current = None, None
    # Line by line, each pattern tried at a line's start only.
    for line in out.splitlines():
        if line.startswith("Disassembly of section "):
            m = SECTION_LINE.match(line)
            current_section = index.get(m.group(1)) if m else None
        elif line.endswith(">:"):
            m = FUNCTION_LINE.match(line)
            current = by_name.get(m.group(1)) if m else None
        elif current and INDIRECT_LINE.match(line):
            part.indirect.add(current)
        elif current and current_section is not None:
            m = CALL_LINE.match(line)
            if not m:
                continue
            at = int(m.group(1), 16)
            if any(a in moved[current_section] for a in range(at, at + 8)):
                continue
            target = by_name.get(m.group(3))
            if target and target != current:
                part.edges[current].add(target)


MOVED = {}


def relative(path, repo):
    """A path of the repository relative to it. An object a compiler cache took from another
    checkout of the repository names that checkout's files: a path whose tail from one of the
    repository's folders names a file of this one is that file."""
    p = os.path.normpath(path)
    r = os.path.normpath(str(repo))
    if p.startswith(r + os.sep):
        return p[len(r) + 1:]
    if p not in MOVED:
        MOVED[p] = p
        for m in re.finditer(r"/(?=(?:%s|tests|tools)/)" % "|".join(SCANNED), p):
            if os.path.isfile(os.path.join(r, p[m.end():])):
                MOVED[p] = p[m.end():]
                break
    return MOVED[p]


# ----- calls whose waiting depends on a constant argument -----

def constant_arguments(obj, section_name, start, size):
    """{offset of a call's relocation: {register: constant}} for the calls in the bytes of one
    function, from its disassembly."""
    out = subprocess.run(["objdump", "-d", "-r", "--no-show-raw-insn", "-j", section_name,
                          "--start-address=%d" % start, "--stop-address=%d" % (start + size), str(obj)],
                         capture_output=True, text=True).stdout
    result, known = {}, {}
    for line in out.split("\n"):
        m = re.match(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if not m:
            continue
        address, mnemonic, operands = int(m.group(1), 16), m.group(2), m.group(3)
        if mnemonic.startswith("R_X86_64"):
            result.setdefault(address, dict(known))
            continue
        if mnemonic.startswith("call") or mnemonic.startswith("j") or mnemonic.startswith("ret"):
            if mnemonic.startswith("call"):
                result.setdefault(address + 1, dict(known))
            known = {}
            continue
        imm = re.match(r"^\$0x([0-9a-f]+),%(\w+)$", operands)
        zero = re.match(r"^%(\w+),%(\w+)$", operands)
        if mnemonic.startswith("mov") and imm:
            known[register(imm.group(2))] = int(imm.group(1), 16)
        elif mnemonic.startswith("mov") and zero and register(zero.group(1)) in known:
            known[register(zero.group(2))] = known[register(zero.group(1))]  # a copy between registers
        elif mnemonic.startswith("or") and imm:
            # flags or'ed into a value not known: the bits are known set (a Bits, for the decoders
            # that ask whether a flag is set)
            r, bits = register(imm.group(2)), int(imm.group(1), 16)
            if imm.group(2) in ("ah", "bh", "ch", "dh"):
                bits <<= 8  # the second byte of the register
            before = known.get(r)
            known[r] = before | bits if type(before) is int else Bits(bits | (before or 0))
        elif mnemonic.startswith("xor") and zero and register(zero.group(1)) == register(zero.group(2)):
            known[register(zero.group(1))] = 0
        else:
            written = re.search(r",%(\w+)$", operands) or (re.match(r"^%(\w+)$", operands) if mnemonic.startswith("pop") else None)
            if written:
                known.pop(register(written.group(1)), None)
    return result


class Bits(int):
    """The bits of a value known to be set, the others not known."""


def register(name):
    if name in ("rax", "eax", "ax", "al", "ah", "rbx", "ebx", "bx", "bl", "bh", "ch", "dh"):
        return {"a": "ax", "b": "bx", "c": "cx", "d": "dx"}[name.lstrip("re")[0]]
    for r in ("di", "si", "dx", "cx"):
        if name in ("r" + r, "e" + r, r, r[0] + "l" if r != "di" and r != "si" else r + "l"):
            return r
    m = re.match(r"^(r\d+)[dwb]?$", name)
    return m.group(1) if m else name


# ----- docs/waits.md -----

PATH_TICK = re.compile(r"^[\w.\-]+(/[\w.\-]*)+$")


def allowed_places(page):
    """The places docs/waits.md names: [(file, function, why)] from its tables' rows and its list of
    code that runs on threads of its own, and the errors of rows that name a folder or a whole file."""
    text = page.read_text(encoding="utf-8")
    places, errors = [], []
    section = ""
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("#"):
            section = line.lower()
            continue
        own = "threads of its own" in section and line.lstrip().startswith(("-", "*"))
        if not (own or line.startswith("|")):
            continue
        cells = line.split("|") if not own else [line]
        where = next((c for c in cells if any(PATH_TICK.match(t) for t in re.findall(r"`([^`]+)`", c))), None)
        if where is None:
            continue
        current, has = None, False
        for tick in re.findall(r"`([^`]+)`", where):
            if PATH_TICK.match(tick):
                if current and not has:
                    errors.append("docs/waits.md:%d: `%s` names no function" % (number, current))
                current, has = tick, False
                if tick.endswith("/") or not re.search(r"\.(cpp|h|cc|hpp)$", tick):
                    errors.append("docs/waits.md:%d: `%s` is a folder: name a file and its functions" % (number, tick))
                    current = None
            elif current and (re.fullmatch(r"[~\w:]+", tick) or (own and re.fullmatch(r"[\w:]+&", tick))):
                places.append((current, tick, "runs on a thread of its own" if own else "named in docs/waits.md"))
                has = True
        if current and not has:
            errors.append("docs/waits.md:%d: `%s` names no function" % (number, current))
    return places, errors


def is_named(name, function):
    return function == name or function.endswith("::" + name)


# ----- the check -----

def objects_of(repo, build):
    """The objects the build compiles from the scanned folders, and the ones that are missing."""
    build = Path(build).resolve()
    commands = json.loads((build / "compile_commands.json").read_text())
    objects, missing = [], []
    for c in commands:
        out = c.get("output")
        if out is None:
            m = re.search(r"-o\s+(\S+)", c["command"])
            out = m.group(1) if m else None
        if out is None or not out.endswith(".o"):
            continue
        obj = Path(c["directory"]) / out
        source = relative(c["file"], repo)
        build_rel = relative(str(obj), build)
        if not any(source.startswith(f + "/") or build_rel.startswith(f + "/") for f in SCANNED):
            continue
        (objects if obj.is_file() else missing).append(obj)
    return sorted(set(objects)), sorted(set(missing))


def analyse(repo, objects):
    graph = Graph()
    workers = max(1, min(len(objects), os.cpu_count() or 1))
    with ProcessPoolExecutor(max_workers=workers) as pool:
        parts = pool.map(read_object, objects, [repo] * len(objects), chunksize=4)
        for part in parts:
            if "main" in part.defined and part.file.get("main", (PROGRAM,))[0] != PROGRAM:
                continue  # another program's objects (a tool the build runs): no window there
            for k, v in part.edges.items():
                graph.edges[k] |= v
            for k, v in part.external.items():
                graph.external[k] |= v
            graph.where.update(part.where)
            for k, v in part.file.items():
                graph.file.setdefault(k, v)
            graph.name.update(part.name)
            graph.defined |= part.defined
            graph.roots_extra |= part.roots_extra
            graph.indirect |= part.indirect
    # a symbol one object leaves undefined and another defines is a call across objects
    for n, refs in graph.external.items():
        inside = {r for r in refs if r[0] in graph.defined}
        if inside:
            graph.edges[n] |= {r[0] for r in inside}
            refs -= inside
    # A table of virtual functions is no call of what it holds: a virtual call is (see report).
    for n in list(graph.edges):
        if graph.name.get(n, "").startswith(("_ZTV", "_ZTC")):
            graph.tables[n] = graph.edges.pop(n)
            graph.external.pop(n, None)
    return graph


def check(repo, build, show_all):
    repo = Path(repo).resolve()
    objects, missing = objects_of(repo, build)
    if missing:
        for m in missing:
            print("missing object: %s (build first)" % m)
        return 2
    if not objects:
        print("no objects of %s in %s" % (", ".join(SCANNED), build))
        return 2
    places, errors = allowed_places(repo / "docs" / "waits.md")
    graph = analyse(repo, objects)
    return report(graph, places, errors, show_all, repo)


def report(graph, places, errors, show_all, repo):
    file_of = lambda n: graph.file.get(n, ("", 0))[0]  # noqa: E731
    project = lambda n: bool(file_of(n)) and not file_of(n).startswith("/")  # noqa: E731
    scanned = lambda n: any(file_of(n).startswith(f + "/") for f in SCANNED)  # noqa: E731
    row_files = {f for f, _, _ in places}

    # demangle what is looked at: the undefined symbols, the library's functions the build holds (a
    # template's or an inline function's instance may be a primitive), the functions of the files
    # the rules name and those the tables of virtual functions hold; the rest when printed
    externals = {e[0] for ex in graph.external.values() for e in ex}
    held = {m for members in graph.tables.values() for m in members}
    wanted = {x for x in externals if x.startswith("_Z")}
    wanted |= {graph.name[n] for n in graph.defined
               if not project(n) or n in held or file_of(n) in row_files or file_of(n) in ONE_WAIT
               or file_of(n) in MECHANISM}
    names = demangle(wanted)

    def pretty(n):
        name = graph.name.get(n, n)
        if name not in names:
            names.update(demangle([name]))
        return names.get(name, name)

    base_cache = {}

    def base(n):
        if n not in base_cache:
            base_cache[n] = base_name(pretty(n))
        return base_cache[n]

    def primitive(sym):
        if not sym.startswith("_Z"):
            return sym.split("@")[0]
        if sym not in names:
            return None
        prim = listed_name(names[sym])
        if prim in STREAM_CONSTRUCTORS and not re.search(r"char const\*|basic_string|filesystem::path", names[sym]):
            return None  # a stream made without a path opens nothing
        return prim

    def place(n):
        for f, fn, why in places:
            if file_of(n) != f:
                continue
            # a parameter's type (`Thread&`): the functions of the file that take it, the jobs handed
            # to that thread
            if fn.endswith("&") and re.search(r"\((?:[^()]*,\s*)?%s[,)]" % re.escape(fn), pretty(n)[len(base(n)):]):
                return "%s (%s %s)" % (why, f, fn)
            if is_named(fn, base(n)):
                return "%s (%s %s)" % (why, f, fn)
        return None

    one_wait = {n for n in graph.defined if file_of(n) in ONE_WAIT}
    waiting = {n for n in graph.defined if file_of(n) in MECHANISM and WAIT_PARAMETER in pretty(n)}
    thread_runs = {n for n in graph.defined
                   if graph.name.get(n, "").startswith("_ZNSt6thread11_State_impl")
                   and graph.name[n].endswith("6_M_runEv")}
    named = {n: place(n) for n in graph.defined if file_of(n) in row_files}
    named = {n: w for n, w in named.items() if w}

    # the primitives each function refers to itself: [(primitive, what, why allowed or None)]
    direct = defaultdict(set)
    decoded_cache = {}
    for n, refs in graph.external.items():
        for sym, offset in refs:
            prim = primitive(sym)
            what = BLOCKING.get(prim) if prim else None
            if not what:
                continue
            if prim in DECODED and n in graph.where:
                arg, quiet = DECODED[prim]
                tag, section, start, size = graph.where[n]
                key = (tag, section, start)
                if key not in decoded_cache:
                    decoded_cache[key] = constant_arguments(tag, section, start, size)
                value = decoded_cache[key].get(offset, {}).get(ARGUMENT_REGISTERS[arg])
                if isinstance(value, Bits) and prim not in FLAG_DECODED:
                    value = None  # only some bits known: the decoders of a flag set may read it
                if value is not None and quiet(value):
                    continue
                if prim == "syscall" and value == SYS_FUTEX:
                    op = decoded_cache[key].get(offset, {}).get(ARGUMENT_REGISTERS[3])
                    if op is not None and op & 0x7F in FUTEX_QUIET:
                        continue
                    what = "a futex wait"
                if prim.startswith("fcntl"):
                    what = "a file lock (fcntl %s)" % ("F_SETLKW" if value == F_SETLKW else "F_OFD_SETLKW"
                                                       if value == F_OFD_SETLKW else "with a command not known")
            if n in waiting and prim in TRANSFERS:
                direct[n].add((prim, what, "a transfer of a primitive that takes a Wait, once it said ready"))
            elif what == "a stream's read" and project(n) and reads_string_streams(repo, graph.file[n],
                                                                                      LAMBDA_NAME.search(pretty(n))):
                direct[n].add((prim, what, "a read of a string stream"))
            else:
                direct[n].add((prim, what, None))
    # a primitive the build holds an instance of (an inline function or a template of the library)
    for n in graph.defined:
        if not project(n) and graph.name.get(n, "").startswith("_Z"):
            prim = primitive(graph.name[n])
            if prim in BLOCKING and prim not in DECODED:
                direct[n].add((prim, BLOCKING[prim], None))

    # virtual calls: a function that calls through a pointer and names a method in a member call
    # reaches every override of that name the build's tables of virtual functions hold, and a Qt
    # device's wait when it names one
    by_method = defaultdict(set)
    for members in graph.tables.values():
        for m in members:
            if m in graph.defined:
                by_method[base(m).split("::")[-1]].add(m)
    virtual_edges = defaultdict(set)
    for n in graph.indirect:
        if not project(n):
            continue
        for method in member_calls(repo, graph.file[n]):
            if method in VIRTUAL_WAITS:
                direct[n].add(("virtual " + method, VIRTUAL_WAITS[method], None))
            virtual_edges[n] |= by_method.get(method, set()) - {n}
    for n, targets in virtual_edges.items():
        graph.edges[n] |= targets
    # an override that a virtual call of the build reaches is reached from those calls; one that none
    # reaches (the framework's, a destructor) from where its table is
    called_virtually = {t for targets in virtual_edges.values() for t in targets}

    # a library's code (a template's instance in a system header) belongs to the project function
    # that calls it: what it reaches through library code alone is that function's; what a table of
    # virtual functions holds is referred to by the table (an object made where the table is
    # referred to may be called through it)
    callers = defaultdict(set)
    for n, targets in graph.edges.items():
        for t in targets:
            if t != n:
                callers[t].add(n)
    for table, members in graph.tables.items():
        for m in members:
            callers[m].add(table)
    through = defaultdict(set)  # library node -> what it reaches through library code alone
    for n, found in direct.items():
        if project(n) or n in thread_runs:
            continue
        seen, queue = {n}, deque([n])
        while queue:
            k = queue.popleft()
            through[k] |= found
            for c in callers.get(k, ()):
                if c not in seen and not project(c) and c not in thread_runs:
                    seen.add(c)
                    queue.append(c)
    sites = defaultdict(set)
    for n in graph.defined:
        if not project(n):
            continue
        found = set(direct.get(n, ()))
        for t in graph.edges.get(n, ()):
            if t in through:
                for prim, what, why in through[t]:
                    # a read in code of the function that has no name of its own (a lambda's, as GCC
                    # leaves it) of a stream the function declares a string stream
                    if why is None and what == "a stream's read" and reads_string_streams(repo, graph.file[n]):
                        why = "a read of a string stream"
                    found.add((prim, what, why))
        if found:
            sites[n] = found

    # the window's thread: from its roots, not into a thread's body, the one wait or a named place
    stops = one_wait | thread_runs | set(named)

    # what a table of virtual functions holds is reached from where the table is, after every call:
    # a path names the virtual call where there is one
    referred = {t for t, c in callers.items() if c}

    def reach(starts, stop):
        parent = {s: None for s in starts}
        queue, held = deque(starts), deque()
        while queue or held:
            if not queue:
                table = held.popleft()
                for t in graph.tables.get(table, ()):
                    if t not in parent and t not in called_virtually:
                        parent[t] = table
                        if t not in stop:
                            queue.append(t)
                continue
            n = queue.popleft()
            if n in graph.tables:
                held.append(n)
            for t in graph.edges.get(n, ()):
                if t not in parent:
                    parent[t] = n
                    if t not in stop:
                        queue.append(t)
        return parent

    functions = {n for n in graph.defined if scanned(n)}
    roots = ({n for n in functions if n not in referred} | graph.roots_extra) - stops
    window = reach(roots, stops)
    # what neither the window's roots nor a thread's body nor a named place reaches is a cycle that
    # nothing outside refers to: its functions are roots too
    elsewhere = reach(thread_runs | set(named) | one_wait, set())
    cycles = {n for n in functions if n not in window and n not in elsewhere and n not in stops}
    if cycles:
        for k, v in reach(cycles, stops).items():
            window.setdefault(k, v)

    def shown(n):
        text = pretty(n)
        return text if len(text) < 100 else base(n)

    def path(n):
        chain = []
        n = window.get(n)
        while n is not None and len(chain) < 8:
            if project(n) or window.get(n) is None:
                chain.append(shown(n) if n in graph.name and not graph.name[n].startswith("/") else n)
            n = window.get(n)
        return " <- ".join(chain)

    left = 0
    for e in errors:
        print(e)
    for n in sorted(sites, key=lambda n: (file_of(n), base(n))):
        for prim, what, why in sorted(sites[n]):
            if why is None:
                if n in named:
                    why = named[n]
                elif n in one_wait:
                    why = "the one wait"
                elif n not in window:
                    why = "not on the window's thread (a thread's body, or below a named place)"
            if why is None:
                left += 1
            if why is None or show_all:
                f, line = graph.file[n]
                print("%s:%s: %s: %s (%s)%s" % (f, line, base(n), what, prim, "" if why is None else " -- " + why))
                if why is None:
                    print("    reached from: %s" % (path(n) or "(nothing: an entry point)"))
    if left:
        print("\n%d blocking call(s) that the window's thread can reach neither go through the one wait "
              "(platform/waits/onewait.h) nor are named in docs/waits.md." % left)
    return 1 if left or errors else 0


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        print(__doc__)
        return 2
    return check(args[0], args[1], "--all" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
