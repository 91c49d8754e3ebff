// Prints the mapped port of each port given: rapiportmap_probe PORT... -> "6011>41234 6024>6024".
#include <cstdio>
#include <cstdlib>

#include "rapiportmap.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    int port = std::atoi(argv[i]);
    std::printf("%s%d>%d", i > 1 ? " " : "", port, rapiMappedPort(port));
  }
  std::printf("\n");
  return 0;
}
