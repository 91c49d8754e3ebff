#pragma once
#include <string>
#include <vector>

// The settings text of a device slot (Device_<n>_Settings, Vexor_1000_Settings) as the interface
// parameter dialogs compose it: enclosed in double quotes, a transport keyword and comma-separated
// fields in a fixed order:
//   "TCPIP:addr=<address>,port=<port>"
//   "USB/RS232:COM=<port>,baud=<rate>,handshake=<None|Xon/Xoff|RTS/CTS>,time=1000"
//   "GPIB:ADDRESS=<address>,TERM=<LF|CR|CR/LF>"
// Reading is positional: the pieces between commas (empty ones dropped), the first without its
// fixed prefix, the others without their key; the closing quote goes only where there is one.
// A text with too few pieces, or a first piece shorter than its prefix, throws std::out_of_range.

struct TcpSettingsFields {
  std::string address, port;
};
struct SerialSettingsFields {
  std::string comPort, baudRate, handshake;
};
struct GpibSettingsFields {
  std::string address, terminator;
};

std::string ComposeTcpSettings(const std::string& address, const std::string& port);
std::string ComposeSerialSettings(const std::string& comPort, const std::string& baudRate,
                                  const std::string& handshake);
std::string ComposeGpibSettings(const std::string& address, const std::string& terminator);

// The pieces of a settings text between commas, empty ones dropped.
std::vector<std::string> SettingsTextFields(const std::string& text);
// Each reader fills the fields in order and throws when the text ends before its last one (the
// fields read until then stay set).
void ReadTcpSettings(const std::string& text, TcpSettingsFields& fields);
// The address of a TCP/IP text alone (its first field).
std::string ReadTcpAddress(const std::string& text);
void ReadSerialSettings(const std::string& text, SerialSettingsFields& fields);
void ReadGpibSettings(const std::string& text, GpibSettingsFields& fields);
