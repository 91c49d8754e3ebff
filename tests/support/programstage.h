#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace testsupport {

struct SettingsParam {
  std::string name, type, value;
};
struct SettingsModule {
  std::string name, version;
  std::vector<SettingsParam> params;
};
// transportsSettings.xml text for these transport modules.
std::string transportsSettingsXml(const std::vector<SettingsModule>& modules);

// The TCP transport's settings pointing at a simulator's port on the loopback address.
SettingsModule loopbackTcpSettings(int port);

// The serial transport's settings on a COM port: 57600 baud, no handshake, a 1 s timeout.
SettingsModule serialPortSettings(int com);

// Stages a program folder: each product plug-in is copied into products/ and each transport plug-in
// into transports/ (always made) under its own file name, and transports/transportsSettings.xml is
// written unless settings is empty.
void stageProgramFolder(const TempDir& dir, const std::vector<std::filesystem::path>& products,
                        const std::vector<std::filesystem::path>& transports, const std::string& settings);

}  // namespace testsupport
