#pragma once
// The demonstration station: the settings, phone list, step script, limits, print program and phone
// picture that make a program folder run one demonstration phone against a simulated test set of
// one of the eight models, over the model's own link (loopback TCP, a serial line on a
// pseudo-terminal, the simulated GPIB library) or, for the external device T680, over none.
#include <filesystem>
#include <string>
#include <vector>

namespace demo {

// The station's link to its simulated test set.
enum class Link { None, Tcp, Serial, Gpib };

// The COM port of the station's serial line (Talvir3 gets TALVIR_COM9 naming the simulator's
// pseudo-terminal) and the GPIB address of the simulated test set.
constexpr int kSerialComPort = 9;
constexpr int kGpibAddress = 1;
// The COM port of the T680 station's Bluetooth adapter.
constexpr int kBluetoothComPort = 4;

// The demonstration's test set: its model, the link and, over TCP, the simulator's port.
struct Setup {
  std::string model = "T610";
  Link link = Link::Tcp;
  int port = 0;
};

// The eight models, in order.
const std::vector<std::string>& models();
// The link a model is demonstrated over unless another is asked for: TCP for the T610, T620, T630
// and T670, the serial line for the T640, T650 and T660, none for the T680.
Link defaultLink(const std::string& model);
// Whether the model's module works over the link.
bool supports(const std::string& model, Link link);
// "tcp", "serial", "gpib" (and "none") as the command line writes them; false for another text.
bool parseLink(const std::string& text, Link& link);
// The transport's registered name ("TCP", "USB/RS232", "GPIB"; "none").
std::string transportName(Link link);
// The simulator's model table for the model over the link (the T670 answers no command on a serial
// line: "T670-serial").
std::string simulatorTable(const Setup& setup);
// The device slot's settings text for the setup ("" for the external device).
std::string slotSettings(const Setup& setup);

// The folder that holds the station's source files (Settings.xml, phones.ini, config.ini,
// limit.lim, the step scripts, wa_PRT.rbs), as plain text.
std::filesystem::path sourceFolder();

// The file a finished station holds, written after every other file of the station: a station
// folder without it was left half made and is made again at the next start. It also records the
// device slot and transport settings the demonstration wrote, so that a later start refreshes only
// those while they are still the demonstration's.
constexpr const char* kStationMarker = "demostation.ini";

// Writes the station's files into the program folder: the full Config\Settings.xml with the model
// in device slot 0 (the T680 as the external device, with its Bluetooth adapter ticked), the three
// transports' settings with the setup's link pointing at its simulator, the scrambled phone list
// (the demonstration phone is added to the model catalogue phonesall.ini too), configuration and
// limits, the model's step script as DEMO.RBT, the print program, the phone picture and, last, the
// marker. Each file is
// written whole or not at all. Existing files of the same names are replaced; results of earlier
// runs are kept. Throws std::runtime_error naming the file that cannot be read or written.
void writeStation(const std::filesystem::path& programFolder, const Setup& setup);
// The T610 over TCP on 127.0.0.1:port.
void writeStation(const std::filesystem::path& programFolder, int port);

// Points a finished station at the simulator of this start: the device slot and the link's
// transport settings are refreshed only while they still hold what the demonstration wrote at its
// last start (a slot or transport the technician has set up since is left alone); a transport or
// parameter missing from the transports' settings file is added with its defaults, the link's
// pointed at the simulator (no one set it).
void pointAtTestSet(const std::filesystem::path& programFolder, const Setup& setup);

// Whether a file of the staged program folder (a path relative to it) is one of the program's own
// files: a program, a shared library or a plug-in, not data or settings.
bool isProgramFile(const std::filesystem::path& stage, const std::filesystem::path& relative);

// Makes the station folder ready for a start against the setup's simulator. A station whose Talvir3
// is running is refused (std::runtime_error, inUseMessage) before any of its files is touched; the
// station is held for the refresh (holdForRefresh) until it is ready. A new station, one without
// the marker (left half made) and, with fresh, an existing one after its folder has been emptied,
// is a copy of the staged program folder with the station's files. A finished station keeps its
// data: only the program's own files are copied over from the stage, files it lacks are added, and
// it is pointed at the simulator (pointAtTestSet). Every file from the stage replaces the station's
// by a new file under its name, never the old one rewritten in place. A station whose marker cannot
// be read (empty, cut off, no regular file or far too large) is taken as this setup's station and
// kept the same way: the station's files it lacks are written, its device slot 0 and the link's
// transport settings are pointed at the simulator, and the marker is written anew (a marker that is
// no regular file is removed first, never written through). Relative folders count from the current
// folder. Throws std::runtime_error (or std::filesystem::filesystem_error) naming what failed.
void prepareStation(const std::filesystem::path& stage, const std::filesystem::path& station, const Setup& setup,
                    bool fresh);

// The phone picture: a small 24-bit BMP drawing of a phone.
std::string phonePictureBmp();

}  // namespace demo
