#include <string>

#include "tools/resultsort/resultsort.h"

// resultsort FILE: the whole command line is the file name. Shows nothing; the exit code tells
// whether the file was sorted.
int main(int argc, char** argv) {
  std::string name;
  for (int i = 1; i < argc; ++i) name += (i > 1 ? " " : "") + std::string(argv[i]);
  return resultsort::sortResultFile(name) ? 0 : 1;
}
