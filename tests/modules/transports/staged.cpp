#include "staged.h"

#include <filesystem>

#include "platform/waits/waits.h"

namespace transporttest {

std::string settingsXml(const std::vector<Module>& modules) {
  std::string text = "<Config>\n  <TransportLayer>\n";
  for (const Module& m : modules) {
    text += "    <Module name=\"" + m.name + "\" version=\"" + m.version + "\">\n";
    for (const Param& p : m.params)
      text += "      <Parameter name=\"" + p.name + "\" type=\"" + p.type + "\" value=\"" + p.value + "\"/>\n";
    text += "    </Module>\n";
  }
  return text + "  </TransportLayer>\n</Config>\n";
}

StagedFolder::StagedFolder(std::initializer_list<std::string> plugins, const std::string& settings)
    : scope_(dir_.path()) {
  platform::setWaitScale(kWaitScale);
  std::filesystem::create_directories(dir_.path() / "transports");
  for (const std::string& plugin : plugins) {
    std::filesystem::copy_file(std::filesystem::path(TRANSPORT_PLUGIN_DIR) / (plugin + ".so"),
                               dir_.path() / "transports" / (plugin + ".so"));
  }
  if (!settings.empty()) dir_.write("transports/transportsSettings.xml", settings);
}

StagedFolder::~StagedFolder() = default;

ModHub& StagedFolder::hub() {
  if (!hub_) hub_ = std::make_unique<ModHub>();
  return *hub_;
}

TransportInterface* StagedFolder::transport(const std::string& name) { return hub().getTransportReference(name); }

std::string StagedFolder::settingsFile() const { return (dir_.path() / "transports/transportsSettings.xml").string(); }

}  // namespace transporttest
