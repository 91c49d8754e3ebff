#include "demostation.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "DeviceSettings.h"
#include "DeviceSettingsText.h"
#include "PhoneCatalogue.h"
#include "platform/profile/atomicfile.h"
#include "platform/xml/xml.h"
#include "scrambler.h"
#include "stationuse.h"

#ifndef DEMO_STATION_DIR
#error "DEMO_STATION_DIR must name the folder of the station files"
#endif
#ifndef DEMO_DIST_DIR
#error "DEMO_DIST_DIR must name the folder a fresh program folder starts with"
#endif

namespace demo {

namespace fs = std::filesystem;

namespace {

// The device slot the demonstration's test set is put in.
constexpr int kDemoSlot = 0;

std::string readSource(const std::string& name) {
  fs::path path = sourceFolder() / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written whole or not at all (a start killed while it writes leaves the old file or none).
void writeFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (!platform::writeFileAtomically(path.string(), bytes)) throw std::runtime_error(platform::lastWriteError());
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

// The program folder's transport settings as the build stages them: every transport with every
// parameter it reads.
platform::xml::Document transportsTemplate() {
  platform::xml::Document document;
  const std::string path = std::string(DEMO_DIST_DIR) + "/transports/transportsSettings.xml";
  if (!document.load(path)) throw std::runtime_error("cannot read " + path);
  return document;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

platform::xml::Node moduleNode(const platform::xml::Document& document, const std::string& module) {
  return document.documentElement().selectNode("TransportLayer/Module[@name=" + quoted(module) + "]");
}

platform::xml::Node parameterNode(const platform::xml::Document& document, const std::string& module,
                                  const std::string& name) {
  return moduleNode(document, module).selectNode("Parameter[@name=" + quoted(name) + "]");
}

// Adds every transport and parameter of the template that the file lacks, with the template's
// values; what the file holds stays as it is.
void addMissingTransports(platform::xml::Document& document) {
  const platform::xml::Document model = transportsTemplate();
  platform::xml::Node layer = document.documentElement().selectNode("TransportLayer");
  if (!layer.valid()) {
    document = model;
    return;
  }
  for (const platform::xml::Node& module : model.documentElement().selectNodes("TransportLayer/Module")) {
    const std::string name = module.attribute("name");
    platform::xml::Node present = moduleNode(document, name);
    if (!present.valid()) {
      layer.insertCopy(layer.childCount(), module);
      continue;
    }
    for (const platform::xml::Node& parameter : module.selectNodes("Parameter")) {
      if (!parameterNode(document, name, parameter.attribute("name")).valid())
        present.insertCopy(present.childCount(), parameter);
    }
  }
}

// The link's transport parameters that point the station at its simulator.
std::vector<std::pair<std::string, std::string>> linkParameters(const Setup& setup) {
  switch (setup.link) {
    case Link::Tcp:
      return {{"TCP_IP_ADDR", "127.0.0.1"}, {"TCP_PORT", std::to_string(setup.port)}};
    case Link::Serial:
      return {
          {"COM_PORT", std::to_string(kSerialComPort)}, {"BAUDRATE", "57600"}, {"HANDSHAKE", "0"}, {"TIME", "1000"}};
    case Link::Gpib:
      return {{"GPIB_ADDR", std::to_string(kGpibAddress)}, {"GPIB_TERM", "LF"}};
    case Link::None:
      break;
  }
  return {};
}

// The station's marker: "key=value" lines.
using Marker = std::map<std::string, std::string>;

// The marker's records; nothing when it cannot be read or is not whole: empty, cut off (its last
// line without its end, or a record a start writes missing) or naming no model and link of the
// demonstration.
std::optional<Marker> readMarker(const fs::path& folder) {
  std::string text;
  if (!platform::readWholeFile((folder / kStationMarker).string(), text) || text.empty() || text.back() != '\n')
    return std::nullopt;
  Marker marker;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals != std::string::npos) marker[line.substr(0, equals)] = line.substr(equals + 1);
  }
  const std::vector<std::string>& names = models();
  if (std::find(names.begin(), names.end(), marker["Model"]) == names.end()) return std::nullopt;
  Setup recorded{marker["Model"], Link::None, 0};
  bool known = false;
  for (Link link : {Link::None, Link::Tcp, Link::Serial, Link::Gpib})
    if (transportName(link) == marker["Link"]) recorded.link = link, known = true;
  if (!known || !marker.count("Slot") || !marker.count("Settings")) return std::nullopt;
  for (const auto& [name, value] : linkParameters(recorded))
    if (!marker.count("Transport." + name)) return std::nullopt;
  return marker;
}

// Records what this start wrote: the model and link, the demonstration's slot with its settings and
// the link's transport parameters.
void writeMarker(const fs::path& folder, const Setup& setup) {
  std::string text = "Model=" + setup.model + "\nLink=" + transportName(setup.link) +
                     "\nSlot=" + std::to_string(kDemoSlot) + "\nSettings=" + slotSettings(setup) + "\n";
  for (const auto& [name, value] : linkParameters(setup)) text += "Transport." + name + "=" + value + "\n";
  writeFile(folder / kStationMarker, text);
}

fs::path transportsPath(const fs::path& folder) { return folder / "transports/transportsSettings.xml"; }

void saveTransports(platform::xml::Document& document, const fs::path& folder) {
  if (!document.save(transportsPath(folder).string()))
    throw std::runtime_error("cannot write " + transportsPath(folder).string());
}

// A station file as the model has it: "DEMO-T640.RBT" or "config-T670.ini" where the model has a
// file of its own, else the T610's "DEMO.RBT" or "config.ini".
std::string modelSource(const std::string& name, const std::string& model) {
  const size_t dot = name.rfind('.');
  const std::string own = name.substr(0, dot) + "-" + model + name.substr(dot);
  return fs::exists(sourceFolder() / own) ? readSource(own) : readSource(name);
}

struct ModelLinks {
  const char* model;
  std::vector<Link> links;  // the first is the default
};

const std::vector<ModelLinks>& modelLinks() {
  static const std::vector<ModelLinks> table = {
      {"T610", {Link::Tcp}},
      {"T620", {Link::Tcp}},
      {"T630", {Link::Tcp}},
      {"T640", {Link::Serial, Link::Gpib}},
      {"T650", {Link::Serial}},
      {"T660", {Link::Serial}},
      {"T670", {Link::Tcp, Link::Serial}},
      {"T680", {Link::None}},
  };
  return table;
}

const ModelLinks* findModel(const std::string& model) {
  for (const ModelLinks& row : modelLinks())
    if (model == row.model) return &row;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& models() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const ModelLinks& row : modelLinks()) out.push_back(row.model);
    return out;
  }();
  return names;
}

Link defaultLink(const std::string& model) {
  const ModelLinks* row = findModel(model);
  return row ? row->links.front() : Link::None;
}

bool supports(const std::string& model, Link link) {
  const ModelLinks* row = findModel(model);
  return row && std::find(row->links.begin(), row->links.end(), link) != row->links.end();
}

bool parseLink(const std::string& text, Link& link) {
  static const std::pair<const char*, Link> names[] = {
      {"tcp", Link::Tcp}, {"serial", Link::Serial}, {"gpib", Link::Gpib}, {"none", Link::None}};
  for (const auto& [name, value] : names)
    if (text == name) {
      link = value;
      return true;
    }
  return false;
}

std::string transportName(Link link) {
  switch (link) {
    case Link::Tcp:
      return "TCP";
    case Link::Serial:
      return "USB/RS232";
    case Link::Gpib:
      return "GPIB";
    case Link::None:
      break;
  }
  return "none";
}

std::string simulatorTable(const Setup& setup) {
  return setup.model == "T670" && setup.link == Link::Serial ? "T670-serial" : setup.model;
}

std::string slotSettings(const Setup& setup) {
  switch (setup.link) {
    case Link::Tcp:
      return ComposeTcpSettings("127.0.0.1", std::to_string(setup.port));
    case Link::Serial:
      return ComposeSerialSettings(std::to_string(kSerialComPort), "57600", "None");
    case Link::Gpib:
      return ComposeGpibSettings(std::to_string(kGpibAddress), "LF");
    case Link::None:
      break;
  }
  return "";
}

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

namespace {

// The station's Config/Settings.xml: the model in device slot 0 (the T680 as the external device,
// with its Bluetooth adapter ticked) pointed at the setup's simulator.
void writeDeviceSettings(const fs::path& folder, const Setup& setup) {
  writeFile(folder / "Config/Settings.xml", readSource("Settings.xml"));
  const DeviceSettings settings((folder / "Config/Settings.xml").string());
  if (setup.link == Link::None) {
    settings.SetSlot(kDemoSlot, "none", "", "");
    settings.SelectExternalDevice();
    // The external device works with an accessory of this PC: the Bluetooth adapter is ticked, as
    // a technician does in Define Interface.
    settings.SetFlag(devicesettings::kBluetoothActive, true);
    settings.Set(devicesettings::kBluetoothSettings, std::to_string(kBluetoothComPort));
  } else {
    settings.SetSlot(kDemoSlot, setup.model, transportName(setup.link), slotSettings(setup));
    settings.SelectSlot(kDemoSlot, setup.model, transportName(setup.link));
  }
}

// Writes the station's files (all but the marker) into the folder: every one of them, or with
// keep only those the folder lacks.
void writeStationFiles(const fs::path& folder, const Setup& setup, bool keep) {
  // Whether the file is to be written.
  auto wanted = [&](const fs::path& relative) { return !keep || !fs::exists(fs::symlink_status(folder / relative)); };
  if (wanted("Config/Settings.xml")) writeDeviceSettings(folder, setup);
  if (wanted("transports/transportsSettings.xml")) {
    fs::create_directories(transportsPath(folder).parent_path());
    platform::xml::Document transports = transportsTemplate();
    for (const auto& [name, value] : linkParameters(setup))
      parameterNode(transports, transportName(setup.link), name).setAttribute("value", value);
    saveTransports(transports, folder);
  }
  if (wanted("Data/Init/phones.ini")) {
    const std::string phones = readSource("phones.ini");
    writeFile(folder / "Data/Init/phones.ini", scrambledLines(phones));
    addToCatalogue(folder, phones);
  }
  const std::pair<const char*, std::string (*)(const std::string&)> files[] = {
      {"Data/Init/config.ini",
       [](const std::string& model) { return scrambledLines(modelSource("config.ini", model)); }},
      {"Data/Limits/limit.lim", [](const std::string&) { return scrambledLines(readSource("limit.lim")); }},
      {"Data/Scripts/DEMO.RBT", [](const std::string& model) { return modelSource("DEMO.RBT", model); }},
      {"Data/Utils/wa_PRT.rbs", [](const std::string&) { return readSource("wa_PRT.rbs"); }},
      {"Data/CPL_DB/Pictures/DEMO.BMP", [](const std::string&) { return phonePictureBmp(); }},
  };
  for (const auto& [relative, content] : files)
    if (wanted(relative)) writeFile(folder / relative, content(setup.model));
}

// The parameters of the link that decide whether it reaches the simulator: where the test set is
// (the serial line's speed, handshake and time-out are not looked at: the simulated line takes any).
bool reachesBy(Link link, const std::string& name) {
  return link == Link::Tcp      ? name == "TCP_IP_ADDR" || name == "TCP_PORT"
         : link == Link::Serial ? name == "COM_PORT"
                                : name == "GPIB_ADDR";
}

// A link's settings that a technician changed are kept: where they no longer lead to the simulator
// of this start, the start says so, naming the file and the values.
void tellUnreached(const platform::xml::Document& transports, const std::string& file, const Setup& setup) {
  std::string differ;
  for (const auto& [name, value] : linkParameters(setup)) {
    if (!reachesBy(setup.link, name)) continue;
    const std::string held = parameterNode(transports, transportName(setup.link), name).attribute("value");
    if (held != value) differ += (differ.empty() ? "" : ", ") + name + " " + held + " (the simulator's: " + value + ")";
  }
  if (differ.empty()) return;
  std::cerr << "talvir-demo: the " << transportName(setup.link) << " settings in " << file
            << " were changed since the demonstration wrote them and are kept: " << differ
            << "; the station's link does not reach the simulated " << setup.model << " test set\n";
}

// Points the station at the simulator of this start (see pointAtTestSet). A station whose marker
// was lost (cannot be read) no longer tells what the demonstration wrote: its slot and the link's
// transport settings are taken for the demonstration's and pointed at the simulator.
void pointAt(const fs::path& folder, const Setup& setup, bool markerLost, bool transportsLost = false) {
  const Marker before = markerLost ? Marker() : readMarker(folder).value_or(Marker());
  auto recorded = [&](const std::string& key) {
    auto at = before.find(key);
    return at == before.end() ? std::optional<std::string>() : std::optional<std::string>(at->second);
  };

  platform::xml::Document transports;
  const std::string transportsFile = transportsPath(folder).string();
  bool keptTransports = false;
  // A file written afresh from the template (here, or by the refresh from the stage) is the
  // demonstration's, as on a first start.
  bool afresh = transportsLost;
  if (!transports.load(transportsFile)) {
    // A file that is there but cannot be read is the technician's: it is kept, and Talvir3 starts
    // without a transport, telling the same.
    using Outcome = platform::xml::Document::LoadOutcome;
    if (transports.loadOutcome() != Outcome::NoFile) {
      std::cerr << "talvir-demo: " << transportsFile
                << (transports.loadOutcome() == Outcome::Unreadable ? " cannot be read (" : " is not well-formed XML (")
                << transports.loadError() << "): it is kept as it is, and Talvir3 starts without a transport\n";
      keptTransports = true;
    } else {
      transports = transportsTemplate();
      afresh = true;
    }
  }
  // The link's parameters follow the simulator only while every one the file holds still has the
  // value the demonstration wrote: a technician's change keeps the transport where the technician
  // put it. One the file lacks was set by no one and follows the simulator once it is added.
  const auto parameters = linkParameters(setup);
  bool demonstrations = true;
  for (const auto& [name, value] : parameters) {
    const platform::xml::Node held = parameterNode(transports, transportName(setup.link), name);
    const std::optional<std::string> was = recorded("Transport." + name);
    if (held.valid() && (!was || held.attribute("value") != *was)) demonstrations = false;
  }
  if (!keptTransports) {
    addMissingTransports(transports);
    if (demonstrations || markerLost || afresh)
      for (const auto& [name, value] : parameters)
        parameterNode(transports, transportName(setup.link), name).setAttribute("value", value);
    else
      tellUnreached(transports, transportsFile, setup);
    saveTransports(transports, folder);
  }

  const fs::path settingsPath = folder / "Config/Settings.xml";
  if (!fs::exists(settingsPath)) throw std::runtime_error("cannot read " + settingsPath.string());
  const DeviceSettings settings(settingsPath.string());
  if (setup.link != Link::None && markerLost)
    settings.SetSlot(kDemoSlot, setup.model, transportName(setup.link), slotSettings(setup));
  else if (setup.link != Link::None && settings.GetSlotProduct(kDemoSlot) == setup.model &&
           settings.GetSlotTransport(kDemoSlot) == transportName(setup.link) &&
           settings.GetSlotSettings(kDemoSlot) == recorded("Settings").value_or(""))
    settings.Set("Device_" + std::to_string(kDemoSlot) + "_Settings", slotSettings(setup));
  writeMarker(folder, setup);
}

}  // namespace

void writeStation(const fs::path& programFolder, const Setup& setup) {
  const fs::path folder = fs::absolute(programFolder);
  writeStationFiles(folder, setup, false);
  writeMarker(folder, setup);
}

void writeStation(const fs::path& programFolder, int port) {
  writeStation(programFolder, Setup{"T610", Link::Tcp, port});
}

void pointAtTestSet(const fs::path& programFolder, const Setup& setup) {
  pointAt(fs::absolute(programFolder), setup, false);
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

namespace {

// Copies the staged program folder into the station: each program file, and with all every other
// file too, replaces the station's by a new file under its name (written beside it, then renamed:
// a process that has the old file open or mapped keeps it whole); a file the station lacks is
// added.
void copyStage(const fs::path& stage, const fs::path& station, bool all) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage)) {
    // Lexically: fs::relative would name a link's target instead of the link.
    const fs::path relative = entry.path().lexically_relative(stage);
    // The stage's own lock (a Talvir3 run from the stage made it) is none of the station's.
    if (relative == platform::kProgramFolderLock) continue;
    const fs::path target = station / relative;
    if (entry.is_directory() && !entry.is_symlink()) {
      fs::create_directories(target);
      continue;
    }
    if (!all && !isProgramFile(stage, relative) && fs::exists(fs::symlink_status(target))) continue;
    fs::create_directories(target.parent_path());
    const bool copied = entry.is_symlink()
                            ? platform::symlinkAtomically(fs::read_symlink(entry.path()).string(), target.string())
                            : platform::copyFileAtomically(entry.path().string(), target.string());
    if (!copied) throw std::runtime_error(platform::lastWriteError());
  }
}

// Empties the station folder but for the locks the start holds.
void emptyStation(const fs::path& station) {
  for (const fs::directory_entry& entry : fs::directory_iterator(station))
    if (entry.path().filename() != kStationLock && entry.path().filename() != platform::kProgramFolderLock)
      fs::remove_all(entry.path());
}

}  // namespace

void prepareStation(const fs::path& stagePath, const fs::path& stationPath, const Setup& setup, bool fresh) {
  const fs::path stage = fs::absolute(stagePath), station = fs::absolute(stationPath);
  if (!fs::exists(stage / "Talvir3")) throw std::runtime_error((stage / "Talvir3").string() + " does not exist");
  // Held until the station is ready: a Talvir3 started meanwhile waits for it.
  const platform::FolderLock refresh = holdForRefresh(station);
  const bool program = fs::exists(station / "Talvir3");
  const bool finished = program && fs::exists(fs::symlink_status(station / kStationMarker));
  // A marker that cannot be read (a start killed while it wrote one) tells neither the model nor
  // what the demonstration wrote: the station is taken as this start's, made whole and its data
  // kept.
  std::optional<Marker> marker = finished ? readMarker(station) : std::nullopt;
  if (finished && marker && !fresh) {
    if ((*marker)["Model"] != setup.model || (*marker)["Link"] != transportName(setup.link))
      throw std::runtime_error(station.string() + " is the station of the " + (*marker)["Model"] + " over " +
                               (*marker)["Link"] + "; start it afresh for the " + setup.model + " over " +
                               transportName(setup.link));
  }
  if (fresh || !finished) {
    // Only a folder that holds a station is emptied; a station left half made is made again over
    // what it holds.
    if (fresh && program) emptyStation(station);
    fs::create_directories(station);
    copyStage(stage, station, true);
    writeStation(station, setup);
    return;
  }
  // A marker that is no regular file (a named pipe, a link to a device) is only a name in the
  // station: it goes, so that the new marker is a file of its own and what it named is not touched.
  std::error_code unreachable;
  if (!marker && !fs::is_regular_file(fs::status(station / kStationMarker, unreachable)))
    fs::remove(station / kStationMarker);
  // The station's own files it lacks come from the demonstration before the stage fills the rest.
  if (!marker) writeStationFiles(station, setup, true);
  // The stage's template fills in a transports' settings file the station lost; a device settings
  // file it lost is the demonstration's again, its slot pointed at the simulator.
  const bool transportsLost = !fs::exists(fs::symlink_status(transportsPath(station)));
  if (marker && !fs::exists(fs::symlink_status(station / "Config/Settings.xml"))) writeDeviceSettings(station, setup);
  copyStage(stage, station, false);
  pointAt(station, setup, !marker, transportsLost);
}

}  // namespace demo
