// Writes entries to a client log from a process of its own: rapilog_writer FILE COUNT LETTER.
// Each entry is "<LETTER> <n> " followed by 4000 copies of the letter.
#include <cstdlib>
#include <string>

#include "rapilogger.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  RapiLogger logger(3, QString::fromLocal8Bit(argv[1]));
  int count = std::atoi(argv[2]);
  std::string letter = argv[3];
  for (int i = 0; i < count; ++i) {
    std::string text = letter + " " + std::to_string(i) + " " + std::string(4000, letter[0]);
    logger.log(text.c_str(), 1);
  }
  return 0;
}
