/*
 * Runs DeviceSettings on a Settings.xml in a temporary folder: reading slots, flags and the
 * selection, writing them back and adding elements the file lacks. Each test first prepares the
 * file or leaves it out, then opens it through the program folder or by an explicit path. Several
 * checks read the file's text besides the getters, because a write has to reach the disk and leave
 * other elements alone.
 */
#include "DeviceSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
namespace ds = devicesettings;
using testsupport::ProgramFolderScope;
using testsupport::readFile;
using testsupport::TempDir;

// The gaps are deliberate test input: slots 1 to 7, the GPS flag, the T790 switch and the DC745
// element are absent, one flag is a word, one is empty, and DefaultProduct occurs under two
// parents. The text starts right after the opening bracket because an XML declaration must be the
// first thing in a file.
const char* kSettingsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Settings>
  <Devices>
    <Device_0_Product>T610</Device_0_Product>
    <Device_0_Transport>TCP</Device_0_Transport>
    <Device_0_Settings>"TCPIP:addr=192.168.0.20"</Device_0_Settings>
    <Device_8_Product>none</Device_8_Product>
    <Device_8_Transport></Device_8_Transport>
    <Device_8_Settings></Device_8_Settings>
    <DefaultDevice>Device_0</DefaultDevice>
    <DefaultProduct>T610</DefaultProduct>
    <DefaultTransport>TCP</DefaultTransport>
  </Devices>
  <GUIConfig><Language>EN</Language></GUIConfig>
  <Add_Ext_Device>
    <DT680_Bluetooth_activ>1</DT680_Bluetooth_activ>
    <DC743_WiFi_activ>yes</DC743_WiFi_activ>
    <DC733_RF_Shield_activ></DC733_RF_Shield_activ>
  </Add_Ext_Device>
  <Html>
    <Genrate_SlimExport>TRUE</Genrate_SlimExport>
    <DefaultProduct>second</DefaultProduct>
  </Html>
</Settings>
)";

TEST(DeviceSettings, ReadsSlotsSelectionAndFlags) {
  TempDir dir;
  dir.write("Config/Settings.xml", kSettingsXml);
  // The default constructor below finds its file through the program folder, so this scope has to
  // exist before it.
  ProgramFolderScope scope(dir.path());
  EXPECT_EQ(DeviceSettingsPath(), (dir.path() / "Config/Settings.xml").string());
  DeviceSettings settings;
  EXPECT_EQ(settings.GetSlotProduct(0), "T610");
  EXPECT_EQ(settings.GetSlotTransport(0), "TCP");
  // The quotation marks are part of the stored value and come back with it.
  EXPECT_EQ(settings.GetSlotSettings(0), "\"TCPIP:addr=192.168.0.20\"");
  EXPECT_EQ(settings.GetSlotProduct(3), "");  // not in the file
  EXPECT_EQ(settings.GetDefaultSlot(), 0);
  EXPECT_TRUE(settings.InstrumentChosen());
  EXPECT_TRUE(settings.GetFlag(ds::kBluetoothActive));
  EXPECT_FALSE(settings.GetFlag(ds::kWiFiActive));    // not a number: off
  EXPECT_FALSE(settings.GetFlag(ds::kShieldActive));  // empty: off
  EXPECT_FALSE(settings.GetFlag(ds::kGpsActive));     // missing: off
  EXPECT_TRUE(settings.SlimExport());
  // Two elements of one name: the first in document order is read and written.
  EXPECT_EQ(settings.Get(ds::kDefaultProduct), "T610");
  // Moves the selection to slot 8 and rewrites all three defaults: device, product and transport.
  settings.SelectExternalDevice();
  EXPECT_EQ(settings.Get(ds::kDefaultDevice), "Device_8");
  EXPECT_EQ(settings.GetDefaultSlot(), 8);
  EXPECT_EQ(settings.Get(ds::kDefaultProduct), "T680");
  EXPECT_EQ(settings.Get(ds::kDefaultTransport), "none");
  // T680 is now the default product, yet nothing counts as chosen, since the transport is "none".
  EXPECT_FALSE(settings.InstrumentChosen());
  // The DefaultProduct under Html must survive; a write that replaced every element of that name
  // would change it too.
  EXPECT_NE(readFile(dir.path() / "Config/Settings.xml").find("<DefaultProduct>second<"), std::string::npos);

  settings.SetSlot(0, "T670", "GPIB", "\"GPIB:ADDRESS=14\"");
  // This element was present but empty, so the write has to fill it; the new reader then sees "1".
  settings.SetFlag(ds::kShieldActive, true);
  DeviceSettings again;  // a new reader sees the file's current content
  EXPECT_EQ(again.GetSlotTransport(0), "GPIB");
  EXPECT_EQ(again.Get(ds::kShieldActive), "1");
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping matches would count
  // separately.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DeviceSettings, AddsTheT790SwitchAndWiFiElementsWhenMissing) {
  TempDir dir;
  const std::string path = dir.write("Config/Settings.xml", kSettingsXml).string();
  DeviceSettings settings(path);
  // A missing switch reads as off.
  EXPECT_FALSE(settings.T790Enabled());
  settings.SetT790Enabled(true);
  EXPECT_TRUE(settings.T790Enabled());
  std::string text = readFile(path);
  size_t gui = text.find("<GUIConfig>");
  size_t box = text.find("<CheckBoxT790>Checked</CheckBoxT790>");
  // Has to stop the test: npos is the largest size_t, so the position check against gui would pass
  // without any element.
  ASSERT_NE(box, std::string::npos);
  EXPECT_GT(box, gui);
  EXPECT_LT(box, text.find("</GUIConfig>"));
  // Switching off stores "UnChecked" in the existing element instead of removing it.
  settings.SetT790Enabled(false);
  EXPECT_EQ(settings.Get(ds::kCheckBoxT790), "UnChecked");
  EXPECT_EQ(countOf(readFile(path), "<CheckBoxT790>"), 1);  // still one element

  settings.EnsureWiFiElements();
  EXPECT_EQ(settings.Get(ds::kWiFiKitActive), "0");
  EXPECT_EQ(settings.Get(ds::kWiFiActivePrevious), "0");
  // A value other than the initial "0", so that a second EnsureWiFiElements resetting the element
  // would show.
  settings.Set(ds::kWiFiKitActive, "2");
  settings.EnsureWiFiElements();  // present now: nothing added
  EXPECT_EQ(settings.Get(ds::kWiFiKitActive), "2");
  EXPECT_EQ(countOf(readFile(path), "<DC745_WiFi_activ>"), 1);
  // "2" is on for the flag readers but not for the WiFi test, which compares with 1.
  EXPECT_TRUE(settings.GetFlag(ds::kWiFiKitActive));
  EXPECT_FALSE(settings.WiFiKitSelectedForTest());
  settings.Set(ds::kWiFiKitActive, "1");
  EXPECT_TRUE(settings.WiFiKitSelectedForTest());
}

TEST(DeviceSettings, AMissingFileReadsEmptyAndIsNotCreated) {
  TempDir dir;
  // Only the path is built; neither the file nor its Config folder exists.
  const std::string path = (dir.path() / "Config/Settings.xml").string();
  DeviceSettings settings(path);
  EXPECT_EQ(settings.Get(ds::kDefaultTransport), "");
  EXPECT_TRUE(settings.InstrumentChosen());  // empty is not "none"
  // -1 stands for no selected slot, so callers must not use the result as an index unchecked.
  EXPECT_EQ(settings.GetDefaultSlot(), -1);
  // Both calls write, and the second one adds its element to an existing file; with no file they
  // must do nothing rather than create a partial one.
  settings.SelectExternalDevice();
  settings.SetT790Enabled(true);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace

namespace {

// The file a fresh program folder starts with holds every element the program reads or writes,
// except the three it adds itself, and their two parents.
TEST(DeviceSettings, TheInstalledFileHoldsEveryElement) {
  // TALVIR_SOURCE_DIR comes from the build and must be a string literal with the source folder's
  // path.
  const fs::path installed =
      fs::path(TALVIR_SOURCE_DIR) / "dist/Config/Settings.xml";
  ASSERT_TRUE(fs::exists(installed)) << installed;
  TempDir dir;
  // Works on a copy, because the loop below overwrites every listed element and would otherwise
  // change the file in the source tree.
  const std::string path = dir.write("Config/Settings.xml", readFile(installed)).string();
  DeviceSettings settings(path);
  EXPECT_FALSE(settings.InstrumentChosen());
  EXPECT_EQ(settings.GetDefaultSlot(), ds::kExternalDeviceSlot);

  // An element the program starts to use belongs both in this list and in the installed file. The
  // three it adds itself stay out, as they are checked as added at the end.
  std::vector<std::string> elements = {ds::kBluetoothActive,
                                       ds::kBluetoothSettings,
                                       ds::kWiFiActive,
                                       ds::kWiFiSettings,
                                       ds::kWiFiName,
                                       ds::kShieldActive,
                                       ds::kShieldSettings,
                                       ds::kGpsActive,
                                       ds::kGpsSettings,
                                       ds::kPicturePath,
                                       ds::kAlign,
                                       ds::kHeadLineText,
                                       ds::kHeaderText,
                                       ds::kFooterText,
                                       ds::kHeaderLineFontSize,
                                       ds::kTextFontSize,
                                       ds::kHeaderTextFontSize,
                                       ds::kFooterTextFontSize,
                                       ds::kSlimExport,
                                       ds::kDefaultDevice,
                                       ds::kDefaultProduct,
                                       ds::kDefaultTransport};
  // Slots 0 to 8 with three parts each give 27 names, from Device_0_Product to Device_8_Settings.
  for (int slot = 0; slot <= 8; ++slot)
    for (const char* part : {"_Product", "_Transport", "_Settings"})
      elements.push_back("Device_" + std::to_string(slot) + part);
  for (const std::string& element : elements) {
    // Set does not create a missing element, so Get then returns something other than the value
    // just written and the check names the element.
    settings.Set(element, "value of " + element);
    EXPECT_EQ(settings.Get(element), "value of " + element) << element << " is missing";
  }
  EXPECT_EQ(settings.Get(ds::kCheckBoxT790), "");
  // The additions need their parent elements, so reading the values back shows that the installed
  // file has both parents.
  settings.SetT790Enabled(true);
  settings.EnsureWiFiElements();
  EXPECT_TRUE(settings.T790Enabled());
  EXPECT_EQ(settings.Get(ds::kWiFiKitActive), "0");
  EXPECT_EQ(settings.Get(ds::kWiFiActivePrevious), "0");
}

}  // namespace
