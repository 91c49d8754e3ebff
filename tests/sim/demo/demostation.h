#pragma once
// The demonstration station: the settings, phone list, step script, limits, print program and phone
// picture that make a program folder run one demonstration phone against a simulated T610 test set
// on a loopback TCP port.
#include <filesystem>
#include <string>

namespace demo {

// The folder that holds the station's source files (phones.ini, config.ini, limit.lim, DEMO.RBT,
// wa_PRT.rbs), as plain text.
std::filesystem::path sourceFolder();

// Writes the station's files into the program folder: Config\Settings.xml naming the T610 over TCP,
// the TCP transport's settings pointing at 127.0.0.1:port, the scrambled phone list, configuration
// and limits, the step script, the print program and the phone picture. Existing files of the same
// names are replaced; results of earlier runs are kept. Throws std::runtime_error naming the file
// that cannot be read or written.
void writeStation(const std::filesystem::path& programFolder, int port);

// The phone picture: a small 24-bit BMP drawing of a phone.
std::string phonePictureBmp();

}  // namespace demo
