#include "tools/logreader/logreader.h"

#include <fcntl.h>
#include <log4cxx/logger.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <vector>

#include "platform/fs/readopen.h"
#include "platform/profile/atomicfile.h"
#include "platform/profile/tempfiles.h"
#include "platform/registry/registry.h"
#include "tools/logreader/logdocument.h"

namespace {

constexpr const char* kRegistryKey = "SOFTWARE\\Kestrova\\Remote";

log4cxx::LoggerPtr logger() {
  static log4cxx::LoggerPtr l = log4cxx::Logger::getLogger("logreader");
  return l;
}

// A failure with its result code, raised inside an operation and caught at its end.
struct Failure {
  long code;
  std::string text;
};

std::string* memberOf(ParamStructure& p, const std::string& name) {
  static const std::pair<const char*, std::string ParamStructure::*> members[] = {
      {"LogID", &ParamStructure::LogID},
      {"Date_Stamp", &ParamStructure::Date_Stamp},
      {"Time_Stamp", &ParamStructure::Time_Stamp},
      {"Sector", &ParamStructure::Sector},
      {"Dir", &ParamStructure::Dir},
      {"Channel", &ParamStructure::Channel},
      {"Message_Type", &ParamStructure::Message_Type},
      {"Message_Content", &ParamStructure::Message_Content},
      {"MsgSequence", &ParamStructure::MsgSequence},
      {"AckSequence", &ParamStructure::AckSequence},
      {"L2_Status", &ParamStructure::L2_Status},
      {"SLP", &ParamStructure::SLP},
      {"Priority", &ParamStructure::Priority},
      {"Protocol_Type", &ParamStructure::Protocol_Type},
      {"InConfig", &ParamStructure::InConfig},
      {"Format_Type", &ParamStructure::Format_Type},
      {"Security_Config", &ParamStructure::Security_Config},
      {"Decoded_Message", &ParamStructure::Decoded_Message},
  };
  for (const auto& [n, member] : members)
    if (name == n) return &(p.*member);
  return nullptr;
}

// Runs an operation: failures become their codes and one ERROR line, nothing else escapes.
template <typename F>
long guarded(const char* operation, F&& body) {
  try {
    return body();
  } catch (const Failure& f) {
    LOG4CXX_ERROR(logger(), operation << ": TEST_RESULT Failure: " << f.text << ", [Error Code: " << f.code << "]");
    return f.code;
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(logger(), operation << ": Unknown exception. " << e.what());
    return -1000;
  } catch (...) {
    LOG4CXX_ERROR(logger(), operation << ": Unknown exception.");
    return -1000;
  }
}

// Copies text with its NUL into a buffer whose capacity is *length; -1 (nothing copied) when it
// does not fit.
long copyOut(const std::string& text, char* buffer, long* length) {
  if (!buffer || !length || *length < 0 || static_cast<unsigned long>(*length) < text.size() + 1) return -1;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<long>(text.size());
  return 0;
}

// Writes a new file under a temporary name beside path and renames it over path, so a link
// standing at path is replaced, never followed.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& error) {
  platform::removeLeftTemporariesOf(path);
  std::string temporary;
  const int fd = platform::createTemporaryFor(path, 0600, temporary);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool written = done == bytes.size();
  if (!written) error = std::strerror(errno);
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error.empty()) error = std::strerror(errno);
    ::unlink(temporary.c_str());
    platform::releaseTemporary(temporary);
    return false;
  }
  platform::releaseTemporary(temporary);
  return true;
}

CXMLParser& parser() {
  static CXMLParser instance;
  return instance;
}

}  // namespace

bool ReadParameterFileWrapper(const char* path, ParamMap& params, LogMap& log) {
  if (!path || !*path) return false;
  std::string bytes;
  if (!platform::readWholeFile(path, bytes)) {
    LOG4CXX_ERROR(logger(), "Failed to load DOM from given xml:" << path << ".");
    return false;
  }
  // A checking reader: whatever is not one well-formed document (a second root, text after the
  // root, an unclosed element, no element at all, a document type declaration anywhere) is refused
  // rather than read in part.
  ParamMap newParams;
  LogMap newLog;
  logreader::DocumentError error;
  const bool read = logreader::readDocument(
      bytes,
      [&](const std::vector<logreader::DocumentAttribute>& attributes) {
        // A child of the root, whatever its name: its attributes in document order.
        ParamStructure record;
        for (const logreader::DocumentAttribute& attribute : attributes)
          if (std::string* member = memberOf(record, attribute.name)) *member = attribute.value;
        const std::string key = record.Message_Type + record.Protocol_Type + record.Dir;
        newParams.emplace(record.LogID, record);
        newLog.emplace_hint(newLog.upper_bound(key), key, std::move(record));
      },
      error);
  if (!read) {
    LOG4CXX_ERROR(logger(),
                  "Failed to load DOM from given xml:" << path << ": " << error.text << " (line " << error.line << ")");
    return false;
  }
  params.swap(newParams);
  log.swap(newLog);
  return true;
}

long CXMLParser::generateXMLFromLog(LogType type) {
  if (!platform::regKeyExists(kRegistryKey)) throw Failure{-1301, "Failed to open registry for Log name query."};
  const auto root = platform::regGetValue(kRegistryKey, "Remote Path");
  const char* valueName = type == LogType::Protocol ? "TempProtLogName" : "TempPPPLogName";
  const auto logName = platform::regGetValue(kRegistryKey, valueName);
  if (!root || root->data.empty() || !logName || logName->data.empty())
    throw Failure{-1302, type == LogType::Protocol ? "Failed to open registry for Log name query."
                                                   : "Failed to open registry for PPP log name query."};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(logName->data, ec)) throw Failure{-1306, "Input log file doesn't exist."};
  // The document is read whole afterwards, so a log it cannot hold is refused before anything of it
  // is copied: neither the copy in memory nor temp.xml is made.
  const std::string tooLarge = std::string("Failed to load the log file for parsing: ") + logName->data +
                               " is too large (a log is read whole up to " +
                               std::to_string(platform::kWholeFileLimit >> 20) + " MiB)";
  const auto size = std::filesystem::file_size(logName->data, ec);
  if (!ec && size > platform::kWholeFileLimit) throw Failure{-1032, tooLarge};
  // Opened only as a regular file, never waited on: a named pipe under the name is no log.
  platform::FileReadStream in(logName->data);
  if (!in)
    throw Failure{-1306,
                  "Input log file doesn't exist: " + logName->data + " (" + platform::lastReadOpenReason() + ")"};
  // The writer escapes its values, so the lines go in unchanged; each ends with CR LF, and empty
  // lines are left out. The copy is held to the same bound: a log that grows meanwhile, or whose
  // line ends grow it past the bound, is refused too.
  std::string document = "<PIXITS>\r\n";
  size_t lineStart = document.size();
  const auto endLine = [&] {
    if (document.size() > lineStart && document.back() == '\r') document.pop_back();
    if (document.size() > lineStart) document += "\r\n";
    lineStart = document.size();
  };
  std::vector<char> chunk(65536);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    const size_t got = static_cast<size_t>(in.gcount());
    for (size_t from = 0; from < got;) {
      const char* end = static_cast<const char*>(std::memchr(chunk.data() + from, '\n', got - from));
      const size_t to = end ? static_cast<size_t>(end - chunk.data()) : got;
      document.append(chunk.data() + from, to - from);
      if (end) endLine();
      from = end ? to + 1 : got;
    }
    if (document.size() > platform::kWholeFileLimit) throw Failure{-1032, tooLarge};
  }
  if (in.bad()) throw Failure{-1000, "Cannot read " + logName->data + ": " + std::strerror(errno)};
  endLine();
  document += "</PIXITS>";
  if (document.size() > platform::kWholeFileLimit) throw Failure{-1032, tooLarge};
  std::string folder = root->data;
  if (folder.back() != '/') folder += '/';
  const std::string path = folder + "Logs/temp/temp.xml";
  // Written to a temporary name and renamed: never through a link planted under the name.
  std::string error;
  if (!replaceFile(path, document, error)) throw Failure{-1000, "Cannot write " + path + ": " + error};
  xmlPath_ = path;
  return 0;
}

long CXMLParser::loadMasterParameterFile() {
  if (!ReadParameterFileWrapper(xmlPath_.c_str(), params_, log_))
    throw Failure{-1032, "Failed to load the log file for parsing"};
  return 0;
}

long CXMLParser::readLog(LogType type) {
  generateXMLFromLog(type);
  return loadMasterParameterFile();
}

long CXMLParser::extract(LogType type, const char* messageType, const char* protocolType, long direction, long* count) {
  return guarded(type == LogType::Protocol ? "extractProtocolMessagesFromLog" : "extractPPPMessagesFromLog", [&] {
    if (direction != 0 && direction != 1) throw Failure{-1305, "Invalid Direction"};
    const std::string key = std::string(messageType ? messageType : "") + (protocolType ? protocolType : "") +
                            (direction == 0 ? "Fwd" : "Rev");
    readLog(type);
    std::map<long, std::string> results;
    long number = 0;
    const auto [from, to] = log_.equal_range(key);
    for (auto it = from; it != to; ++it) results.emplace(++number, it->second.Message_Content);
    results_.swap(results);
    next_ = 1;
    last_ = number;
    if (count) *count = number;
    return 0L;
  });
}

long CXMLParser::extractProtocolMessagesFromLog(const char* messageType, const char* protocolType, long direction,
                                                long* count) {
  return extract(LogType::Protocol, messageType, protocolType, direction, count);
}

long CXMLParser::extractPPPMessagesFromLog(const char* messageType, const char* protocolType, long direction,
                                           long* count) {
  return extract(LogType::PPP, messageType, protocolType, direction, count);
}

long CXMLParser::extractedLength(long* length) {
  return guarded("getExtractedMessageLength", [&] {
    if (last_ < next_) throw Failure{-1304, "No more unparsed elements matching the criteria specified"};
    if (length) *length = static_cast<long>(results_[next_].size());
    return 0L;
  });
}

long CXMLParser::extractedMessage(char* buffer, long* length) {
  return guarded("getExtractedMessage", [&] {
    if (last_ < next_) throw Failure{-1304, "No more unparsed elements matching the criteria specified"};
    if (copyOut(results_[next_], buffer, length) != 0) throw Failure{-1, "The buffer is too small"};
    ++next_;
    return 0L;
  });
}

long CXMLParser::decodedLength(LogType type, int logId, long* length) {
  return guarded("getDecodedMessageLength", [&] {
    readLog(type);
    const std::string id = std::to_string(logId);
    (type == LogType::Protocol ? protocolLogId_ : pppLogId_) = id;
    const auto found = params_.find(id);
    if (found == params_.end()) throw Failure{-1082, "No Element matching the criteria specified"};
    if (length) *length = static_cast<long>(found->second.Decoded_Message.size());
    return 0L;
  });
}

long CXMLParser::decodedMessage(LogType type, int logId, char* buffer, long* length) {
  return guarded("getDecodedMessage", [&] {
    const std::string id = std::to_string(logId);
    // The indexes loaded by the length query serve the same LogID; another one reads the log again.
    if (id != (type == LogType::Protocol ? protocolLogId_ : pppLogId_)) readLog(type);
    const auto found = params_.find(id);
    if (found == params_.end()) throw Failure{-1082, "No Element matching the criteria specified"};
    if (copyOut(found->second.Decoded_Message, buffer, length) != 0) throw Failure{-1, "The buffer is too small"};
    return 0L;
  });
}

extern "C" {

int hrpdlink_ExtractProtocolMessagesFromLog(const char* messageType, long, const char* protocolType, long,
                                            long direction, long* count) {
  return static_cast<int>(parser().extractProtocolMessagesFromLog(messageType, protocolType, direction, count));
}
int hrpdlink_GetExtractedProtocolMessageLength(long* length) {
  return static_cast<int>(parser().getExtractedProtocolMessageLength(length));
}
int hrpdlink_GetExtractedProtocolMessage(char* buffer, long* length) {
  return static_cast<int>(parser().getExtractedProtocolMessage(buffer, length));
}
int hrpdlink_ExtractPPPMessagesFromLog(const char* messageType, long, const char* protocolType, long, long direction,
                                       long* count) {
  return static_cast<int>(parser().extractPPPMessagesFromLog(messageType, protocolType, direction, count));
}
int hrpdlink_GetExtractedPPPMessageLength(long* length) {
  return static_cast<int>(parser().getExtractedPPPMessageLength(length));
}
int hrpdlink_GetExtractedPPPMessage(char* buffer, long* length) {
  return static_cast<int>(parser().getExtractedPPPMessage(buffer, length));
}
int hrpdlink_GetDecodedProtocolMessageLength(int logId, long* length) {
  return static_cast<int>(parser().getDecodedProtocolMessageLength(logId, length));
}
int hrpdlink_GetDecodedProtocolMessage(int logId, char* buffer, long* length) {
  return static_cast<int>(parser().getDecodedProtocolMessage(logId, buffer, length));
}
int hrpdlink_GetDecodedPPPMessageLength(int logId, long* length) {
  return static_cast<int>(parser().getDecodedPPPMessageLength(logId, length));
}
int hrpdlink_GetDecodedPPPMessage(int logId, char* buffer, long* length) {
  return static_cast<int>(parser().getDecodedPPPMessage(logId, buffer, length));
}
}
