// Writes a plain data file scrambled line by line with the default data-file key, CR LF ended,
// as the station stores it: scrambledatafile <plain file> <target file>.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "scrambler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: talvir_scramble_datafile <plain file> <target file>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!plain.empty() && plain.back() != '\n') plain += '\n';
  std::string out;
  for (const char c : descrambleTextLines(plain, kDefaultDataFileKey))
    out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  if (!(file << out) || !file.flush()) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
