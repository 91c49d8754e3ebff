#include "demostation.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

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
  writeFile(folder / "Config/Settings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n"
            "    <DefaultProduct>T610</DefaultProduct>\n    <DefaultTransport>TCP</DefaultTransport>\n"
            "  </Devices>\n  <GUIConfig></GUIConfig>\n</Settings>\n");
  writeFile(folder / "transports/transportsSettings.xml",
            "<Config>\n  <TransportLayer>\n    <Module name=\"TCP\" version=\"0.1\">\n"
            "      <Parameter name=\"TCP_IP_ADDR\" type=\"string\" value=\"127.0.0.1\"/>\n"
            "      <Parameter name=\"TCP_PORT\" type=\"int\" value=\"" +
                std::to_string(port) +
                "\"/>\n    </Module>\n  </TransportLayer>\n</Config>\n");
  writeFile(folder / "Data/Init/phones.ini", scrambledLines(readSource("phones.ini")));
  writeFile(folder / "Data/Init/config.ini", scrambledLines(readSource("config.ini")));
  writeFile(folder / "Data/Limits/limit.lim", scrambledLines(readSource("limit.lim")));
  writeFile(folder / "Data/Scripts/DEMO.RBT", readSource("DEMO.RBT"));
  writeFile(folder / "Data/Utils/wa_PRT.rbs", readSource("wa_PRT.rbs"));
  writeFile(folder / "Data/CPL_DB/Pictures/DEMO.BMP", phonePictureBmp());
}

}  // namespace demo
