#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The station's WiFi access point on the test LAN, set up through its own web configuration pages:
// every change is one HTTP/1.1 GET of a page under "/userRpm/" whose form fields travel in the
// query string, sent with Basic authorisation on a fresh TCP connection.

// Where the access point is and how the station logs in. The login is the Base64 form of user
// name, ":" and password; it only ever goes into the Authorization header and is never logged.
struct AccessPointSettings {
  std::string address = "192.168.0.254";
  uint16_t port = 80;
  std::string credential = "Tk8xcUw3ZXpQbWR4S2Ywc1lBdWpHcnZoTg==";
  // The SSID of the upstream router that the access point's bridge settings name.
  std::string stationSsid = "TP-LINK_5A3C10";
  // The first three octets and the first digit of the last octet of the phone addresses that the
  // access point hands out on the test LAN.
  std::string phoneAddressPrefix = "192.168.0.1";
};

// The elements of Config\Settings.xml that hold the settings; a missing or empty element keeps the
// default above.
namespace accesspointkeys {
constexpr const char* kAddress = "AccessPoint_Address";
constexpr const char* kPort = "AccessPoint_Port";
constexpr const char* kLogin = "AccessPoint_Login";
constexpr const char* kStationSsid = "AccessPoint_Station_SSID";
constexpr const char* kPhoneAddressPrefix = "AccessPoint_Phone_Prefix";
}  // namespace accesspointkeys

// Reads the settings from the device settings file; the login is taken without the white space
// around it. An address, SSID or login holding CR, LF or a blank (it would break the request apart)
// and a port that is no number from 1 to 65535 are refused: nothing is returned and refusedKey
// (when given) names the element.
std::optional<AccessPointSettings> LoadAccessPointSettings(const std::string& settingsPath, std::string* refusedKey);

// One form field of a page: fixed values go out as they stand, values taken from a setting are
// percent-encoded so that they stay one value of their field.
struct AccessPointField {
  std::string key;
  std::string value;
  bool fromSetting = false;
};

// Percent-encoding of every byte outside the unreserved characters (letters, digits, "-._~").
std::string PercentEncode(const std::string& text);

// The request text of a page: the request line with the query, Host, User-Agent, Accept-Charset,
// "Connection: Close", the Referer (only when refererPath is given) and the Authorization line,
// each ended by CR LF, then an empty line.
std::string BuildAccessPointRequest(const AccessPointSettings& settings, const std::string& path,
                                    const std::vector<AccessPointField>& query, const char* refererPath);

// The pages. Wireless mode: apMode 1 switches the access point to the test set-up, 0 back.
std::string WirelessModeRequest(const AccessPointSettings& settings, bool testSetup);
// Wireless network settings, on the plain or the extended page; the "ap=1" field only in the test
// set-up.
std::string WirelessNetworkRequest(const AccessPointSettings& settings, bool extendedPage,
                                   const std::string& networkName, bool testSetup);
std::string RebootRequest(const AccessPointSettings& settings);
// The DHCP server page: the server hands out exactly the one phone address (ip1 = ip2), with the
// access point as the gateway.
std::string DhcpServerRequest(const AccessPointSettings& settings, const std::string& phoneAddress);

// The probe that asks the access point for its model: "GET / HTTP/1.1" without credential.
std::string AccessPointProbeRequest(const AccessPointSettings& settings);

// The window that shows the access point's restart wait: a text without its own timer and with its
// close command disabled, a range and a position. The main window installs one; without it the
// wait passes without a window.
class AccessPointProgress {
 public:
  virtual ~AccessPointProgress() = default;
  virtual void open(const std::string& text) = 0;
  virtual void setRange(int lower, int upper) = 0;
  virtual void setPos(int position) = 0;
  virtual void close() = 0;
};
void setAccessPointProgressWindow(AccessPointProgress* window);

// One exchange with the access point and its outcome.
enum class AccessPointOutcome {
  SocketFailed,   // no socket could be created; nothing was sent
  ConnectFailed,  // the access point did not accept the connection in time; nothing was sent
  NoAnswer,       // no complete answer within the answer wait (silent, or kept the connection open)
  Answered,       // the whole answer came and the access point closed the connection
};
struct AccessPointExchange {
  AccessPointOutcome outcome = AccessPointOutcome::SocketFailed;
  std::string answer;
};

// The outcome of a request that is sent without reading the answer.
enum class RouterRequestOutcome {
  Sent,           // connected and the whole request text handed to the connection
  SocketFailed,   // no socket could be created; nothing was sent
  ConnectFailed,  // the access point did not accept the connection in time; nothing was sent
  SendFailed,     // connected, but a send failed before the whole text went out
};

// The access point control of the WiFi steps: sends requests and judges the answers. Every socket
// it opens is closed before a call returns.
class AccessPointControl {
 public:
  explicit AccessPointControl(AccessPointSettings settings) : settings_(std::move(settings)) {}

  // The largest answer kept, the longest wait for a connection and for a complete answer (before
  // the wait scale).
  static constexpr size_t kAnswerLimit = 10000;
  static constexpr int kConnectWaitMs = 3000;
  static constexpr int kAnswerWaitMs = 5000;
  // The longest wait for the connection of a request sent without reading (before the wait scale).
  static constexpr int kRequestConnectWaitMs = 20000;

  // Connects and hands the whole request text to the connection; the answer is not read.
  RouterRequestOutcome SendRouterRequest(const std::string& request) const;

  // Sends the request on a fresh connection and reads the answer until the access point closes
  // the connection, the answer limit is reached or the answer wait has passed.
  AccessPointExchange exchange(const std::string& request) const;

  // Learns the model from the probe's authentication realm and sends it the requests of its kind,
  // then waits waitMs (in 27 steps, with the progress window) for a model that restarts. 0 when
  // every request was answered with a 2xx or 3xx status; -1 when the access point could not be
  // reached, did not answer, was not recognised or refused a request.
  int ConfigureAccessPoint(const std::string& modeRequest, const std::string& networkRequest,
                           const std::string& rebootRequest, const std::string& extendedNetworkRequest,
                           int waitMs) const;

  // The realm of an authentication demand ("WWW-Authenticate: Basic realm=" and the quoted text);
  // empty when the answer has none.
  static std::string Realm(const std::string& answer);
  // The answer's status line is HTTP with a 2xx or 3xx status.
  static bool StatusAccepted(const std::string& answer);

  // The wait for a restarting access point: the progress window "initializing WiFi" with the range
  // 0 to 27, one step every waitMs / 27 ms, each step a pumped pause (runhooks::pauseMs). A Stop
  // (or the window's close) ends the wait and closes the window: false then.
  bool restartWait(int waitMs) const;

 private:
  bool sendAccepted(const std::string& request) const;
  RouterRequestOutcome connectAndSend(int& socket, const std::string& request, int connectWaitMs) const;

  AccessPointSettings settings_;
};
