#pragma once
// Talvir3 itself on a demonstration station over the staged program folder, on the offscreen
// platform with the unattended technician (the run driver plug-in).
#include <filesystem>
#include <string>
#include <vector>

namespace stationrun {

// A station over the staged program folder: the program's own files hard links to the stage's
// (the station never writes them), its data and settings copies, then the demonstration's files
// pointing at the simulated test set on port.
void makeStation(const std::filesystem::path& stage, const std::filesystem::path& station, int port);

struct Exit {
  int status = -1;  // the wait status
  std::string output;
};

// Runs the station's Talvir3 with the run driver noting into driverOut (at most 120 s); its
// standard output and error.
Exit runTalvir3(const std::filesystem::path& station, const std::filesystem::path& driverOut);

// The lines of the run driver's notes in driverOut that tell a box whose texts hold text.
std::vector<std::string> boxesTelling(const std::filesystem::path& driverOut, const std::string& text);

}  // namespace stationrun
