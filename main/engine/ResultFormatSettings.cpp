#include "ResultFormatSettings.h"

#include <tuple>

#include "ConfigLookup.h"
#include "DeviceSettings.h"
#include "filehelpers.h"
#include "platform/profile/profile.h"
#include "platform/text/numtext.h"
#include "xml/XmlSettingsFile.h"

namespace {

constexpr uint32_t kTxtBuffer = 80;

// Whether the file loads and holds an element of the name.
bool hasElement(const std::string& path, const std::string& key) {
  CXmlDocumentWrapper document;
  if (!document.Load(path)) return false;
  return document.GetDocumentElement().SelectNode("//" + key).IsValid();
}

}  // namespace

void HtmlSettings::Load(const std::string& settingsPath) {
  using namespace devicesettings;
  XmlSettingsFile file(settingsPath);
  picturePath = file.GetValue(kPicturePath);
  std::string align = file.GetValue(kAlign);
  int number = leadingInteger(align);
  if (number >= 0 && number <= 2) alignment = number;
  slim = file.GetValue(kSlimExport).find("TRUE") != std::string::npos;
  footerText = file.GetValue(kFooterText);
  headlineText = file.GetValue(kHeadLineText);
  headerText = file.GetValue(kHeaderText);
  headlineFontSize = file.GetValue(kHeaderLineFontSize);
  textFontSize = file.GetValue(kTextFontSize);
  headerFontSize = file.GetValue(kHeaderTextFontSize);
  footerFontSize = file.GetValue(kFooterTextFontSize);
}

std::optional<std::string> HtmlSettings::Save(const std::string& settingsPath) const {
  using namespace devicesettings;
  XmlSettingsFile file(settingsPath);
  const std::pair<const char*, std::string> values[] = {
      {kPicturePath, picturePath},
      {kAlign, platform::formatC("%d", alignment)},
      {kHeadLineText, headlineText},
      {kHeaderText, headerText},
      {kFooterText, footerText},
      {kSlimExport, slim ? "TRUE" : "FALSE"},
      {kHeaderLineFontSize, headlineFontSize},
      {kTextFontSize, textFontSize},
      {kHeaderTextFontSize, headerFontSize},
      {kFooterTextFontSize, footerFontSize},
  };
  for (const auto& [key, value] : values) {
    file.SetValue(key, value);
    if (!hasElement(settingsPath, key) || file.GetValue(key) != value) return std::string(key);
  }
  return std::nullopt;
}

std::string HtmlSettings::AlignmentText() const {
  switch (alignment) {
    case 0:
      return "left";
    case 2:
      return "right";
    default:
      return "center";
  }
}

void TxtFileFormat::Load(const std::string& path) {
  auto text = [&](const char* section, const char* key, const char* defaultValue) {
    return platform::getProfileString(section, key, defaultValue, path, kTxtBuffer);
  };
  auto flag = [&](const char* key, const char* defaultValue) {
    return leadingInteger(text("Header", key, defaultValue)) != 0;
  };
  cplInfo = leadingInteger(text("Header", "CPLInfo", "1"));
  cplFactor = leadingInteger(text("Header", "CPLFactor", "1"));
  date = leadingInteger(text("Header", "Date", "0"));
  calibration = leadingInteger(text("Header", "Calibration", "0"));
  user = flag("User", "0");
  company = flag("Company", "0");
  additional = flag("Additional", "0");
  userName = text("Text", "Username", "UserName");
  additionalText = text("Text", "Additional", "Comments:");
  companyText = text("Text", "Company", "");
}

std::optional<std::string> TxtFileFormat::Save(const std::string& path) const {
  const std::tuple<const char*, const char*, std::string> values[] = {
      {"Header", "Date", platform::formatC("%d", date)},
      {"Header", "Calibration", platform::formatC("%d", calibration)},
      {"Header", "User", user ? "1" : "0"},
      {"Header", "Company", company ? "1" : "0"},
      {"Header", "Additional", additional ? "1" : "0"},
      {"Text", "Username", userName},
      {"Text", "Additional", additionalText},
      {"Text", "Company", companyText},
      {"Header", "CPLInfo", platform::formatC("%d", cplInfo)},
      {"Header", "CPLFactor", platform::formatC("%d", cplFactor)},
  };
  for (const auto& [section, key, value] : values)
    if (!platform::writeProfileString(section, key, value, path)) return "[" + std::string(section) + "] " + key;
  return std::nullopt;
}

std::string TxtFileFormatPath() { return GetInitDataPath("txtfileformat.ini"); }
