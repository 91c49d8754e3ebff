#pragma once

#include <filesystem>
#include <string>

#include "scrambler.h"
#include "tests/support/tempdir.h"

namespace stationtest {

// A station file as its plain lines (station files are stored scrambled).
inline std::string plainFile(const std::filesystem::path& path) {
  return descrambleTextLines(testsupport::readFile(path), kDefaultDataFileKey);
}

}  // namespace stationtest
