#include "connection.h"

#include <condition_variable>
#include <cstdio>
#include <fstream>

#include "agpsclock.h"
#include "gnssvc.h"
#include "platform/com/callcancel.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/inplacefile.h"

namespace gnssvc {

namespace {

std::mutex filedLock;
std::condition_variable filedChanged;
uint64_t filedCount = 0;
int runningReceivers = 0;  // receivers that can still file an answer

std::string trimLeft(std::string s, char c) {
  size_t i = 0;
  while (i < s.size() && s[i] == c) ++i;
  return s.substr(i);
}
std::string trimRight(std::string s, char c) {
  while (!s.empty() && s.back() == c) s.pop_back();
  return s;
}

std::string clockText(bool withMilliseconds) {
  const SYSTEMTIME t = agps::timeOfDay();
  char buffer[64];
  if (withMilliseconds)
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d:%02d %s   -- %s", t.wHour, t.wMinute, t.wSecond,
                  t.wMilliseconds, "", "");
  else
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %s   -- %s", t.wHour, t.wMinute, t.wSecond, "", "");
  return buffer;
}

}  // namespace

uint64_t responsesFiled() {
  std::lock_guard<std::mutex> guard(filedLock);
  return filedCount;
}

bool waitForResponsesFiled(uint64_t count, int timeoutMs) {
  std::unique_lock<std::mutex> guard(filedLock);
  // Once no receiver runs, nothing more can be filed: an answer still on its way when a connection
  // closed is lost, and waiting for it would only run out the time-out.
  return filedChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    return filedCount >= count || runningReceivers == 0;
  }) && filedCount >= count;
}

int64_t millisecondsOfDay() {
  const SYSTEMTIME t = agps::timeOfDay();
  return ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000LL + t.wMilliseconds;
}

int64_t elapsedSince(int64_t start) {
  constexpr int64_t kDay = 86400000;
  return ((millisecondsOfDay() - start) % kDay + kDay) % kDay;
}

SimulatorConnection::~SimulatorConnection() {
  stopReceiver();
  transport_.reset();
}

void SimulatorConnection::stopReceiver() {
  stop_ = true;
  if (transport_) transport_->Interrupt();
  if (thread_.joinable()) thread_.join();
}

void SimulatorConnection::Init() {
  try {
    // A second Init replaces the transport; a running receiver ends with the old socket first.
    stopReceiver();
    transport_ = std::make_unique<SocketLib>();
  } catch (...) {
    throw ConnectionError{"Unable to create SocketLib instance"};
  }
}

com::HRESULT SimulatorConnection::Connect(const std::string& host, int16_t port) {
  if (!transport_) throw ConnectionError{"Unable to Open Socket Connection to remote machine"};
  // A receiver left from an earlier connection ends before the socket is replaced.
  stopReceiver();
  if (com::FAILED(transport_->Connect(host, static_cast<uint16_t>(port)))) return com::E_FAIL;
  stop_ = false;
  closed_ = false;
  connected_ = true;
  logPath = platform::programFolderText() + "ResponseReceived.txt";
  try {
    {
      std::lock_guard<std::mutex> guard(filedLock);
      ++runningReceivers;
    }
    thread_ = std::thread([this] {
      receiver();
      {
        std::lock_guard<std::mutex> guard(filedLock);
        --runningReceivers;
      }
      filedChanged.notify_all();
    });
  } catch (...) {
    std::lock_guard<std::mutex> guard(filedLock);
    --runningReceivers;
    return com::E_FAIL;
  }
  return com::S_OK;
}

int SimulatorConnection::Close() {
  stop_ = true;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    responses_.clear();
  }
  if (transport_) transport_->Interrupt();
  connected_ = false;
  if (thread_.joinable()) thread_.join();
  if (transport_) transport_->Close();
  return 0;
}

com::HRESULT SimulatorConnection::Send(const std::string& bytes) {
  if (!transport_) return com::E_FAIL;
  int sent = 0;
  if (com::FAILED(transport_->Send(bytes.data(), static_cast<int>(bytes.size()), &sent)))
    throw ConnectionError{"Unable to send data over the Socket Connection"};
  return com::S_OK;
}

com::HRESULT SimulatorConnection::SendCommandWithAck(const std::string& command, std::string& error,
                                                     int16_t timeOutMs) {
  if (timeOutMs <= 0) {
    error = "Please set the TimeOut value greater than 0.";
    return com::E_FAIL;
  }
  if (BuildAndSend(command) != com::S_OK) {
    error = "Unable to Send Command over the Socket Connection";
    return com::E_FAIL;
  }
  return WaitForAck(command, error, timeOutMs) ? com::S_OK : com::E_FAIL;
}

com::HRESULT SimulatorConnection::BuildAndSend(const std::string& command) {
  std::string text = trimRight(trimRight(trimLeft(trimLeft(command, ' '), '\t'), ' '), '\t');
  if (text.empty() || text[0] != '$') text.insert(text.begin(), '$');
  std::string framed;
  for (char c : text)
    if (c != '\r' && c != '\n') framed += c;
  framed += "\r\n";
  // Stale acknowledgements must not answer this command.
  for (size_t i = 0;;) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (i >= responses_.size()) break;
    if (responses_[i].find("$ACK") != std::string::npos)
      responses_.erase(responses_.begin() + static_cast<long>(i));
    else
      ++i;
  }
  return Send(framed);
}

bool SimulatorConnection::WaitForAck(const std::string& command, std::string& error, int16_t timeOutMs) {
  std::string word = trimLeft(trimLeft(command, ' '), '\t');
  word = word.substr(0, word.find(','));
  if (!word.empty() && word[0] == '$') word.erase(0, 1);
  struct Pattern {
    const char* form;
    bool outcome;
    const char* error;
  };
  static const Pattern patterns[] = {
      {"$ACK,%s,MSGVALID,SIMMODEVALID", true, ""},
      {"$ACK,%s,MSGINVALID,SIMMODEVALID", false, "Some part of Message is invalid, please check the values"},
      {"$ACK,%s,MSGVALID,SIMMODEINVALID", false, "Simulation Mode for Message is invalid"},
      {"$ACK,%s,MSGINVALID,SIMMODEINVALID", false, "Simulation Mode as well as some part of Message is invalid"},
  };
  const int64_t start = millisecondsOfDay();
  size_t position = 0;
  for (;;) {
    agps::sleepMs(100);
    // The client ended the call: no acknowledgement is waited for any longer.
    if (com::callCancelled()) {
      error = "The client ended the call.";
      return false;
    }
    size_t count = 0;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      count = responses_.size();
    }
    if (position < count) {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      if (position >= responses_.size()) {
        // Entries vanished under the wait: give up and let the receiver end.
        stop_ = true;
        return false;
      }
      const std::string entry = responses_[position];
      for (const Pattern& p : patterns) {
        std::string wanted = p.form;
        wanted.replace(wanted.find("%s"), 2, word);
        if (entry.find(wanted) != std::string::npos) {
          responses_.erase(responses_.begin() + static_cast<long>(position));
          if (!p.outcome) error = p.error;
          return p.outcome;
        }
      }
      ++position;
    }
    if (elapsedSince(start) > timeOutMs) {
      if (ackEveryMessage != 0) {
        error = "TIME OUT : Response message not received for the command sent.";
        return false;
      }
      return true;
    }
  }
}

void SimulatorConnection::AddResponse(const std::string& text) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    responses_.push_back(text);
    if (responses_.size() == 100) responses_.erase(responses_.begin(), responses_.begin() + 10);
  }
  if (text.empty()) return;  // the end of a connection, not an answer
  {
    std::lock_guard<std::mutex> guard(filedLock);
    ++filedCount;
  }
  filedChanged.notify_all();
}

void SimulatorConnection::RemoveResponseAt(size_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (index < responses_.size()) responses_.erase(responses_.begin() + static_cast<long>(index));
}

std::string SimulatorConnection::TakeNewestResponse() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (closed_) throw ConnectionError{"Unable to read the Data"};
  if (responses_.empty()) return "NODATA";
  std::string text = std::move(responses_.back());
  responses_.pop_back();
  return text;
}

std::string SimulatorConnection::FindSimMode() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (auto it = responses_.rbegin(); it != responses_.rend(); ++it) {
    if (it->find("$SIMMODE") == std::string::npos) continue;
    const size_t star = it->find('*');
    if (star == std::string::npos) return "";
    const size_t comma = it->find(',');
    const size_t from = comma == std::string::npos ? 0 : comma + 1;
    if (comma != std::string::npos && star < comma) return "";
    return it->substr(from, star - from);
  }
  return " ";
}

void SimulatorConnection::ClearResponses() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  responses_.clear();
}

size_t SimulatorConnection::responseCount() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return responses_.size();
}

void SimulatorConnection::receiver() {
  platform::FileWriteStream log;
  if (debugLevel == 5) log.open(logPath, std::ios::app | std::ios::binary);
  while (!stop_) {
    char buffer[1001] = {};
    int received = 0;
    if (com::FAILED(transport_->Recv(buffer, 1000, &received))) {
      closed_ = true;
      stop_ = true;
      if (connected_) transport_->Close();
      received = 0;
    }
    const std::string text(buffer);  // up to the first zero byte
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      AddResponse(text);
    }
    if (!closed_ && debugLevel == 5 && log)
      log << "Time....:  " << clockText(true) << "  Received Message is....:  " << text << "\n" << std::flush;
  }
  if (debugLevel == 5 && log)
    log << "Time....:  " << clockText(false) << "Socket closed.........."
        << "\n\n";
}

}  // namespace gnssvc
