#pragma once
#include <sys/stat.h>

// Which file a descriptor number stands for, to tell later whether that file is still open under
// the number: another thread may open a file meanwhile and get the same number once it is free.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) { known_ = ::fstat(fd, &was_) == 0; }
  bool known() const { return known_; }
  bool stillOpen() const {
    struct stat now {};
    return known_ && ::fstat(fd_, &now) == 0 && now.st_dev == was_.st_dev && now.st_ino == was_.st_ino;
  }

 private:
  int fd_;
  bool known_ = false;
  struct stat was_ {};
};
