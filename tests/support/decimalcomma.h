#pragma once
// The process's numbers in a decimal-comma locale for the life of the object, as Qt's application
// start leaves them on a desktop set to such a language: printf then writes 1.5 as "1,5" and atof
// reads "1.5" as 1. The environment names the locale too, so a Qt application made meanwhile (it
// sets the locale from the environment) keeps it. active() is false where the machine has no such
// locale; the caller then skips.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/envscope.h"

namespace testsupport {

class DecimalCommaNumbers {
 public:
  DecimalCommaNumbers() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
      if (!std::setlocale(LC_NUMERIC, name)) continue;
      char text[8];
      std::snprintf(text, sizeof text, "%.1f", 1.5);
      active_ = std::strcmp(text, "1,5") == 0;
      if (active_) {
        all_.emplace("LC_ALL", std::nullopt);
        numeric_.emplace("LC_NUMERIC", name);
      }
      break;
    }
  }
  ~DecimalCommaNumbers() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  DecimalCommaNumbers(const DecimalCommaNumbers&) = delete;
  DecimalCommaNumbers& operator=(const DecimalCommaNumbers&) = delete;

  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
  std::optional<EnvScope> all_, numeric_;
};

}  // namespace testsupport
