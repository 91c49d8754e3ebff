#include <string>

#include "tools/barmaker/barmaker.h"

// barmaker RESULTFILE: the whole command line is the result file's name. Shows nothing; the exit
// code tells whether the label file was rewritten.
int main(int argc, char** argv) {
  std::string name;
  for (int i = 1; i < argc; ++i) name += (i > 1 ? " " : "") + std::string(argv[i]);
  return barmaker::writeLabel(name) ? 0 : 1;
}
