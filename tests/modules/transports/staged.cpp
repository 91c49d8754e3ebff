/*
 * Stages plug-ins and settings in the constructor but builds the hub only on the first call of
 * hub() or transport(), so errors in creating a transport surface there.
 */
#include "staged.h"

#include <filesystem>

#include "platform/waits/waits.h"

namespace transporttest {

StagedFolder::StagedFolder(std::initializer_list<std::string> plugins, const std::string& settings)
    : scope_(dir_.path()) {
  platform::setWaitScale(kWaitScale);
  std::vector<std::filesystem::path> paths;
  for (const std::string& plugin : plugins)
    paths.push_back(std::filesystem::path(TRANSPORT_PLUGIN_DIR) / (plugin + ".so"));
  testsupport::stageProgramFolder(dir_, {}, paths, settings);
}

StagedFolder::~StagedFolder() = default;

ModHub& StagedFolder::hub() {
  // If ModHub's constructor throws, hub_ stays empty and the next call tries again.
  if (!hub_) hub_ = std::make_unique<ModHub>();
  return *hub_;
}

TransportInterface* StagedFolder::transport(const std::string& name) { return hub().getTransportReference(name); }

std::string StagedFolder::settingsFile() const { return (dir_.path() / "transports/transportsSettings.xml").string(); }

}  // namespace transporttest
