#include "demostation.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "PhoneCatalogue.h"
#include "scrambler.h"

#ifndef DEMO_STATION_DIR
#error "DEMO_STATION_DIR must name the folder of the station files"
#endif

namespace demo {

namespace fs = std::filesystem;

namespace {

std::string readSource(const std::string& name) {
  fs::path path = sourceFolder() / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The station stores these files scrambled line by line with the data-file key, CR LF ended.
std::string scrambledLines(const std::string& plain) {
  std::string out;
  std::istringstream lines(plain);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += descrambleText(line, kDefaultDataFileKey) + "\r\n";
  }
  return out;
}

void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string transportsSettings(int port) {
  return "<Config>\n  <TransportLayer>\n    <Module name=\"TCP\" version=\"0.1\">\n"
         "      <Parameter name=\"TCP_IP_ADDR\" type=\"string\" value=\"127.0.0.1\"/>\n"
         "      <Parameter name=\"TCP_PORT\" type=\"int\" value=\"" +
         std::to_string(port) + "\"/>\n    </Module>\n  </TransportLayer>\n</Config>\n";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets the value="..." of the TCP transport's parameter; false when the file has no such parameter.
bool setParameter(std::string& xml, const std::string& name, const std::string& value) {
  const size_t at = xml.find("name=\"" + name + "\"");
  if (at == std::string::npos) return false;
  const size_t end = xml.find('>', at);
  const size_t open = xml.find("value=\"", at);
  if (open == std::string::npos || open > end) return false;
  const size_t close = xml.find('"', open + 7);
  if (close == std::string::npos || close > end) return false;
  xml.replace(open + 7, close - open - 7, value);
  return true;
}

// The demonstration phone's entry in the model catalogue, as the phone list holds it.
void addToCatalogue(const fs::path& folder, const std::string& phones) {
  const std::string path = (folder / "Data/Init/phonesall.ini").string();
  std::string catalogue;
  phonecatalogue::ReadCatalogueRaw(path, catalogue);
  std::string entry;
  const size_t subgroup = phones.find("(DEMO PHONE)");
  if (subgroup == std::string::npos) throw std::runtime_error("phones.ini names no DEMO PHONE");
  std::istringstream lines(phones.substr(phones.find('\n', subgroup) + 1));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) entry += line + "\n";
  }
  if (!phonecatalogue::WriteCatalogue(path, phonecatalogue::SpliceEntry(catalogue, "DEMO", "DEMO PHONE", entry)))
    throw std::runtime_error("cannot write " + path);
}

}  // namespace

fs::path sourceFolder() { return DEMO_STATION_DIR; }

std::string phonePictureBmp() {
  constexpr int kWidth = 96, kHeight = 160;
  constexpr int kRowBytes = (kWidth * 3 + 3) & ~3;
  std::string bmp = "BM";
  put32(bmp, 54 + kRowBytes * kHeight);
  put32(bmp, 0);
  put32(bmp, 54);
  put32(bmp, 40);
  put32(bmp, kWidth);
  put32(bmp, kHeight);
  put16(bmp, 1);
  put16(bmp, 24);
  put32(bmp, 0);
  put32(bmp, kRowBytes * kHeight);
  put32(bmp, 2835);
  put32(bmp, 2835);
  put32(bmp, 0);
  put32(bmp, 0);
  // Rows bottom-up: a dark body with rounded-off corners, a light screen and a keypad of grey keys
  // on a white background.
  for (int row = kHeight - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < kWidth; ++x) {
      int y = row;
      uint8_t r = 255, g = 255, b = 255;
      bool body = x >= 12 && x < kWidth - 12 && y >= 6 && y < kHeight - 6;
      bool corner = (x < 18 || x >= kWidth - 18) && (y < 12 || y >= kHeight - 12);
      if (body && !corner) r = g = b = 45;
      if (x >= 20 && x < kWidth - 20 && y >= 24 && y < 84) r = 150, g = 200, b = 235;  // screen
      if (y >= 96 && y < 144 && x >= 22 && x < kWidth - 22) {
        int kx = (x - 22) % 18, ky = (y - 96) % 12;
        if (kx < 13 && ky < 8) r = g = b = 170;  // keys
      }
      line.push_back(static_cast<char>(b));
      line.push_back(static_cast<char>(g));
      line.push_back(static_cast<char>(r));
    }
    line.resize(kRowBytes, '\0');
    bmp += line;
  }
  return bmp;
}

void writeStation(const fs::path& folder, int port) {
  writeFile(folder / "Config/Settings.xml", readSource("Settings.xml"));
  writeFile(folder / "transports/transportsSettings.xml", transportsSettings(port));
  pointAtTestSet(folder, port);
  const std::string phones = readSource("phones.ini");
  writeFile(folder / "Data/Init/phones.ini", scrambledLines(phones));
  addToCatalogue(folder, phones);
  writeFile(folder / "Data/Init/config.ini", scrambledLines(readSource("config.ini")));
  writeFile(folder / "Data/Limits/limit.lim", scrambledLines(readSource("limit.lim")));
  writeFile(folder / "Data/Scripts/DEMO.RBT", readSource("DEMO.RBT"));
  writeFile(folder / "Data/Utils/wa_PRT.rbs", readSource("wa_PRT.rbs"));
  writeFile(folder / "Data/CPL_DB/Pictures/DEMO.BMP", phonePictureBmp());
}

void pointAtTestSet(const fs::path& folder, int port) {
  const fs::path transports = folder / "transports/transportsSettings.xml";
  std::string xml = fs::exists(transports) ? readFile(transports) : std::string();
  if (!setParameter(xml, "TCP_IP_ADDR", "127.0.0.1") || !setParameter(xml, "TCP_PORT", std::to_string(port)))
    xml = transportsSettings(port);
  writeFile(transports, xml);
  const fs::path settingsPath = folder / "Config/Settings.xml";
  if (!fs::exists(settingsPath)) throw std::runtime_error("cannot read " + settingsPath.string());
  const DeviceSettings settings(settingsPath.string());
  for (int slot = 0; slot < devicesettings::kExternalDeviceSlot; ++slot) {
    if (settings.GetSlotProduct(slot) == "T610" && settings.GetSlotTransport(slot) == "TCP")
      settings.Set("Device_" + std::to_string(slot) + "_Settings",
                   ComposeTcpSettings("127.0.0.1", std::to_string(port)));
  }
}

bool isProgramFile(const fs::path& stage, const fs::path& relative) {
  const std::string top = relative.begin()->string();
  if (top == "Data" || top == "Config") return false;
  const fs::path path = stage / relative;
  const std::string name = relative.filename().string();
  const std::string extension = relative.extension().string();
  if (extension == ".so" || extension == ".dll" || extension == ".jar" || name.find(".so.") != std::string::npos)
    return true;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return !error && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

void prepareStation(const fs::path& stage, const fs::path& station, int port, bool fresh) {
  if (!fs::exists(stage / "Talvir3")) throw std::runtime_error((stage / "Talvir3").string() + " does not exist");
  const bool existing = fs::exists(station / "Talvir3") && fs::exists(station / "Config/Settings.xml");
  if (fresh || !existing) {
    // Only a folder that holds a station is emptied.
    if (fresh && existing) fs::remove_all(station);
    fs::create_directories(station);
    fs::copy(stage, station,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks);
    writeStation(station, port);
    return;
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage)) {
    if (entry.is_directory() && !entry.is_symlink()) continue;
    const fs::path relative = fs::relative(entry.path(), stage);
    const fs::path target = station / relative;
    const bool program = isProgramFile(stage, relative);
    if (!program && fs::exists(fs::symlink_status(target))) continue;
    fs::create_directories(target.parent_path());
    if (fs::is_symlink(fs::symlink_status(target))) fs::remove(target);
    fs::copy(entry.path(), target, fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks);
  }
  pointAtTestSet(station, port);
}

}  // namespace demo
