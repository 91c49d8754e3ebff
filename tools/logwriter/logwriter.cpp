#include "tools/logwriter/logwriter.h"

#include <fcntl.h>
#include <log4cxx/logger.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pipe/pipe.h"
#include "platform/registry/registry.h"

int nLogWriter = 0;

namespace logwriter {

namespace {

log4cxx::LoggerPtr logger() {
  static log4cxx::LoggerPtr l = log4cxx::Logger::getLogger("logwriter");
  return l;
}

// A record's fields, each bounded by the received length and its slot: missing bytes read as
// empty or zero, a text without NUL ends at its slot.
class Record {
 public:
  Record(const char* data, size_t length) : data_(data), length_(length) {}

  std::string text(size_t offset, size_t slot) const {
    if (offset >= length_) return "";
    const size_t available = std::min(slot, length_ - offset);
    const char* begin = data_ + offset;
    const void* nul = std::memchr(begin, '\0', available);
    return std::string(begin, nul ? static_cast<const char*>(nul) - begin : available);
  }
  std::string tail(size_t offset) const { return offset >= length_ ? "" : text(offset, length_ - offset); }
  int64_t integer(size_t offset, size_t bytes) const {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
      const uint8_t byte = offset + i < length_ ? static_cast<uint8_t>(data_[offset + i]) : 0;
      value |= static_cast<uint64_t>(byte) << (8 * i);
    }
    if (bytes == 2) return static_cast<int16_t>(value);
    return static_cast<int32_t>(value);
  }
  std::string i16(size_t offset) const { return std::to_string(integer(offset, 2)); }
  std::string i32(size_t offset) const { return std::to_string(integer(offset, 4)); }

 private:
  const char* data_;
  size_t length_;
};

class Line {
 public:
  explicit Line(short logId) : text_("    <PIXIT") { add("LogID", std::to_string(logId)); }
  Line& add(const char* name, const std::string& value) {
    text_ += ' ';
    text_ += name;
    text_ += "=\"";
    text_ += escapeAttribute(value);
    text_ += '"';
    return *this;
  }
  std::string finish() { return text_ + " />"; }

 private:
  std::string text_;
};

std::string notice(short logId, const char* type, const std::string& content, const std::string& date,
                   const std::string& time) {
  const std::string none = "---";
  Line line(logId);
  line.add("Date_Stamp", date).add("Time_Stamp", time).add("Sector", none).add("Dir", none).add("Channel", none);
  line.add("Message_Type", type).add("Message_Content", content).add("MsgSequence", none).add("AckSequence", none);
  line.add("L2_Status", none).add("SLP", none).add("Priority", none).add("Protocol_Type", none);
  line.add("InConfig", none).add("Format_Type", none).add("Security_Config", none).add("Decoded_Message", none);
  return line.finish();
}

// Served counts for waitForServed.
std::mutex servedMutex;
std::condition_variable servedChanged;
long servedRecords = 0;
long endedConnections = 0;

void countServed(long records, long connections) {
  {
    std::lock_guard<std::mutex> lock(servedMutex);
    servedRecords += records;
    endedConnections += connections;
  }
  servedChanged.notify_all();
}

struct Names {
  std::string protocol;
  std::string ppp;
};

std::atomic<StampClock> stampClock{nullptr};

// Names of the two logs of a connection accepted now, published in the registry.
Names nameLogs() {
  Names names;
  const StampClock clock = stampClock.load();
  const std::time_t now = clock ? clock() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m.%d.%y_%H.%M.%S", &local);
  const auto root = platform::regGetValue(kRegistryKey, "Remote Path");
  if (!root || root->type != platform::RegType::String || root->data.empty()) {
    LOG4CXX_ERROR(logger(), "Failed to query registry for log path.");
    return names;
  }
  std::string folder = root->data;
  if (folder.back() != '/') folder += '/';
  folder += "Logs/temp/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  names.protocol = folder + stamp;
  names.ppp = folder + "PPP_" + stamp;
  if (!platform::regSetString(kRegistryKey, "TempProtLogName", names.protocol))
    LOG4CXX_ERROR(logger(), "Failed to set the value of temp Protocol log name in registry.");
  if (!platform::regSetString(kRegistryKey, "TempPPPLogName", names.ppp))
    LOG4CXX_ERROR(logger(), "Failed to set the value of temp PPP log name in registry.");
  return names;
}

// Opens a log for appending without following a link: a link found at its name (planted there
// to lead the lines elsewhere) is removed and the log created in its place; anything else that is
// not a plain file is refused. -1 when the log cannot be opened.
int openLog(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, 0666);
  if (fd < 0 && errno == ELOOP) {
    LOG4CXX_ERROR(logger(), path << " is a symbolic link: it is replaced by the log file.");
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) fd = ::open(path.c_str(), kFlags, 0666);
  }
  if (fd < 0) {
    LOG4CXX_ERROR(logger(), "Cannot append to " << path << ": " << std::strerror(errno));
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    LOG4CXX_ERROR(logger(), "Cannot append to " << path << ": it is not a plain file.");
    ::close(fd);
    return -1;
  }
  return fd;
}

// Appends one line with its line end in one write; each line is opened, written and closed on its
// own so readers see it at once.
void append(const std::string& path, const std::string& line) {
  if (path.empty()) {
    LOG4CXX_ERROR(logger(), "No log file for the line: the remote log folder is unknown.");
    return;
  }
  const int fd = openLog(path);
  if (fd < 0) return;
  const std::string text = line + "\r\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 || done != text.size()) LOG4CXX_ERROR(logger(), "Cannot write to " << path);
}

void serveConnection(platform::pipe::Connection connection) {
  const Names names = nameLogs();
  short protocolId = 1;
  short pppId = 1;
  std::vector<char> buffer;
  for (;;) {
    size_t length = 0;
    const auto status = connection.receive(buffer, kMaxRecord, length);
    if (status != platform::pipe::Connection::Status::Message) {
      if (status == platform::pipe::Connection::Status::TooLong)
        LOG4CXX_ERROR(logger(), "A message longer than " << kMaxRecord << " bytes ends the connection.");
      LOG4CXX_DEBUG(logger(), "Client disconnected.");
      break;
    }
    bool ppp = false;
    short& counter = length >= 4 && Record(buffer.data(), length).integer(0, 4) == 3 ? pppId : protocolId;
    const std::string line = formatRecord(buffer.data(), length, counter, ppp);
    LOG4CXX_DEBUG(logger(), "Message arrived, " << length << " bytes.");
    if (!line.empty()) {
      append(ppp ? names.ppp : names.protocol, line);
      counter = static_cast<short>(static_cast<uint16_t>(counter) + 1);
    }
    countServed(1, 0);
  }
  connection.close();
  countServed(0, 1);
}

std::mutex serverMutex;
platform::pipe::Server* sharedServer = nullptr;

}  // namespace

std::string escapeAttribute(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char ref[8];
          std::snprintf(ref, sizeof ref, "&#%d;", static_cast<int>(c));
          out += ref;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string formatRecord(const char* data, size_t length, short logId, bool& ppp) {
  const Record r(data, length);
  ppp = false;
  switch (r.integer(0, 4)) {
    case 2: {
      Line line(logId);
      line.add("Date_Stamp", r.text(19, 15)).add("Time_Stamp", r.text(4, 15)).add("Sector", r.i32(648));
      line.add("Dir", r.text(594, 5)).add("Channel", r.text(584, 10)).add("Message_Type", r.text(534, 50));
      line.add("Message_Content", r.text(34, 500)).add("MsgSequence", r.i16(642)).add("AckSequence", r.i16(644));
      line.add("L2_Status", r.text(599, 20)).add("SLP", r.text(619, 21)).add("Priority", r.i16(640));
      line.add("Protocol_Type", r.text(656, 50)).add("InConfig", r.text(706, 20)).add("Format_Type", r.text(736, 11));
      line.add("Security_Config", r.i32(652)).add("Decoded_Message", r.tail(747));
      return line.finish();
    }
    case 3: {
      ppp = true;
      Line line(logId);
      line.add("Date_Stamp", r.text(19, 15)).add("Time_Stamp", r.text(4, 15)).add("Dir", r.text(34, 50));
      line.add("Protocol_Type", r.text(84, 100)).add("Foreign_Agent", r.text(184, 50));
      line.add("Message_Type", r.text(234, 50)).add("Message_Content", r.text(284, 500));
      line.add("Decoded_Message", r.tail(784));
      return line.finish();
    }
    case 4:
      return notice(logId, "Information", r.tail(34), r.text(19, 15), r.text(4, 15));
    case 5:
      return notice(logId, "Error", r.text(4, 500), r.text(519, 15), r.text(504, 15));
    case 6: {
      Line line(logId);
      line.add("Date_Stamp", r.text(19, 15)).add("Time_Stamp", r.text(4, 15)).add("Sector", r.i32(624));
      line.add("Dir", r.text(594, 5)).add("Channel", r.text(584, 10)).add("CDMAChannel", r.i16(620));
      line.add("Message_Type", r.text(534, 50)).add("Message_Content", r.text(34, 500));
      line.add("L2_Status", r.text(599, 20)).add("CRC", r.text(628, 50)).add("Padding", r.text(678, 10));
      line.add("FieldAS", r.i16(688)).add("FieldMS", r.i16(690)).add("FieldAR", r.i16(692));
      line.add("FieldVA", r.i16(694)).add("FieldML", r.i16(696)).add("Decoded_Message", r.tail(698));
      return line.finish();
    }
    default:
      return "";
  }
}

void setStampClockForTest(StampClock clock) { stampClock.store(clock); }

Served served() {
  std::lock_guard<std::mutex> lock(servedMutex);
  return Served{servedRecords, endedConnections};
}

bool waitForServed(long records, long connectionsEnded, int limitMs) {
  std::unique_lock<std::mutex> lock(servedMutex);
  return servedChanged.wait_for(lock, std::chrono::milliseconds(limitMs),
                                [&] { return servedRecords >= records && endedConnections >= connectionsEnded; });
}

}  // namespace logwriter

int hrpdlink_InitializeLogger() {
  using namespace logwriter;
  LOG4CXX_INFO(logger(), "Starting the remote log server.");
  platform::pipe::Server* server = nullptr;
  {
    // One listening pipe per process; every call adds a thread that serves one client at a time.
    std::lock_guard<std::mutex> lock(serverMutex);
    if (!sharedServer) {
      auto created = std::make_unique<platform::pipe::Server>();
      std::string error;
      if (!created->listen(kPipeName, &error)) {
        LOG4CXX_ERROR(logger(), "Cannot create the pipe " << platform::pipe::pipePath(kPipeName) << ": " << error);
        return -1;
      }
      sharedServer = created.release();  // lives until the process ends, like its threads
    }
    server = sharedServer;
  }
  try {
    std::thread([server] {
      for (;;) {
        std::string error;
        platform::pipe::Connection connection = server->accept(&error);
        if (!connection.valid()) {
          LOG4CXX_ERROR(logger(), "Waiting for a remote log client failed: " << error);
          return;
        }
        serveConnection(std::move(connection));
      }
    }).detach();
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(logger(), "Cannot start the remote log server thread: " << e.what());
    return -2;
  }
  return 0;
}
