/*
 * Runs one FTP control connection on its own thread: it reads command lines, checks the login, and
 * carries out commands on paths kept below the account's home folder. The loop in run takes lines
 * from readLine and passes them to handle, which answers directly or calls a transfer method; a
 * transfer needs a PASV, EPSV or PORT before it, which openData uses up. Sockets that another
 * thread may shut down through abort are changed under one mutex, while the rest of the session's
 * state belongs to its thread. During an upload the control connection is read too, and commands
 * found there stay in the same buffer for readLine.
 */
#include "platform/ftp/ftpsession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/fs/readopen.h"
#include "platform/profile/tempfiles.h"

namespace platform::ftp::detail {

namespace fs = std::filesystem;

namespace ftpsession {

namespace fs = std::filesystem;

// Tested before each further read of at most 1024 bytes, so the command buffer can reach 5120
// bytes but no more.
constexpr size_t kMaxLine = 4096;
constexpr size_t kChunk = 65536;

std::string upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 127 may be; hence the cast
  // to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string addressText(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

// True when path is base or lies below it (both canonical).
bool within(const fs::path& base, const fs::path& path) {
  // Compared component by component, not as text: with a base of /srv/ftp, the path /srv/ftp2
  // fails at "ftp" against "ftp2", though its text begins with the base.
  auto b = base.begin();
  auto p = path.begin();
  for (; b != base.end(); ++b, ++p) {
    if (b->empty() && std::next(b) == base.end()) break;  // a trailing separator
    if (p == path.end() || *b != *p) return false;
  }
  return true;
}

// Waits until the socket can be read (or written); false on time-out or failure.
bool waitFor(int socket, short events, int timeoutMs) {
  pollfd entry{socket, events, 0};
  for (;;) {
    const int n = ::poll(&entry, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    // Also true for a hang-up or an error on the socket; the recv or send that follows then
    // reports it. A time-out of 0 only asks for the present state, as store does at the end of the
    // data.
    return n > 0;
  }
}

// The -1 makes a second close harmless and tells the other methods that there is no such socket.
// For the session's members the caller holds sockets_.
void closeQuietly(int& socket) {
  if (socket >= 0) ::close(socket);
  socket = -1;
}

// A listing line: type and permissions, links, owner, group, size, date column, name.
std::string listingLine(const fs::path& path, const std::string& name, const Options& options) {
  struct stat info {};
  // An entry that vanished since the folder was read gives an empty text, so it is simply absent
  // from the listing.
  if (::stat(path.c_str(), &info) != 0) return {};
  const bool folder = S_ISDIR(info.st_mode);
  char head[96];
  // Only the leading type letter reflects the entry; permissions, links and owner are fixed text.
  // Even a size of 20 digits fits well within the 96 bytes.
  std::snprintf(head, sizeof head, "%s 1 ftp ftp %14llu", folder ? "drwxr-xr-x" : "-rw-r--r--",
                folder ? 0ULL : static_cast<unsigned long long>(info.st_size));
  // The callback's text brings its own blanks around the date; without one, a single blank keeps
  // size and name apart.
  const std::string date = options.listingDate ? options.listingDate(info.st_mtime) : std::string(" ");
  return head + date + name + "\r\n";
}

// The command line without Telnet commands (IAC and the byte after it): a client that aborts
// sends "IP" and "Synch" before its ABOR.
std::string withoutTelnetCommands(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    // Example: the bytes FF F4 FF F2 before "ABOR" are dropped in two steps and "ABOR" remains,
    // while FF FF falls through to the lines below and yields one FF. A lone FF at the end of the
    // line is dropped.
    if (static_cast<unsigned char>(line[i]) == 0xFF && i + 1 < line.size() &&
        static_cast<unsigned char>(line[i + 1]) != 0xFF) {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(line[i]) == 0xFF) ++i;  // an escaped 0xFF stands for itself
    if (i < line.size()) out += line[i];
  }
  return out;
}

std::string verbOf(const std::string& line) { return upper(line.substr(0, line.find(' '))); }

// Writes all bytes to a file; false (errno set) on a failed write.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, but the caller reports errno as the reason.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The disk (or the user's share of it) is full.
bool noSpace(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace ftpsession

int LoginFailures::failed(uint32_t address, const Options& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The table stays small whatever the number of addresses that try.
  if (counts_.size() >= 4096 && counts_.count(address) == 0) counts_.clear();
  // With a delay of 1000 and a cap of 30000, failures in a row give 1000, 2000, 4000, 8000, 16000
  // and then 30000. The loop stops doubling once the cap is reached, so a high count cannot
  // overflow the delay.
  const int count = ++counts_[address];
  int64_t delay = std::max(options.loginDelayMs, 0);
  for (int i = 1; i < count && delay < options.loginDelayCapMs; ++i) delay *= 2;
  return static_cast<int>(std::min<int64_t>(delay, std::max(options.loginDelayCapMs, 0)));
}

void LoginFailures::succeeded(uint32_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  counts_.erase(address);
}

// Takes over the control socket, which the destructor closes. What the context points to is not
// owned and has to outlive the session.
Session::Session(int control, const sockaddr_in& peer, SessionContext context)
    : control_(control), peer_(peer), peerText_(ftpsession::addressText(peer.sin_addr)), context_(context) {
  // The urgent byte of an abort stays in the command stream.
  const int on = 1;
  ::setsockopt(control_, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
}

Session::~Session() {
  std::lock_guard<std::mutex> lock(sockets_);
  ftpsession::closeQuietly(passive_);
  ftpsession::closeQuietly(data_);
  ftpsession::closeQuietly(control_);
}

// Called from another thread to end the session. Sockets are shut down, not closed: that wakes a
// poll or recv under way, while the descriptor numbers stay taken until the session closes them
// itself. The flag is set first, so that whatever wakes finds it.
void Session::abort() {
  aborted_ = true;
  {
    // Taking the mutex before notifying closes the gap between a waiter's look at aborted_ and its
    // going to sleep; without it the wake-up could be lost and the whole delay waited out.
    std::lock_guard<std::mutex> lock(waitMutex_);
    wake_.notify_all();
  }
  std::lock_guard<std::mutex> lock(sockets_);
  for (int socket : {control_, passive_, data_})
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

void Session::waitAfterFailure(int delayMs) {
  if (delayMs <= 0) return;
  // A wait supplied by the options replaces the one below, so abort does not cut it short by
  // itself.
  if (context_.options->loginDelayWait) {
    context_.options->loginDelayWait(delayMs);
    return;
  }
  std::unique_lock<std::mutex> lock(waitMutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return aborted_.load(); });
}

void Session::log(LogLevel level, const std::string& text) const {
  if (*context_.log) (*context_.log)(level, text);
}

// Sends one reply line, in several pieces if need be. A failure is not returned: the caller goes
// on, and a lost connection shows at the next read.
void Session::reply(const std::string& line) {
  const std::string text = line + "\r\n";
  size_t sent = 0;
  while (sent < text.size()) {
    if (!ftpsession::waitFor(control_, POLLOUT, context_.options->dataTimeoutMs)) return;
    const ssize_t n = ::send(control_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Returns the next command line without its line end, or false when the session is to end. Lines
// already buffered are served before the socket is read, so commands sent together, or left over
// from an upload, run in order.
bool Session::readLine(std::string& line) {
  for (;;) {
    // Set by watchControl when the client went away during an upload; commands still in the buffer
    // are then not run.
    if (controlLost_) return false;
    int waitMs = context_.options->idleTimeoutMs;
    // Worked out anew on each turn and before the buffer is looked at, so a client that keeps
    // sending commands does not gain time. With 30000 ms allowed and 10000 gone, the wait below is
    // at most 20000, even if the idle time-out is longer.
    if (!loggedIn_) {
      const auto open =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loginSince_);
      const int64_t left = context_.options->loginTimeoutMs - open.count();
      if (left <= 0) {
        if (!aborted_) {
          reply("421 Login time-out, closing the connection.");
          const int ms = context_.options->loginTimeoutMs;
          log(LogLevel::Info, "FTP connection from " + peerText_ + " closed: no login within " +
                                  (ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s"));
        }
        return false;
      }
      if (left < waitMs) waitMs = static_cast<int>(left);
    }
    const size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      line = buffer_.substr(0, end);
      // What follows the line end stays for the next call.
      buffer_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Reached only when the buffer holds no complete line, so several short commands sent at once
    // do not count as one long line.
    if (buffer_.size() > ftpsession::kMaxLine) {
      reply("500 Command line too long.");
      return false;
    }
    if (aborted_) return false;
    if (!ftpsession::waitFor(control_, POLLIN, waitMs)) {
      if (!loggedIn_ && waitMs < context_.options->idleTimeoutMs) continue;  // the login time is up
      if (!aborted_) {
        reply("421 Timeout, closing the connection.");
        log(LogLevel::Info, "FTP connection from " + peerText_ + " closed after its idle time-out");
      }
      return false;
    }
    char chunk[1024];
    const ssize_t n = ::recv(control_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

void Session::run() {
  reply("220 Talvir FTP server ready.");
  std::string line;
  while (!aborted_ && readLine(line)) {
    line = ftpsession::withoutTelnetCommands(line);
    // Split at the first blank only: the argument keeps its further blanks, so file names may
    // contain them.
    const size_t blank = line.find(' ');
    const std::string verb = ftpsession::upper(line.substr(0, blank));
    const std::string argument = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (verb == "QUIT") {
      reply("221 Goodbye.");
      break;
    }
    handle(verb, argument);
  }
  {
    // The control socket is only shut down here; its descriptor is closed by the destructor, once
    // the thread has been joined.
    std::lock_guard<std::mutex> lock(sockets_);
    ftpsession::closeQuietly(passive_);
    ftpsession::closeQuietly(data_);
    ::shutdown(control_, SHUT_RDWR);
  }
  // Must stay the last step: once it is set, the server may join this thread and destroy the
  // session.
  done_ = true;
}

// Checks the password and sets up the account's state. An unknown user, a disabled account and a
// wrong password take the same path, with the same delay and the same reply; the delay runs here,
// before handle sends the 530.
bool Session::login(const std::string& password) {
  Account account;
  const bool found = userGiven_ && *context_.lookup && (*context_.lookup)(user_, account);
  // An account without a password lets nobody in.
  if (!found || account.disabled || account.password.empty() || password != account.password) {
    log(LogLevel::Warning, "FTP login of user \"" + user_ + "\" from " + peerText_ + " refused");
    waitAfterFailure(context_.failures->failed(peer_.sin_addr.s_addr, *context_.options));
    return false;
  }
  std::error_code error;
  // Made canonical because within compares it with resolved paths; a link left in the home path
  // would make paths below it look foreign. A missing home refuses the login without counting as a
  // failed password.
  const fs::path home = fs::canonical(account.home, error);
  if (error || !fs::is_directory(home, error)) {
    log(LogLevel::Warning, "FTP login of user \"" + user_ + "\" from " + peerText_ + " refused: home folder \"" +
                               account.home + "\" not found");
    return false;
  }
  context_.failures->succeeded(peer_.sin_addr.s_addr);
  // The session works on this copy: the permissions checked later are those of the login, until
  // the next successful one.
  account_ = account;
  home_ = home;
  cwd_ = "/";
  log(LogLevel::Info, "FTP login of user \"" + user_ + "\" from " + peerText_);
  return true;
}

// Turns a client's path into a real one and fails if it leaves the home folder. With a home of
// /srv/ftp and a current folder of "/in", the argument "a.txt" gives /srv/ftp/in/a.txt, while
// "../../x" resolves to /srv/x and is refused. An empty argument means the current folder.
bool Session::resolve(const std::string& argument, fs::path& real) const {
  const std::string virtualText = argument.empty() ? cwd_ : argument[0] == '/' ? argument : cwd_ + "/" + argument;
  std::error_code error;
  // relative_path drops the leading slash: joining an absolute path would replace home_ instead of
  // extending it.
  const fs::path candidate = home_ / fs::path(virtualText).relative_path();
  // The weak form accepts a name that does not exist yet, which STOR and MKD need; the part that
  // exists has its links and ".." resolved.
  const fs::path resolved = fs::weakly_canonical(candidate, error);
  if (error || !ftpsession::within(home_, resolved)) return false;
  real = resolved;
  return true;
}

// The reverse of resolve, for paths it has accepted: the home folder itself becomes "/", and
// /srv/ftp/in below a home of /srv/ftp becomes "/in".
std::string Session::virtualPath(const fs::path& real) const {
  const std::string relative = real.lexically_relative(home_).generic_string();
  return relative.empty() || relative == "." ? "/" : "/" + relative;
}

void Session::handle(const std::string& verb, const std::string& argument) {
  namespace fs = std::filesystem;
  if (verb == "USER") {
    // A new login on a logged-in connection gets its own login time.
    if (loggedIn_) loginSince_ = std::chrono::steady_clock::now();
    user_ = argument;
    userGiven_ = true;
    // The earlier login ends with USER itself, not with the next PASS, so no command runs under
    // the old account in between.
    loggedIn_ = false;
    reply("331 Password required for " + argument + ".");
    return;
  }
  if (verb == "PASS") {
    if (!userGiven_) {
      reply("503 Login with USER first.");
      return;
    }
    loggedIn_ = login(argument);
    reply(loggedIn_ ? "230 User logged in." : "530 Login incorrect.");
    return;
  }
  if (verb == "NOOP") {
    reply("200 NOOP command successful.");
    return;
  }
  if (verb == "SYST") {
    reply("215 UNIX Type: L8");
    return;
  }
  // A new command has to be entered here as well as in the chain below, or it is answered 502. The
  // list also sets which commands get the 530 before a login.
  static const char* const kKnown[] = {"TYPE", "MODE", "STRU", "PWD",  "XPWD", "CWD",  "CDUP", "PASV",
                                       "EPSV", "PORT", "LIST", "NLST", "RETR", "SIZE", "MDTM", "STOR",
                                       "DELE", "MKD",  "XMKD", "RMD",  "XRMD", "ABOR"};
  if (std::find(std::begin(kKnown), std::end(kKnown), verb) == std::end(kKnown)) {
    reply("502 Command not implemented.");
    return;
  }
  if (!loggedIn_) {
    reply("530 Please login with USER and PASS.");
    return;
  }
  const std::string denied = "550 Permission denied.";
  const std::string missing = "550 " + argument + ": No such file or directory.";
  fs::path real;
  std::error_code error;
  if (verb == "ABOR") {
    // An ABOR sent during an upload is taken out of the buffer by watchControl. One that arrives
    // here was read between commands, when no transfer runs.
    reply("226 No transfer to abort.");
  } else if (verb == "TYPE") {
    const std::string type = ftpsession::upper(argument);
    // The type is acknowledged but not stored: transfers send and write the bytes as they are,
    // whichever type was set. The reply names the first letter only, so "L 8" is answered with L.
    if (type == "A" || type == "A N" || type == "I" || type == "L 8")
      reply("200 Type set to " + type.substr(0, 1) + ".");
    else
      reply("504 Type not supported.");
  } else if (verb == "MODE") {
    reply(ftpsession::upper(argument) == "S" ? "200 Mode set to S." : "504 Mode not supported.");
  } else if (verb == "STRU") {
    reply(ftpsession::upper(argument) == "F" ? "200 Structure set to F." : "504 Structure not supported.");
  } else if (verb == "PWD" || verb == "XPWD") {
    reply("257 \"" + cwd_ + "\" is the current directory.");
  } else if (verb == "CWD" || verb == "CDUP") {
    // CDUP goes through resolve like any path, so in the home folder it would lead outside and is
    // answered 550.
    const std::string target = verb == "CDUP" ? ".." : argument;
    if (!resolve(target, real) || !fs::is_directory(real, error))
      reply("550 " + target + ": No such directory.");
    else {
      // Taken from the resolved path, so the current folder holds no ".." and no link names.
      cwd_ = virtualPath(real);
      reply("250 Directory changed to " + cwd_ + ".");
    }
  } else if (verb == "PASV" || verb == "EPSV") {
    passive(verb == "EPSV", argument);
  } else if (verb == "PORT") {
    active(argument);
  } else if (verb == "LIST" || verb == "NLST") {
    if (!mayList())
      reply(denied);
    else
      list(argument, verb == "NLST");
  } else if (verb == "RETR") {
    if (!account_.download)
      reply(denied);
    else
      retrieve(argument);
  } else if (verb == "SIZE") {
    if (!account_.download)
      reply(denied);
    else if (!resolve(argument, real) || !fs::is_regular_file(real, error))
      reply(missing);
    else
      reply("213 " + std::to_string(fs::file_size(real, error)));
  } else if (verb == "MDTM") {
    struct stat info {};
    if (!mayList())
      reply(denied);
    else if (!resolve(argument, real) || !fs::is_regular_file(real, error) || ::stat(real.c_str(), &info) != 0)
      reply(missing);
    else {
      std::tm utc{};
      gmtime_r(&info.st_mtime, &utc);
      char text[32];
      std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &utc);
      reply(std::string("213 ") + text);
    }
  } else if (verb == "STOR") {
    if (!account_.upload)
      reply(denied);
    else
      store(argument);
  } else if (verb == "DELE") {
    // remove returns false without an error when the file is already gone, so its result and the
    // error are both tested.
    if (!account_.remove)
      reply(denied);
    else if (!resolve(argument, real) || !fs::is_regular_file(fs::symlink_status(real, error)))
      reply(missing);
    else if (!fs::remove(real, error) || error)
      reply("550 " + argument + ": Cannot delete.");
    else
      reply("250 File deleted.");
  } else if (verb == "MKD" || verb == "XMKD") {
    // Creates one level only; a missing parent is an error. A folder that already exists makes
    // create_directory return false without an error and gets the 550 too.
    if (!account_.createFolder)
      reply(denied);
    else if (!resolve(argument, real) || real == home_)
      reply("550 " + argument + ": Cannot create the directory.");
    else if (!fs::create_directory(real, error) || error)
      reply("550 " + argument + ": Cannot create the directory.");
    else
      reply("257 \"" + virtualPath(real) + "\" created.");
  } else if (verb == "RMD" || verb == "XRMD") {
    // remove deletes a folder only when it is empty, and the home folder itself is excluded.
    if (!account_.remove)
      reply(denied);
    else if (!resolve(argument, real) || real == home_ || !fs::is_directory(fs::symlink_status(real, error)))
      reply("550 " + argument + ": No such directory.");
    else if (!fs::remove(real, error) || error)
      reply("550 " + argument + ": Cannot remove the directory.");
    else
      reply("250 Directory removed.");
  }
}

void Session::closePassive() {
  std::lock_guard<std::mutex> lock(sockets_);
  ftpsession::closeQuietly(passive_);
}

// Opens a listener for the next transfer and tells the client its port. It already listens when
// the reply goes out, so the client may connect at once.
void Session::passive(bool extended, const std::string& argument) {
  if (extended && ftpsession::upper(argument) == "ALL") {
    reply("200 EPSV ALL accepted.");
    return;
  }
  // The latest of PASV, EPSV and PORT counts: an earlier listener is closed and an earlier PORT
  // forgotten.
  closePassive();
  activeSet_ = false;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // The listener takes the local address the client already reached on the control connection;
  // port 0 lets the system choose a free port, which the second getsockname reads back.
  if (::getsockname(control_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    reply("425 Cannot open a passive connection.");
    return;
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  local.sin_port = 0;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    if (listener >= 0) ::close(listener);
    reply("425 Cannot open a passive connection.");
    return;
  }
  {
    // From here on abort can find the listener and wake a wait for the client.
    std::lock_guard<std::mutex> lock(sockets_);
    passive_ = listener;
  }
  const unsigned port = ntohs(local.sin_port);
  if (extended) {
    reply("229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
    return;
  }
  // The port goes out as two bytes: 50000 is sent as 195,80, since 195 * 256 + 80 = 50000. The
  // extended reply above carries the port alone, in decimal.
  const uint32_t address = ntohl(local.sin_addr.s_addr);
  char text[96];
  std::snprintf(text, sizeof text, "227 Entering Passive Mode (%u,%u,%u,%u,%u,%u).", (address >> 24) & 255,
                (address >> 16) & 255, (address >> 8) & 255, address & 255, port >> 8, port & 255);
  reply(text);
}

void Session::active(const std::string& argument) {
  unsigned parts[6];
  char tail = 0;
  // The trailing %c catches anything after the sixth number: sscanf then returns 7 and the command
  // is refused. The range check has to come before the shifts below, which rely on each part
  // fitting in one byte.
  if (std::sscanf(argument.c_str(), "%u,%u,%u,%u,%u,%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                  &parts[5], &tail) != 6 ||
      std::any_of(std::begin(parts), std::end(parts), [](unsigned p) { return p > 255; })) {
    reply("501 Syntax error in the PORT arguments.");
    return;
  }
  const uint32_t address = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
  const unsigned port = parts[4] << 8 | parts[5];
  // Data goes only to the client itself, never to a third host or a privileged port.
  if (htonl(address) != peer_.sin_addr.s_addr || port < 1024) {
    reply("500 Illegal PORT command.");
    return;
  }
  // Replaces an earlier PASV. Only the address is noted here; the connection is made by openData
  // when a transfer starts.
  closePassive();
  activeSet_ = true;
  activeAddress_ = sockaddr_in{};
  activeAddress_.sin_family = AF_INET;
  activeAddress_.sin_addr.s_addr = htonl(address);
  activeAddress_.sin_port = htons(static_cast<uint16_t>(port));
  reply("200 PORT command successful.");
}

// Returns the data socket for one transfer, or -1 after it has sent the 425 itself, so callers
// just return. The passive listener or the PORT address is used up either way: each transfer needs
// a new one.
int Session::openData() {
  const int timeout = context_.options->dataTimeoutMs;
  int data = -1;
  if (passive_ >= 0) {
    // Only the client's own address may take the passive connection.
    while (data < 0 && !aborted_ && ftpsession::waitFor(passive_, POLLIN, timeout)) {
      // A connection from another address is closed and the wait begins again, so a stranger who
      // connects first does not take the client's place.
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const int accepted = ::accept4(passive_, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
      if (accepted < 0) break;
      if (from.sin_addr.s_addr == peer_.sin_addr.s_addr)
        data = accepted;
      else
        ::close(accepted);
    }
    closePassive();
  } else if (activeSet_) {
    activeSet_ = false;
    // Non-blocking only for the connect, so that the time-out bounds it. Once connected the flag
    // is cleared, and the socket behaves like an accepted one.
    data = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (data >= 0) {
      const int result = ::connect(data, reinterpret_cast<sockaddr*>(&activeAddress_), sizeof activeAddress_);
      int failure = 0;
      socklen_t length = sizeof failure;
      // A socket that becomes writable has merely finished connecting, perhaps with an error;
      // SO_ERROR tells whether it succeeded.
      if ((result != 0 && errno != EINPROGRESS) ||
          (result != 0 && (!ftpsession::waitFor(data, POLLOUT, timeout) ||
                           ::getsockopt(data, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0)))
        ftpsession::closeQuietly(data);
      else
        ::fcntl(data, F_SETFL, ::fcntl(data, F_GETFL) & ~O_NONBLOCK);
    }
  } else {
    reply("425 Use PORT or PASV first.");
    return -1;
  }
  if (data < 0) {
    reply("425 Cannot open the data connection.");
    return -1;
  }
  // Lets abort reach the transfer. An abort that came just before finds no data socket to shut
  // down, which is why the transfer loops test aborted_ themselves.
  std::lock_guard<std::mutex> lock(sockets_);
  data_ = data;
  return data;
}

void Session::closeData(int) {
  // Under the mutex, so that abort cannot shut down a number the system has already given to
  // another socket.
  std::lock_guard<std::mutex> lock(sockets_);
  ftpsession::closeQuietly(data_);
}

bool Session::sendData(int data, const std::string& bytes) {
  size_t sent = 0;
  // send may take only part of the bytes, so the rest is offered again. Empty bytes succeed
  // without a send: the list of an empty folder ends with 226.
  while (sent < bytes.size()) {
    if (aborted_ || !ftpsession::waitFor(data, POLLOUT, context_.options->dataTimeoutMs)) return false;
    const ssize_t n = ::send(data, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void Session::list(const std::string& argument, bool namesOnly) {
  namespace fs = std::filesystem;
  // Options such as "-la" before the path are not ours to interpret.
  std::string target = argument;
  // "-la /in" becomes "/in", and "-la" alone becomes empty, which resolve takes as the current
  // folder. A name that itself begins with a dash can be listed as "./-name".
  while (!target.empty() && target[0] == '-') {
    const size_t blank = target.find(' ');
    const size_t next = blank == std::string::npos ? std::string::npos : target.find_first_not_of(' ', blank);
    target = next == std::string::npos ? std::string() : target.substr(next);
  }
  fs::path real;
  std::error_code error;
  if (!resolve(target, real) || !fs::exists(real, error)) {
    reply("550 " + target + ": No such file or directory.");
    return;
  }
  // Holds the name as the folder shows it with the path it resolves to, so a link is listed under
  // its own name with its target's size and date. Sorting goes by that name first.
  std::vector<std::pair<std::string, fs::path>> entries;
  if (fs::is_directory(real, error)) {
    for (const auto& entry : fs::directory_iterator(real, error)) {
      // A link that leads out of the home folder is not shown.
      fs::path resolved;
      if (!resolve(virtualPath(real) + "/" + entry.path().filename().string(), resolved) ||
          !fs::exists(resolved, error))
        continue;
      entries.emplace_back(entry.path().filename().string(), resolved);
    }
    std::sort(entries.begin(), entries.end());
  } else {
    entries.emplace_back(real.filename().string(), real);
  }
  // The whole listing is built before the data connection opens, so the client is not kept waiting
  // on an open connection while the folder is read.
  std::string text;
  for (const auto& [name, path] : entries)
    text += namesOnly ? name + "\r\n" : ftpsession::listingLine(path, name, *context_.options);
  const int data = openData();
  if (data < 0) return;
  reply("150 Opening data connection for the directory list.");
  const bool sent = sendData(data, text);
  closeData(data);
  reply(sent ? "226 Transfer complete." : "426 Connection closed; transfer aborted.");
}

void Session::retrieve(const std::string& argument) {
  namespace fs = std::filesystem;
  fs::path real;
  std::error_code error;
  if (!resolve(argument, real) || !fs::is_regular_file(real, error)) {
    reply("550 " + argument + ": No such file or directory.");
    return;
  }
  // A regular file only, and never waited on: a named pipe swapped in would hold the session.
  platform::FileReadStream file(real.string());
  // Tested before openData, so a file that cannot be opened leaves the client's PASV or PORT
  // usable for the next command.
  if (!file) {
    reply("550 " + argument + ": Cannot open the file.");
    return;
  }
  const int data = openData();
  if (data < 0) return;
  reply("150 Opening BINARY mode data connection for " + argument + ".");
  bool sent = true;
  std::string chunk(ftpsession::kChunk, '\0');
  while (sent && file) {
    // The last read usually comes up short and ends the loop, but gcount still gives its bytes:
    // 150000 bytes go out as 65536, 65536 and 18928. An empty file sends nothing and is answered
    // 226.
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto n = file.gcount();
    if (n > 0) sent = sendData(data, chunk.substr(0, static_cast<size_t>(n)));
  }
  closeData(data);
  reply(sent ? "226 Transfer complete." : "426 Connection closed; transfer aborted.");
}

void Session::store(const std::string& argument) {
  namespace fs = std::filesystem;
  fs::path real;
  std::error_code error;
  // resolve accepts a name that does not exist yet, so the folder it is to lie in is checked here.
  // The home folder and existing folders cannot be targets.
  if (argument.empty() || !resolve(argument, real) || real == home_ || fs::is_directory(real, error) ||
      !fs::is_directory(real.parent_path(), error)) {
    reply("550 " + argument + ": Cannot store the file here.");
    return;
  }
  // The upload goes to a temporary file of its own that replaces the target only when it is
  // complete, so an aborted transfer leaves the previous file as it was, and of two uploads of one
  // name the one completed last is the file.
  // Its name is made as every writer's temporary file is (one that fits beside the longest name),
  // created new and exclusively, a link never followed, so no two uploads share a file.
  std::string temporary;
  // Created before the data connection opens, so a full disk or a folder that cannot be written is
  // answered before the client sends anything.
  const int file = platform::createTemporaryFor(real.string(), 0666, temporary);
  if (file < 0) {
    if (ftpsession::noSpace(errno))
      reply("452 " + argument + ": Cannot create the file: no space left on the device.");
    else
      reply("550 " + argument + ": Cannot create the file.");
    return;
  }
  const int data = openData();
  if (data < 0) {
    ::close(file);
    ::unlink(temporary.c_str());
    platform::releaseTemporary(temporary);
    return;
  }
  reply("150 Opening BINARY mode data connection for " + argument + ".");
  // The control connection is watched as well: the end of the data is the end of the file only
  // while the client is still there and has not aborted.
  Upload end = Upload::Failed;
  bool written = true;
  int writeError = 0;
  std::vector<char> chunk(ftpsession::kChunk);
  for (;;) {
    if (aborted_) break;
    pollfd entries[2] = {{data, POLLIN, 0}, {control_, POLLIN, 0}};
    const int ready = ::poll(entries, 2, context_.options->dataTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    // A time-out or a failed poll leaves end at Failed, which is answered 426.
    if (ready <= 0) break;
    // Looked at before the data, so an ABOR takes effect even while data keeps arriving.
    if (entries[1].revents != 0) {
      const Upload control = watchControl();
      if (control != Upload::Running) {
        end = control;
        break;
      }
    }
    if (entries[0].revents == 0) continue;
    const ssize_t n = ::recv(data, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      // An abort or a lost client may have arrived together with the end of the data.
      end = ftpsession::waitFor(control_, POLLIN, 0) ? watchControl() : Upload::Running;
      // Running from watchControl means that nothing spoke against the upload; only then does the
      // end of the data count as the end of the file.
      if (end == Upload::Running) end = Upload::Complete;
      break;
    }
    // After a failed write (a full disk) the rest of the data is read and dropped: the client
    // finishes sending and reads the reply instead of losing its data connection.
    if (written && !ftpsession::writeAll(file, chunk.data(), static_cast<size_t>(n))) {
      written = false;
      writeError = errno;
    }
  }
  closeData(data);
  // close can report a write error that was held back until now, so it comes before the rename. An
  // earlier write error keeps its own errno.
  if (::close(file) != 0 && written) {
    written = false;
    writeError = errno;
  }
  // The tests run from left to right, so the rename happens only for a complete, fully written
  // upload. It replaces the target in one step: a reader sees the old file or the new one.
  const bool stored = end == Upload::Complete && written && ::rename(temporary.c_str(), real.c_str()) == 0;
  // Nothing of an upload that did not complete stays: the earlier file is kept as it was.
  if (!stored) ::unlink(temporary.c_str());
  platform::releaseTemporary(temporary);
  if (stored) {
    reply("226 Transfer complete.");
    return;
  }
  // A write error is the better reason when the data connection failed as well, but an abort or a
  // lost client keeps its own ending below.
  if (!written && end != Upload::ControlLost && end != Upload::Aborted) {
    log(LogLevel::Warning, "FTP upload of " + virtualPath(real) + " from " + peerText_ +
                               " cannot be written: " + std::strerror(writeError) + "; the earlier file is kept");
    if (ftpsession::noSpace(writeError))
      reply("452 " + argument + ": Insufficient storage space: no space left on the device.");
    else
      reply("451 " + argument + ": Cannot write the file: " + std::strerror(writeError) + ".");
    return;
  }
  switch (end) {
    // Only a failed rename gets here: a complete upload with a write error has returned above.
    case Upload::Complete:
      reply("451 Cannot write the file.");
      break;
    case Upload::Aborted:
      // Two replies are due: one for the STOR and one for the ABOR, which watchControl took out of
      // the buffer so that handle does not see it.
      reply("426 Connection closed; transfer aborted.");
      reply("226 Abort successful.");
      break;
    case Upload::ControlLost:
      // No reply, as there is nobody left to read it; controlLost_ makes the next readLine end the
      // session.
      log(LogLevel::Info, "FTP upload of " + virtualPath(real) + " from " + peerText_ +
                              " ended with its connection; the earlier file is kept");
      break;
    case Upload::Running:  // the loop above leaves no upload running
    case Upload::Failed:
      reply("426 Connection closed; transfer aborted.");
      break;
  }
}

// Reads what has arrived on the control connection during an upload, without waiting. It returns
// Running, Aborted or ControlLost, and the text it reads goes into the buffer that readLine uses.
Session::Upload Session::watchControl() {
  char bytes[1024];
  const ssize_t n = ::recv(control_, bytes, sizeof bytes, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Upload::Running;
  // A closed connection, or one that floods it with text during the upload.
  if (n <= 0 || buffer_.size() > ftpsession::kMaxLine) {
    controlLost_ = true;
    return Upload::ControlLost;
  }
  buffer_.append(bytes, static_cast<size_t>(n));
  // An ABOR line is taken out of the commands; other commands wait for the transfer's end.
  for (size_t start = 0, end; (end = buffer_.find('\n', start)) != std::string::npos; start = end + 1) {
    // The cleaned copy serves only this comparison; the buffer keeps the line as it came, and run
    // cleans it later. A line without its end yet is left for the next call.
    std::string line = ftpsession::withoutTelnetCommands(buffer_.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ftpsession::verbOf(line) == "ABOR") {
      // Only the ABOR line goes: from "NOOP" and "ABOR" sent together, NOOP stays and is answered
      // after the transfer.
      buffer_.erase(start, end + 1 - start);
      return Upload::Aborted;
    }
  }
  return Upload::Running;
}

}  // namespace platform::ftp::detail
