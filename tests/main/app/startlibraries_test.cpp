// The libraries the staged Talvir3 loads when it starts, as the dynamic loader resolves them (ldd):
// the libraries it shares with the plug-ins come from the program folder, its own layers are in
// the program itself, and what only a later action needs (the update's transfers and checks, zip
// archives, the A-GPS protocol stack, the print support) is left to be loaded on first use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each line of ldd's answer for the program: "name => path (address)" or "path (address)".
std::vector<std::string> lddLines(const fs::path& program) {
  const std::string command = "ldd '" + program.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> lines;
  if (!pipe) return lines;
  char buffer[1024];
  std::string text;
  while (fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(StartLibraries, Talvir3LoadsTheSharedLibrariesFromTheProgramFolderAndNothingThatCanWait) {
  const fs::path stage = fs::canonical(STAGE_DIR);
  const std::vector<std::string> lines = lddLines(stage / "Talvir3");
  ASSERT_GT(lines.size(), 5u);
  std::vector<std::string> own;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("not found"), std::string::npos) << line;
    for (const char* later : {"libcurl", "libssl", "libcrypto", "libzip", "libtalvir_netcalls", "libgpsproxy",
                              "libpdstack", "libassistgen", "libQt6PrintSupport", "libtalvir_print"})
      EXPECT_EQ(line.find(later), std::string::npos) << line;
    const size_t arrow = line.find(" => ");
    if (arrow == std::string::npos) continue;
    const std::string name = line.substr(line.find_first_not_of(" \t"), arrow - line.find_first_not_of(" \t"));
    if (name.rfind("libtalvir_", 0) != 0 && name != "libModHub.so") continue;
    own.push_back(name);
    EXPECT_EQ(line.compare(arrow + 4, stage.string().size() + 1, stage.string() + "/"), 0) << line;
  }
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (std::vector<std::string>{"libModHub.so", "libtalvir_interfaces.so", "libtalvir_platform.so",
                                           "libtalvir_services.so"}));
}

}  // namespace
