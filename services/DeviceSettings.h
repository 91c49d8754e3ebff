#pragma once
#include <string>

// The device settings file Config\Settings.xml: device slots Device_0 .. Device_8 (slot 8 is the
// external device), the slot in use, the T790 switch, the accessories and the HTML result page.
// Every setting is the text of the first element of its name, read and written through
// XmlSettingsFile; a missing element reads as "" and cannot be set (except the three elements the
// program adds when they are missing: CheckBoxT790, WiFi_activ_prev and DC745_WiFi_activ).

namespace devicesettings {
// Accessories.
constexpr const char* kBluetoothActive = "DT680_Bluetooth_activ";
constexpr const char* kBluetoothSettings = "DT680_Bluetooth_Settings";
constexpr const char* kWiFiActive = "DC743_WiFi_activ";
constexpr const char* kWiFiKitActive = "DC745_WiFi_activ";
constexpr const char* kWiFiActivePrevious = "WiFi_activ_prev";
constexpr const char* kWiFiSettings = "DC743_WiFi_Settings";
constexpr const char* kWiFiName = "DC743_WiFi_Name";
constexpr const char* kShieldActive = "DC733_RF_Shield_activ";
constexpr const char* kShieldSettings = "DC733_RF_Shield_Settings";
constexpr const char* kGpsActive = "Vexor_activ";
constexpr const char* kGpsSettings = "Vexor_1000_Settings";
// HTML result page.
constexpr const char* kPicturePath = "Picture_Path";
constexpr const char* kAlign = "Align";
constexpr const char* kHeadLineText = "HeadLine_TEXT";
constexpr const char* kHeaderText = "Header_TEXT";
constexpr const char* kFooterText = "Footer_TEXT";
constexpr const char* kHeaderLineFontSize = "HeaderLine_FontSize";
constexpr const char* kTextFontSize = "TxtSelection_FontSize";
constexpr const char* kHeaderTextFontSize = "HeaderTxt_FontSize";
constexpr const char* kFooterTextFontSize = "FooterTxt_FontSize";
constexpr const char* kSlimExport = "Genrate_SlimExport";
// Selection.
constexpr const char* kDefaultDevice = "DefaultDevice";
constexpr const char* kDefaultProduct = "DefaultProduct";
constexpr const char* kDefaultTransport = "DefaultTransport";
constexpr const char* kCheckBoxT790 = "CheckBoxT790";
constexpr int kExternalDeviceSlot = 8;
}  // namespace devicesettings

// Program folder + "Config\Settings.xml".
std::string DeviceSettingsPath();
// "Config/Settings.xml" taken from the current folder (the form some readers use).
std::string DeviceSettingsPathFromCurrentFolder();

class DeviceSettings {
 public:
  explicit DeviceSettings(const std::string& path = DeviceSettingsPath());

  std::string Get(const std::string& element) const;
  void Set(const std::string& element, const std::string& value) const;

  // A flag ("_activ" elements): a decimal number, "" or text reads as off; written as "1"/"0".
  bool GetFlag(const std::string& element) const;
  void SetFlag(const std::string& element, bool on) const;

  // Slot n (0..8): "Device_<n>_Product" / "_Transport" / "_Settings".
  std::string GetSlotProduct(int slot) const;
  std::string GetSlotTransport(int slot) const;
  std::string GetSlotSettings(int slot) const;
  void SetSlot(int slot, const std::string& product, const std::string& transport, const std::string& settings) const;

  // The slot in use: "Device_<n>" -> n; -1 when the value is no slot name.
  int GetDefaultSlot() const;
  // Stores the slot in use with its product and transport (external device: T680 and "none").
  void SelectSlot(int slot, const std::string& product, const std::string& transport) const;
  void SelectExternalDevice() const;
  // An instrument is chosen unless DefaultTransport is "none" (an empty value counts as chosen).
  bool InstrumentChosen() const;

  // CheckBoxT790 "Checked"/"UnChecked"; the element is added under GUIConfig when it reads empty.
  bool T790Enabled() const;
  void SetT790Enabled(bool on) const;

  // Adds WiFi_activ_prev and DC745_WiFi_activ under Add_Ext_Device ("0") when they read empty.
  void EnsureWiFiElements() const;
  // The WiFi test's reading of the health-check kit: on only for the value 1.
  bool WiFiKitSelectedForTest() const;

  // Genrate_SlimExport contains "TRUE".
  bool SlimExport() const;

  // For a box that finds no device: a sentence naming the file and why it could not be read when
  // it is there but cannot be read (every setting then reads as empty); "" when it reads or is
  // missing.
  std::string ReadProblemText() const;

 private:
  std::string path_;
};
