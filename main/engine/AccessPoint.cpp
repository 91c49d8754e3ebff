#include "AccessPoint.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "MenueLogger.h"
#include "RunHooks.h"
#include "platform/net/net.h"
#include "platform/waits/waits.h"
#include "xml/XmlSettingsFile.h"

namespace {

AccessPointProgress* progressWindow = nullptr;

constexpr const char* kModePath = "/userRpm/WlanModeRpm.htm";
constexpr const char* kNetworkPath = "/userRpm/WlanNetworkRpm.htm";
constexpr const char* kExtendedNetworkPath = "/userRpm/WlanNetworkExRpm.htm";
constexpr const char* kRebootPath = "/userRpm/SysRebootRpm.htm";
constexpr const char* kDhcpPath = "/userRpm/LanDhcpServerRpm.htm";

// The models, by the realm of their authentication demand.
constexpr const char* kModelModePage = "TP-LINK Wireless AP WA501G";
constexpr const char* kModelNetworkPage = "TP-LINK Wireless Lite N Access Point WA701N";
constexpr const char* kModelExtendedPage = "TP-LINK Wireless N Access Point WA701ND";

constexpr int kRestartSteps = 27;

bool breaksRequest(const std::string& value) { return value.find_first_of("\r\n ") != std::string::npos; }

std::string withoutSurroundingWhiteSpace(const std::string& text) {
  static const char* const kWhiteSpace = " \t\r\n";
  size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

void appendBridgeFields(std::vector<AccessPointField>& query, const std::string& ssid) {
  query.push_back({"apBroadcast", "2"});
  query.push_back({"staSsid", ssid, true});
  for (const char* key : {"staBssid", "rptBssid", "urptBssid", "pptBssid", "mptBssid1", "mptBssid2", "mptBssid3",
                          "mptBssid4", "mptBssid5", "mptBssid6"})
    query.push_back({key, ""});
}

// Closes the socket when the exchange ends, whichever way.
struct SocketGuard {
  platform::net::Socket socket;
  ~SocketGuard() {
    if (socket != platform::net::kInvalidSocket) platform::net::closeSocket(socket);
  }
};

}  // namespace

std::optional<AccessPointSettings> LoadAccessPointSettings(const std::string& settingsPath, std::string* refusedKey) {
  XmlSettingsFile file(settingsPath);
  AccessPointSettings settings;
  auto refuse = [refusedKey](const char* key) {
    if (refusedKey != nullptr) *refusedKey = key;
    return std::nullopt;
  };
  std::string address = file.GetValue(accesspointkeys::kAddress);
  if (!address.empty()) settings.address = address;
  if (breaksRequest(settings.address)) return refuse(accesspointkeys::kAddress);
  std::string port = file.GetValue(accesspointkeys::kPort);
  if (!port.empty()) {
    char* end = nullptr;
    long number = std::strtol(port.c_str(), &end, 10);
    if (*end != '\0' || number < 1 || number > 65535) return refuse(accesspointkeys::kPort);
    settings.port = static_cast<uint16_t>(number);
  }
  // A pretty-printed file puts the login on its own indented line: the white space around it is
  // layout, while a line end inside would split the Authorization header.
  std::string login = withoutSurroundingWhiteSpace(file.GetValue(accesspointkeys::kLogin));
  if (!login.empty()) settings.credential = login;
  if (breaksRequest(settings.credential)) return refuse(accesspointkeys::kLogin);
  std::string ssid = file.GetValue(accesspointkeys::kStationSsid);
  if (!ssid.empty()) settings.stationSsid = ssid;
  if (breaksRequest(settings.stationSsid)) return refuse(accesspointkeys::kStationSsid);
  std::string prefix = file.GetValue(accesspointkeys::kPhoneAddressPrefix);
  if (!prefix.empty()) settings.phoneAddressPrefix = prefix;
  return settings;
}

std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

std::string BuildAccessPointRequest(const AccessPointSettings& settings, const std::string& path,
                                    const std::vector<AccessPointField>& query, const char* refererPath) {
  std::string text = "GET " + path + "?";
  for (size_t i = 0; i < query.size(); ++i) {
    const AccessPointField& field = query[i];
    text += (i ? "&" : "") + field.key + "=" + (field.fromSetting ? PercentEncode(field.value) : field.value);
  }
  text += " HTTP/1.1\r\n";
  text += "Host: " + settings.address + "\r\n";
  text += "User-Agent: Talvir\r\n";
  text += "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n";
  text += "Connection: Close\r\n";
  if (refererPath != nullptr) text += "Referer: http://" + settings.address + refererPath + "\r\n";
  text += "Authorization: Basic " + settings.credential + "\r\n";
  text += "\r\n";
  return text;
}

std::string WirelessModeRequest(const AccessPointSettings& settings, bool testSetup) {
  std::vector<AccessPointField> query = {{"apMode", testSetup ? "1" : "0"}};
  appendBridgeFields(query, settings.stationSsid);
  query.insert(query.begin() + 2, {"staType", "0"});
  appendBridgeFields(query, settings.stationSsid);
  query.push_back({"Save", "Save"});
  return BuildAccessPointRequest(settings, kModePath, query, nullptr);
}

std::string WirelessNetworkRequest(const AccessPointSettings& settings, bool extendedPage,
                                   const std::string& networkName, bool testSetup) {
  std::vector<AccessPointField> query = {
      {"operMode", "0"}, {"ssid1", networkName, true}, {"region", "32"}, {"channel", "5"},
      {"mode", "2"},     {"chanWidth", "1"},           {"rate", "7"}};
  if (testSetup) query.push_back({"ap", "1"});
  for (AccessPointField field : std::vector<AccessPointField>{{"broadcast", "2"},
                                                              {"brlssid", ""},
                                                              {"brlbssid", ""},
                                                              {"keytype", "1"},
                                                              {"wepindex", "1"},
                                                              {"authtype", "1"},
                                                              {"keytext", ""},
                                                              {"Save", "Save"}})
    query.push_back(field);
  return BuildAccessPointRequest(settings, extendedPage ? kExtendedNetworkPath : kNetworkPath, query, kNetworkPath);
}

std::string RebootRequest(const AccessPointSettings& settings) {
  return BuildAccessPointRequest(settings, kRebootPath, {{"Reboot", "Reboot"}}, kRebootPath);
}

std::string DhcpServerRequest(const AccessPointSettings& settings, const std::string& phoneAddress) {
  return BuildAccessPointRequest(settings, kDhcpPath,
                                 {{"dhcpserver", "1"},
                                  {"ip1", phoneAddress, true},
                                  {"ip2", phoneAddress, true},
                                  {"Lease", "120"},
                                  {"gateway", settings.address, true},
                                  {"domain", ""},
                                  {"dnsserver", "0.0.0.0"},
                                  {"dnsserver2", "0.0.0.0"},
                                  {"Save", "Save"}},
                                 kNetworkPath);
}

std::string AccessPointProbeRequest(const AccessPointSettings& settings) {
  return "GET / HTTP/1.1\r\n"
         "Host: " +
         settings.address +
         "\r\n"
         "User-Agent: Talvir\r\n"
         "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
         "Connection: close\r\n"
         "Referer: http://" +
         settings.address + kRebootPath + "\r\n\r\n";
}

void setAccessPointProgressWindow(AccessPointProgress* window) { progressWindow = window; }

RouterRequestOutcome AccessPointControl::connectAndSend(int& socket, const std::string& request,
                                                        int connectWaitMs) const {
  namespace net = platform::net;
  socket = net::createTcpSocket();
  if (socket == net::kInvalidSocket) {
    LOG4CXX_INFO(menueLogger(), "Socket could not be created");
    return RouterRequestOutcome::SocketFailed;
  }
  uint32_t address = 0;
  // On the window's thread the lookup of a host name and the wait for the connection are the one
  // wait; a Stop ends either as an access point that does not accept the connection. The lookup
  // lasts at most the connect's time.
  bool ended = false;
  bool connected = false;
  net::Lookup looked;
  {
    runhooks::ReplyWait wait;
    looked = net::resolveIPv4Within(settings_.address, &address, connectWaitMs, wait);
    if (looked == net::Lookup::Found)
      connected = net::connectIPv4Within(socket, address, settings_.port, connectWaitMs, wait);
    ended = wait.ended();
  }
  if (!connected) {
    int error = net::lastError();
    std::string why = ended                             ? std::string("the wait for the connection was ended")
                      : looked == net::Lookup::NotFound ? std::string("no address found for the host name")
                      : looked == net::Lookup::TimedOut
                          ? "no address for the host name within " + std::to_string(connectWaitMs) + " ms"
                      : error == net::WSAETIMEDOUT ? "no connection within " + std::to_string(connectWaitMs) + " ms"
                                                   : "connection failed, error " + std::to_string(error);
    LOG4CXX_INFO(menueLogger(), "Router connect not successful");
    LOG4CXX_ERROR(menueLogger(), "Access point " << settings_.address << ":" << settings_.port << ": " << why);
    return RouterRequestOutcome::ConnectFailed;
  }
  LOG4CXX_INFO(menueLogger(), "Router connect successful");
  // The whole text goes out within the connect's time, waiting for room through the one wait; a
  // failed send (or a Stop in it) ends the sending.
  runhooks::ReplyWait wait(runhooks::ReplyWait::For::Other);
  if (net::sendWithin(socket, request, connectWaitMs, wait) != static_cast<long>(request.size())) {
    LOG4CXX_INFO(menueLogger(), "Router request not sent completely");
    return RouterRequestOutcome::SendFailed;
  }
  return RouterRequestOutcome::Sent;
}

RouterRequestOutcome AccessPointControl::SendRouterRequest(const std::string& request) const {
  SocketGuard guard{platform::net::kInvalidSocket};
  return connectAndSend(guard.socket, request, platform::scaledWaitMs(kRequestConnectWaitMs));
}

AccessPointExchange AccessPointControl::exchange(const std::string& request) const {
  namespace net = platform::net;
  AccessPointExchange result;
  SocketGuard guard{net::kInvalidSocket};
  RouterRequestOutcome sent = connectAndSend(guard.socket, request, platform::scaledWaitMs(kConnectWaitMs));
  if (sent == RouterRequestOutcome::SocketFailed || sent == RouterRequestOutcome::ConnectFailed) {
    result.outcome = sent == RouterRequestOutcome::SocketFailed ? AccessPointOutcome::SocketFailed
                                                                : AccessPointOutcome::ConnectFailed;
    return result;
  }

  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(platform::scaledWaitMs(kAnswerWaitMs));
  result.outcome = AccessPointOutcome::NoAnswer;
  // On the window's thread the answer is waited for through the one wait; a Stop ends the wait
  // as an access point that does not answer.
  runhooks::ReplyWait wait;
  while (result.answer.size() < kAnswerLimit) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return result;
    char buffer[2048];
    size_t room = std::min(sizeof buffer, kAnswerLimit - result.answer.size());
    long n = net::receiveWithin(guard.socket, buffer, room, static_cast<int>(left), wait);
    if (n == net::kTimedOut || n == net::kEnded || n < 0) return result;
    if (n == 0) break;
    result.answer.append(buffer, static_cast<size_t>(n));
    if (wait.ended()) return result;
  }
  result.outcome = AccessPointOutcome::Answered;
  return result;
}

std::string AccessPointControl::Realm(const std::string& answer) {
  static const std::string kHeader = "WWW-Authenticate: Basic realm=\"";
  size_t start = answer.find(kHeader);
  if (start == std::string::npos) return std::string();
  start += kHeader.size();
  size_t end = answer.find('"', start);
  return answer.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool AccessPointControl::StatusAccepted(const std::string& answer) {
  // "HTTP/1.x NNN ..."
  if (answer.compare(0, 5, "HTTP/") != 0) return false;
  size_t blank = answer.find(' ');
  if (blank == std::string::npos || blank > answer.find("\r\n") || answer.size() < blank + 4) return false;
  char first = answer[blank + 1];
  return (first == '2' || first == '3') && std::isdigit(static_cast<unsigned char>(answer[blank + 2])) &&
         std::isdigit(static_cast<unsigned char>(answer[blank + 3]));
}

bool AccessPointControl::sendAccepted(const std::string& request) const {
  AccessPointExchange reply = exchange(request);
  if (reply.outcome == AccessPointOutcome::NoAnswer) LOG4CXX_INFO(menueLogger(), "Router did not answer");
  if (reply.outcome != AccessPointOutcome::Answered) return false;
  if (StatusAccepted(reply.answer)) return true;
  LOG4CXX_INFO(menueLogger(), "Router refused the request: " << reply.answer.substr(0, reply.answer.find("\r\n")));
  return false;
}

bool AccessPointControl::restartWait(int waitMs) const {
  if (waitMs == 0) return true;
  AccessPointProgress* window = progressWindow;
  if (window != nullptr) {
    window->open("initializing WiFi");
    window->setRange(0, kRestartSteps);
  }
  bool waited = true;
  for (int position = 0; position < kRestartSteps && waited; ++position) {
    if (window != nullptr) window->setPos(position);
    waited = runhooks::pauseMs(waitMs / kRestartSteps);
  }
  if (window != nullptr) window->close();
  return waited;
}

int AccessPointControl::ConfigureAccessPoint(const std::string& modeRequest, const std::string& networkRequest,
                                             const std::string& rebootRequest,
                                             const std::string& extendedNetworkRequest, int waitMs) const {
  AccessPointExchange probe = exchange(AccessPointProbeRequest(settings_));
  if (probe.outcome == AccessPointOutcome::NoAnswer) LOG4CXX_INFO(menueLogger(), "Router did not answer");
  if (probe.outcome != AccessPointOutcome::Answered) return -1;
  std::string realm = Realm(probe.answer);
  if (realm == kModelModePage) return sendAccepted(modeRequest) ? 0 : -1;
  const std::string* settingsPage = realm == kModelNetworkPage    ? &networkRequest
                                    : realm == kModelExtendedPage ? &extendedNetworkRequest
                                                                  : nullptr;
  if (settingsPage == nullptr) {
    LOG4CXX_INFO(menueLogger(), "Router not recognized");
    return -1;
  }
  if (!sendAccepted(*settingsPage) || !sendAccepted(rebootRequest)) return -1;
  restartWait(waitMs);
  return 0;
}
