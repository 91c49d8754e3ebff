// talvir-lockholder: stands in for a station's Talvir3 in the tests of who holds a station. Copied
// into a folder (as "Talvir3" there), it holds its program folder as Talvir3 does, says "holding"
// on its standard output and runs until its standard input ends or it is killed.
//   talvir-lockholder [--unreadable]
// --unreadable: what it runs and its working folder are shown to no process without the right to
// trace others, as another user's processes are.
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

#include "platform/fs/folderlock.h"
#include "platform/fs/programfolder.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--unreadable") == 0 && ::prctl(PR_SET_DUMPABLE, 0) != 0) {
    std::cerr << "talvir-lockholder: cannot hide itself\n";
    return 1;
  }
  std::string error;
  const platform::FolderLock hold = platform::FolderLock::holdWhileRunning(platform::programFolder(), &error);
  if (!hold.held()) {
    std::cerr << "talvir-lockholder: " << error << "\n";
    return 1;
  }
  std::cout << "holding" << std::endl;
  char buffer[256];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
