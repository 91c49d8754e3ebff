#pragma once
// The stack's exception: a code of the shared IS-801 error table, its text as what().
#include <exception>

#include "is801errors.h"

namespace pdstack {

class IS801_Exception : public std::exception {
 public:
  explicit IS801_Exception(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override {
    const char* text = agps::Is801ErrorText(code_);
    return text ? text : "";
  }

 private:
  int code_;
};

}  // namespace pdstack
