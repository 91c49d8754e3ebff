/*
 * Builds the folder layout and settings text that a program under test loads its plug-ins from.
 * The settings helpers return module descriptions, which are turned into XML text, and that text
 * is then handed to the staging function along with the plug-in paths.
 */
#include "tests/support/programstage.h"

namespace testsupport {

// Names, types and values go into the attributes unescaped, so they must not contain quotes,
// ampersands or angle brackets.
std::string transportsSettingsXml(const std::vector<SettingsModule>& modules) {
  std::string text = "<Config>\n  <TransportLayer>\n";
  for (const SettingsModule& m : modules) {
    text += "    <Module name=\"" + m.name + "\" version=\"" + m.version + "\">\n";
    for (const SettingsParam& p : m.params)
      text += "      <Parameter name=\"" + p.name + "\" type=\"" + p.type + "\" value=\"" + p.value + "\"/>\n";
    text += "    </Module>\n";
  }
  return text + "  </TransportLayer>\n</Config>\n";
}

SettingsModule loopbackTcpSettings(int port) {
  return {"TCP", "0.1", {{"TCP_IP_ADDR", "string", "127.0.0.1"}, {"TCP_PORT", "int", std::to_string(port)}}};
}

SettingsModule serialPortSettings(int com) {
  return {"USB/RS232",
          "0.1",
          {{"BAUDRATE", "int", "57600"},
           {"COM_PORT", "int", std::to_string(com)},
           {"HANDSHAKE", "int", "0"},
           {"TIME", "int", "1000"}}};
}

void stageProgramFolder(const TempDir& dir, const std::vector<std::filesystem::path>& products,
                        const std::vector<std::filesystem::path>& transports, const std::string& settings) {
  namespace fs = std::filesystem;
  if (!products.empty()) fs::create_directories(dir.path() / "products");
  // The copy throws when the target exists, so two plug-ins with one file name, or a second
  // staging into the same folder, fail.
  for (const fs::path& plugin : products) fs::copy_file(plugin, dir.path() / "products" / plugin.filename());
  fs::create_directories(dir.path() / "transports");
  for (const fs::path& plugin : transports) fs::copy_file(plugin, dir.path() / "transports" / plugin.filename());
  if (!settings.empty()) dir.write("transports/transportsSettings.xml", settings);
}

}  // namespace testsupport
