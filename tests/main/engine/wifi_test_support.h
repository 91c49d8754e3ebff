#pragma once
// What the WiFi tests record of the access point's restart wait: its window and the sleeps.
#include <string>
#include <vector>

#include "AccessPoint.h"

namespace enginetest {

struct RecordingProgress : AccessPointProgress {
  std::vector<std::string> calls;
  void open(const std::string& text) override { calls.push_back("open|" + text); }
  void setRange(int lower, int upper) override {
    calls.push_back("range|" + std::to_string(lower) + "|" + std::to_string(upper));
  }
  void setPos(int position) override { calls.push_back("pos|" + std::to_string(position)); }
  void close() override { calls.push_back("close"); }
};

struct Sleeps {
  static void sleep(int ms) { list.push_back(ms); }
  static inline std::vector<int> list;
};

}  // namespace enginetest
