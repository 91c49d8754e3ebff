#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::waits {
class Wait;
}

// TCP sockets with the error numbers of the Windows socket interface, which the system reports to
// its users (10061 connection refused, 10060 timed out, ...). Every call goes on after EINTR, and a
// wait with a time-out keeps its deadline on the steady clock however often a signal (one whose
// handler was installed without SA_RESTART) interrupts it; sends never raise SIGPIPE.
namespace platform::net {

using Socket = int;
constexpr Socket kInvalidSocket = -1;

// Winsock error numbers.
enum : int {
  WSAEINTR = 10004,
  WSAEBADF = 10009,
  WSAEACCES = 10013,
  WSAEFAULT = 10014,
  WSAEINVAL = 10022,
  WSAEMFILE = 10024,
  WSAEWOULDBLOCK = 10035,
  WSAEINPROGRESS = 10036,
  WSAEALREADY = 10037,
  WSAENOTSOCK = 10038,
  WSAEMSGSIZE = 10040,
  WSAEAFNOSUPPORT = 10047,
  WSAEADDRINUSE = 10048,
  WSAEADDRNOTAVAIL = 10049,
  WSAENETDOWN = 10050,
  WSAENETUNREACH = 10051,
  WSAENETRESET = 10052,
  WSAECONNABORTED = 10053,
  WSAECONNRESET = 10054,
  WSAENOBUFS = 10055,
  WSAEISCONN = 10056,
  WSAENOTCONN = 10057,
  WSAESHUTDOWN = 10058,
  WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061,
  WSAEHOSTDOWN = 10064,
  WSAEHOSTUNREACH = 10065,
  WSAHOST_NOT_FOUND = 11001,
};

// The Winsock number for an errno value (10000 + errno for those without a counterpart).
int winsockError(int errnoValue);
// The Winsock number of the last failed call of this layer on this thread.
int lastError();

// A blocking IPv4 stream socket with TCP_NODELAY set; kInvalidSocket on failure.
Socket createTcpSocket();
// What a host name's lookup came to.
enum class Lookup { Found, NotFound, TimedOut, Ended };
// The longest a lookup waits when its caller gives no bound (a connect with the system's
// time-out): the resolver's longest over UDP at its usual settings (5 s, two tries, three name
// servers).
constexpr int kLongestLookupMs = 30000;
// Resolves a host name or dotted address to its first IPv4 address (network byte order). A dotted
// address is taken as it is and text that cannot be a host name fails (NotFound), neither asking a
// resolver. A host name is looked up on the calling thread by a lookup of its own (no thread, and
// nothing shared with other lookups): a name that /etc/hosts answers is answered at once, and the
// name servers are asked on sockets that the wait given polls, at most timeoutMs (negative:
// kLongestLookupMs) and at most as long as the system's resolver settings let the resolver try. On
// the window's thread (and on a worker running an errand of it) the window is pumped and a Stop, a
// Cancel or the close ends the lookup (Ended, lastError WSAEINTR); one that outlasts timeoutMs
// ends as TimedOut (lastError WSAETIMEDOUT). Either way its sockets are closed and nothing of it
// goes on. NotFound sets lastError WSAHOST_NOT_FOUND.
Lookup resolveIPv4Within(const std::string& host, uint32_t* address, int timeoutMs, waits::Wait& wait);
// The same with a wait of its own and kLongestLookupMs: true when found.
bool resolveIPv4(const std::string& host, uint32_t* address);
// Blocking connect with the system's own time-out.
bool connectIPv4(Socket socket, uint32_t address, uint16_t port);
// Connect that gives up after timeoutMs (lastError 10060 then) instead of the system's time-out of
// about two minutes for an address that never answers (a negative timeoutMs waits for the system's);
// the socket stays blocking.
bool connectIPv4Within(Socket socket, uint32_t address, uint16_t port, int timeoutMs);
// The same, waiting for the connection through the one wait given: when that wait ends, false with
// lastError WSAEINTR.
bool connectIPv4Within(Socket socket, uint32_t address, uint16_t port, int timeoutMs, waits::Wait& wait);

// Ended: the one wait given ended it (a Stop, a Cancel, the close on the window's thread).
enum class Wait { Ready, TimedOut, Failed, Ended };
// Waits up to timeoutMs (negative: without a bound); 0 only looks. Without a wait given they make
// their own.
Wait waitReadable(Socket socket, int timeoutMs);
Wait waitWritable(Socket socket, int timeoutMs);
Wait waitReadable(Socket socket, int timeoutMs, waits::Wait& wait);
Wait waitWritable(Socket socket, int timeoutMs, waits::Wait& wait);
// A point of the steady clock a wait ends at, for one bound shared by several waits.
using Deadline = std::chrono::steady_clock::time_point;
// The same up to a deadline; one that has passed only looks.
Wait waitReadableUntil(Socket socket, Deadline deadline);

// One send call for the whole text: the bytes sent, or -1.
long sendOnce(Socket socket, const std::string& data);
// The whole text in one send once the socket takes data, waiting at most timeoutMs for room: the
// bytes sent, or -1 (lastError() WSAETIMEDOUT when no room came, WSAEINTR when the one wait ended
// it). A socket with room costs one system call, no wait before it: the one wait is made only
// when there is none.
long sendWithin(Socket socket, const std::string& data, int timeoutMs);
// The same, waiting for room through the one wait given (lastError WSAEINTR when it ended).
long sendWithin(Socket socket, const std::string& data, int timeoutMs, waits::Wait& wait);

// receive's result when the socket's receive time-out passed without data.
constexpr long kTimedOut = -2;
// Makes a blocking receive on the socket give up after timeoutMs (> 0) without data, so a bounded
// read is one system call instead of a wait and a receive.
bool setReceiveTimeout(Socket socket, int timeoutMs);
// One receive: the bytes read, 0 when the peer has closed, kTimedOut when the receive time-out
// passed, -1 on failure. A signal does not start the time-out again: the rest of it is waited for
// up to the deadline it gave.
long receive(Socket socket, char* buffer, size_t size);
// receiveWithin's result when the one wait given ended the receive.
constexpr long kEnded = -3;
// One receive that waits up to timeoutMs (negative: without a bound) for data through the one wait
// given: the bytes read, 0 when the peer has closed, kTimedOut, kEnded, or -1 on failure. The wait
// for data comes first (a reply is never there the moment its request has gone out), then the
// receive, which no longer waits; the wait is asked after every wait for data, also one that found
// bytes: once wait.ended() holds, the caller ends its read with what came. The socket's own
// receive time-out is not used.
long receiveWithin(Socket socket, char* buffer, size_t size, int timeoutMs, waits::Wait& wait);
// The receive time-out that receiveWithin below gives a socket: a receive blocks at most this
// long (and the kernel's timer tick) before the one wait is asked again.
constexpr int kReceiveSliceMs = 15;
// What receiveWithin below has made of a socket's receive time-out, kept by the socket's owner
// beside the socket and made anew with every new socket (a closed descriptor's number comes back).
struct ReceiveTimeout {
  bool slice = false;  // the socket's receive time-out is kReceiveSliceMs
};
// The same on a blocking socket whose receive time-out the owner leaves to it: the receive is one
// blocking system call that the socket's receive time-out of kReceiveSliceMs bounds, set once, and
// the one wait is asked after every receive, whatever it brought. On the window's thread the pump
// that would fall due during a receive is made before it (Wait::checkBefore), so the window is
// still pumped every slice; the last part of a wait shorter than two receive time-outs, and every
// wait of a socket that does not block, is waited for as above, so the time-out is kept to the
// millisecond. Where beganUs is given, it receives the time (waits::steadyUs) at which the receive
// began: a reader that times a whole read from its first receive needs no clock of its own for it.
long receiveWithin(Socket socket, char* buffer, size_t size, int timeoutMs, waits::Wait& wait, ReceiveTimeout& set,
                   int64_t* beganUs = nullptr);
// Takes the bytes that have already arrived and not been read, without waiting for more; one
// system call when nothing is waiting.
std::string takePending(Socket socket);
bool closeSocket(Socket socket);

// A listening socket on 127.0.0.1 at an ephemeral port (port receives it); for local peers.
Socket listenLoopback(uint16_t* port);
Socket acceptConnection(Socket listener);

}  // namespace platform::net
