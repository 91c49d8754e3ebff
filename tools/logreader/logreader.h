#pragma once
#include <map>
#include <string>

// The reading half of remote logging: turns the current protocol or PPP log of the log writer
// into "temp.xml" (wrapped in a PIXITS root) and extracts message contents by message type,
// protocol type and direction, or the decoded text of a message by its LogID.
#define LOGREADER_EXPORT __attribute__((visibility("default")))

extern "C" {
// Result codes: 0 success, -1 a buffer too small, -1000 unexpected failure, -1032 the log cannot
// be parsed, -1082 no such LogID, -1301 no registry key, -1302 a registry value missing, -1304 no
// further extracted message, -1305 a direction other than 0 (forward) or 1 (reverse), -1306 the
// log file does not exist. The Get...Message calls take the buffer's capacity in *length and give
// back the text's length; a buffer without room for the text and its NUL gives -1 and copies nothing.
LOGREADER_EXPORT int hrpdlink_ExtractProtocolMessagesFromLog(const char* messageType, long, const char* protocolType,
                                                             long, long direction, long* count);
LOGREADER_EXPORT int hrpdlink_GetExtractedProtocolMessageLength(long* length);
LOGREADER_EXPORT int hrpdlink_GetExtractedProtocolMessage(char* buffer, long* length);
LOGREADER_EXPORT int hrpdlink_ExtractPPPMessagesFromLog(const char* messageType, long, const char* protocolType, long,
                                                        long direction, long* count);
LOGREADER_EXPORT int hrpdlink_GetExtractedPPPMessageLength(long* length);
LOGREADER_EXPORT int hrpdlink_GetExtractedPPPMessage(char* buffer, long* length);
LOGREADER_EXPORT int hrpdlink_GetDecodedProtocolMessageLength(int logId, long* length);
LOGREADER_EXPORT int hrpdlink_GetDecodedProtocolMessage(int logId, char* buffer, long* length);
LOGREADER_EXPORT int hrpdlink_GetDecodedPPPMessageLength(int logId, long* length);
LOGREADER_EXPORT int hrpdlink_GetDecodedPPPMessage(int logId, char* buffer, long* length);
}

// One PIXIT element; attributes an element lacks stay empty.
struct ParamStructure {
  std::string LogID, Date_Stamp, Time_Stamp, Sector, Dir, Channel, Message_Type, Message_Content, MsgSequence,
      AckSequence, L2_Status, SLP, Priority, Protocol_Type, InConfig, Format_Type, Security_Config, Decoded_Message;
};

using ParamMap = std::map<std::string, ParamStructure>;     // by LogID text, first one kept
using LogMap = std::multimap<std::string, ParamStructure>;  // by Message_Type + Protocol_Type + Dir

// Reads a PIXITS document into the two indexes; false (outputs untouched) when it cannot be read.
LOGREADER_EXPORT bool ReadParameterFileWrapper(const char* path, ParamMap& params, LogMap& log);

class LOGREADER_EXPORT CXMLParser {
 public:
  enum class LogType { Protocol = 0, PPP = 1 };

  long extractProtocolMessagesFromLog(const char* messageType, const char* protocolType, long direction, long* count);
  long extractPPPMessagesFromLog(const char* messageType, const char* protocolType, long direction, long* count);
  long getExtractedProtocolMessageLength(long* length) { return extractedLength(length); }
  long getExtractedProtocolMessage(char* buffer, long* length) { return extractedMessage(buffer, length); }
  long getExtractedPPPMessageLength(long* length) { return extractedLength(length); }
  long getExtractedPPPMessage(char* buffer, long* length) { return extractedMessage(buffer, length); }
  long getDecodedProtocolMessageLength(int logId, long* length) {
    return decodedLength(LogType::Protocol, logId, length);
  }
  long getDecodedProtocolMessage(int logId, char* buffer, long* length) {
    return decodedMessage(LogType::Protocol, logId, buffer, length);
  }
  long getDecodedPPPMessageLength(int logId, long* length) { return decodedLength(LogType::PPP, logId, length); }
  long getDecodedPPPMessage(int logId, char* buffer, long* length) {
    return decodedMessage(LogType::PPP, logId, buffer, length);
  }

 private:
  long generateXMLFromLog(LogType type);
  long loadMasterParameterFile();
  long readLog(LogType type);
  long extract(LogType type, const char* messageType, const char* protocolType, long direction, long* count);
  long extractedLength(long* length);
  long extractedMessage(char* buffer, long* length);
  long decodedLength(LogType type, int logId, long* length);
  long decodedMessage(LogType type, int logId, char* buffer, long* length);

  ParamMap params_;
  LogMap log_;
  std::string xmlPath_;
  std::string pppLogId_;
  std::string protocolLogId_;
  std::map<long, std::string> results_;
  long next_ = -1;
  long last_ = -2;
};

// Kept for callers that link against it; does nothing.
class LOGREADER_EXPORT CLogReader {
 public:
  CLogReader() = default;
  CLogReader& operator=(const CLogReader&) { return *this; }
};
