#include "DeviceSettingsText.h"

#include <stdexcept>

#include "stringhelpers.h"

namespace {

constexpr size_t kTcpPrefix = 12;     // quote + "TCPIP:addr="
constexpr size_t kSerialPrefix = 15;  // quote + "USB/RS232:COM="
constexpr size_t kGpibPrefix = 14;    // quote + "GPIB:ADDRESS="

const std::string& piece(const std::vector<std::string>& pieces, size_t index) {
  if (index >= pieces.size()) throw std::out_of_range("settings text has too few fields");
  return pieces[index];
}

std::string withoutClosingQuote(std::string text) {
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

std::string afterPrefix(const std::string& text, size_t prefix) {
  if (text.size() < prefix) throw std::out_of_range("settings text field too short");
  return withoutClosingQuote(text.substr(prefix));
}

std::string afterEquals(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) throw std::out_of_range("settings text field without value");
  return withoutClosingQuote(text.substr(equals + 1));
}

}  // namespace

std::string ComposeTcpSettings(const std::string& address, const std::string& port) {
  return "\"TCPIP:addr=" + address + ",port=" + port + "\"";
}

std::string ComposeSerialSettings(const std::string& comPort, const std::string& baudRate,
                                  const std::string& handshake) {
  return "\"USB/RS232:COM=" + comPort + ",baud=" + baudRate + ",handshake=" + handshake + ",time=1000\"";
}

std::string ComposeGpibSettings(const std::string& address, const std::string& terminator) {
  return "\"GPIB:ADDRESS=" + address + ",TERM=" + terminator + "\"";
}

std::vector<std::string> SettingsTextFields(const std::string& text) {
  std::vector<std::string> pieces;
  SplitBySeparator(text, ",", pieces, false);
  if (pieces.empty() && !text.empty()) pieces.push_back(text);
  return pieces;
}

void ReadTcpSettings(const std::string& text, TcpSettingsFields& fields) {
  const std::vector<std::string> pieces = SettingsTextFields(text);
  fields.address = ReadTcpAddress(text);
  fields.port = afterEquals(piece(pieces, 1));
}

std::string ReadTcpAddress(const std::string& text) {
  return afterPrefix(piece(SettingsTextFields(text), 0), kTcpPrefix);
}

void ReadSerialSettings(const std::string& text, SerialSettingsFields& fields) {
  const std::vector<std::string> pieces = SettingsTextFields(text);
  fields.comPort = afterPrefix(piece(pieces, 0), kSerialPrefix);
  fields.baudRate = afterEquals(piece(pieces, 1));
  fields.handshake = afterEquals(piece(pieces, 2));
}

void ReadGpibSettings(const std::string& text, GpibSettingsFields& fields) {
  const std::vector<std::string> pieces = SettingsTextFields(text);
  fields.address = afterPrefix(piece(pieces, 0), kGpibPrefix);
  fields.terminator = afterEquals(piece(pieces, 1));
}
