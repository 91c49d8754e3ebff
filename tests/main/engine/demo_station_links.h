#pragma once
// What a station-run fixture needs to run a model's demonstration station over one of its links:
// the transport plug-in of the link and the simulator's model table.
#include <filesystem>
#include <string>

#include "demostation.h"

namespace enginetest {

// The transport plug-in staged beside the TCP one for the link (none for TCP or no link).
inline std::filesystem::path linkPlugin(demo::Link link) {
  if (link == demo::Link::Serial) return USBLINK_PLUGIN;
  if (link == demo::Link::Gpib) return GPIBLINK_PLUGIN;
  return {};
}

// The simulator's table for the model over the link; the external device has no test set, so the
// fixture's simulator stays silent beside it.
inline std::string demoSimulator(const std::string& model, demo::Link link) {
  return link == demo::Link::None ? "T610" : demo::simulatorTable({model, link, 0});
}

}  // namespace enginetest
