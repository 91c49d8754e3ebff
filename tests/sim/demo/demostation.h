#pragma once
// The demonstration station: the settings, phone list, step script, limits, print program and phone
// picture that make a program folder run one demonstration phone against a simulated T610 test set
// on a loopback TCP port.
#include <filesystem>
#include <string>

namespace demo {

// The folder that holds the station's source files (Settings.xml, phones.ini, config.ini,
// limit.lim, DEMO.RBT, wa_PRT.rbs), as plain text.
std::filesystem::path sourceFolder();

// Writes the station's files into the program folder: the full Config\Settings.xml with the T610
// over TCP in device slot 0, the TCP transport's settings pointing at 127.0.0.1:port, the scrambled
// phone list (the demonstration phone is added to the model catalogue phonesall.ini too),
// configuration and limits, the step script, the print program and the phone picture. Existing files
// of the same names are replaced; results of earlier runs are kept. Throws std::runtime_error naming
// the file that cannot be read or written.
void writeStation(const std::filesystem::path& programFolder, int port);

// Points the station's T610 at the simulated test set on 127.0.0.1:port: the TCP transport's
// settings and every device slot of a T610 over TCP; nothing else of the station changes.
void pointAtTestSet(const std::filesystem::path& programFolder, int port);

// Whether a file of the staged program folder (a path relative to it) is one of the program's own
// files: a program, a shared library or a plug-in, not data or settings.
bool isProgramFile(const std::filesystem::path& stage, const std::filesystem::path& relative);

// Makes the station folder ready for a start against the simulated test set on port. A new station
// (and, with fresh, an existing one after its folder has been emptied) is a copy of the staged
// program folder with the station's files. An existing station keeps its data: only the program's
// own files are copied over from the stage, files it lacks are added, and its T610 is pointed at the
// port. Throws std::runtime_error (or std::filesystem::filesystem_error) naming what failed.
void prepareStation(const std::filesystem::path& stage, const std::filesystem::path& station, int port, bool fresh);

// The phone picture: a small 24-bit BMP drawing of a phone.
std::string phonePictureBmp();

}  // namespace demo
