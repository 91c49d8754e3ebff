#pragma once
#include <sys/types.h>

#include <string>

namespace testsupport {

// A writer of another station (tests/support/otherstation_main.cpp) in a PID namespace of its own:
// it holds a temporary file of path, as the other station's save, results move or upload does while
// it writes, and renames it over path when told to. A writer that cannot begin (no PID namespace can
// be made here) fails the test that started it.
class OtherStationWriter {
 public:
  // Starts the writer of content to path and waits (at most a few seconds) until its temporary
  // file is written.
  OtherStationWriter(const std::string& path, const std::string& content);
  ~OtherStationWriter();
  OtherStationWriter(const OtherStationWriter&) = delete;
  OtherStationWriter& operator=(const OtherStationWriter&) = delete;

  // The writer's temporary file (a path); empty when it did not begin.
  const std::string& temporary() const { return temporary_; }
  // Lets the writer rename its temporary file and waits for it: true when the rename succeeded.
  // What it said on standard error, when anything, is in why.
  bool rename(std::string& why);

 private:
  bool finish(std::string& why);
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1, errors_ = -1;
  std::string temporary_;
};

}  // namespace testsupport
