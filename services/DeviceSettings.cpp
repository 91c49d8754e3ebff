#include "DeviceSettings.h"

#include <cstdlib>
#include <string>

#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "xml/XmlSettingsFile.h"

namespace ds = devicesettings;

namespace {
std::string slotElement(int slot, const char* part) { return "Device_" + std::to_string(slot) + "_" + part; }
}  // namespace

std::string DeviceSettingsPath() {
  return platform::resolvePath(platform::programFolderText() + "Config\\Settings.xml");
}

std::string DeviceSettingsPathFromCurrentFolder() { return platform::resolvePathFrom(".", "Config/Settings.xml"); }

DeviceSettings::DeviceSettings(const std::string& path) : path_(path) {}

std::string DeviceSettings::Get(const std::string& element) const {
  XmlSettingsFile file(path_);
  return file.GetValue(element);
}

void DeviceSettings::Set(const std::string& element, const std::string& value) const {
  XmlSettingsFile file(path_);
  file.SetValue(element, value);
}

bool DeviceSettings::GetFlag(const std::string& element) const { return std::atoi(Get(element).c_str()) != 0; }

void DeviceSettings::SetFlag(const std::string& element, bool on) const { Set(element, on ? "1" : "0"); }

std::string DeviceSettings::GetSlotProduct(int slot) const { return Get(slotElement(slot, "Product")); }

std::string DeviceSettings::GetSlotTransport(int slot) const { return Get(slotElement(slot, "Transport")); }

std::string DeviceSettings::GetSlotSettings(int slot) const { return Get(slotElement(slot, "Settings")); }

void DeviceSettings::SetSlot(int slot, const std::string& product, const std::string& transport,
                             const std::string& settings) const {
  Set(slotElement(slot, "Product"), product);
  Set(slotElement(slot, "Transport"), transport);
  Set(slotElement(slot, "Settings"), settings);
}

int DeviceSettings::GetDefaultSlot() const {
  std::string value = Get(ds::kDefaultDevice);
  if (value.size() != 8 || value.compare(0, 7, "Device_") != 0) return -1;
  char digit = value[7];
  return (digit >= '0' && digit <= '8') ? digit - '0' : -1;
}

void DeviceSettings::SelectSlot(int slot, const std::string& product, const std::string& transport) const {
  Set(ds::kDefaultDevice, "Device_" + std::to_string(slot));
  Set(ds::kDefaultProduct, product);
  Set(ds::kDefaultTransport, transport);
}

void DeviceSettings::SelectExternalDevice() const { SelectSlot(ds::kExternalDeviceSlot, "T680", "none"); }

bool DeviceSettings::InstrumentChosen() const { return Get(ds::kDefaultTransport) != "none"; }

bool DeviceSettings::T790Enabled() const { return Get(ds::kCheckBoxT790) == "Checked"; }

void DeviceSettings::SetT790Enabled(bool on) const {
  if (Get(ds::kCheckBoxT790).empty()) {
    XmlSettingsFile file(path_);
    file.AddElement("GUIConfig", ds::kCheckBoxT790, "UnChecked");
  }
  Set(ds::kCheckBoxT790, on ? "Checked" : "UnChecked");
}

void DeviceSettings::EnsureWiFiElements() const {
  for (const char* name : {ds::kWiFiActivePrevious, ds::kWiFiKitActive}) {
    if (!Get(name).empty()) continue;
    XmlSettingsFile file(path_);
    file.AddElement("Add_Ext_Device", name, "0");
  }
}

bool DeviceSettings::WiFiKitSelectedForTest() const { return std::atoi(Get(ds::kWiFiKitActive).c_str()) == 1; }

bool DeviceSettings::SlimExport() const { return Get(ds::kSlimExport).find("TRUE") != std::string::npos; }

std::string DeviceSettings::ReadProblemText() const {
  XmlSettingsFile file(path_);
  const std::string why = file.ReadProblem();
  if (why.empty()) return "";
  return "The device settings file " + platform::resolvePath(path_) + " could not be read (" + why + ").";
}
