// Build tool: writes a delivered data file (config.def, limit.def) into the staged program folder
// scrambled line by line with the default data-file key, as the station keeps it.
//   talvir_scramblelines <plain source> <staged target>
#include <fstream>
#include <iostream>
#include <sstream>

#include "scrambler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: talvir_scramblelines <plain source> <staged target>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream plain;
  plain << in.rdbuf();
  std::string text = plain.str();
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::string bytes;
  for (char c : descrambleTextLines(text, kDefaultDataFileKey)) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
